#pragma once

class WindowCatalog;
// The repair windows under their menu captions.
void registerRepairWindows(WindowCatalog &catalog);
