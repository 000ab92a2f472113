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

void AppendNumber(WideText& text, unsigned long value, int digits) {
  wchar_t buffer[12];
  int at = 11;
  buffer[at] = L'\0';
  do {
    buffer[--at] = static_cast<wchar_t>(L'0' + value % 10);
    value /= 10;
    --digits;
  } while ((value != 0 || digits > 0) && at > 0);
  text += buffer + at;
}

}  // namespace

void OpenPackageLog(const WideText& path) { LogFile() = OpenRunLogFile(path.c_str(), IsTokenElevated(), nullptr); }

bool IsPackageLogOpen() { return LogFile().IsValid(); }

void WritePackageLog(const WideText& text) {
  if (!IsPackageLogOpen()) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  WideText line;
  AppendNumber(line, now.wYear, 4);
  line += L'-';
  AppendNumber(line, now.wMonth, 2);
  line += L'-';
  AppendNumber(line, now.wDay, 2);
  line += L' ';
  AppendNumber(line, now.wHour, 2);
  line += L':';
  AppendNumber(line, now.wMinute, 2);
  line += L':';
  AppendNumber(line, now.wSecond, 2);
  line += L'.';
  AppendNumber(line, now.wMilliseconds, 3);
  line += L" package: ";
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
