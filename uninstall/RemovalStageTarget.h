#pragma once
// The removal stage ("-delself <path>") acts with the rights of whoever
// starts it, often an administrator, on the folder that the path names. So
// it acts only for an installation's own uninstaller: the path must name a
// local "TslUnInst.exe" beside its install log and, while a registration is
// left, the registered installation's one. The uninstaller's file itself
// need not be there any more: a removal that was ended after deleting it
// can be finished by starting the stage again.

// `uninstallerPath` names this installation's uninstaller, as above.
bool IsOwnUninstaller(const char* uninstallerPath);
