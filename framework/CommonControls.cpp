#include "framework/CommonControls.h"

#include <windows.h>
#include <commctrl.h>

#include "framework/Handles.h"

namespace {
using InitCommonControlsExFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
}  // namespace

bool RegisterProgressBarClass() {
  // Not imported, so that no comctl32.dll beside the program is ever loaded
  // at start-up. By its bare name the manifest's side-by-side redirection
  // names version 6 in the WinSxS store; without a manifest the narrowed
  // search finds the system folder's copy. Kept until the program ends:
  // the class lives in it.
  static const UniqueModule library(::LoadLibraryA("comctl32.dll"));
  if (!library) return false;
  const auto initControls = reinterpret_cast<InitCommonControlsExFn>(
      reinterpret_cast<void*>(::GetProcAddress(library.Get(), "InitCommonControlsEx")));
  if (initControls == nullptr) return false;
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_PROGRESS_CLASS};
  return initControls(&classes) != FALSE;
}
