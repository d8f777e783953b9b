#pragma once

class WindowCatalog;
// The number windows under their menu captions.
void registerNumberWindows(WindowCatalog &catalog);
