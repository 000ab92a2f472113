#pragma once
// The one record through which every part of the program shares what a
// setup or uninstall run has decided. The program owns one (CSetupApp) and
// hands it down by reference; nothing else keeps one. Flags are 32-bit integers holding 0 or 1.
#include "framework/String.h"

struct CSetupSettings {
  CString m_strInstallDir;  // destination folder, no trailing backslash
  CString m_strSourceDir;   // folder of the running setup program
  // m_strSourceDir is the package's own unpack folder, which the package
  // deletes after the run: its payload files may be moved, not copied.
  int m_bOwnPackageFolder = 0;
  CString m_strGroupName;   // program group below the Start menu's Programs
  int m_bSilent = 0;
  int m_bQuiet = 0;  // "-quiet": silent, and no box is shown at all; each goes to the run log
  int m_bWait = 0;   // uninstaller: end only when the removal is done ("-wait", implied by "-quiet")
  CString m_strLogPath;  // the run log's file ("-log"); empty: no log
  int m_bDesktopIcon = 1;
  int m_bAllUsers = 0;
  int m_bCurrentUser = 0;  // "-currentuser": a silent first installation is for this user alone
  // Started through the elevation prompt by a setup without administrator
  // rights ("-elevated"), with the folder chosen there (empty: none); such a
  // start never asks for elevation again.
  int m_bElevatedStart = 0;
  CString m_strChosenDir;
  // The wizard handed the installation over to such a start; this run
  // installs nothing and ends with that setup's status.
  int m_bHandedOver = 0;
  int m_bAutoStart = 0;
  int m_bRunAfter = 0;
  int m_bFreshInstall = 0;
  int m_bUpgrade = 0;
  // The version this setup installs: that of TslyCap6.exe in m_strSourceDir,
  // once the setup flow has read it.
  int m_nVerMajor = 0;
  int m_nVerMinor = 0;
  int m_nVerBuild = 0;
  int m_nVerRevision = 0;
};
