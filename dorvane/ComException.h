#include "krcommon/ComException.h" // IWYU pragma: export
