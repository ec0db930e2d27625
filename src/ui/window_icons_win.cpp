#include "ui/window_icons_win.h"

#include "base/handle_win.h"
#include "ui/resources/resource_ids.h"

namespace qs {
namespace {

struct WindowIcons {
  UniqueIcon large;
  UniqueIcon small;
};

WindowIcons& Icons() {
  static WindowIcons icons;
  return icons;
}

// One size of the program's icon or of the file's, as the system draws it in a caption (small)
// or in Alt+Tab (large).
HICON LoadSized(const std::wstring* file, bool large) {
  const int width = ::GetSystemMetrics(large ? SM_CXICON : SM_CXSMICON);
  const int height = ::GetSystemMetrics(large ? SM_CYICON : SM_CYSMICON);
  if (file != nullptr) {
    return static_cast<HICON>(
        ::LoadImageW(nullptr, file->c_str(), IMAGE_ICON, width, height, LR_LOADFROMFILE));
  }
  return static_cast<HICON>(::LoadImageW(
      ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON, width, height, 0));
}

}  // namespace

void UseIconFile(const std::wstring& path) {
  UniqueIcon large(LoadSized(&path, true));
  UniqueIcon small(LoadSized(&path, false));
  if (!large || !small) return;
  Icons().large = std::move(large);
  Icons().small = std::move(small);
}

void SetWindowIcons(HWND window) {
  WindowIcons& icons = Icons();
  if (!icons.large) icons.large.Reset(LoadSized(nullptr, true));
  if (!icons.small) icons.small.Reset(LoadSized(nullptr, false));
  if (icons.large)
    ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons.large.Get()));
  if (icons.small)
    ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons.small.Get()));
}

}  // namespace qs
