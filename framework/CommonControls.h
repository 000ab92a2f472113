#pragma once
// The common controls beyond user32's own (the progress bar), registered
// as Microsoft requires before a dialog that holds one is made.

// True when the progress bar's class is registered.
bool RegisterProgressBarClass();
