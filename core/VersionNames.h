#pragma once
// The names that a program's version record gives in one of its languages.
#include "framework/String.h"

struct CVersionNames {
  CString m_strCompany;       // "CompanyName"
  CString m_strProduct;       // "ProductName"
  CString m_strOriginalFile;  // "OriginalFilename"
};
