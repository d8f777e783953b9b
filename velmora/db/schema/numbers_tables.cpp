// Phone numbers: number types, the four number bills and the number stock.
#include "dsl.h"

using namespace schemadsl;

SchemaPart numbersSchema()
{
    SchemaPart p;
    p.name = QStringLiteral("numbers");
    return p;
}
