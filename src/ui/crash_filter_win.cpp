#include "ui/crash_filter_win.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "base/text.h"
#include "base/text_win.h"
#include "core/own_file_win.h"
#include "core/product_win.h"
#include "files/install_log_win.h"
#include "ui/crash_facts_win.h"
#include "ui/crash_report.h"
#include "ui/crash_send_win.h"
#include "ui/messages_win.h"
#include "ui/transcript_file_win.h"
#include "ui/user_interface_win.h"

namespace qs {
namespace {

CrashReportSettings g_settings;
DWORD g_mainThreadId = 0;
bool g_installed = false;
// One report per process: a crash inside the handler, or on a second thread meanwhile, ends the
// process without another.
std::atomic<bool> g_reporting{false};

std::u16string Utf16(std::string_view utf8) {
  return Utf8ToUtf16(utf8);
}

// "INSTALLER CRASHED!" and the report join the run's texts and the log file is written now:
// the end of the run, which would write it, never comes. A log already written gets the lines
// in place; before the run knows its folders there is no log file to write.
void WriteCrashToInstallLog(const std::string& report) {
  InstallRun& run = Installation();
  const std::u16string text = u"\r\n\r\nINSTALLER CRASHED!\r\n" + Utf16(report);
  if (run.writtenLog.logEnd >= 0) {
    run.installLog += text;
    UpdateInstallLogFile(run);
    return;
  }
  run.failureSummary += text;
  if (!run.installLogPath.empty()) WriteInstallLogFile(run, run.failureSummary, false);
}

std::string ProgramFileName() {
  std::wstring path = ModuleFileName();
  const size_t slash = path.find_last_of(L"\\/");
  return WideToUtf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

// Sends the report when the user asked for it. True when the user did.
bool OfferReport(const std::string& report) {
  const std::wstring wideReport(AsWide(Utf16(report)));
  CrashReportRequest request;
  request.supportName = g_settings.supportName;
  request.report = wideReport;
  request.canInform = g_settings.sender[0] != L'\0';
  const CrashReportResult answer = Ui().ShowCrashReport(request);
  if (!answer.inform) return false;
  if (g_settings.endpoint[0] == L'\0') return true;

  const std::vector<FormField> form =
      CrashReportForm(report, WideToUtf8(g_settings.sender), ProgramFileName(),
                      WideToUtf8(answer.email), WideToUtf8(answer.comments));
  HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  const bool delivered = SendForm(g_settings.endpoint, form);
  ::SetCursor(previous != nullptr ? previous : ::LoadCursorW(nullptr, IDC_ARROW));
  // The user is not told how the post went; a test run's transcript is.
  if (!TranscriptPath().empty()) {
    AppendTranscriptRecord(
        "crashsend", {std::wstring_view(g_settings.endpoint), delivered ? "delivered" : "failed"});
  }
  return true;
}

std::string ReportOf(const CrashInfo& info, const CONTEXT& context) {
  std::string report;
  BuildCrashReport(info, GatherCrashFacts(context, g_mainThreadId), report);
  return report;
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* exception) {
  if (g_reporting.exchange(true)) return EXCEPTION_EXECUTE_HANDLER;
  const std::string report = ReportOf(CrashInfoOf(*exception), *exception->ContextRecord);
  WriteCrashToInstallLog(report);
  // Exit leaves the exception to the system's own handling (error reporting, a debugger).
  return OfferReport(report) ? EXCEPTION_EXECUTE_HANDLER : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void InstallCrashFilter(const CrashReportSettings& settings) {
  g_settings = settings;
  g_mainThreadId = ::GetCurrentThreadId();
  g_installed = true;
  ::SetUnhandledExceptionFilter(CrashFilter);
}

void ReportProgramFault(const char* text) {
  if (!g_installed || g_reporting.exchange(true)) {
    ShowFatalErrorBox(text);
    return;
  }
  CrashInfo info;
  info.code = kProgramFaultCode;
  info.faultMessage = WideToUtf8(Widen(text));
  CONTEXT context = {};
  ::RtlCaptureContext(&context);
  const std::string report = ReportOf(info, context);
  WriteCrashToInstallLog(report);
  OfferReport(report);
}

}  // namespace qs
