// The pages as the program carries them: each dialog resource of the installer program, created
// hidden, has its size in dialog units, its font and the controls the page code looks up.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness_win.h"

namespace qs {
namespace {

struct PageResource {
  std::wstring name;
  int width;
  int height;
  std::vector<int> controls;
};

// The frame's controls by layout: picture column, nothing, header band with its two lines.
const std::vector<int> kPicture = {1021};
const std::vector<int> kHeader = {1032, 1034, 1035};

std::vector<PageResource> AllPages() {
  struct Page {
    const wchar_t* base;
    std::vector<int> controls;
    int plainHeight;  // layout 0's height where it differs
    bool plain;       // layout 0 is a dialog
  };
  const Page pages[] = {
      {L"LanguageDlg", {1001, 1003, 66, 1009, 1017}, 218, true},
      {L"GreetingDlg", {1001, 1003, 66, 1009}, 218, false},
      {L"LicenseDlg", {1001, 1003, 66, 1009, 1005}, 218, true},
      {L"ReadmeDlg", {1001, 1003, 66, 1009, 1005}, 218, true},
      {L"ChooseDirDlg", {1001, 1003, 66, 1009, 1013, 1015, 1036, 1037}, 218, true},
      {L"StartMenuDlg", {1001, 1003, 66, 1009, 1013, 1015}, 218, true},
      {L"SummaryDlg", {1001, 66, 1009, 1023, 1025, 1027, 1029}, 110, true},
  };
  std::vector<PageResource> all;
  for (const Page& page : pages) {
    auto with = [&page](const std::vector<int>& frame) {
      std::vector<int> controls = page.controls;
      controls.insert(controls.end(), frame.begin(), frame.end());
      return controls;
    };
    std::wstring base(page.base);
    all.push_back({base, 280, 218, with(kPicture)});
    if (page.plain) {
      all.push_back({base + L"2", 280, page.plainHeight, page.controls});
    }
    const int headerHeight = base == L"GreetingDlg" ? 120 : 218;
    all.push_back({base + L"3", 280, headerHeight, with(kHeader)});
  }
  all.push_back({L"ProgressDlg", 280, 218, {1003, 66, 1007, 1009, 1011, 1021}});
  all.push_back({L"ProgressDlg2", 195, 73, {1003, 66, 1007, 1009, 1011}});
  all.push_back({L"ProgressDlg3", 225, 99, {1003, 66, 1007, 1009, 1011, 1032, 1034, 1035}});
  all.push_back({L"MustUninstallDlg", 269, 61, {1001, 1003, 66, 1009}});
  return all;
}

INT_PTR CALLBACK Inert(HWND, UINT, WPARAM, LPARAM) {
  return FALSE;
}

TEST(PageResources, EveryPageHasItsSizeFontAndControls) {
  HMODULE program = ::LoadLibraryExW(systest::StubPath().wstring().c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(program, nullptr) << "cannot load " << systest::StubPath();
  // The window classes of the progress bar.
  HMODULE controls = ::LoadLibraryW(L"comctl32.dll");
  ASSERT_NE(controls, nullptr);
  auto init = reinterpret_cast<void(WINAPI*)()>(
      reinterpret_cast<void*>(::GetProcAddress(controls, "InitCommonControls")));
  ASSERT_NE(init, nullptr);
  init();

  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);

  for (const PageResource& page : AllPages()) {
    SCOPED_TRACE(std::string(page.name.begin(), page.name.end()));
    HWND dialog = ::CreateDialogParamW(program, page.name.c_str(), nullptr, Inert, 0);
    ASSERT_NE(dialog, nullptr) << "error " << ::GetLastError();
    RECT units = {0, 0, page.width, page.height};
    ::MapDialogRect(dialog, &units);
    RECT client;
    ::GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, units.right);
    EXPECT_EQ(client.bottom, units.bottom);
    LOGFONTW font = {};
    auto handle = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
    ASSERT_NE(::GetObjectW(handle, sizeof(font), &font), 0);
    EXPECT_EQ(font.lfHeight, -::MulDiv(10, dpi, 72)) << "not a 10-point font";
    for (int id : page.controls) EXPECT_NE(::GetDlgItem(dialog, id), nullptr) << "control " << id;
    EXPECT_EQ(::GetWindowTextLengthW(dialog), 0) << "texts come from the product, not the page";
    ::DestroyWindow(dialog);
  }
  ::FreeLibrary(controls);
  ::FreeLibrary(program);
}

}  // namespace
}  // namespace qs
