#include "tests/e2e/PageRecorder.h"

#include "framework/Handles.h"
#include "tests/support/Deadline.h"
#include "tests/support/FileBytes.h"
#include "tests/e2e/ProcessList.h"
#include "tests/support/SavedValueJournal.h"
#include "tests/support/BuildFolder.h"

namespace {

// What the shell starts for "open" on an http address.
const char kHttpOpenCommandKey[] = "http\\shell\\open\\command";

}  // namespace

CString GetPageRecorderPath() { return BuiltFile("\\tests\\e2e\\page_recorder.exe").c_str(); }

CPageRecorder::CPageRecorder(const CString& recordFile) : m_strRecordFile(recordFile) {
  DeleteFileA(m_strRecordFile);
  const CString command = "\"" + GetPageRecorderPath() + "\" \"" + m_strRecordFile + "\" \"%1\"";
  m_bActive = PathExists(GetPageRecorderPath()) && Redirect(kHttpOpenCommandKey, command);
}

CPageRecorder::~CPageRecorder() {
  for (const SavedValue& saved : m_saved) {
    UniqueRegKey key;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, saved.m_strKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Receive(),
                        nullptr) != ERROR_SUCCESS)
      continue;
    if (saved.m_bPresent)
      RegSetValueExA(key.Get(), nullptr, 0, saved.m_nType, saved.m_data.data(),
                     static_cast<DWORD>(saved.m_data.size()));
    else
      RegDeleteValueA(key.Get(), nullptr);
    saved_values::Forget(HKEY_CLASSES_ROOT, 0, saved.m_strKey.Str(), "");
  }
}

bool CPageRecorder::Redirect(const CString& keyPath, const CString& value) {
  UniqueRegKey key;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, keyPath, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                      key.Receive(), nullptr) != ERROR_SUCCESS)
    return false;
  SavedValue saved;
  saved.m_strKey = keyPath;
  DWORD size = 0;
  if (RegQueryValueExA(key.Get(), nullptr, nullptr, &saved.m_nType, nullptr, &size) == ERROR_SUCCESS) {
    saved.m_data.resize(size);
    saved.m_bPresent =
        RegQueryValueExA(key.Get(), nullptr, nullptr, &saved.m_nType, saved.m_data.data(), &size) == ERROR_SUCCESS;
  }
  saved_values::Journal(HKEY_CLASSES_ROOT, 0, keyPath.Str(), "", saved.m_bPresent, saved.m_nType, saved.m_data);
  m_saved.push_back(saved);
  return RegSetValueExA(key.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
                        static_cast<DWORD>(value.GetLength() + 1)) == ERROR_SUCCESS;
}

std::vector<CString> CPageRecorder::GetPages() const {
  const std::string bytes = ReadFileBytes(m_strRecordFile);
  std::vector<CString> pages;
  if (bytes == "<missing>") return pages;
  // Only whole lines: a recorder may be writing the last one right now.
  size_t start = 0;
  for (size_t end = bytes.find('\n'); end != std::string::npos; end = bytes.find('\n', start)) {
    pages.push_back(CString(bytes.substr(start, end - start)));
    start = end + 1;
  }
  return pages;
}

bool CPageRecorder::WaitUntilSettled(DWORD timeoutMs) const {
  const CDeadline deadline(timeoutMs);
  for (const RunningProcess& process : ListProcesses()) {
    if (process.m_strExeFile.CompareNoCase("page_recorder.exe") != 0) continue;
    UniqueHandle recorder(OpenProcess(SYNCHRONIZE, FALSE, process.m_nId));
    if (recorder && WaitForSingleObject(recorder.Get(), deadline.Remaining()) != WAIT_OBJECT_0) return false;
  }
  return true;
}

bool CPageRecorder::WaitForPages(size_t count, DWORD timeoutMs) const {
  return WaitUntil(timeoutMs, [&] { return GetPages().size() >= count; });
}
