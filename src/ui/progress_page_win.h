#pragma once
// The modeless progress page: status line, bar and item line while the work runs.
#include <windows.h>

#include "ui/page_frame_win.h"
#include "ui/user_interface_win.h"

namespace qs {

class ProgressPage {
 public:
  ProgressPage() = default;
  ProgressPage(const ProgressPage&) = delete;
  ProgressPage& operator=(const ProgressPage&) = delete;
  ~ProgressPage() { Close(); }

  // Opens the page over `owner`; one already open is closed first.
  void Open(const ProgressPageRequest& request, HWND owner);
  void Close();
  bool IsOpen() const { return page_ != nullptr; }

  void SetProgress(int percent);
  void ShowText(std::wstring_view text);
  void ShowItem(std::wstring_view text);

 private:
  static INT_PTR CALLBACK Procedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

  ProgressPageRequest request_;
  PageFrame frame_;
  HWND page_ = nullptr;
  HWND bar_ = nullptr;  // the target of the posted positions; forgotten with the page
};

// Keyboard handling (Tab, Escape) for the open progress page in the work's message loops:
// true when the message was the page's.
bool TakeProgressPageMessage(MSG& message);

}  // namespace qs
