// Repairs: tickets, their phrase lists and the sent-for-repair bill.
#include "dsl.h"

using namespace schemadsl;

SchemaPart repairSchema()
{
    SchemaPart p;
    p.name = QStringLiteral("repair");
    return p;
}
