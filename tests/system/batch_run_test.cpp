// The product's batches, run for real: their places in the installation, the commands the
// command line adds, the path variables they get, the PAUSE lines dropped in unattended runs,
// their output in Install.LOG, the folder they work in, the uninstaller's two batches, and
// that nothing of them stays behind.
//
// Every run gets a temporary folder of the test's own, where the batches' own folders are made
// and must be gone again after the run. A batch marks that it ran by appending a word to
// order.txt in the test's folder; one that copies itself ("%~f0") shows the bytes the
// interpreter was given.
#include <windows.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "base/text_win.h"
#include "file_fixtures.h"
#include "install_sequence_fixture.h"

namespace qs::systest {
namespace {

bool Exists(const fs::path& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Lines(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += word + "\r\n";
  return text;
}

class BatchRun : public InstallSequence {
 protected:
  void TearDown() override {
    if (!keyName_.empty()) DeleteRegistration(keyName_);
    InstallSequence::TearDown();
  }

  // The temporary folder the runs get.
  fs::path Temp() { return MadeFolder(temp_.c_str()); }
  void UseTemp(const std::string& name) { temp_ = name; }

  RunOptions OwnTemp(RunOptions options = {}) {
    const std::wstring temp = Temp().wstring();
    options.environment = {{L"TMP", temp}, {L"TEMP", temp}};
    options.timeoutMs = 30000;  // a batch that waits for a key never ends by itself
    return options;
  }

  // The batches' folders left in the temporary folder.
  std::vector<std::string> LeftBatchFolders() {
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(Temp())) {
      const std::string name = Utf8(entry.path().filename());
      if (name.starts_with("qs-batch-")) left.push_back(name);
    }
    return left;
  }

  fs::path OrderFile() const { return Folder() / "order.txt"; }
  // A command that appends `word` to order.txt.
  std::string Mark(const std::string& word) const {
    return "echo " + word + ">>\"" + Utf8(OrderFile()) + "\"";
  }
  // A command that copies the running batch to `name` in the test's folder.
  std::string CopySelf(const std::string& name) const {
    return "copy \"%~f0\" \"" + Utf8(Folder() / name) + "\" >nul";
  }
  std::string Order() const { return Exists(OrderFile()) ? ReadText(OrderFile()) : ""; }

  // An uninstallable product under a registration name of the test's own, its uninstaller
  // "uninstall.exe" in the "Uninstall" sub-folder.
  ProductSettings Uninstallable(uint64_t flags = 0) {
    keyName_ = OwnName();
    DeleteRegistration(keyName_);
    ProductSettings product = SequenceProduct(kQuiet | kFlagUninstallable | flags);
    product.DisplayName = AsU16(keyName_);
    product.uninstallKeyName = AsU16(keyName_);
    product.UninstallSubdir = u"Uninstall";
    product.uninstallerName = u"uninstall.exe";
    return product;
  }
  const std::wstring& KeyName() const { return keyName_; }

 private:
  std::string temp_ = "temp";
  std::wstring keyName_;
};

// Each batch at its place: Pre-Installation first, then Upgrade and Reinstall over an older
// version, Post-Installation after the work, Installation-Exit at the very end. Nothing of them
// stays: no SETUPBAT.BAT in the installation folder, no batch folder in %Temp%.
TEST_F(BatchRun, BatchesRunAtTheirPlacesInOrder) {
  struct Case {
    const char* name;
    const wchar_t* previousVersion;  // null: no previous installation
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"FirstInstallation", nullptr, {"pre", "post", "exit"}},
      {"OverAnOlderVersion", L"1.0", {"pre", "upgrade", "reinstall", "post", "exit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path app = Folder() / c.name;
    ProductSettings product =
        Uninstallable(kFlagNoPreviousInstallQuestion | kFlagComparePreviousVersion);
    std::optional<TestKey> previous;
    if (c.previousVersion != nullptr) {
      fs::create_directories(app);
      previous.emplace(HKEY_LOCAL_MACHINE, UninstallKey(KeyName()));
      previous->Set(L"InstallLocation", app.wstring());
      previous->Set(L"DisplayVersion", c.previousVersion);
    }
    product.batches[kPreInstallationBatch] = Mark("pre");
    product.batches[kUpgradeBatch] = Mark("upgrade");
    product.batches[kReinstallBatch] = Mark("reinstall");
    product.batches[kPostInstallationBatch] = Mark("post");
    product.batches[kInstallationExitBatch] = Mark("exit");
    fs::remove(OrderFile());
    RunResult result = RunInstaller(Installer(product), DirectorySwitch(app) + L" /a", OwnTemp());
    EXPECT_EQ(result.exitCode, 1u) << result;
    EXPECT_TRUE(WorkDone(result)) << result;
    EXPECT_EQ(Order(), Lines(c.order)) << result;
    EXPECT_FALSE(Exists(app / "SETUPBAT.BAT"));
    EXPECT_TRUE(LeftBatchFolders().empty());
    EXPECT_TRUE(result.MessageTexts().empty()) << result;
  }
}

// /b1, /b2 and /b3 follow their batch's script on a line of their own, even when the script
// has no final line end; an empty script with an addition runs the addition.
TEST_F(BatchRun, CommandLineAdditionsFollowTheirScripts) {
  ProductSettings product = SequenceProduct(kQuiet);
  product.batches[kPreInstallationBatch] = Mark("pre");  // no line end
  product.batches[kPostInstallationBatch] = Mark("post") + "\r\n";
  // No quotes are possible inside a switch's value: the folder has no spaces.
  ASSERT_EQ(Utf8(OrderFile()).find(' '), std::string::npos);
  const std::wstring order = OrderFile().wstring();
  const std::wstring arguments = DirectorySwitch(Folder() / "app") + L" /a /b1:\"echo b1>>" +
                                 order + L"\" /b2:\"echo b2>>" + order + L"\" /b3:\"echo b3>>" +
                                 order + L"~~echo b3-2>>" + order + L"\"";
  RunResult result = RunInstaller(Installer(product), arguments, OwnTemp());
  EXPECT_TRUE(WorkDone(result)) << result;
  EXPECT_EQ(Order(), Lines({"pre", "b1", "post", "b2", "b3", "b3-2"})) << result;
}

// A script of nothing but blanks and line ends is not run at all: no batch folder is made even
// for a moment, which a temporary folder that does not exist shows (no error box).
TEST_F(BatchRun, BlankScriptsAreNotRun) {
  ProductSettings product = SequenceProduct(kQuiet);
  product.batches[kPreInstallationBatch] = " \t\r\n\r\n";
  RunOptions options;
  options.environment = {{L"TMP", (Folder() / "missing").wstring()},
                         {L"TEMP", (Folder() / "missing").wstring()}};
  RunResult result = RunInstaller(Installer(product), DirectorySwitch(Folder() / "app"), options);
  EXPECT_TRUE(WorkDone(result)) << result;
  EXPECT_EQ(result.MessageTexts(), std::vector<std::string>{TextName(kTextInstallComplete)})
      << result;
}

// A batch that cannot be written is reported in an error box, except in automatic mode; the
// installation goes on either way.
TEST_F(BatchRun, BatchThatCannotBeWrittenIsReported) {
  const fs::path missing = Folder() / "missing";
  struct Case {
    const char* name;
    const wchar_t* arguments;
    bool reported;
  };
  const Case cases[] = {
      {"Interactive", L"", true},
      {"Automatic", L" /a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProductSettings product = SequenceProduct(kQuiet);
    product.batches[kPreInstallationBatch] = Mark("pre");
    RunOptions options;
    options.environment = {{L"TMP", missing.wstring()}, {L"TEMP", missing.wstring()}};
    RunResult result =
        RunInstaller(Installer(product), DirectorySwitch(Folder() / c.name) + c.arguments, options);
    EXPECT_TRUE(WorkDone(result)) << result;
    EXPECT_EQ(Order(), "") << result;
    std::vector<TranscriptRecord> messages = result.Records("message");
    ASSERT_EQ(messages.size(), c.reported ? 2u : 0u) << result;
    if (!c.reported) continue;
    EXPECT_EQ(MessageCaption(messages[0]), "Error") << result;
    EXPECT_EQ(MessageIcon(messages[0]), "error") << result;
    const std::string start = "Unable to create batch file \"" + Utf8(missing) + "\\qs-batch-";
    EXPECT_EQ(MessageText(messages[0]).rfind(start, 0), 0u) << result;
    EXPECT_NE(MessageText(messages[0]).find("\\SETUPBAT.BAT\".\r\n\r\n"), std::string::npos)
        << result;
  }
}

// Runs nobody watches lose their PAUSE lines: the automatic one and a hidden batch. The batch
// would otherwise wait for a key that never comes.
TEST_F(BatchRun, PauseLinesAreDroppedWhenNobodyWatches) {
  struct Case {
    const char* name;
    uint64_t flags;
    const wchar_t* arguments;
  };
  const Case cases[] = {
      {"Automatic", 0, L" /a"},
      {"Hidden", kFlagHidePreInstallBatch, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProductSettings product = SequenceProduct(kQuiet | c.flags);
    product.batches[kPreInstallationBatch] =
        "@ pause\r\n" + CopySelf(std::string(c.name) + ".bat") + "\r\n\t@ PAUSE \r\n";
    RunResult result = RunInstaller(Installer(product),
                                    DirectorySwitch(Folder() / c.name) + c.arguments, OwnTemp());
    EXPECT_FALSE(result.timedOut) << result;
    EXPECT_TRUE(WorkDone(result)) << result;
    const std::string batch = ReadText(Folder() / (std::string(c.name) + ".bat"));
    EXPECT_TRUE(batch.ends_with("\r\n" + CopySelf(std::string(c.name) + ".bat") + "\r\n")) << batch;
    EXPECT_EQ(batch.find("@ pause"), std::string::npos) << batch;
    EXPECT_EQ(batch.find("@ PAUSE"), std::string::npos) << batch;
  }
}

// The captured output goes into Install.LOG under the batch's title; a batch that prints
// nothing adds nothing. A temporary folder whose name the interpreter would split ("&") holds
// the batch and its capture file just as well.
TEST_F(BatchRun, OutputIsCapturedIntoTheInstallLog) {
  struct Case {
    const char* name;
    const char* temp;
    std::string preScript;
    std::string expected;  // in the log; empty: no "Running" at all
  };
  const Case cases[] = {
      {"Output", "temp", "echo one\r\necho.\r\necho two  \r\necho.",
       "\r\nRunning Pre-Installation Batch...\r\none\r\n\r\ntwo\r\n\r\n"},
      {"NoOutput", "temp", "rem nothing", ""},
      {"TempWithAmpersand", "t&x", "echo one",
       "\r\nRunning Pre-Installation Batch...\r\none\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseTemp(c.temp);
    ProductSettings product = SequenceProduct(kQuiet | kFlagWriteInstallLogAlways);
    product.ProductFlags2 |= kFlags2LogPreInstallBatch | kFlags2LogPostInstallBatch;
    product.batches[kPreInstallationBatch] = c.preScript;
    product.batches[kPostInstallationBatch] = "echo post";
    product.batches[kInstallationExitBatch] = "echo exit";
    const fs::path app = Folder() / c.name;
    RunResult result = RunInstaller(Installer(product), DirectorySwitch(app) + L" /a", OwnTemp());
    EXPECT_TRUE(WorkDone(result)) << result;
    const std::string log = ReadText(app / "Install.LOG");
    const std::string post = "\r\nRunning Post-Installation Batch...\r\npost\r\n\r\n";
    const std::string& first = c.expected.empty() ? post : c.expected;
    EXPECT_NE(log.find(first), std::string::npos) << log;
    EXPECT_NE(log.find(post), std::string::npos) << log;
    EXPECT_EQ(log.find("\r\nRunning "), log.find(first)) << log;
    EXPECT_EQ(log.find("\r\nexit\r\n"), std::string::npos) << log;  // never captured
    EXPECT_EQ(log.find("Failed"), std::string::npos) << log;
    EXPECT_TRUE(LeftBatchFolders().empty());
  }
}

// The batch works in the installation folder once it exists, and in %Temp% before (here the
// first batch, as the product keeps its uninstall files in the installation folder itself).
TEST_F(BatchRun, WorkingFolderIsTheInstallationFolderOnceItExists) {
  ProductSettings product = SequenceProduct(kQuiet);
  ASSERT_TRUE(product.UninstallSubdir.empty());
  product.batches[kPreInstallationBatch] = "cd >\"" + Utf8(Folder() / "pre.txt") + "\"";
  product.batches[kPostInstallationBatch] = "cd >\"" + Utf8(Folder() / "post.txt") + "\"";
  const fs::path app = Folder() / "app";
  RunResult result = RunInstaller(Installer(product), DirectorySwitch(app) + L" /a", OwnTemp());
  EXPECT_TRUE(WorkDone(result)) << result;
  EXPECT_EQ(AsciiLower(ReadText(Folder() / "pre.txt")), AsciiLower(Utf8(Temp()) + "\r\n"))
      << result;
  EXPECT_EQ(AsciiLower(ReadText(Folder() / "post.txt")), AsciiLower(Utf8(app) + "\r\n")) << result;
}

// From Windows 7 on, a folder outside code page 1252 reaches the batch as UTF-8 under
// "chcp 65001": the batch's own bytes hold it, and the SET line names the installer's drive
// with its colon.
class Win7PrefixBatchRun : public BatchRun {};

TEST_F(Win7PrefixBatchRun, NonAsciiInstallationFolderReachesTheBatchAsUtf8) {
  const TrueWindows windows = ReadTrueWindows();
  if (windows.major < 6 || (windows.major == 6 && windows.minor < 1)) {
    GTEST_SKIP() << "needs Windows 7 or later";
  }
  ProductSettings product = SequenceProduct(kQuiet);
  product.batches[kPreInstallationBatch] = CopySelf("pre.bat");
  const fs::path app = Folder() / L"App \u00E9\u4E2D";
  RunResult result = RunInstaller(Installer(product), DirectorySwitch(app) + L" /a", OwnTemp());
  EXPECT_TRUE(WorkDone(result)) << result;
  const std::string batch = ReadText(Folder() / "pre.bat");
  EXPECT_EQ(batch.rfind("@chcp 65001 >nul\r\n@echo off\r\nSET InstallDir=" + Utf8(app) +
                            "\r\nSET InstallDrive=C:\r\n",
                        0),
            0u)
      << batch;
  EXPECT_NE(batch.find("\r\nSET InstallerDrive=C:\r\n"), std::string::npos) << batch;
}

// The uninstaller runs the two batches the installation stored in its registration, the first
// before anything is removed and the second at the end, each once: their values are consumed.
TEST_F(BatchRun, UninstallerRunsBothBatches) {
  ProductSettings product = Uninstallable();
  const fs::path app = Folder() / "app";
  product.batches[kUninstallBatch1] = "if exist \"" + Utf8(app / "f0.txt") + "\" " + Mark("first");
  product.batches[kUninstallBatch2] =
      "if not exist \"" + Utf8(app / "f0.txt") + "\" " + Mark("second") + "\r\n@pause";
  RunResult installed = RunInstaller(Installer(product), DirectorySwitch(app) + L" /a", OwnTemp());
  ASSERT_TRUE(WorkDone(installed)) << installed;
  EXPECT_EQ(WideToUtf8(RegistrationText(KeyName(), L"UninstallBatch1")),
            product.batches[kUninstallBatch1]);
  EXPECT_EQ(WideToUtf8(RegistrationText(KeyName(), L"UninstallBatch2")),
            product.batches[kUninstallBatch2]);
  EXPECT_EQ(Order(), "");

  RunResult removed =
      Run(app / "Uninstall" / "uninstall.exe", L"/u:\"" + KeyName() + L"\" /a", OwnTemp());
  EXPECT_EQ(removed.exitCode, 0u) << removed;
  EXPECT_FALSE(removed.timedOut) << removed;
  EXPECT_EQ(Order(), Lines({"first", "second"})) << removed;
  EXPECT_FALSE(Registered(KeyName())) << removed;
  EXPECT_TRUE(LeftBatchFolders().empty());
}

}  // namespace
}  // namespace qs::systest
