#pragma once
// What this process's token says about its rights: under User Account
// Control whether it is elevated, on Windows before Vista (no elevation
// query) whether it belongs to the Administrators group. Windows without
// security (9x) has no rights to lack: true there.
bool IsTokenElevated();
