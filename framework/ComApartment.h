#pragma once
// The calling thread in a single-threaded COM apartment for the life of the
// object, as the shell's folder browser and ShellExecuteA require. Every
// successful initialisation is balanced; a thread already in another
// apartment is left in it.
#include <objbase.h>

class CComApartment {
 public:
  CComApartment() : m_hr(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~CComApartment() {
    if (SUCCEEDED(m_hr)) ::CoUninitialize();
  }
  CComApartment(const CComApartment&) = delete;
  CComApartment& operator=(const CComApartment&) = delete;

  // S_OK, S_FALSE (already single-threaded) or the failure, such as
  // RPC_E_CHANGED_MODE for a thread in the multi-threaded apartment.
  HRESULT GetResult() const { return m_hr; }

 private:
  HRESULT m_hr;
};
