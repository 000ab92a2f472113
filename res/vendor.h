// The vendor's names and web site, in one place for the resource scripts
// (the welcome page's address line, the version records) and the code
// (core/Vendor.h). The version records' company and product names are how
// setup tells the application's and its own processes from other programs.
#pragma once

#define TSL_VENDOR_WEB_SITE "http://www.corvantis.com"
#define TSL_COMPANY_NAME "Corvantis Technology LLC"
#define TSL_PRODUCT_NAME "Tessaly 6"
