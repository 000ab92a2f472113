#include "wizard/InstallProgressView.h"

#include <commctrl.h>

namespace {
// A window whose painting never validates it would keep the loop going.
constexpr int kMaxPaintsPerBreak = 64;

void DropMessages(UINT first, UINT last) {
  MSG message;
  while (::PeekMessageA(&message, nullptr, first, last, PM_REMOVE)) {
  }
}

void DispatchMessages(UINT first, UINT last, int limit) {
  MSG message;
  for (int count = 0; count < limit && ::PeekMessageA(&message, nullptr, first, last, PM_REMOVE); ++count)
    ::DispatchMessageA(&message);
}
}  // namespace

void LetWizardRepaint() {
  DropMessages(WM_KEYFIRST, WM_KEYLAST);
  DropMessages(WM_MOUSEFIRST, WM_MOUSELAST);
  DropMessages(WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK);
  DispatchMessages(WM_PAINT, WM_PAINT, kMaxPaintsPerBreak);
  DispatchMessages(WM_TIMER, WM_TIMER, kMaxPaintsPerBreak);
}

CInstallProgressView::CInstallProgressView(HWND progressBar, HWND fileName)
    : m_hProgressBar(progressBar), m_hFileName(fileName) {}

void CInstallProgressView::OnFile(const char* pszName) {
  if (m_hFileName) ::SetWindowTextA(m_hFileName, pszName);
  LetWizardRepaint();
}

void CInstallProgressView::OnStepDone(int nDone, int nTotal) {
  if (m_hProgressBar) {
    if (nTotal != m_nTotal) {
      ::SendMessageA(m_hProgressBar, PBM_SETRANGE32, 0, nTotal);
      m_nTotal = nTotal;
    }
    ::SendMessageA(m_hProgressBar, PBM_SETPOS, static_cast<WPARAM>(nDone), 0);
  }
  LetWizardRepaint();
}

void CInstallProgressView::Complete() {
  if (m_hProgressBar == nullptr) return;
  // An empty plan still ends with a full bar.
  if (m_nTotal <= 0) ::SendMessageA(m_hProgressBar, PBM_SETRANGE32, 0, 1);
  const LRESULT top = ::SendMessageA(m_hProgressBar, PBM_GETRANGE, FALSE, 0);
  ::SendMessageA(m_hProgressBar, PBM_SETPOS, static_cast<WPARAM>(top), 0);
}
