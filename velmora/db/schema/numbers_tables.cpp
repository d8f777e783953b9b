// Phone numbers: number types, the four number bills and the number stock.
#include "dsl.h"

using namespace schemadsl;

// The views the number searches and statistics read (numbers_views.cpp).
void addNumberViews(SchemaPart &p);

SchemaPart numbersSchema()
{
    SchemaPart p;
    p.name = QStringLiteral("numbers");
    addNumberViews(p);
    return p;
}
