#pragma once
// The user interface of a normal run: real message boxes, pages and windows.
#include "ui/progress_page_win.h"
#include "ui/user_interface_win.h"

namespace qs {

class Win32UserInterface : public UserInterface {
 public:
  MessageAnswer ShowMessageBox(const MessageRequest& request) override;
  PageResult ShowPage(const PageRequest& request) override;
  void OpenProgressPage(const ProgressPageRequest& request) override;
  void CloseProgressPage() override { progress_.Close(); }
  void SetProgress(int percent) override { progress_.SetProgress(percent); }
  void ShowProgressText(std::wstring_view text) override { progress_.ShowText(text); }
  void ShowCurrentItem(std::wstring_view text) override { progress_.ShowItem(text); }
  void ShowBackground(const BackgroundSettings& settings, bool minimised) override;

 private:
  ProgressPage progress_;
};

}  // namespace qs
