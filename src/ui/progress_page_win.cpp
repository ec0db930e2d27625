#include "ui/progress_page_win.h"

#include <commctrl.h>

#include <string>

namespace qs {
namespace {

HWND openPage = nullptr;  // the page the work's message loops hand keys to

}  // namespace

bool TakeProgressPageMessage(MSG& message) {
  return openPage != nullptr && ::IsWindow(openPage) && ::IsDialogMessageW(openPage, &message);
}

void ProgressPage::Open(const ProgressPageRequest& request, HWND owner) {
  Close();
  LoadPageControls();
  request_ = request;
  frame_ = PageFrame();
  const std::wstring name = PageResourceName(L"ProgressDlg", request.layout);
  page_ = ::CreateDialogParamW(::GetModuleHandleW(nullptr), name.c_str(), owner, Procedure,
                               reinterpret_cast<LPARAM>(this));
  if (page_ == nullptr) return;
  openPage = page_;
  ::ShowWindow(page_, SW_SHOW);
  ::UpdateWindow(page_);
}

void ProgressPage::Close() {
  if (page_ == nullptr) return;
  HWND page = page_;
  page_ = nullptr;
  bar_ = nullptr;
  if (openPage == page) openPage = nullptr;
  ::DestroyWindow(page);
}

void ProgressPage::SetProgress(int percent) {
  if (bar_ != nullptr) ::PostMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
}

void ProgressPage::ShowText(std::wstring_view text) {
  if (page_ != nullptr) ::SetDlgItemTextW(page_, kMessageText, std::wstring(text).c_str());
}

void ProgressPage::ShowItem(std::wstring_view text) {
  if (page_ != nullptr) ::SetDlgItemTextW(page_, kItemLine, std::wstring(text).c_str());
}

INT_PTR CALLBACK ProgressPage::Procedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<ProgressPage*>(lParam);
    ::SetWindowLongPtrW(page, DWLP_USER, lParam);
    const ProgressPageRequest& request = self->request_;
    self->page_ = page;
    self->bar_ = ::GetDlgItem(page, kProgressBar);
    ::SendMessageW(self->bar_, PBM_SETRANGE32, 0, 100);
    self->frame_.Open(page, request.layout, request.productIcons);
    self->frame_.SetTexts(request.caption, request.title, request.headerTitle, std::wstring());
    self->frame_.SetButton(kCancelButton, request.cancelText, request.buttonImages);
    ::EnableWindow(::GetDlgItem(page, kCancelButton), request.cancelEnabled ? TRUE : FALSE);
    ::SetDlgItemTextW(page, kMessageText, request.heading.c_str());
    self->frame_.Centre();
    return TRUE;
  }
  auto* self = reinterpret_cast<ProgressPage*>(::GetWindowLongPtrW(page, DWLP_USER));
  if (self == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if ((id == kCancelButton || id == IDCANCEL) && HIWORD(wParam) == BN_CLICKED &&
          self->request_.cancelEnabled && self->request_.cancel != nullptr) {
        self->request_.cancel();
      }
      return TRUE;
    }
    case WM_QUERYENDSESSION:
      // The work is halfway: the session may not end under it.
      ::SetWindowLongPtrW(page, DWLP_MSGRESULT, FALSE);
      return TRUE;
    case WM_DRAWITEM:
      return self->frame_.Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) ? TRUE : FALSE;
    case WM_DESTROY:
      if (self->page_ == page) {
        self->page_ = nullptr;
        self->bar_ = nullptr;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace qs
