#pragma once
// What every page shares: its frame (picture column or header band), its caption and button
// labels, its icons, its place on the screen, and the library that holds its controls.
#include <windows.h>

#include <cstdint>
#include <string>

#include "base/handle_win.h"

namespace qs {

// Control identifiers of the pages' resources.
inline constexpr int kNextButton = 1001;
inline constexpr int kCancelButton = 1003;
inline constexpr int kDocumentField = 1005;
inline constexpr int kProgressBar = 1007;
inline constexpr int kMessageText = 1009;
inline constexpr int kItemLine = 1011;
inline constexpr int kBrowseButton = 1013;
inline constexpr int kFolderField = 1015;
inline constexpr int kLanguageList = 1017;
inline constexpr int kPictureColumn = 1021;
inline constexpr int kHeaderBand = 1032;
inline constexpr int kHeaderTitle = 1034;
inline constexpr int kHeaderSubtitle = 1035;
inline constexpr int kSpaceRequiredLine = 1036;
inline constexpr int kSpaceFreeLine = 1037;

// 0 and 1 are frames of their own; every other value is the header band's.
inline uint32_t FrameOf(uint32_t layout) {
  return layout <= 1 ? layout : 2;
}

// The resource name of a page in a layout: "<base>" for layout 1, "<base>2" for layout 0,
// "<base>3" for the rest.
std::wstring PageResourceName(const wchar_t* base, uint32_t layout);

// The text of a page's control; empty when the page has no such control.
std::wstring ControlText(HWND page, int id);

// Registers the progress bar's class (comctl32, from the system folder) once per run.
void LoadPageControls();

class PageFrame {
 public:
  // At the page's WM_INITDIALOG: the Close item, the icons, the header's bold title font.
  void Open(HWND page, uint32_t layout, bool productIcons);
  // The caption is the window's own in layout 2, the title in the others; layout 2's header
  // shows `headerTitle` over `subtitle` (the title when empty).
  void SetTexts(const std::wstring& caption, const std::wstring& title,
                const std::wstring& headerTitle, const std::wstring& subtitle);
  // Button labels; with images, Next, Cancel and Browse get theirs and a space before the label.
  // An empty label leaves the button as it is.
  void SetButton(int id, const std::wstring& label, bool image);
  // WM_DRAWITEM for the picture column and the header band; false for other controls.
  bool Draw(const DRAWITEMSTRUCT& item) const;
  // Centres the page on the screen, never at a negative position.
  void Centre() const;

 private:
  HWND page_ = nullptr;
  uint32_t frame_ = 0;
  UniqueBitmap picture_;
  UniqueFont titleFont_;
  UniqueBitmap images_[3];
};

}  // namespace qs
