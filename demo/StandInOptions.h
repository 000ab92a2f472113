#pragma once
// What the stand-in was asked to do on its command line. Each option is one
// entry of the table in StandInOptions.cpp; unknown arguments are ignored,
// as the real application ignores what it does not know.
#include <string>

struct StandInOptions {
  std::string m_strTitle = "Tessaly 6 (stand-in)";
};

StandInOptions ParseStandInOptions(int argc, const char* const* argv);
