#pragma once
// The vendor's web site: the damaged-setup message, the closing pages, the
// uninstall entry's "URLInfoAbout" and the welcome page all point here.
#include "res/vendor.h"

constexpr const char kVendorWebSite[] = TSL_VENDOR_WEB_SITE;
