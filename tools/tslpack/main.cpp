// tslpack: the vendor's package tool.
//   tslpack make <application folder> -o <setup folder> [--setup <setup.exe>] [--replace]
//                [--x64 PATTERN]... [--if-absent LIBRARY]... [--delete NAME]...
//       writes a fresh setup folder whose payload list works on a first
//       installation, then checks it
//   tslpack check <setup folder>
//       every problem of the folder and its payload list; status 1 when
//       there is an error
//   tslpack sfx <setup folder> -o <package.exe> [--stub <sfx.exe>]
//   tslpack sfx --files <folder> -o <package.exe> [--stub <sfx.exe>]
//       one self-extracting file: the stub, then the checked setup folder
//       (or any folder, unchecked) as LZMA chunks that the stub unpacks at once
//   tslpack sign <file> --cert <file.pfx | cert.pem> [--key <key.pem>]
//   tslpack sign <file> --pkcs11-module <library> --key <pkcs11 URI> [--cert <chain.pem>]
//   tslpack sign <file> --sign-command "<command with {file}>"
//                [--pass-file <file>] [--timestamp <url>]
//       an Authenticode signature through osslsigncode, with a key in a
//       file or on a token, or through another signer; the password or PIN
//       from --pass-file or TSL_SIGN_PASS, never from the command line
//   tslpack deploy <setup folder> --package <package.exe> --url <address> -o <folder>
//                [--id <winget identifier>] [--metadata <file>] [--license <text>] [--license-url <address>]
//                [--publisher-url <address>] [--support-url <address>] [...]
//       the winget manifests, intune.json and configmgr.json for the package
//       (and intune-user.json, configmgr-user.json for a user-context deployment)
//   tslpack explain <setup folder> [--64bit|--32bit] [--over <installed folder>]
//       what an installation will do, from the installer's own plan
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/tslpack/DeployFiles.h"
#include "tools/tslpack/PackageExplain.h"
#include "tools/tslpack/PackageMaker.h"
#include "tools/tslpack/PayloadCheck.h"
#include "tools/tslpack/PayloadWriter.h"
#include "tools/tslpack/SfxPackage.h"
#include "tools/tslpack/SignerKey.h"
#include "tools/tslpack/Signing.h"
#include "tools/tslpack/UnsignedInputs.h"
#include "tools/tslpack/VendorMetadata.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: tslpack make <application folder> -o <setup folder> [--setup <setup.exe>] [--replace]\n"
               "                    [--x64 PATTERN]... [--if-absent LIBRARY]... [--delete NAME]...\n"
               "       tslpack check <setup folder>\n"
               "       tslpack sfx <setup folder> -o <package.exe> [--stub <sfx.exe>]\n"
               "       tslpack sfx --files <folder> -o <package.exe> [--stub <sfx.exe>]\n"
               "       tslpack sign <file> --cert <file.pfx | cert.pem> [--key <key.pem>]\n"
               "       tslpack sign <file> --pkcs11-module <library> --key <pkcs11 URI> [--cert <chain.pem>]\n"
               "       tslpack sign <file> --sign-command \"<command with {file}>\"\n"
               "                    [--pass-file <file>] [--timestamp <url>]\n"
               "                    (the password or PIN: --pass-file, or the environment's TSL_SIGN_PASS)\n"
               "       tslpack deploy <setup folder> --package <package.exe> --url <address> -o <folder>\n"
               "                    [--id <winget identifier>] [--metadata <file>]\n"
               "                    [--license <text>] [--license-url <address>] [--short-description <text>]\n"
               "                    [--description <text>] [--publisher <name>] [--publisher-url <address>]\n"
               "                    [--support-url <address>] [--privacy-url <address>] [--copyright <text>]\n"
               "                    [--author <name>] [--package-name <name>]\n"
               "       tslpack explain <setup folder> [--64bit|--32bit] [--over <installed folder>]\n");
  return 2;
}

void PrintWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings)
    if (!warning.empty()) std::fprintf(stderr, "tslpack: warning: %s\n", warning.c_str());
}

// The shipped build of the same tree, beside the native one.
std::string BesideReleaseBuild(const char* argv0, const char* name) {
  return (std::filesystem::path(argv0).parent_path() / ".." / "release" / name).lexically_normal().string();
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
  options.m_strSetupProgram = BesideReleaseBuild(argv[0], "setup.exe");
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--replace") {
      options.m_bReplace = true;
      continue;
    }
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

int RunSfx(int argc, char** argv) {
  std::string setupFolder, package, stub = BesideReleaseBuild(argv[0], "sfx.exe");
  bool bChecked = true;
  int i = 2;
  if (std::string(argv[i]) == "--files") {
    // Any folder, unchecked: stand-ins and other packages that are no
    // setup folder.
    bChecked = false;
    ++i;
  }
  if (i >= argc) return Usage();
  setupFolder = argv[i++];
  for (; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--cabinet") {
      std::fprintf(stderr, "tslpack: --cabinet is gone: the package holds its own LZMA payload, no cabinet; "
                           "pack the files with --files <folder>\n");
      return 2;
    }
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (option == "-o")
      package = value;
    else if (option == "--stub")
      stub = value;
    else
      return Usage();
  }
  if (package.empty()) return Usage();
  if (bChecked) PrintWarnings(UnsignedSetupWarnings(setupFolder));
  // Only a folder that would install is worth shipping.
  if (bChecked && RunCheck(setupFolder) != 0) {
    std::fprintf(stderr, "tslpack: %s has errors; no package made\n", setupFolder.c_str());
    return 1;
  }
  for (const char* name : {"TslyCap6.ini", "TslyCap6.reg"})
    if (std::filesystem::exists(std::filesystem::path(setupFolder) / name))
      std::printf("%s: warning: %s is packed but never installed from the package: ship it beside the package\n",
                  setupFolder.c_str(), name);
  PayloadFigures payloadFigures;
  std::vector<std::uint8_t> payload;
  std::string failure = WritePayload(setupFolder, kDefaultChunkSize, std::max(1u, std::thread::hardware_concurrency()),
                                     &payload, &payloadFigures);
  SfxFigures figures;
  if (failure.empty()) failure = WriteSfxPackage(stub, payload, package, &figures);
  if (!failure.empty()) {
    std::fprintf(stderr, "tslpack: %s\n", failure.c_str());
    return 1;
  }
  std::printf("%s: %llu bytes: stub %llu, payload %llu (%d files, %llu bytes, %d chunks, packed to %.1f%%)\n",
              package.c_str(), static_cast<unsigned long long>(figures.m_packageBytes),
              static_cast<unsigned long long>(figures.m_stubBytes),
              static_cast<unsigned long long>(payloadFigures.m_payloadBytes), payloadFigures.m_files,
              static_cast<unsigned long long>(payloadFigures.m_unpackedBytes), payloadFigures.m_chunks,
              payloadFigures.m_unpackedBytes != 0 ? 100.0 * static_cast<double>(payloadFigures.m_payloadBytes) /
                                                        static_cast<double>(payloadFigures.m_unpackedBytes)
                                                  : 0.0);
  return 0;
}

// The first line of a file that holds a password, without its line end.
bool ReadPasswordFile(const std::string& path, std::string& password) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::getline(in, password);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return !in.bad();
}

int RunSign(int argc, char** argv) {
  const std::string file = argv[2];
  SigningOptions options;
  std::string passwordFile;
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--pass") {
      std::fprintf(stderr, "tslpack: a password on the command line can be read by every user of the machine; put it "
                           "in a file named by --pass-file, or in TSL_SIGN_PASS\n");
      return 2;
    }
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (option == "--cert")
      options.m_strCertificate = value;
    else if (option == "--key")
      options.m_strKey = value;
    else if (option == "--pkcs11-module")
      options.m_strPkcs11Module = value;
    else if (option == "--sign-command")
      options.m_strSignCommand = value;
    else if (option == "--pass-file")
      passwordFile = value;
    else if (option == "--timestamp")
      options.m_strTimestampUrl = value;
    else
      return Usage();
  }
  if (!passwordFile.empty()) {
    if (!ReadPasswordFile(passwordFile, options.m_strPassword)) {
      std::fprintf(stderr, "tslpack: %s: cannot read the password\n", passwordFile.c_str());
      return 1;
    }
    std::error_code error;
    const auto others = std::filesystem::perms::group_all | std::filesystem::perms::others_all;
    if ((std::filesystem::status(passwordFile, error).permissions() & others) != std::filesystem::perms::none)
      std::fprintf(stderr, "tslpack: warning: other users may read %s; make it readable by its owner alone\n",
                   passwordFile.c_str());
  } else if (const char* password = std::getenv(kSignPasswordVariable)) {
    options.m_strPassword = password;
  }
  const std::string problem = CheckSigningOptions(options);
  if (!problem.empty()) {
    std::fprintf(stderr, "tslpack: %s\n", problem.c_str());
    return Usage();
  }
  const std::string failure = SignFile(file, options);
  if (!failure.empty()) {
    std::fprintf(stderr, "tslpack: %s\n", failure.c_str());
    return 1;
  }
  PrintWarnings({SignerKeyWarning(file)});
  return 0;
}

// The vendor's facts: --metadata's file first, the options given over it.
int RunDeploy(int argc, char** argv) {
  const std::string setupFolder = argv[2];
  std::string package, url, output, id, metadataFile;
  std::vector<std::pair<std::string, std::string>> fields;
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (option == "--package")
      package = value;
    else if (option == "--url")
      url = value;
    else if (option == "-o")
      output = value;
    else if (option == "--id")
      id = value;
    else if (option == "--metadata")
      metadataFile = value;
    else if (option.compare(0, 2, "--") == 0)
      fields.emplace_back(option, value);
    else
      return Usage();
  }
  if (package.empty() || url.empty() || output.empty()) return Usage();
  VendorMetadata metadata;
  std::string failure = metadataFile.empty() ? std::string() : ReadVendorMetadataFile(metadataFile, metadata);
  for (const auto& field : fields)
    if (failure.empty()) failure = SetVendorField(metadata, field.first, field.second);
  if (!failure.empty()) {
    std::fprintf(stderr, "tslpack: %s\n", failure.c_str());
    return 2;
  }
  PrintWarnings(UnsignedSetupWarnings(setupFolder));
  PrintWarnings({UnsignedPackageWarning(package)});
  std::vector<std::string> warnings;
  failure = WriteDeployFiles(setupFolder, package, url, id, metadata, output, warnings);
  PrintWarnings(warnings);
  if (!failure.empty()) {
    std::fprintf(stderr, "tslpack: %s\n", failure.c_str());
    return 1;
  }
  std::printf("%s: winget manifests, intune.json and configmgr.json, intune-user.json and configmgr-user.json\n",
              output.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "check") return RunCheck(argv[2]);
  if (argc >= 3 && std::string(argv[1]) == "explain") return RunExplain(argc, argv);
  if (argc >= 3 && std::string(argv[1]) == "make") return RunMake(argc, argv);
  if (argc >= 3 && std::string(argv[1]) == "sfx") return RunSfx(argc, argv);
  if (argc >= 3 && std::string(argv[1]) == "sign") return RunSign(argc, argv);
  if (argc >= 3 && std::string(argv[1]) == "deploy") return RunDeploy(argc, argv);
  return Usage();
}
