#pragma once
// The demo's removal: the installed uninstaller started as a person would,
// its question answered Yes, its closing message read; then the proof that
// nothing of the installation is left.
bool UninstallAsUser();
bool ShowNothingLeft();
