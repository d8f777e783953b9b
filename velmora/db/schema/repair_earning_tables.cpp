// Repair income: the bill that charges closed repair tickets.
#include "dsl.h"

using namespace schemadsl;

void addRepairEarningTables(SchemaPart &p)
{
    (void)p;
}
