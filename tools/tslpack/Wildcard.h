#pragma once
// Windows' wildcards on a file name: "*" and "?", without regard to case;
// "*.*" also matches a name without a dot.
#include <string>

bool MatchesWildcard(const std::string& name, const std::string& pattern);
