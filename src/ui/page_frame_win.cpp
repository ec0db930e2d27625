#include "ui/page_frame_win.h"

#include <commctrl.h>

#include "base/system_library_win.h"
#include "ui/resources/resource_ids.h"
#include "ui/window_icons_win.h"

namespace qs {
namespace {

// A bitmap resource of the program, as a DIB section so that it stretches in colour.
HBITMAP LoadPicture(int id, UINT flags = 0) {
  return static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                           IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | flags));
}

// `source` drawn over `target` of `dc`, smoothed.
void StretchPicture(HDC dc, const RECT& target, HBITMAP source) {
  BITMAP info = {};
  if (source == nullptr || ::GetObjectW(source, sizeof(info), &info) == 0) return;
  UniqueMemoryDc memory(::CreateCompatibleDC(dc));
  if (!memory) return;
  HGDIOBJ old = ::SelectObject(memory.Get(), source);
  const int oldMode = ::SetStretchBltMode(dc, HALFTONE);
  POINT origin;
  ::SetBrushOrgEx(dc, 0, 0, &origin);
  ::StretchBlt(dc, target.left, target.top, target.right - target.left, target.bottom - target.top,
               memory.Get(), 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  ::SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
  ::SetStretchBltMode(dc, oldMode);
  ::SelectObject(memory.Get(), old);
}

// A button image at the size a small icon has at the screen's scaling, scaled down smoothly
// from the 32-pixel picture. Its grey background has become the button's face colour.
HBITMAP ButtonImage(int id) {
  UniqueBitmap source(LoadPicture(id, LR_LOADMAP3DCOLORS));
  if (!source) return nullptr;
  HDC screen = ::GetDC(nullptr);
  const int size = ::MulDiv(16, ::GetDeviceCaps(screen, LOGPIXELSY), 96);
  HBITMAP image = ::CreateCompatibleBitmap(screen, size, size);
  UniqueMemoryDc target(::CreateCompatibleDC(screen));
  ::ReleaseDC(nullptr, screen);
  if (image == nullptr || !target) return image;
  HGDIOBJ old = ::SelectObject(target.Get(), image);
  const RECT rect = {0, 0, size, size};
  StretchPicture(target.Get(), rect, source.Get());
  ::SelectObject(target.Get(), old);
  return image;
}

// A control's rectangle in the coordinates of `other`'s client area.
RECT ControlRect(HWND page, int id, HWND other) {
  RECT rect = {};
  HWND control = ::GetDlgItem(page, id);
  if (control == nullptr) return rect;
  ::GetWindowRect(control, &rect);
  ::MapWindowPoints(nullptr, other, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

}  // namespace

std::wstring ControlText(HWND page, int id) {
  HWND control = ::GetDlgItem(page, id);
  const int length = control == nullptr ? 0 : ::GetWindowTextLengthW(control);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  if (length > 0) ::GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  return text;
}

std::wstring PageResourceName(const wchar_t* base, uint32_t layout) {
  std::wstring name(base);
  switch (FrameOf(layout)) {
    case 0:
      return name + L"2";
    case 1:
      return name;
    default:
      return name + L"3";
  }
}

void LoadPageControls() {
  using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  static UniqueModule library;  // kept for the run: the pages' controls live in it
  if (library) return;
  library = LoadSystemLibrary(L"comctl32.dll");
  auto init = LibraryFunction<InitFunction>(library, "InitCommonControlsEx");
  if (init == nullptr) return;
  INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  init(&classes);
}

void PageFrame::Open(HWND page, uint32_t layout, bool productIcons) {
  page_ = page;
  frame_ = FrameOf(layout);
  ::EnableMenuItem(::GetSystemMenu(page, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
  if (productIcons) SetWindowIcons(page);
  if (frame_ == 1) picture_.Reset(LoadPicture(kSidePictureId));
  if (frame_ == 2) {
    picture_.Reset(LoadPicture(kHeaderPictureId));
    LOGFONTW font = {};
    auto pageFont = reinterpret_cast<HFONT>(::SendMessageW(page, WM_GETFONT, 0, 0));
    if (pageFont != nullptr && ::GetObjectW(pageFont, sizeof(font), &font) != 0) {
      font.lfWeight = FW_BOLD;
      titleFont_.Reset(::CreateFontIndirectW(&font));
    }
  }
}

void PageFrame::SetTexts(const std::wstring& caption, const std::wstring& title,
                         const std::wstring& headerTitle, const std::wstring& subtitle) {
  ::SetWindowTextW(page_, (frame_ == 2 ? caption : title).c_str());
  if (frame_ == 2) {
    ::SetDlgItemTextW(page_, kHeaderTitle, headerTitle.c_str());
    ::SetDlgItemTextW(page_, kHeaderSubtitle, (subtitle.empty() ? title : subtitle).c_str());
    HWND band = ::GetDlgItem(page_, kHeaderBand);
    if (band != nullptr) ::InvalidateRect(band, nullptr, FALSE);
  }
}

void PageFrame::SetButton(int id, const std::wstring& label, bool image) {
  HWND button = ::GetDlgItem(page_, id);
  if (button == nullptr || label.empty()) return;
  int slot = id == kNextButton ? 0 : id == kCancelButton ? 1 : id == kBrowseButton ? 2 : -1;
  if (!image || slot < 0) {
    ::SetWindowTextW(button, label.c_str());
    return;
  }
  static constexpr int kImageIds[] = {kNextImageId, kCancelImageId, kBrowseImageId};
  if (!images_[slot]) images_[slot].Reset(ButtonImage(kImageIds[slot]));
  ::SetWindowTextW(button, (L" " + label).c_str());
  if (images_[slot]) {
    ::SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP,
                   reinterpret_cast<LPARAM>(images_[slot].Get()));
  }
}

bool PageFrame::Draw(const DRAWITEMSTRUCT& item) const {
  if (item.CtlID == kPictureColumn) {
    StretchPicture(item.hDC, item.rcItem, picture_.Get());
    return true;
  }
  if (item.CtlID != kHeaderBand) return false;
  if (picture_) {
    StretchPicture(item.hDC, item.rcItem, picture_.Get());
  } else {
    ::FillRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  }
  // The title and subtitle, where their hidden controls lie.
  const int oldMode = ::SetBkMode(item.hDC, TRANSPARENT);
  const COLORREF oldColor = ::SetTextColor(item.hDC, RGB(0, 0, 0));
  auto pageFont = reinterpret_cast<HFONT>(::SendMessageW(page_, WM_GETFONT, 0, 0));
  const struct {
    int id;
    HFONT font;
  } lines[] = {{kHeaderTitle, titleFont_ ? titleFont_.Get() : pageFont},
               {kHeaderSubtitle, pageFont}};
  for (const auto& line : lines) {
    RECT rect = ControlRect(page_, line.id, item.hwndItem);
    std::wstring text = ControlText(page_, line.id);
    HGDIOBJ old = ::SelectObject(item.hDC, line.font);
    ::DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &rect,
                DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    ::SelectObject(item.hDC, old);
  }
  ::SetTextColor(item.hDC, oldColor);
  ::SetBkMode(item.hDC, oldMode);
  return true;
}

void PageFrame::Centre() const {
  RECT rect;
  if (!::GetWindowRect(page_, &rect)) return;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  int x = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  int y = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  ::SetWindowPos(page_, nullptr, x < 0 ? 0 : x, y < 0 ? 0 : y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace qs
