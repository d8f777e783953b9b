#pragma once
// The statistics windows under the menu 统计.
#include <QString>

class WindowCatalog;
struct ReportDef;

void registerReportWindows(WindowCatalog &catalog);

// The command opens a TFReport over what `describe` gives; the window's
// object name (TFStat_charge, ...) is the descriptor's.
void addReportWindow(WindowCatalog &catalog, const QString &command, ReportDef (*describe)());
