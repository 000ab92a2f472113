#include "core/HandlePath.h"

#include "framework/SystemLibrary.h"

namespace {

using FinalPathCall = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
using SetInformationCall = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
using GetInformationCall = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
using CompareOrdinalCall = int(WINAPI*)(LPCWCH, int, LPCWCH, int, BOOL);
constexpr DWORD kFinalPathBufferChars = 32768;

struct HandleCalls {
  FinalPathCall m_pfnFinalPath = nullptr;
  SetInformationCall m_pfnSetInformation = nullptr;
  GetInformationCall m_pfnGetInformation = nullptr;
  CompareOrdinalCall m_pfnCompareOrdinal = nullptr;
};

const HandleCalls& GetHandleCalls() {
  static const CSystemLibrary kernel("kernel32.dll");
  static const HandleCalls calls = {kernel.GetEntry<FinalPathCall>("GetFinalPathNameByHandleW"),
                                    kernel.GetEntry<SetInformationCall>("SetFileInformationByHandle"),
                                    kernel.GetEntry<GetInformationCall>("GetFileInformationByHandleEx"),
                                    kernel.GetEntry<CompareOrdinalCall>("CompareStringOrdinal")};
  return calls;
}

bool EqualPrefix(const WidePath& a, const WidePath& b, size_t length) {
  return GetHandleCalls().m_pfnCompareOrdinal(a.data(), static_cast<int>(length), b.data(), static_cast<int>(length),
                                              TRUE) == CSTR_EQUAL;
}

}  // namespace

bool HasHandlePathCalls() {
  const HandleCalls& calls = GetHandleCalls();
  return calls.m_pfnFinalPath != nullptr && calls.m_pfnSetInformation != nullptr &&
         calls.m_pfnGetInformation != nullptr && calls.m_pfnCompareOrdinal != nullptr;
}

bool GetHandlePath(HANDLE handle, WidePath& path) {
  path.clear();
  if (!HasHandlePathCalls()) return false;
  WidePath buffer(kFinalPathBufferChars);
  const DWORD length = GetHandleCalls().m_pfnFinalPath(handle, buffer.data(), kFinalPathBufferChars, 0);
  if (length == 0 || length >= kFinalPathBufferChars) return false;
  buffer.resize(length);
  if (buffer.back() == L'\\') buffer.pop_back();
  path.swap(buffer);
  return !path.empty();
}

bool LiesBelowPath(const WidePath& folder, const WidePath& path) {
  if (!HasHandlePathCalls() || folder.empty() || path.size() <= folder.size() + 1 || path[folder.size()] != L'\\')
    return false;
  return EqualPrefix(folder, path, folder.size());
}

bool SetFileInformationThroughHandle(HANDLE handle, int informationClass, void* information, DWORD size) {
  const SetInformationCall call = GetHandleCalls().m_pfnSetInformation;
  return call != nullptr && call(handle, informationClass, information, size) != FALSE;
}

bool GetAttributesThroughHandle(HANDLE handle, DWORD& attributes) {
  // FileBasicInfo: the times and the attributes.
  struct {
    LARGE_INTEGER m_times[4];
    DWORD m_dwAttributes;
  } information = {};
  const GetInformationCall call = GetHandleCalls().m_pfnGetInformation;
  if (call == nullptr || !call(handle, 0, &information, sizeof information)) return false;
  attributes = information.m_dwAttributes;
  return true;
}
