#pragma once
// The statistics windows under the menu 统计.
class WindowCatalog;

void registerReportWindows(WindowCatalog &catalog);
