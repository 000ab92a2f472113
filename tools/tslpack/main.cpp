// tslpack: the vendor's package tool.
//   tslpack make <application folder> -o <setup folder> [--setup <setup.exe>]
//                [--x64 PATTERN]... [--if-absent LIBRARY]... [--delete NAME]...
//       writes a setup folder whose payload list works on a first
//       installation, then checks it
//   tslpack check <setup folder>
//       every problem of the folder and its payload list; status 1 when
//       there is an error
//   tslpack explain <setup folder> [--64bit|--32bit] [--over <installed folder>]
//       what an installation will do, from the installer's own plan
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/tslpack/PackageExplain.h"
#include "tools/tslpack/PackageMaker.h"
#include "tools/tslpack/PayloadCheck.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: tslpack make <application folder> -o <setup folder> [--setup <setup.exe>]\n"
               "                    [--x64 PATTERN]... [--if-absent LIBRARY]... [--delete NAME]...\n"
               "       tslpack check <setup folder>\n"
               "       tslpack explain <setup folder> [--64bit|--32bit] [--over <installed folder>]\n");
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

int RunExplain(int argc, char** argv) {
  ExplainOptions options;
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--64bit")
      options.m_b64BitWindows = true;
    else if (option == "--32bit")
      options.m_b64BitWindows = false;
    else if (option == "--over" && i + 1 < argc)
      options.m_strOver = argv[++i];
    else
      return Usage();
  }
  std::string failure;
  const std::string explanation = ExplainSetupFolder(argv[2], options, failure);
  if (!failure.empty()) {
    std::fprintf(stderr, "tslpack: %s\n", failure.c_str());
    return 1;
  }
  std::fputs(explanation.c_str(), stdout);
  return 0;
}

int RunMake(int argc, char** argv) {
  std::string application = argv[2], setupFolder;
  PackageOptions options;
  // The shipped program of the same build tree, unless another is named.
  options.m_strSetupProgram =
      (std::filesystem::path(argv[0]).parent_path() / ".." / "release" / "setup.exe").lexically_normal().string();
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (option == "-o")
      setupFolder = value;
    else if (option == "--setup")
      options.m_strSetupProgram = value;
    else if (option == "--x64")
      options.m_x64Patterns.push_back(value);
    else if (option == "--if-absent")
      options.m_ifAbsent.push_back(value);
    else if (option == "--delete")
      options.m_deleteNames.push_back(value);
    else
      return Usage();
  }
  if (setupFolder.empty()) return Usage();
  const std::string failure = MakeSetupFolder(application, setupFolder, options);
  if (!failure.empty()) {
    std::fprintf(stderr, "tslpack: %s\n", failure.c_str());
    return 1;
  }
  return RunCheck(setupFolder);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "check") return RunCheck(argv[2]);
  if (argc >= 3 && std::string(argv[1]) == "explain") return RunExplain(argc, argv);
  if (argc >= 3 && std::string(argv[1]) == "make") return RunMake(argc, argv);
  return Usage();
}
