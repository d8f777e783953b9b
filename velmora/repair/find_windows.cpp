// The repair search and its bill viewers.
#include "repair_find.h"
#include "reports.h"
#include "window_catalog.h"

void registerRepairFindWindows(WindowCatalog &catalog)
{
    registerRepairViewers();
    addReportWindow(catalog, QStringLiteral("维修通用查找"), repairFindReport);
}
