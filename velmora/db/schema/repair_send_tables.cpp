// The sent-for-repair bill: handsets sent out to a repairer, a line per ticket.
#include "dsl.h"

using namespace schemadsl;

void addSendForRepairTables(SchemaPart &)
{
}
