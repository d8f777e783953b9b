// The views of the number stock, bill searches and statistics.
#include "dsl.h"

using namespace schemadsl;

void addNumberViews(SchemaPart &)
{
}
