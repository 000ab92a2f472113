// tslpack sign: the arguments osslsigncode gets for each kind of key, a
// password that reaches the signer only through its standard input, and a
// signer's own command run without a shell.
#include "tools/tslpack/Signing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/ScratchFolder.h"

namespace {

using Words = std::vector<std::string>;

const char kPassword[] = "s3cret-PIN";

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text, bool executable = false) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  if (executable) chmod(path.c_str(), 0700);
}

Words Lines(const std::string& text) {
  Words lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

TEST(SigningTest, OsslsigncodeIsGivenEachKindOfKeyAndNeverThePassword) {
  const Words tail = {"-h", "sha256", "-n", "Tessaly 6 Setup", "-i", "http://www.corvantis.com/", "-in", "a.exe", "-out", "b.exe"};
  struct Case {
    const char* what;
    SigningOptions options;
    Words expected;  // before the common tail
  };
  const Case cases[] = {
      {"a .pfx with its password",
       {"vendor.PFX", "", "", kPassword, "", ""},
       {kOsslsigncodePath, "sign", "-pkcs12", "vendor.PFX", "-readpass", "-"}},
      {"a PEM certificate and key, no password",
       {"cert.pem", "key.pem", "", "", "", ""},
       {kOsslsigncodePath, "sign", "-certs", "cert.pem", "-key", "key.pem"}},
      {"one PEM file with both",
       {"both.pem", "", "", "", "", ""},
       {kOsslsigncodePath, "sign", "-certs", "both.pem", "-key", "both.pem"}},
      {"a key on a token with the chain in a file",
       {"chain.pem", "pkcs11:token=vendor;object=signer;type=private", "/usr/lib/softhsm/libsofthsm2.so", kPassword, "", ""},
       {kOsslsigncodePath, "sign", "-pkcs11module", "/usr/lib/softhsm/libsofthsm2.so", "-certs", "chain.pem", "-key",
        "pkcs11:token=vendor;object=signer;type=private", "-readpass", "-"}},
      {"a key on a token with its certificate beside it",
       {"", "pkcs11:token=vendor;object=signer;type=private", "p11.so", kPassword, "", ""},
       {kOsslsigncodePath, "sign", "-pkcs11module", "p11.so", "-pkcs11cert", "pkcs11:token=vendor;object=signer;type=cert",
        "-key", "pkcs11:token=vendor;object=signer;type=private", "-readpass", "-"}},
      {"a token URI without a type",
       {"", "pkcs11:object=signer", "p11.so", "", "", ""},
       {kOsslsigncodePath, "sign", "-pkcs11module", "p11.so", "-pkcs11cert", "pkcs11:object=signer;type=cert", "-key",
        "pkcs11:object=signer"}},
  };
  for (const Case& c : cases) {
    Words expected = c.expected;
    expected.insert(expected.end(), tail.begin(), tail.end());
    const Words arguments = SigningArguments(c.options, "a.exe", "b.exe");
    EXPECT_EQ(expected, arguments) << c.what;
    for (const std::string& argument : arguments)
      EXPECT_EQ(std::string::npos, argument.find(kPassword)) << c.what << ": the password is an argument";
  }
  SigningOptions stamped{"cert.pem", "key.pem", "", "", "http://ts.example/", ""};
  const Words withStamp = SigningArguments(stamped, "a.exe", "b.exe");
  EXPECT_EQ((Words{"-ts", "http://ts.example/", "-in", "a.exe", "-out", "b.exe"}), Words(withStamp.end() - 6, withStamp.end()));
}

TEST(SigningTest, OptionsThatNameNoSoundWayToSignAreRefused) {
  struct Case {
    const char* what;
    SigningOptions options;
    bool accepted;
  };
  const Case cases[] = {
      {"a certificate file", {"cert.pem", "", "", "", "", ""}, true},
      {"a token key", {"", "pkcs11:object=signer;type=private", "p11.so", "", "", ""}, true},
      {"a signer's command", {"", "", "", "", "", "/usr/bin/sign-tool --file {file}"}, true},
      {"nothing", {"", "", "", "", "", ""}, false},
      {"a token key that is a file", {"", "key.pem", "p11.so", "", "", ""}, false},
      {"a token key with its PIN in the URI", {"", "pkcs11:object=signer;pin-value=1234", "p11.so", "", "", ""}, false},
      {"a signer's command that does not name the file", {"", "", "", "", "", "sign-tool --all"}, false},
      {"a signer's command and a certificate", {"cert.pem", "", "", "", "", "/usr/bin/sign-tool {file}"}, false},
      {"a signer's command with an open quote", {"", "", "", "", "", "sign-tool \"{file}"}, false},
      {"a signer's command by its full path", {"", "", "", "", "", "\"/opt/cloud signer/tool\" {file}"}, true},
      // PATH would decide which program gets the file.
      {"a signer's command found through PATH", {"", "", "", "", "", "sign-tool {file}"}, false},
      {"a signer's command relative to the current folder", {"", "", "", "", "", "./sign-tool {file}"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.accepted, CheckSigningOptions(c.options).empty()) << c.what;
}

TEST(SigningTest, ASignersCommandIsSplitIntoWordsWithTheFileInPlace) {
  struct Case {
    const char* command;
    Words expected;
  };
  const Case cases[] = {
      {"tool sign {file}", {"tool", "sign", "/p/a b.exe"}},
      {"  tool   --in={file}\t-v ", {"tool", "--in=/p/a b.exe", "-v"}},
      {"\"/opt/cloud signer/tool\" -d \"Tessaly 6\" {file}", {"/opt/cloud signer/tool", "-d", "Tessaly 6", "/p/a b.exe"}},
      {"tool {file} --copy {file}.bak", {"tool", "/p/a b.exe", "--copy", "/p/a b.exe.bak"}},
      {"tool \"\" {file}", {"tool", "", "/p/a b.exe"}},
      {"tool --all", {}},
      {"tool \"{file}", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, SignCommandArguments(c.command, "/p/a b.exe")) << c.command;
}

// A stand-in for osslsigncode that records what it was given: its
// arguments, one a line, and its standard input; it then writes the output
// file as osslsigncode would.
class SignerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.IsValid());
    m_strFile = m_folder.PathOf("Tessaly6Setup.exe");
    WriteText(m_strFile, "MZ unsigned");
    WriteText(m_folder.PathOf("signer"),
              "#!/bin/sh\n"
              "dir=$(dirname \"$0\")\n"
              "printf '%s\\n' \"$@\" > \"$dir/arguments\"\n"
              "cat > \"$dir/input\"\n"
              "while [ $# -gt 0 ]; do\n"
              "  case $1 in -in) in=$2 ;; -out) out=$2 ;; esac\n"
              "  shift\n"
              "done\n"
              "{ cat \"$in\"; printf ' signed'; } > \"$out\"\n",
              true);
  }

  CScratchFolder m_folder{"tsl-signing"};
  std::string m_strFile;
};

TEST_F(SignerTest, ThePasswordReachesTheSignerThroughItsInputNotItsArguments) {
  SigningOptions options{m_folder.PathOf("vendor.pfx"), "", "", kPassword, "", ""};
  ASSERT_EQ("", SignFile(m_strFile, options, m_folder.PathOf("signer")));
  const Words arguments = Lines(ReadText(m_folder.PathOf("arguments")));
  ASSERT_FALSE(arguments.empty());
  for (const std::string& argument : arguments) EXPECT_EQ(std::string::npos, argument.find(kPassword)) << argument;
  EXPECT_EQ(kPassword, ReadText(m_folder.PathOf("input")));
  EXPECT_EQ("MZ unsigned signed", ReadText(m_strFile));
  EXPECT_FALSE(std::ifstream(m_strFile + ".signed").good());
}

TEST_F(SignerTest, WithoutAPasswordTheSignerReadsNone) {
  SigningOptions options{"cert.pem", "key.pem", "", "", "", ""};
  ASSERT_EQ("", SignFile(m_strFile, options, m_folder.PathOf("signer")));
  const Words arguments = Lines(ReadText(m_folder.PathOf("arguments")));
  EXPECT_EQ(0, std::count(arguments.begin(), arguments.end(), "-readpass"));
}

TEST_F(SignerTest, AFailedSignerLeavesTheFileAsItWas) {
  WriteText(m_folder.PathOf("signer"), "#!/bin/sh\ncat >/dev/null\nexit 3\n", true);
  SigningOptions options{"vendor.pfx", "", "", kPassword, "", ""};
  EXPECT_NE("", SignFile(m_strFile, options, m_folder.PathOf("signer")));
  EXPECT_EQ("MZ unsigned", ReadText(m_strFile));
  // A signer that is not there is a failure too, not a signed file.
  EXPECT_NE("", SignFile(m_strFile, options, m_folder.PathOf("no-such-signer")));
  EXPECT_EQ("MZ unsigned", ReadText(m_strFile));
}

TEST_F(SignerTest, ASignersCommandRunsWithoutAShell) {
  const std::string tool = m_folder.PathOf("cloud tool");
  WriteText(tool, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments\"\nprintf ' signed' >> \"$2\"\n", true);
  SigningOptions options;
  // Words a shell would act on reach the tool as they stand.
  options.m_strSignCommand = "\"" + tool + "\" --file {file} '$(touch " + m_folder.PathOf("ran") + ")' ;x";
  ASSERT_EQ("", SignFile(m_strFile, options));
  EXPECT_EQ((Words{"--file", m_strFile, "'$(touch", m_folder.PathOf("ran") + ")'", ";x"}),
            Lines(ReadText(m_folder.PathOf("arguments"))));
  EXPECT_FALSE(std::ifstream(m_folder.PathOf("ran")).good());
  EXPECT_EQ("MZ unsigned signed", ReadText(m_strFile));

  WriteText(tool, "#!/bin/sh\nexit 4\n", true);
  const std::string failure = SignFile(m_strFile, options);
  EXPECT_NE(std::string::npos, failure.find("status 4")) << failure;
}

// What a started program sees: TSL_SIGN_PASS is not in its environment
// (the password reaches osslsigncode on its input alone), and a file given
// by a relative name that begins with "-" reaches it as an absolute path.
TEST_F(SignerTest, StartedProgramsGetNeitherTheSecretNorAFileThatReadsAsAnOption) {
  const std::string recorder = m_folder.PathOf("recorder");
  WriteText(recorder,
            "#!/bin/sh\n"
            "dir=$(dirname \"$0\")\n"
            "env > \"$dir/environment\"\n"
            "printf '%s\\n' \"$@\" > \"$dir/arguments\"\n"
            "cat > \"$dir/input\"\n"
            "while [ $# -gt 0 ]; do case $1 in -in) in=$2 ;; -out) out=$2 ;; esac; shift; done\n"
            "if [ -n \"$out\" ]; then cat \"$in\" > \"$out\"; fi\n",
            true);
  const std::string dashed = m_folder.PathOf("-x.exe");
  WriteText(dashed, "MZ unsigned");
  ASSERT_EQ(0, setenv(kSignPasswordVariable, kPassword, 1));
  char cwd[4096];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  ASSERT_EQ(0, chdir(m_folder.PathOf("").c_str()));

  struct Case {
    const char* what;
    SigningOptions options;
    const char* signer;
    const char* input;
  };
  const Case cases[] = {
      {"osslsigncode", {"vendor.pfx", "", "", kPassword, "", ""}, "recorder", kPassword},
      {"the signer's command", {"", "", "", "", "", recorder + " {file}"}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string failure =
        *c.signer != '\0' ? SignFile("-x.exe", c.options, m_folder.PathOf(c.signer)) : SignFile("-x.exe", c.options);
    EXPECT_EQ("", failure);
    const std::string environment = ReadText(m_folder.PathOf("environment"));
    EXPECT_NE(std::string::npos, environment.find("PATH=")) << "the rest of the environment is kept";
    EXPECT_EQ(std::string::npos, environment.find(kSignPasswordVariable)) << environment;
    EXPECT_EQ(std::string::npos, environment.find(kPassword)) << environment;
    const Words arguments = Lines(ReadText(m_folder.PathOf("arguments")));
    EXPECT_EQ(1, std::count(arguments.begin(), arguments.end(), dashed));
    EXPECT_EQ(0, std::count(arguments.begin(), arguments.end(), "-x.exe"));
    EXPECT_EQ(c.input, ReadText(m_folder.PathOf("input")));
  }
  ASSERT_EQ(0, chdir(cwd));
  unsetenv(kSignPasswordVariable);
}

// A link planted at the signed file's name while the signer runs: the
// permissions are not set through it, the file it leads to keeps its own,
// and the package is not replaced by it.
TEST_F(SignerTest, ALinkAtTheSignedFilesNameIsNotFollowed) {
  const std::string victim = m_folder.PathOf("victim");
  WriteText(victim, "someone else's");
  ASSERT_EQ(0, chmod(victim.c_str(), 0600));
  ASSERT_EQ(0, chmod(m_strFile.c_str(), 0755));
  WriteText(m_folder.PathOf("signer"),
            "#!/bin/sh\ncat >/dev/null\n"
            "while [ $# -gt 0 ]; do case $1 in -out) out=$2 ;; esac; shift; done\n"
            "ln -s \"" + victim + "\" \"$out\"\n",
            true);
  SigningOptions options{"cert.pem", "key.pem", "", "", "", ""};
  EXPECT_NE("", SignFile(m_strFile, options, m_folder.PathOf("signer")));
  struct stat seen;
  ASSERT_EQ(0, stat(victim.c_str(), &seen));
  EXPECT_EQ(0600u, seen.st_mode & 07777) << "the permissions went through the link";
  EXPECT_EQ("MZ unsigned", ReadText(m_strFile));
  EXPECT_EQ("someone else's", ReadText(victim));
}

}  // namespace
