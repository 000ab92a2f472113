#include "framework/ResourceString.h"

#include "framework/WinApp.h"

namespace {
// A string table entry holds at most 65535 UTF-16 units, two bytes each at
// most in a double-byte code page.
constexpr int kLargestStringBytes = 2 * 65535;
constexpr int kFirstBufferBytes = 256;
}  // namespace

CString AfxLoadString(UINT nID) {
  // A string that fills the buffer up to its terminator may have been cut: retry larger.
  int bufferBytes = kFirstBufferBytes;
  CString text = LoadStringInto(nID, bufferBytes);
  while (text.GetLength() >= bufferBytes - 1 && bufferBytes <= kLargestStringBytes) {
    bufferBytes *= 2;
    text = LoadStringInto(nID, bufferBytes);
  }
  return text;
}

CString LoadStringInto(UINT nID, int bufferBytes) {
  CString text;
  // A buffer size of 0 would ask LoadString for the resource itself.
  if (bufferBytes < 2) return text;
  char* buffer = text.GetBuffer(bufferBytes - 1);
  const int length = ::LoadStringA(AfxGetResourceHandle(), nID, buffer, bufferBytes);
  text.ReleaseBuffer(length > 0 ? length : 0);
  return text;
}
