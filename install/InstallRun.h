#pragma once
// Everything setup does to the machine, in one fixed order, from the
// settings record. Every step is attempted whatever became of the others;
// the outcome tells whether the application's files are all in place (or
// wait for the next restart) and whether a restart is needed.
#include "install/InstallOutcome.h"

InstallOutcome RunInstall();
