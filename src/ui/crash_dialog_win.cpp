// "ExceptionDlg": the crash report on the screen, with the user's address and comments. It has
// no owner and leaves the background window alone: it may run on any thread, after anything.
#include <windows.h>

#include <string>

#include "ui/user_interface_win.h"

namespace qs {
namespace {

constexpr int kInformButton = 2700;
constexpr int kExitButton = 2701;
constexpr int kMessageText = 2702;
constexpr int kReportField = 2703;
constexpr int kCopyButton = 2704;
constexpr int kEmailField = 2705;
constexpr int kEmailLabel = 2706;
constexpr int kCommentsField = 2707;
constexpr int kCommentsLabel = 2708;

struct DialogState {
  const CrashReportRequest* request;
  CrashReportResult result;
};

std::wstring FieldText(HWND dialog, int id) {
  HWND field = ::GetDlgItem(dialog, id);
  const int length = ::GetWindowTextLengthW(field);
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(field, text.data(), length + 1)));
  return text;
}

// The report on the clipboard as Unicode text; the dialog stays open.
void CopyReport(HWND dialog, std::wstring_view report) {
  if (!::OpenClipboard(dialog)) return;
  ::EmptyClipboard();
  const size_t bytes = (report.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* target = ::GlobalLock(memory)) {
      std::wstring copy(report);
      ::memcpy(target, copy.c_str(), bytes);
      ::GlobalUnlock(memory);
      // The clipboard owns the memory once it is taken.
      if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) ::GlobalFree(memory);
    } else {
      ::GlobalFree(memory);
    }
  }
  ::CloseClipboard();
}

void InitDialog(HWND dialog, const CrashReportRequest& request) {
  ::SetWindowTextW(dialog, L"Illegal Operation");
  std::wstring message =
      L"We apologize for the inconvenience, but the program has performed an illegal operation "
      L"and must close.  Please report this problem to ";
  message += request.supportName;
  message += L" by clicking the \"Inform Us\" button below.";
  ::SetDlgItemTextW(dialog, kMessageText, message.c_str());
  ::SetDlgItemTextW(dialog, kReportField, std::wstring(request.report).c_str());
  ::SetDlgItemTextW(dialog, kEmailLabel,
                    L"Please enter your email address.  This is optional but recommended because "
                    L"reproducing the crash may require a few questions.");
  ::SetDlgItemTextW(dialog, kCommentsLabel, L"Comments / steps to reproduce:");
  ::SetDlgItemTextW(dialog, kInformButton, L"Inform Us");
  ::SetDlgItemTextW(dialog, kCopyButton, L"Copy Report");
  ::SetDlgItemTextW(dialog, kExitButton, L"Exit");
  ::EnableWindow(::GetDlgItem(dialog, kInformButton), request.canInform ? TRUE : FALSE);
  ::SetForegroundWindow(dialog);
}

INT_PTR CALLBACK CrashDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<DialogState*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      InitDialog(dialog, *reinterpret_cast<DialogState*>(lParam)->request);
      return TRUE;
    case WM_COMMAND:
      if (state == nullptr) return FALSE;
      switch (LOWORD(wParam)) {
        case kInformButton:
          if (!state->request->canInform) return TRUE;
          state->result.inform = true;
          state->result.email = FieldText(dialog, kEmailField);
          state->result.comments = FieldText(dialog, kCommentsField);
          ::EndDialog(dialog, kInformButton);
          return TRUE;
        case kCopyButton:
          CopyReport(dialog, state->request->report);
          return TRUE;
        case kExitButton:
        case IDCANCEL:  // the window menu's Close and Escape
          ::EndDialog(dialog, kExitButton);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

CrashReportResult UserInterface::ShowCrashReport(const CrashReportRequest& request) {
  DialogState state{&request, {}};
  ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
  const INT_PTR ended = ::DialogBoxParamW(::GetModuleHandleW(nullptr), L"ExceptionDlg", nullptr,
                                          CrashDialogProc, reinterpret_cast<LPARAM>(&state));
  if (ended != kInformButton) return {};
  return state.result;
}

}  // namespace qs
