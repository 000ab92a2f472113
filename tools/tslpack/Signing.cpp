#include "tools/tslpack/Signing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace fs = std::filesystem;

namespace {

const char kFileMark[] = "{file}";

bool EndsWith(std::string text, const std::string& end) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The certificate beside a key on the token: the same object, of type cert.
std::string CertificateUri(const std::string& keyUri) {
  std::string uri = keyUri;
  const size_t type = uri.find("type=private");
  if (type != std::string::npos) return uri.replace(type, 12, "type=cert");
  return uri + (uri.back() == ':' ? "" : ";") + "type=cert";
}

// Our environment less the secret: a signer hands its environment on to
// whatever it starts, and any of those could read it there.
std::vector<char*> EnvironmentWithoutSecret() {
  std::vector<char*> kept;
  const size_t nameLength = std::strlen(kSignPasswordVariable);
  for (char** each = environ; each != nullptr && *each != nullptr; ++each) {
    if (std::strncmp(*each, kSignPasswordVariable, nameLength) == 0 && (*each)[nameLength] == '=') continue;
    kept.push_back(*each);
  }
  kept.push_back(nullptr);
  return kept;
}

// Starts the program (by its full path) with the arguments, the password
// (if any) on its standard input, and waits. Its status, or -1 when it could
// not be started.
int Run(const std::vector<std::string>& arguments, const std::string& password, bool passwordOnInput) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp = EnvironmentWithoutSecret();
  int pipeEnds[2] = {-1, -1};
  if (passwordOnInput && pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    if (passwordOnInput) {
      close(pipeEnds[0]);
      close(pipeEnds[1]);
    }
    return -1;
  }
  if (child == 0) {
    if (passwordOnInput) dup2(pipeEnds[0], STDIN_FILENO);
    // The signer's own report goes to standard error, beside ours.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    execve(argv[0], argv.data(), envp.data());
    std::perror(argv[0]);
    _exit(127);
  }
  if (passwordOnInput) {
    close(pipeEnds[0]);
    // A signer that ends before it reads must not end us with SIGPIPE.
    struct sigaction ignore = {}, before = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &before);
    for (size_t written = 0; written < password.size();) {
      const ssize_t n = write(pipeEnds[1], password.data() + written, password.size() - written);
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    close(pipeEnds[1]);
    sigaction(SIGPIPE, &before, nullptr);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The source's permission bits on the signed file, set through the file
// itself: a link planted at its name is refused, never followed.
bool CopyPermissions(const std::string& from, const std::string& to) {
  struct stat source;
  if (stat(from.c_str(), &source) != 0) return false;
  const int fd = open(to.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat target;
  const bool done = fstat(fd, &target) == 0 && S_ISREG(target.st_mode) && fchmod(fd, source.st_mode & 07777) == 0;
  close(fd);
  return done;
}

}  // namespace

std::string CheckSigningOptions(const SigningOptions& options) {
  if (!options.m_strSignCommand.empty()) {
    if (!options.m_strCertificate.empty() || !options.m_strKey.empty() || !options.m_strPkcs11Module.empty())
      return "--sign-command signs on its own: give no --cert, --key or --pkcs11-module with it";
    const std::vector<std::string> words = SignCommandArguments(options.m_strSignCommand, "/x");
    if (words.empty()) return "--sign-command needs a command line that names {file} (and closes its quotes)";
    // PATH may hold a folder that another account can write.
    if (words.front().front() != '/') return "--sign-command must name its program by its full path (/...)";
    return std::string();
  }
  if (!options.m_strPkcs11Module.empty()) {
    if (options.m_strKey.compare(0, 7, "pkcs11:") != 0) return "--key must be the key's PKCS#11 URI (pkcs11:...)";
    // A PIN inside the URI would stand on osslsigncode's command line.
    if (options.m_strKey.find("pin-value") != std::string::npos)
      return "the key's URI holds a PIN (pin-value); give it in TSL_SIGN_PASS or a --pass-file instead";
    return std::string();
  }
  if (options.m_strCertificate.empty()) return "no way to sign: give --cert, --pkcs11-module with --key, or --sign-command";
  return std::string();
}

std::vector<std::string> SigningArguments(const SigningOptions& options, const std::string& input,
                                          const std::string& output) {
  std::vector<std::string> arguments = {kOsslsigncodePath, "sign"};
  if (!options.m_strPkcs11Module.empty()) {
    arguments.insert(arguments.end(), {"-pkcs11module", options.m_strPkcs11Module});
    if (options.m_strCertificate.empty())
      arguments.insert(arguments.end(), {"-pkcs11cert", CertificateUri(options.m_strKey)});
    else
      arguments.insert(arguments.end(), {"-certs", options.m_strCertificate});
    arguments.insert(arguments.end(), {"-key", options.m_strKey});
  } else if (EndsWith(options.m_strCertificate, ".pfx") || EndsWith(options.m_strCertificate, ".p12")) {
    arguments.insert(arguments.end(), {"-pkcs12", options.m_strCertificate});
  } else {
    arguments.insert(arguments.end(), {"-certs", options.m_strCertificate, "-key",
                                       options.m_strKey.empty() ? options.m_strCertificate : options.m_strKey});
  }
  if (!options.m_strPassword.empty()) arguments.insert(arguments.end(), {"-readpass", "-"});
  arguments.insert(arguments.end(), {"-h", "sha256", "-n", "Tessaly 6 Setup", "-i", "http://www.corvantis.com/"});
  if (!options.m_strTimestampUrl.empty()) arguments.insert(arguments.end(), {"-ts", options.m_strTimestampUrl});
  arguments.insert(arguments.end(), {"-in", input, "-out", output});
  return arguments;
}

std::vector<std::string> SignCommandArguments(const std::string& command, const std::string& file) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false, namesFile = false;
  for (char ch : command) {
    if (ch == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((ch == ' ' || ch == '\t') && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += ch;
      inWord = true;
    }
  }
  if (quoted) return {};
  if (inWord) words.push_back(word);
  for (std::string& each : words) {
    for (size_t at = each.find(kFileMark); at != std::string::npos; at = each.find(kFileMark, at + file.size())) {
      each.replace(at, sizeof kFileMark - 1, file);
      namesFile = true;
    }
  }
  if (!namesFile || words.empty() || words.front().empty()) return {};
  return words;
}

std::string SignFile(const std::string& given, const SigningOptions& options, const std::string& signer) {
  const std::string problem = CheckSigningOptions(options);
  if (!problem.empty()) return problem;
  std::error_code error;
  if (!fs::is_regular_file(given, error)) return given + ": no such file";
  // Absolute, so that no name ("-x.exe") reads as one of a signer's options.
  const std::string file = fs::absolute(given, error).lexically_normal().string();
  if (error) return given + ": " + error.message();
  if (!options.m_strSignCommand.empty()) {
    const int status = Run(SignCommandArguments(options.m_strSignCommand, file), std::string(), false);
    if (status != 0)
      return file + ": the signing command " + (status < 0 ? std::string("could not be run") : "failed with status " +
                                                                                                  std::to_string(status));
    return std::string();
  }
  const std::string signedFile = file + ".signed";
  fs::remove(signedFile, error);
  std::vector<std::string> arguments = SigningArguments(options, file, signedFile);
  arguments.front() = signer;
  const int status = Run(arguments, options.m_strPassword, !options.m_strPassword.empty());
  if (status != 0) {
    fs::remove(signedFile, error);
    return file + ": osslsigncode failed" + (status == 127 ? " (is " + signer + " installed?)" : std::string());
  }
  if (!CopyPermissions(file, signedFile)) {
    fs::remove(signedFile, error);
    return file + ": the signed file is not a plain file of its own";
  }
  fs::rename(signedFile, file, error);
  if (error) return file + ": " + error.message();
  return std::string();
}
