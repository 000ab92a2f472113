#pragma once
// The vendor's web site: the damaged-setup message, the closing pages, the
// uninstall entry's "URLInfoAbout" and the welcome page all point here.
// The company and product names stand in the version records of setup.exe
// and of the application.
#include "res/vendor.h"

constexpr const char kVendorWebSite[] = TSL_VENDOR_WEB_SITE;
constexpr const char kCompanyName[] = TSL_COMPANY_NAME;
constexpr const char kProductName[] = TSL_PRODUCT_NAME;
