// Closing running applications: real windows of close-target.exe (tests/system/fixtures),
// closed in each of the four ways by an installation and by an uninstallation, and the question
// that asks the user to close a program.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "base/handle_win.h"
#include "base/text.h"
#include "base/text_win.h"
#include "core/close_applications_win.h"
#include "core/window_match.h"
#include "file_fixtures.h"
#include "install_sequence_fixture.h"
#include "ui/user_interface_win.h"

namespace qs::systest {
namespace {

bool Exists(const fs::path& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Within the installer's own bound, plus the time a program takes to end once its window is
// gone.
constexpr DWORD kEndedWithinMs = kCloseWaitMs + 5000;

// A running close-target.exe with one window; ended when the test is over.
class TargetWindow {
 public:
  TargetWindow() = default;
  TargetWindow(const TargetWindow&) = delete;
  TargetWindow& operator=(const TargetWindow&) = delete;
  ~TargetWindow() {
    if (Running()) ::TerminateProcess(process_.Get(), 99);
  }

  // Starts it and waits for its window; false when the window did not come.
  bool Start(const fs::path& folder, const std::wstring& className, const std::wstring& title) {
    note_ = folder / (className + L".note");
    std::wstring line = QuotedCommandLine(
        TestProgramFolder() / L"close-target.exe",
        L"\"" + className + L"\" \"" + title + L"\" \"" + note_.wstring() + L"\"");
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info)) {
      return false;
    }
    process_.Reset(info.hProcess);
    ::CloseHandle(info.hThread);
    // The first window of a fresh Wine session waits for its desktop to start.
    for (int tries = 0; tries < 1500; ++tries) {
      HWND window = ::FindWindowW(className.c_str(), title.c_str());
      DWORD owner = 0;
      if (window != nullptr && ::GetWindowThreadProcessId(window, &owner) != 0 &&
          owner == info.dwProcessId) {
        window_ = window;
        return true;
      }
      if (!Running()) return false;
      ::Sleep(20);
    }
    return false;
  }

  HWND Window() const { return window_; }
  void Kill() {
    ::TerminateProcess(process_.Get(), 99);
    Ended(kEndedWithinMs);
  }
  bool Running() const {
    return process_ && ::WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT;
  }
  // True when the program has ended within `ms`.
  bool Ended(DWORD ms) const {
    return process_ && ::WaitForSingleObject(process_.Get(), ms) == WAIT_OBJECT_0;
  }
  DWORD ExitCode() const {
    DWORD code = 0;
    ::GetExitCodeProcess(process_.Get(), &code);
    return code;
  }
  // How it was told to end: "close", "quit", or "" when it wrote nothing.
  std::string Note() const { return Exists(note_) ? ReadText(note_) : std::string(); }

 private:
  UniqueHandle process_;
  HWND window_ = nullptr;
  fs::path note_;
};

class CloseApplications : public InstallSequence {
 protected:
  void TearDown() override {
    for (const std::wstring& name : names_) DeleteRegistration(name);
    InstallSequence::TearDown();
  }

  // A window class of this test's own, so that tests running side by side never close each
  // other's windows.
  static std::wstring OwnClass(const char* suffix) {
    return L"QsClose." +
           Utf8ToWide(::testing::UnitTest::GetInstance()->current_test_info()->name()) + L"." +
           Utf8ToWide(suffix);
  }

  static ProductSettings Product() {
    ProductSettings product = SequenceProduct(kQuiet);
    // The question names the program: "T99 %s".
    product.languages.texts[kTextCloseProgramQuestion] =
        Utf8ToUtf16(TextName(kTextCloseProgramQuestion) + " %s");
    return product;
  }

  // An uninstallable product with the uninstaller "uninstall.exe" in "Uninstall".
  ProductSettings Uninstallable(const char* suffix) {
    std::wstring name = OwnName() + L"." + Utf8ToWide(suffix);
    DeleteRegistration(name);  // left over from an interrupted run
    names_.push_back(name);
    ProductSettings product = Product();
    product.ProductFlags |= kFlagUninstallable;
    product.DisplayName = AsU16(name);
    product.UninstallSubdir = u"Uninstall";
    product.uninstallerName = u"uninstall.exe";
    return product;
  }

  RunResult Uninstall(const ProductSettings& product, const fs::path& folder,
                      const std::wstring& arguments, std::vector<std::string> answers = {}) {
    RunOptions options = Answers(std::move(answers));
    const std::wstring temp = MadeFolder("temp").wstring();
    options.environment = {{L"TMP", temp}, {L"TEMP", temp}};
    std::wstring line = L"/u:\"" + std::wstring(AsWide(product.DisplayName)) + L"\"";
    if (!arguments.empty()) line += L" " + arguments;
    return Run(folder / L"Uninstall" / L"uninstall.exe", line, options);
  }

 private:
  std::vector<std::wstring> names_;
};

constexpr uint8_t kInstalling = kCloseWhenInstalling;
constexpr uint8_t kKept = kCloseBeforeUninstallQuestion;

// Each entry's `window_class` is the case's class; "*" in `window_title` is followed by it.
struct EntryPlan {
  bool byTitle;  // match by title ("*" + a word of it) instead of by class
  uint32_t action;
  uint8_t phases;
};

std::vector<AutoCloseEntry> EntriesOf(const std::vector<EntryPlan>& plans,
                                      const std::wstring& className) {
  std::vector<AutoCloseEntry> entries;
  for (const EntryPlan& plan : plans) {
    AutoCloseEntry entry;
    if (plan.byTitle) {
      entry.window_title = "*" + WideToUtf8(className);
    } else {
      entry.window_class = WideToUtf8(className);
    }
    entry.display_name = "Target";
    entry.action = plan.action;
    entry.phases = plan.phases;
    entries.push_back(entry);
  }
  return entries;
}

// How the window's program ended: its note and exit code; `ended` false: it still runs.
struct Outcome {
  bool ended;
  const char* note;
  DWORD exitCode;
};

constexpr Outcome kClosed = {true, "close", 0};
constexpr Outcome kQuit = {true, "quit", 0};
constexpr Outcome kTerminated = {true, "", 1};
constexpr Outcome kUntouched = {false, "", 0};

void ExpectOutcome(const TargetWindow& target, const Outcome& expected) {
  if (!expected.ended) {
    EXPECT_TRUE(target.Running());
    return;
  }
  ASSERT_TRUE(target.Ended(kEndedWithinMs));
  EXPECT_EQ(target.Note(), expected.note);
  EXPECT_EQ(target.ExitCode(), expected.exitCode);
}

TEST_F(CloseApplications, AnInstallationClosesMatchingWindowsBeforeItsFiles) {
  struct Case {
    const char* name;
    std::vector<EntryPlan> entries;
    const wchar_t* titlePrefix;  // the window's title is this followed by its class
    Outcome outcome;
  };
  const Case cases[] = {
      {"Close", {{false, 0, kInstalling}}, L"", kClosed},
      {"Quit", {{false, 1, kInstalling}}, L"", kQuit},
      {"Terminate", {{false, 3, kInstalling}}, L"", kTerminated},
      {"TitleAnywhere", {{true, 0, kInstalling}}, L"Editor - ", kClosed},
      // Only the first entry that matches is applied.
      {"FirstEntryOnly", {{false, 0, kInstalling}, {true, 3, kInstalling}}, L"", kClosed},
      // An entry for the uninstaller only is not the installer's.
      {"UninstallerOnly", {{false, 3, kKept}, {true, 1, kInstalling}}, L"", kQuit},
      {"OtherPhase", {{false, 3, kKept}}, L"", kUntouched},
      {"UnknownAction", {{false, 7, kInstalling}, {true, 3, kInstalling}}, L"", kUntouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring className = OwnClass(c.name);
    TargetWindow target;
    ASSERT_TRUE(target.Start(MadeFolder(c.name), className, c.titlePrefix + className));
    ProductSettings product = Product();
    product.autoCloseEntries = EntriesOf(c.entries, className);
    const fs::path app = Folder() / c.name / "App";
    RunResult result = RunInstaller(Installer(product), DirectorySwitch(app) + L" /a");
    EXPECT_EQ(result.exitCode, 1u) << result;
    EXPECT_TRUE(result.Records("message").empty()) << result;
    EXPECT_TRUE(Exists(app / "f0.txt")) << result;
    ExpectOutcome(target, c.outcome);
  }
}

// A title pattern without a star must equal the title, in the same letter case.
TEST_F(CloseApplications, ATitleWithoutStarMustBeTheWholeTitle) {
  const std::wstring className = OwnClass("Title");
  TargetWindow target;
  ASSERT_TRUE(target.Start(Folder(), className, L"My Editor " + className));
  ProductSettings product = Product();
  const std::string title = WideToUtf8(L"My Editor " + className);
  product.autoCloseEntries = {{"", "Editor " + WideToUtf8(className), "Target", 3, kInstalling},
                              {"", "my editor " + WideToUtf8(className), "Target", 3, kInstalling}};
  RunResult result = RunInstaller(Installer(product), DirectorySwitch(Folder() / "App") + L" /a");
  EXPECT_EQ(result.exitCode, 1u) << result;
  EXPECT_TRUE(target.Running()) << result;

  product.autoCloseEntries = {{"", title, "Target", 3, kInstalling}};
  result = RunInstaller(Installer(product), DirectorySwitch(Folder() / "App") + L" /a");
  EXPECT_EQ(result.exitCode, 1u) << result;
  ExpectOutcome(target, kTerminated);
}

// The question repeats while the window stays; Cancel ends the run before any file is written.
TEST_F(CloseApplications, AskingRepeatsWhileTheWindowStaysAndCancelEndsTheInstallation) {
  const std::wstring className = OwnClass("Ask");
  TargetWindow target;
  ASSERT_TRUE(target.Start(Folder(), className, className));
  ProductSettings product = Product();
  product.autoCloseEntries = {{WideToUtf8(className), "", "Target", 2, kInstalling}};
  const fs::path app = Folder() / "App";
  RunResult result =
      RunInstaller(Installer(product), DirectorySwitch(app), Answers({"retry", "cancel"}));
  EXPECT_EQ(result.exitCode, 1u) << result;
  std::vector<TranscriptRecord> messages = result.Records("message");
  ASSERT_EQ(messages.size(), 3u) << result;
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(MessageIcon(messages[i]), "warning");
    EXPECT_EQ(MessageButtons(messages[i]), "retrycancel");
    EXPECT_EQ(MessageCaption(messages[i]), TextName(kTextInstallerCaption));
    EXPECT_EQ(MessageText(messages[i]), TextName(kTextCloseProgramQuestion) + " Target");
  }
  EXPECT_EQ(MessageText(messages[2]), TextName(kTextInstallCancelled));
  EXPECT_FALSE(Exists(app / "f0.txt")) << result;
  EXPECT_TRUE(target.Running());
}

TEST_F(CloseApplications, AnUninstallationClosesTheWindowsItsRecordNames) {
  struct Case {
    const char* name;
    uint32_t action;
    Outcome outcome;
  };
  const Case cases[] = {
      {"Close", 0, kClosed},
      {"Quit", 1, kQuit},
      {"Terminate", 3, kTerminated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring className = OwnClass(c.name);
    ProductSettings product = Uninstallable(c.name);
    // The installer's own entry is not carried into the record.
    product.autoCloseEntries = {{WideToUtf8(className), "", "Target", c.action, kKept},
                                {"NoSuchClass", "", "Other", 3, kInstalling}};
    const fs::path app = Folder() / c.name / "App";
    RunResult installed = RunInstaller(Installer(product), DirectorySwitch(app) + L" /a");
    ASSERT_EQ(installed.exitCode, 1u) << installed;
    const std::string record = ReadText(app / "Uninstall" / "Uninstall.DAT");
    EXPECT_NE(record.find("[AutoClose]\r\n" + WideToUtf8(className) + ",,Target," +
                          std::to_string(c.action)),
              std::string::npos)
        << record;
    EXPECT_EQ(record.find("NoSuchClass"), std::string::npos) << record;

    TargetWindow target;
    ASSERT_TRUE(target.Start(MadeFolder(c.name), className, className));
    RunResult result = Uninstall(product, app, L"/a");
    EXPECT_EQ(result.exitCode, 0u) << result;
    EXPECT_FALSE(Exists(app / "f0.txt")) << result;
    ExpectOutcome(target, c.outcome);
  }
}

// The user is asked only after confirming the uninstallation, under the uninstaller's caption;
// Cancel leaves everything in place.
TEST_F(CloseApplications, AnUninstallationAsksAfterItsQuestion) {
  const std::wstring className = OwnClass("Ask");
  ProductSettings product = Uninstallable("Ask");
  product.autoCloseEntries = {{WideToUtf8(className), "", "Target", 2, kKept}};
  const fs::path app = Folder() / "App";
  RunResult installed = RunInstaller(Installer(product), DirectorySwitch(app) + L" /a");
  ASSERT_EQ(installed.exitCode, 1u) << installed;

  TargetWindow target;
  ASSERT_TRUE(target.Start(Folder(), className, className));
  RunResult result = Uninstall(product, app, L"", {"yes", "cancel"});
  EXPECT_EQ(result.exitCode, 1u) << result;
  std::vector<TranscriptRecord> messages = result.Records("message");
  ASSERT_EQ(messages.size(), 3u) << result;
  EXPECT_EQ(MessageText(messages[0]), TextName(kTextUninstallQuestion));
  EXPECT_EQ(MessageButtons(messages[1]), "retrycancel");
  EXPECT_EQ(MessageCaption(messages[1]), TextName(kTextUninstallCaption));
  EXPECT_EQ(MessageText(messages[1]), TextName(kTextCloseProgramQuestion) + " Target");
  EXPECT_EQ(MessageText(messages[2]), TextName(kTextUninstallCancelled));
  EXPECT_TRUE(Exists(app / "f0.txt")) << result;
  EXPECT_TRUE(target.Running());
}

// ---- in this process: the user closes the program while asked ----

// Answers Retry; at the `closeAt`-th question it first closes the target, as a user would.
class ClosingUser : public UserInterface {
 public:
  ClosingUser(TargetWindow& target, size_t closeAt) : target_(target), closeAt_(closeAt) {}

  qs::MessageAnswer ShowMessageBox(const MessageRequest& request) override {
    texts.emplace_back(request.text);
    if (texts.size() == closeAt_) {
      ::PostMessageW(target_.Window(), WM_CLOSE, 0, 0);
      target_.Ended(kEndedWithinMs);
    }
    // Cancel would end this test program: a run that keeps asking is stopped by ending the
    // target instead, and the count of questions shows it.
    if (texts.size() > 5) target_.Kill();
    return qs::MessageAnswer::kRetry;
  }
  PageResult ShowPage(const PageRequest&) override { return {}; }
  void OpenProgressPage(const ProgressPageRequest&) override {}
  void CloseProgressPage() override {}
  void SetProgress(int) override {}
  void ShowProgressText(std::wstring_view) override {}
  void ShowCurrentItem(std::wstring_view) override {}
  void ShowBackground(const BackgroundSettings&, bool) override {}

  std::vector<std::wstring> texts;

 private:
  TargetWindow& target_;
  size_t closeAt_;
};

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// A top-level window of this process, destroyed with the object.
class OwnWindow {
 public:
  explicit OwnWindow(const std::wstring& className) : className_(className) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = PlainWindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className_.c_str();
    ::RegisterClassW(&windowClass);
    window_ = ::CreateWindowExW(0, className_.c_str(), className_.c_str(), WS_OVERLAPPEDWINDOW, 0,
                                0, 100, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
  }
  ~OwnWindow() {
    if (window_ != nullptr) ::DestroyWindow(window_);
    ::UnregisterClassW(className_.c_str(), ::GetModuleHandleW(nullptr));
  }
  OwnWindow(const OwnWindow&) = delete;
  OwnWindow& operator=(const OwnWindow&) = delete;
  HWND Get() const { return window_; }

 private:
  std::wstring className_;
  HWND window_ = nullptr;
};

TEST_F(CloseApplications, AfterRetryTheRunGoesOnOnceTheWindowIsGone) {
  const std::wstring className = OwnClass("Asked");
  TargetWindow target;
  ASSERT_TRUE(target.Start(Folder(), className, className));
  auto user = std::make_unique<ClosingUser>(target, 2);
  ClosingUser* asked = user.get();
  std::unique_ptr<UserInterface> previous = ReplaceUserInterface(std::move(user));
  qs::CloseApplications({{WideToUtf8(className), "", "Target", 2, kInstalling}}, kInstalling);
  const std::vector<std::wstring> texts = asked->texts;
  ReplaceUserInterface(std::move(previous));
  // Asked once more after a Retry with the window still there, then no more.
  EXPECT_EQ(texts.size(), 2u);
  EXPECT_EQ(target.Note(), "close");
}

// The entries match this process's own window too, and would end its process: it is skipped.
TEST_F(CloseApplications, TheRunningProgramsOwnWindowsAreNeverTouched) {
  const std::wstring className = OwnClass("Own");
  OwnWindow own(className);
  ASSERT_NE(own.Get(), nullptr);
  for (uint32_t action : {0u, 1u, 3u}) {
    qs::CloseApplications({{WideToUtf8(className), "", "Self", action, kInstalling}}, kInstalling);
    EXPECT_TRUE(::IsWindow(own.Get())) << action;
  }
}

}  // namespace
}  // namespace qs::systest
