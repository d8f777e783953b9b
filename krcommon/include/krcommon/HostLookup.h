// Finding the IDE from inside a component.
#pragma once

#include "hostide/ide.h"

#include "com/util.h"

// The IDE application: KRObjMgr.ObjMgr2.1's property "pApp" asked for
// IdeApplication. Raises CComException; a "pApp" that is not an interface
// pointer (or an empty one) gives E_UNEXPECTED.
CComPtr<IIdeApplication> FindIdeApplication();
