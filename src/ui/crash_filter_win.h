#pragma once
// The crash handler: the process's unhandled-exception filter, and the report of the program's
// own faults. Either writes the report into the installation log, shows it, and sends it to the
// support address when the user asks for that.

namespace qs {

// Values of the build: who reports go to, the sender address of the form (empty: reports are
// not sent and "Inform Us" is disabled) and the support form's http or https address (empty:
// nothing is sent).
struct CrashReportSettings {
  const wchar_t* supportName = L"";
  const wchar_t* sender = L"";
  const wchar_t* endpoint = L"";
};

// Installs the filter; called first of all at start-up, on the main thread.
void InstallCrashFilter(const CrashReportSettings& settings);

// The fatal-error hook of the program's own faults (FatalErrorHooks::fault): the report with
// the message instead of a processor state. Returns; the caller ends the process. Without an
// installed filter (code that runs inside a test process) the fault is shown as an error box.
void ReportProgramFault(const char* text);

}  // namespace qs
