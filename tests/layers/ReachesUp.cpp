// Code of core/ that names a header of app/, a layer above it: must not build.
#include "app/SetupFlow.h"
