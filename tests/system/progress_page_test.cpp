// The progress page in this process (the test program carries the pages' resources): its texts
// per layout, the bar, the status and item lines, Cancel's rules and the refused session end.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "ui/progress_page_win.h"

namespace qs {
namespace {

void RunPendingMessages() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

struct CaptionSearch {
  const wchar_t* caption;
  HWND found;
};

BOOL CALLBACK MatchCaption(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<CaptionSearch*>(data);
  if (TextOf(window) != search->caption) return TRUE;
  search->found = window;
  return FALSE;
}

// This thread's window with that caption: tests running beside this one in other processes may
// show the same captions.
HWND OwnWindow(const wchar_t* caption) {
  CaptionSearch search = {caption, nullptr};
  ::EnumThreadWindows(::GetCurrentThreadId(), MatchCaption, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

int cancelClicks = 0;
void CountCancel() {
  ++cancelClicks;
}

ProgressPageRequest Request(uint32_t layout, bool cancelEnabled) {
  ProgressPageRequest request;
  request.layout = layout;
  request.caption = L"Product Setup";
  request.title = L"Installing Product...";
  request.heading = L"Please wait";
  request.headerTitle = L"Product 1.0";
  request.cancelText = L"Stop";
  request.cancelEnabled = cancelEnabled;
  request.cancel = CountCancel;
  return request;
}

TEST(ProgressPage, ShowsTheWorkInEachLayout) {
  struct Case {
    uint32_t layout;
    const wchar_t* caption;  // the header layout is captioned with the caption, others the title
  };
  for (const Case& c : {Case{0, L"Installing Product..."}, Case{1, L"Installing Product..."},
                        Case{2, L"Product Setup"}, Case{7, L"Product Setup"}}) {
    SCOPED_TRACE(c.layout);
    ProgressPage page;
    page.Open(Request(c.layout, false), nullptr);
    ASSERT_TRUE(page.IsOpen());
    HWND window = OwnWindow(c.caption);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TextOf(::GetDlgItem(window, 1009)), L"Please wait");
    EXPECT_EQ(TextOf(::GetDlgItem(window, 1003)), L"Stop");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window, 1003)));

    page.SetProgress(40);
    RunPendingMessages();
    EXPECT_EQ(::SendDlgItemMessageW(window, 1007, PBM_GETPOS, 0, 0), 40);
    page.ShowText(L"Copying files...");
    page.ShowItem(L"C:\\Product\\file.txt");
    EXPECT_EQ(TextOf(::GetDlgItem(window, 1009)), L"Copying files...");
    EXPECT_EQ(TextOf(::GetDlgItem(window, 1011)), L"C:\\Product\\file.txt");
    // While the work runs the session may not end.
    EXPECT_EQ(::SendMessageW(window, WM_QUERYENDSESSION, 0, 0), FALSE);

    page.Close();
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_FALSE(page.IsOpen());
    page.SetProgress(50);  // nothing left to post to
    page.ShowText(L"after");
  }
}

TEST(ProgressPage, CancelAsksOnlyWhenItIsEnabled) {
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    cancelClicks = 0;
    ProgressPage page;
    page.Open(Request(0, enabled), nullptr);
    HWND window = OwnWindow(L"Installing Product...");
    ASSERT_NE(window, nullptr);
    HWND cancel = ::GetDlgItem(window, 1003);
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED),
                   reinterpret_cast<LPARAM>(cancel));
    // Escape and the window's Close item come as IDCANCEL.
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(cancelClicks, enabled ? 2 : 0);
    page.Close();
  }
}

}  // namespace
}  // namespace qs
