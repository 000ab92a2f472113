#include "sfx/HeldFolder.h"

#include <winternl.h>

namespace {

// ntdll's NtCreateFile makes a folder and opens it in one call, which the
// Win32 calls cannot: CreateDirectory returns no handle, and an open by
// name after it may find another folder that took the name meanwhile.
using NtCreateFileFn = NTSTATUS(NTAPI*)(PHANDLE handle, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes,
                                        PIO_STATUS_BLOCK status, PLARGE_INTEGER allocation, ULONG fileAttributes,
                                        ULONG share, ULONG disposition, ULONG options, PVOID extended, ULONG length);

constexpr ULONG kCreateNew = 2;                      // FILE_CREATE
constexpr ULONG kDirectory = 0x00000001;             // FILE_DIRECTORY_FILE
constexpr ULONG kSynchronous = 0x00000020;           // FILE_SYNCHRONOUS_IO_NONALERT
constexpr ULONG kCaseInsensitive = 0x00000040;       // OBJ_CASE_INSENSITIVE
constexpr NTSTATUS kNameCollision = static_cast<NTSTATUS>(0xC0000035);  // STATUS_OBJECT_NAME_COLLISION

template <class Function>
Function NtdllEntry(const char* name) {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll == nullptr ? nullptr : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(ntdll, name)));
}

// The native form of a full Win32 path: "\??\C:\..." or "\??\UNC\server\...".
WideText NativePath(const WideText& path) {
  if (path.size() > 2 && path[0] == L'\\' && path[1] == L'\\') return L"\\??\\UNC\\" + path.substr(2);
  return L"\\??\\" + path;
}

}  // namespace

HANDLE MakeHeldFolder(const WideText& path, SECURITY_ATTRIBUTES* security) {
  const auto create = NtdllEntry<NtCreateFileFn>("NtCreateFile");
  if (create == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  WideText native = NativePath(path);
  const USHORT bytes = static_cast<USHORT>(native.size() * sizeof(wchar_t));
  if (native.size() * sizeof(wchar_t) > 0xfffe) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return INVALID_HANDLE_VALUE;
  }
  UNICODE_STRING name = {bytes, bytes, &native[0]};
  OBJECT_ATTRIBUTES attributes = {};
  attributes.Length = sizeof attributes;
  attributes.ObjectName = &name;
  attributes.Attributes = kCaseInsensitive;
  attributes.SecurityDescriptor = security != nullptr ? security->lpSecurityDescriptor : nullptr;
  IO_STATUS_BLOCK status = {};
  HANDLE held = INVALID_HANDLE_VALUE;
  const NTSTATUS result = create(&held, kHeldFolderAccess, &attributes, &status, nullptr, FILE_ATTRIBUTE_NORMAL,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, kCreateNew, kDirectory | kSynchronous, nullptr, 0);
  if (result < 0) {
    // The one answer the caller tells apart: the name is taken.
    SetLastError(result == kNameCollision ? ERROR_ALREADY_EXISTS : ERROR_CANNOT_MAKE);
    return INVALID_HANDLE_VALUE;
  }
  return held;
}
