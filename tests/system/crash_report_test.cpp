// The crash report of real runs: the test build of the installer program
// (quillonet-setup-crash.exe) crashes on purpose at the second file, writes the report into
// Install.LOG, shows it through the recorded dialog and sends it only when the user says so.
// Its support address is a port of this machine that refuses connections.
#include <windows.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "builder/pe_section_writer.h"
#include "file_fixtures.h"
#include "install_sequence_fixture.h"
#include "ui/win32_ui_win.h"

namespace qs::systest {
namespace {

constexpr uint32_t kAccessViolation = 0xC0000005;

fs::path CrashStubPath() {
  std::wstring path;
#ifdef QS_CRASH_STUB_PATH
  path = Utf8ToWide(QS_CRASH_STUB_PATH);
#endif
  if (!path.empty() && path[0] == L'/') {
    path = L"Z:" + path;
    std::replace(path.begin(), path.end(), L'/', L'\\');
  }
  return path;
}

// Wine answers a crash that the program leaves to the system by starting its debugger, whose
// window would wait for a click under the test display. Its dialog is off while a test runs.
class QuietWineDebugger {
 public:
  QuietWineDebugger() {
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\WineDbg", 0, nullptr, 0,
                          KEY_READ | KEY_WRITE, nullptr, &key_, nullptr) != ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    DWORD size = sizeof old_;
    hadOld_ = ::RegQueryValueExW(key_, L"ShowCrashDialog", nullptr, nullptr,
                                 reinterpret_cast<BYTE*>(&old_), &size) == ERROR_SUCCESS;
    const DWORD off = 0;
    ::RegSetValueExW(key_, L"ShowCrashDialog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off),
                     sizeof off);
  }
  ~QuietWineDebugger() {
    if (key_ == nullptr) return;
    if (hadOld_) {
      ::RegSetValueExW(key_, L"ShowCrashDialog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_),
                       sizeof old_);
    } else {
      ::RegDeleteValueW(key_, L"ShowCrashDialog");
    }
    ::RegCloseKey(key_);
  }

 private:
  HKEY key_ = nullptr;
  DWORD old_ = 0;
  bool hadOld_ = false;
};

class CrashReport : public SystemTest {
 protected:
  // Three files; the crash comes when the second is shown.
  RunResult RunCrashing(const std::string& crash, std::vector<std::string> answers) {
    const std::vector<uint8_t> stub = ReadBytes(CrashStubPath());
    EXPECT_FALSE(stub.empty()) << CrashStubPath();
    const ProductSettings product = SequenceProduct(kQuiet | kFlagWriteInstallLogAlways);
    std::vector<builder::PayloadFile> files;
    for (int i = 0; i < 3; ++i) files.push_back(MakeFile("f" + std::to_string(i) + ".txt", "x"));
    builder::ContainerOptions container;
    container.productFlags2 = product.ProductFlags2;
    const TestPayload payload = MakePayload(files, container, 0, SettingsStream(product));
    std::vector<uint8_t> installer;
    std::string error;
    EXPECT_TRUE(builder::BuildInstallerImage(stub, payload.section, false, 0, installer, error))
        << error;
    RunOptions options = Answers(std::move(answers));
    options.environment.push_back({L"QUILLONET_CRASH", Utf8ToWide(crash)});
    return RunInstaller(installer, DirectorySwitch(App()) + L" /a", options);
  }

  fs::path App() const { return Folder() / "app"; }
  std::string Log() const { return ReadText(App() / "Install.LOG"); }

  QuietWineDebugger quietDebugger_;
};

// Report fields: support name, report, "Inform Us" state, answer, address, comments.
const std::string& ReportText(const TranscriptRecord& record) {
  return record.Field(1);
}

// Exit: the report is in the log after the first file's line, the dialog was shown, nothing
// was sent, and the crash is left to the system.
TEST_F(CrashReport, AccessViolationIsLoggedShownAndNotSentOnExit) {
  const RunResult result = RunCrashing("access:f1.txt", {"exit"});
  ASSERT_TRUE(result.started) << result;
  EXPECT_FALSE(result.timedOut) << result;
  EXPECT_NE(result.exitCode, 0u) << result;

  const std::vector<TranscriptRecord> dialogs = result.Records("crashreport");
  ASSERT_EQ(dialogs.size(), 1u) << result;
  const TranscriptRecord& dialog = dialogs[0];
  EXPECT_EQ(dialog.Field(0), "Crash Test Support");
  EXPECT_EQ(dialog.Field(2), "enabled");
  EXPECT_EQ(dialog.Field(3), "exit");
  EXPECT_TRUE(result.Records("crashsend").empty()) << result;

  const std::string& report = ReportText(dialog);
  EXPECT_EQ(
      report.rfind("Exception: Illegal memory access.\r\n\r\nProduct: Quillonet Setup 29.0.6 ", 0),
      0u)
      << report;
  const std::string address = sizeof(void*) == 8 ? "0000000000000010" : "00000010";
  const std::vector<std::string> parts = {
      "Exception code: C0000005\r\nAddress: ",
      "\r\nModule: setup.exe\r\n",
      "Read/write: write\r\nMemory address: " + address + "\r\n",
      "\r\nCPU Registers:\r\nFlags: ",
      sizeof(void*) == 8 ? "\r\n  RAX: " : "\r\n  EAX: ",
      "\r\n   SS: ",
      "\r\n\r\nModules:\r\n",
      "\r\nCall Stack:\r\n"};
  for (const std::string& part : parts) {
    EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
  }

  const std::string log = Log();
  const size_t crashed =
      log.find("\r\n\r\nINSTALLER CRASHED!\r\nException: Illegal memory access.");
  EXPECT_NE(crashed, std::string::npos) << log;
  // The run's own log, with the crash as its failure summary.
  EXPECT_EQ(log.rfind("Installation log for: Test Product\r\n", 0), 0u) << log;
  EXPECT_LT(log.find("*** FAILURE SUMMARY ***"), crashed) << log;
  EXPECT_NE(log.find("\r\nCall Stack:\r\n", crashed), std::string::npos) << log;
}

// Inform Us: the form goes to the refusing address, the failure ends nothing badly: the
// process ends with the exception's code, having handled it.
TEST_F(CrashReport, InformUsSendsAndAFailedPostIsSilent) {
  const RunResult result = RunCrashing("access:f1.txt", {"inform me@example.test\tclicked Next"});
  ASSERT_TRUE(result.started) << result;
  EXPECT_FALSE(result.timedOut) << result;
  EXPECT_EQ(result.exitCode, kAccessViolation) << result;
  const std::vector<TranscriptRecord> dialogs = result.Records("crashreport");
  ASSERT_EQ(dialogs.size(), 1u) << result;
  EXPECT_EQ(dialogs[0].Field(3), "inform");
  EXPECT_EQ(dialogs[0].Field(4), "me@example.test");
  EXPECT_EQ(dialogs[0].Field(5), "clicked Next");
  const std::vector<TranscriptRecord> sent = result.Records("crashsend");
  ASSERT_EQ(sent.size(), 1u) << result;
  EXPECT_EQ(sent[0].Field(0), "http://127.0.0.1:9/report");
  EXPECT_EQ(sent[0].Field(1), "failed");
  EXPECT_TRUE(result.MessageTexts().empty()) << result;
  EXPECT_NE(Log().find("INSTALLER CRASHED!"), std::string::npos);
}

// An internal error of the program is reported the same way, with its message instead of a
// processor state, and ends the run with exit code 1. No answer is Exit.
TEST_F(CrashReport, ProgramFaultReportHasTheMessage) {
  const RunResult result = RunCrashing("fault:f1.txt", {});
  ASSERT_TRUE(result.started) << result;
  EXPECT_FALSE(result.timedOut) << result;
  EXPECT_EQ(result.exitCode, 1u) << result;
  const std::vector<TranscriptRecord> dialogs = result.Records("crashreport");
  ASSERT_EQ(dialogs.size(), 1u) << result;
  EXPECT_EQ(dialogs[0].Field(3), "exit");
  EXPECT_TRUE(result.Records("crashsend").empty()) << result;
  // The report takes the place of the plain error box.
  EXPECT_TRUE(result.MessageTexts().empty()) << result;
  const std::string& report = ReportText(dialogs[0]);
  EXPECT_EQ(
      report.rfind("Fatal error: Internal Fatal Error\r\nModule: crash_switch_win.cpp\r\n", 0), 0u)
      << report;
  for (const char* absent : {"Exception code", "Address:", "CPU Registers"}) {
    EXPECT_EQ(report.find(absent), std::string::npos) << absent << "\n" << report;
  }
  EXPECT_NE(report.find("\r\nCall Stack:\r\n"), std::string::npos) << report;
  EXPECT_NE(Log().find("\r\n\r\nINSTALLER CRASHED!\r\nFatal error: Internal Fatal Error"),
            std::string::npos)
      << Log();
}

// ---- The real dialog, inside the test process ----

std::wstring ClipboardText() {
  std::wstring text;
  if (!::OpenClipboard(nullptr)) return text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
      text = chars;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

BOOL CALLBACK TakeWindow(HWND window, LPARAM found) {
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// The dialog of this test's own thread: never a window another program left on the display.
HWND FindCrashDialog(DWORD threadId) {
  for (int i = 0; i < 3000; ++i) {
    HWND found = nullptr;
    ::EnumThreadWindows(threadId, TakeWindow, reinterpret_cast<LPARAM>(&found));
    if (found != nullptr && ::IsWindowVisible(found)) return found;
    ::Sleep(10);
  }
  return nullptr;
}

// Copy Report puts the report on the clipboard and leaves the dialog open; Inform Us ends it
// with what was typed. A second run ends with the window's Close, which is Exit.
TEST(CrashDialog, CopyReportStaysOpenInformUsKeepsTheFields) {
  const std::wstring report = L"Exception: Illegal memory access.\r\nCall Stack:\r\n";
  CrashReportRequest request;
  request.supportName = L"Support";
  request.report = report;
  request.canInform = true;
  const DWORD threadId = ::GetCurrentThreadId();
  bool stayedOpen = false;
  bool informEnabled = false;
  std::wstring copied;
  std::wstring message;
  std::thread user([&] {
    HWND dialog = FindCrashDialog(threadId);
    if (dialog == nullptr) return;
    wchar_t text[512] = {};
    ::GetDlgItemTextW(dialog, 2702, text, 512);
    message = text;
    informEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, 2700)) != FALSE;
    ::SendMessageW(dialog, WM_COMMAND, 2704, 0);
    stayedOpen = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
    copied = ClipboardText();
    ::SendMessageW(::GetDlgItem(dialog, 2705), WM_SETTEXT, 0, (LPARAM)L"me@example.test");
    ::SendMessageW(::GetDlgItem(dialog, 2707), WM_SETTEXT, 0, (LPARAM)L"steps");
    ::SendMessageW(dialog, WM_COMMAND, 2700, 0);
  });
  Win32UserInterface ui;
  const CrashReportResult result = ui.ShowCrashReport(request);
  user.join();
  EXPECT_TRUE(informEnabled);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(copied, report);
  EXPECT_NE(message.find(L"report this problem to Support by clicking"), std::wstring::npos)
      << WideToUtf8(message);
  EXPECT_TRUE(result.inform);
  EXPECT_EQ(result.email, L"me@example.test");
  EXPECT_EQ(result.comments, L"steps");

  // Without a sender "Inform Us" is disabled; Close is Exit and keeps nothing.
  request.canInform = false;
  std::thread closer([&] {
    HWND dialog = FindCrashDialog(threadId);
    if (dialog == nullptr) return;
    informEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, 2700)) != FALSE;
    ::SendMessageW(::GetDlgItem(dialog, 2705), WM_SETTEXT, 0, (LPARAM)L"typed");
    ::SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  const CrashReportResult closed = ui.ShowCrashReport(request);
  closer.join();
  EXPECT_FALSE(informEnabled);
  EXPECT_FALSE(closed.inform);
  EXPECT_TRUE(closed.email.empty());
}

}  // namespace
}  // namespace qs::systest
