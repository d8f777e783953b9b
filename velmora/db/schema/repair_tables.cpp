// Repairs: tickets, their phrase lists and the sent-for-repair bill.
#include "dsl.h"

using namespace schemadsl;

// The sent-for-repair bill's tables and views (repair_send_tables.cpp).
void addSendForRepairTables(SchemaPart &p);

SchemaPart repairSchema()
{
    SchemaPart p;
    p.name = QStringLiteral("repair");
    addSendForRepairTables(p);
    return p;
}
