#pragma once
// The vendor's registry key in the 32-bit view of HKEY_LOCAL_MACHINE, the
// view the shipped 32-bit program sees on 64-bit Windows.

// HKEY_LOCAL_MACHINE\SOFTWARE\Corvantis exists.
bool IsVendorKeyPresent();

// Removes HKEY_LOCAL_MACHINE\SOFTWARE\Corvantis with everything below it, so
// that a test starts from a machine where the product was never installed.
// True when the key is gone.
bool RemoveVendorKey();
