#pragma once
// The vendor's web site: the damaged-setup message, the closing pages and the
// uninstall entry's "URLInfoAbout" all point here.
constexpr const char kVendorWebSite[] = "http://www.corvantis.com";
