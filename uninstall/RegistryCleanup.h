#pragma once
// Taking the product out of the registry: its own keys, and the image types
// that the application had taken over.

// The settings key of the machine, of the current user and of every loaded
// profile, the maker key where nothing else is left under it, the document
// type, the uninstall entry and the application path entry.
void RemoveRegistryEntries();

// Gives every image type that the application owns back to the program
// that had it before, and tells the shell once when any type changed.
void RestoreImageAssociations();

// The work of RestoreImageAssociations without telling the shell; true
// when any type changed.
bool RestoreOwnedAssociations();
