#pragma once

class WindowCatalog;
// The wage and commission windows under their menu captions.
void registerWagesWindows(WindowCatalog &catalog);
