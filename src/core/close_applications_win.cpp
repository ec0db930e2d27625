#include "core/close_applications_win.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "base/handle_win.h"
#include "base/system_library_win.h"
#include "base/text.h"
#include "base/text_win.h"
#include "core/install_phases_win.h"
#include "core/install_steps_win.h"
#include "core/installer_state_win.h"
#include "core/product_win.h"
#include "core/step_timing_win.h"
#include "core/window_match.h"
#include "ui/messages_win.h"
#include "ui/user_interface_win.h"

namespace qs {
namespace {

// The pause after the installer's pass, so that the programs told to go have let go of their
// files before the first one is written.
constexpr DWORD kSettleMs = 333;

BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

// A snapshot: handling a window (a question, an ended process) may change the list.
std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::u16string ClassOf(HWND window) {
  wchar_t name[256] = {};  // class names have at most 255 characters
  const int length = ::GetClassNameW(window, name, 256);
  return length > 0 ? std::u16string(AsU16(std::wstring_view(name, length))) : std::u16string();
}

// The title as the system keeps it; for another process's window this sends no message, so a
// program that hangs cannot hold the run up here.
std::u16string TitleOf(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring title(static_cast<size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(window, title.data(), length + 1);
  title.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return std::u16string(AsU16(title));
}

bool StartsWithFolder(std::wstring_view path, std::wstring_view folder) {
  if (folder.empty() || path.size() <= folder.size()) return false;
  if (!EqualsIgnoreAsciiCase(AsU16(path.substr(0, folder.size())), AsU16(folder))) return false;
  return folder.back() == L'\\' || path[folder.size()] == L'\\';
}

// The programs a product's list must never end or close: the system's idle and kernel
// processes, critical processes, and whatever runs from the Windows folder (the shell, the
// session's own programs). A process that cannot be looked at counts as one of them: it is
// left alone rather than guessed about. Systems before Vista know neither the limited query
// right nor the image-name query: there the process is opened with the full query right and
// the folder rule is not applied.
bool IsSystemProcess(DWORD processId) {
  if (processId == 0 || processId == 4) return true;
  UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) process.Reset(::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId));
  if (!process) return true;
  static const UniqueModule kernel = LoadSystemLibrary(L"kernel32.dll");
  using QueryImage = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);
  using IsCritical = BOOL(WINAPI*)(HANDLE, PBOOL);
  const auto queryImage = LibraryFunction<QueryImage>(kernel, "QueryFullProcessImageNameW");
  const auto isCritical = LibraryFunction<IsCritical>(kernel, "IsProcessCritical");
  BOOL critical = FALSE;
  if (isCritical != nullptr && isCritical(process.Get(), &critical) && critical) return true;
  if (queryImage == nullptr) return false;
  wchar_t image[32768];
  DWORD size = static_cast<DWORD>(std::size(image));
  if (!queryImage(process.Get(), 0, image, &size)) return true;
  wchar_t windows[MAX_PATH + 1] = {};
  const UINT length = ::GetSystemWindowsDirectoryW(windows, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return true;
  return StartsWithFolder(std::wstring_view(image, size), std::wstring_view(windows, length));
}

// What one pass leaves to go: the windows told to close or quit and the processes ended.
struct Departures {
  std::vector<HWND> windows;
  std::vector<UniqueHandle> processes;
};

void BringForward(HWND window) {
  // Asynchronous: the window belongs to another program, which may not be answering.
  if (::IsIconic(window)) ::ShowWindowAsync(window, SW_RESTORE);
  ::ShowWindowAsync(window, SW_SHOW);
  ::SetForegroundWindow(window);
}

void EndProcess(DWORD processId, Departures& departures) {
  UniqueHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId));
  if (!process) return;  // not ours to end: left alone
  if (::TerminateProcess(process.Get(), 1)) departures.processes.push_back(std::move(process));
}

// Asks until the window is gone; Cancel ends the run.
void AskUserToClose(HWND window, const AutoCloseEntry& entry) {
  const bool uninstalling = GetInstallerState().uninstallMode;
  const std::u16string name = U16(entry.display_name);
  const std::wstring text = TextWith(kTextCloseProgramQuestion, {std::u16string_view(name)});
  const std::wstring caption =
      GetText(uninstalling ? kTextUninstallCaption : kTextInstallerCaption);
  while (::IsWindow(window)) {
    MessageRequest request;
    request.caption = caption;
    request.text = text;
    request.icon = MessageIcon::kWarning;
    request.buttons = MessageButtons::kRetryCancel;
    // A box that cannot be shown would otherwise ask again and again.
    request.unshownAnswer = MessageAnswer::kCancel;
    if (Ui().ShowMessageBox(request) != MessageAnswer::kRetry) CancelInstall();
  }
}

void Apply(HWND window, DWORD processId, const AutoCloseEntry& entry, Departures& departures) {
  const std::optional<CloseAction> action = CloseActionOf(entry.action);
  if (!action) return;  // a number no action has: the window is left as it is
  switch (*action) {
    case CloseAction::kPostClose:
    case CloseAction::kPostQuit:
      BringForward(window);
      if (::PostMessageW(window, *action == CloseAction::kPostClose ? WM_CLOSE : WM_QUIT, 0, 0)) {
        departures.windows.push_back(window);
      }
      break;
    case CloseAction::kAskUser:
      AskUserToClose(window, entry);
      break;
    case CloseAction::kTerminate:
      EndProcess(processId, departures);
      break;
  }
}

bool Departed(const Departures& departures) {
  for (HWND window : departures.windows) {
    if (::IsWindow(window)) return false;
  }
  for (const UniqueHandle& process : departures.processes) {
    if (::WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT) return false;
  }
  return true;
}

// Lets this program's own windows run meanwhile; gives up after kCloseWaitMs.
void WaitForDepartures(const Departures& departures) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    PumpMessages();
    if (Departed(departures)) return;
    const DWORD elapsed = ::GetTickCount() - start;  // right across the counter's wrap
    if (elapsed >= kCloseWaitMs) return;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(kCloseWaitMs - elapsed, 50),
                                QS_ALLINPUT);
  }
}

void Settle(DWORD ms) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    PumpMessages();
    const DWORD elapsed = ::GetTickCount() - start;
    if (elapsed >= ms) return;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(ms - elapsed, 50), QS_ALLINPUT);
  }
}

}  // namespace

void CloseApplications(const std::vector<AutoCloseEntry>& entries, uint8_t phase) {
  if (entries.empty()) return;
  std::vector<WindowRule> rules;
  rules.reserve(entries.size());
  for (const AutoCloseEntry& entry : entries) {
    rules.push_back({U16(entry.window_class), U16(entry.window_title), entry.phases});
  }
  const DWORD ownProcess = ::GetCurrentProcessId();
  Departures departures;
  for (HWND window : TopLevelWindows()) {
    if (!::IsWindow(window)) continue;  // gone while an earlier one was handled
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    if (processId == ownProcess) continue;
    const std::optional<size_t> rule = FirstRuleFor(rules, phase, ClassOf(window), TitleOf(window));
    if (!rule || IsSystemProcess(processId)) continue;
    Apply(window, processId, entries[*rule], departures);
  }
  WaitForDepartures(departures);
}

void CloseRunningApplications() {
  std::vector<AutoCloseEntry>& entries = Product().autoCloseEntries;
  if (entries.empty()) return;
  CloseApplications(entries, kCloseWhenInstalling);
  // What stays is written to the uninstall record for the uninstaller.
  std::erase_if(entries, [](const AutoCloseEntry& entry) {
    return (entry.phases & kCloseBeforeUninstallQuestion) == 0;
  });
  Settle(kSettleMs);
  HWND background = GetInstallerState().backgroundWindow;
  if (::IsWindow(background)) {
    ::SetWindowPos(background, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void CloseApplicationsForUninstall(const std::vector<AutoCloseEntry>& entries, int pass) {
  CloseApplications(entries, static_cast<uint8_t>(pass));
}

}  // namespace qs
