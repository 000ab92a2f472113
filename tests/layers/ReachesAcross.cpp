// A test's code that names tests/support and the fuzz targets' own header:
// builds against the fuzz targets' include root, and not against the unit
// tests', which must not see tests/fuzz.
#include "core/InstallLog.h"
#include "tests/support/Cp932.h"
#include "tests/fuzz/FuzzSupport.h"
