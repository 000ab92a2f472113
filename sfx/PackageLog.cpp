#include "sfx/PackageLog.h"

#include <windows.h>

#include <vector>

#include "framework/Handles.h"
#include "framework/RunLogFile.h"
#include "framework/TokenElevation.h"
#include "sfx/LogText.h"

namespace {

// At namespace scope: a function's static would bring the runtime's guards.
UniqueFile g_logFile;

UniqueFile& LogFile() { return g_logFile; }

}  // namespace

void OpenPackageLog(const WideText& path) { LogFile() = OpenRunLogFile(path.c_str(), IsTokenElevated(), nullptr); }

bool IsPackageLogOpen() { return LogFile().IsValid(); }

void WritePackageLog(const WideText& text) {
  if (!IsPackageLogOpen()) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  // "yyyy-mm-dd hh:mm:ss.mmm", as setup stamps its lines.
  const struct {
    WORD m_wValue;
    int m_nDigits;
    wchar_t m_after;
  } stamp[] = {{now.wYear, 4, L'-'},   {now.wMonth, 2, L'-'},  {now.wDay, 2, L' '},          {now.wHour, 2, L':'},
               {now.wMinute, 2, L':'}, {now.wSecond, 2, L'.'}, {now.wMilliseconds, 3, L' '}};
  WideText line;
  for (const auto& part : stamp) {
    AppendNumber(line, part.m_wValue, part.m_nDigits);
    line += part.m_after;
  }
  line += L"package: ";
  line += KeepLogTextOnOneLine(text);
  line += L"\r\n";
  // In the program's code page, as setup writes its lines.
  const int bytes = WideCharToMultiByte(CP_ACP, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return;
  std::vector<char> ansi(static_cast<std::size_t>(bytes));
  WideCharToMultiByte(CP_ACP, 0, line.c_str(), static_cast<int>(line.size()), ansi.data(), bytes, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(LogFile().Get(), ansi.data(), static_cast<DWORD>(bytes), &written, nullptr);
}

void* PackageLogHandle() { return LogFile().Get(); }

void HandOnPackageLog() { HandOnRunLog(LogFile().Get()); }

void EndPackageLogHandOn() { EndRunLogHandOn(LogFile().Get()); }
