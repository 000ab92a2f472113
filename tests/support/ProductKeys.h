#pragma once
// The product's keys taken away before and after a test, in the scope the
// test touches: the machine's entries alone, or also what runs of the
// program leave under the users and in HKEY_CLASSES_ROOT.
enum ProductKeyScope : unsigned {
  // HKEY_LOCAL_MACHINE\SOFTWARE\Corvantis, in the 32-bit view.
  kMachineVendorKey = 1u << 0,
  // The App Paths entry and the Uninstall entry of HKEY_LOCAL_MACHINE.
  kMachineEntries = 1u << 1,
  // HKEY_CURRENT_USER\SOFTWARE\Corvantis.
  kUserVendorKey = 1u << 2,
  // The vendor key of the ".DEFAULT" profile and of a made-up user under
  // HKEY_USERS, where the tests plant earlier users' settings.
  kProfileVendorKeys = 1u << 3,
  // HKEY_CLASSES_ROOT\TY6.Document.
  kDocumentTypeKey = 1u << 4,
  // The App Paths entry and the Uninstall entry of HKEY_CURRENT_USER, where
  // an installation without administrator rights registers.
  kUserEntries = 1u << 5,

  // What an installation writes: as before a first installation.
  kInstalledKeys = kMachineVendorKey | kMachineEntries,
  // Also what the program's runs and earlier versions leave elsewhere.
  kEveryProductKey = kInstalledKeys | kUserVendorKey | kUserEntries | kProfileVendorKeys | kDocumentTypeKey,
};

// Removes the keys of `scope` with everything below them; true when none of
// them is left.
bool CleanProductKeys(unsigned scope);
// True when a key of `scope` is there.
bool AnyProductKeyLeft(unsigned scope);
