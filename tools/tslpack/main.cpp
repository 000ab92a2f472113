// tslpack: the vendor's package tool.
//   tslpack check <setup folder>   every problem of the folder and its payload
//                                  list; status 1 when there is an error
#include <cstdio>
#include <string>

#include "tools/tslpack/PayloadCheck.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: tslpack check <setup folder>\n");
  return 2;
}

int RunCheck(const std::string& folder) {
  bool anyError = false;
  for (const PackageProblem& problem : CheckSetupFolder(folder)) {
    std::printf("%s\n", FormatProblem(problem).c_str());
    anyError = anyError || problem.m_bError;
  }
  return anyError ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "check") return RunCheck(argv[2]);
  return Usage();
}
