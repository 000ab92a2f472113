// The vendor's web site, in one place for the resource script (the welcome
// page's address line) and the code (core/Vendor.h).
#pragma once

#define TSL_VENDOR_WEB_SITE "http://www.corvantis.com"
