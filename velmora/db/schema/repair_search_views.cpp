// The views the repair search and its bill viewers read.
#include "dsl.h"

using namespace schemadsl;

void addRepairSearchViews(SchemaPart &p)
{
    (void)p;
}
