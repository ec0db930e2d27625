#include "ui/wizard_pages_win.h"

#include <shlobj.h>

#include <bit>
#include <string>

#include "base/system_library_win.h"
#include "base/text.h"
#include "base/text_win.h"
#include "core/directory_checks_win.h"
#include "core/directory_rules.h"
#include "core/install_run.h"
#include "ui/page_frame_win.h"
#include "ui/page_rules.h"

namespace qs {
namespace {

const wchar_t* ResourceBase(PageKind kind) {
  switch (kind) {
    case PageKind::kLanguage:
      return L"LanguageDlg";
    case PageKind::kGreeting:
      return L"GreetingDlg";
    case PageKind::kLicense:
      return L"LicenseDlg";
    case PageKind::kReadme:
      return L"ReadmeDlg";
    case PageKind::kDirectory:
      return L"ChooseDirDlg";
    case PageKind::kStartMenu:
      return L"StartMenuDlg";
    case PageKind::kSummary:
      return L"SummaryDlg";
    case PageKind::kMustUninstall:
      return L"MustUninstallDlg";
  }
  return L"";
}

std::wstring ResourceName(const PageRequest& request) {
  // One frame only. (The greeting's layout 0 is a message box, never a dialog.)
  if (request.kind == PageKind::kMustUninstall) return ResourceBase(request.kind);
  return PageResourceName(ResourceBase(request.kind), request.layout);
}

struct PageState {
  const PageRequest* request = nullptr;
  PageResult result;
  PageFrame frame;
  UniqueBrush documentBrush;  // the licence and readme text: black on white
};

PageState* StateOf(HWND page) {
  return reinterpret_cast<PageState*>(::GetWindowLongPtrW(page, DWLP_USER));
}

// ---- the folder browser ----

using BrowseFunction = PIDLIST_ABSOLUTE(WINAPI*)(BROWSEINFOW*);
using PathFunction = BOOL(WINAPI*)(PCIDLIST_ABSOLUTE, wchar_t*);
using ParseFunction = PIDLIST_ABSOLUTE(WINAPI*)(const wchar_t*);

struct ShellBrowser {
  UniqueModule library;
  BrowseFunction browse = nullptr;
  PathFunction path = nullptr;
  ParseFunction parse = nullptr;
};

const ShellBrowser& Shell() {
  static ShellBrowser shell;  // loaded at the first Browse, kept for the run
  if (!shell.library) {
    shell.library = LoadSystemLibrary(L"shell32.dll");
    shell.browse = LibraryFunction<BrowseFunction>(shell.library, "SHBrowseForFolderW");
    shell.path = LibraryFunction<PathFunction>(shell.library, "SHGetPathFromIDListW");
    shell.parse = LibraryFunction<ParseFunction>(shell.library, "ILCreateFromPathW");
  }
  return shell;
}

// The folder itself when it exists, else its nearest existing parent: a folder still to be
// made cannot be selected in the browser.
std::wstring ExistingFolderOf(std::wstring folder) {
  while (!folder.empty() && !IsExistingDirectory(folder)) {
    const size_t slash = folder.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return std::wstring();
    folder.resize(slash);
  }
  return folder;
}

int CALLBACK SelectStartFolder(HWND browser, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data != 0) {
    ::SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, data);
  }
  return 0;
}

// The system's folder browser with `prompt`, under `root` when it is not empty, starting at
// `start`. Empty when the user cancels or the browser is missing.
std::wstring BrowseForFolder(HWND owner, const std::wstring& prompt, const std::wstring& root,
                             const std::wstring& start) {
  const ShellBrowser& shell = Shell();
  if (shell.browse == nullptr || shell.path == nullptr) return std::wstring();
  PIDLIST_ABSOLUTE rootList =
      root.empty() || shell.parse == nullptr ? nullptr : shell.parse(root.c_str());
  wchar_t display[MAX_PATH] = {};
  BROWSEINFOW info = {};
  info.hwndOwner = owner;
  info.pidlRoot = rootList;
  info.pszDisplayName = display;
  info.lpszTitle = prompt.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = SelectStartFolder;
  const std::wstring existing = ExistingFolderOf(start);
  info.lParam = existing.empty() ? 0 : reinterpret_cast<LPARAM>(existing.c_str());
  PIDLIST_ABSOLUTE chosen = shell.browse(&info);
  std::wstring folder;
  if (chosen != nullptr) {
    wchar_t path[MAX_PATH] = {};
    if (shell.path(chosen, path)) folder = path;
    ::CoTaskMemFree(chosen);
  }
  if (rootList != nullptr) ::CoTaskMemFree(rootList);
  return folder;
}

// A folder under the Start Menu's programs folder as the field holds it: relative to `root`.
std::wstring RelativeToRoot(const std::wstring& folder, std::wstring root) {
  while (!root.empty() && root.back() == L'\\') root.pop_back();
  if (folder.size() < root.size() ||
      !EqualsIgnoreAsciiCase(AsU16(std::wstring_view(folder).substr(0, root.size())),
                             AsU16(root))) {
    return folder;
  }
  if (folder.size() == root.size()) return std::wstring();
  if (folder[root.size()] != L'\\') return folder;
  return folder.substr(root.size() + 1);
}

// ---- the pages' own parts ----

void ShowLanguageTexts(HWND page, PageState& state, size_t language) {
  const PageRequest& request = *state.request;
  if (language >= request.languageTexts.size()) return;
  const PageTexts& texts = request.languageTexts[language];
  ::SetDlgItemTextW(page, kMessageText, texts.text.c_str());
  state.frame.SetButton(kNextButton, texts.nextText, request.buttonImages);
  state.frame.SetButton(kCancelButton, texts.cancelText, request.buttonImages);
  state.frame.SetTexts(texts.caption, texts.title, request.headerTitle, texts.subtitle);
}

void ShowSpaceLines(HWND page, const PageState& state) {
  const PageRequest& request = *state.request;
  if (request.space == nullptr) return;
  const SpaceLines lines = request.space(request.spaceContext, ControlText(page, kFolderField));
  const std::wstring required =
      request.spaceLabels[0] + L" " + Widen(FormatByteSize(lines.required));
  ::SetDlgItemTextW(page, kSpaceRequiredLine, required.c_str());
  std::wstring free;
  if (lines.freeKnown) {
    free = request.spaceLabels[1] + L" " + Widen(FormatByteSize(lines.free));
  }
  ::SetDlgItemTextW(page, kSpaceFreeLine, free.c_str());
}

void PlaceFinishBoxes(HWND page, const PageRequest& request) {
  RECT client;
  ::GetClientRect(page, &client);
  for (const SummaryBox& box : PlaceSummaryBoxes(request.layout, request.finishBoxes)) {
    HWND control = ::GetDlgItem(page, box.id);
    if (control == nullptr) continue;
    RECT rect = {box.x, box.y, box.x + box.width, box.y + box.height};
    ::MapDialogRect(page, &rect);
    // Boxes start further right in some frames: they end at the page's margin.
    RECT margin = {0, 0, 7, 0};
    ::MapDialogRect(page, &margin);
    if (rect.right > client.right - margin.right) rect.right = client.right - margin.right;
    // The labels are in the order of the FinishChoice bits.
    ::SetWindowTextW(control, request.finishLabels[std::countr_zero(box.subject)].c_str());
    ::MoveWindow(control, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 FALSE);
    ::ShowWindow(control, SW_SHOW);
  }
}

uint32_t CheckedFinishBoxes(HWND page, uint32_t shown) {
  uint32_t checked = 0;
  for (const SummaryBox& box : PlaceSummaryBoxes(0, shown)) {
    if (::IsDlgButtonChecked(page, box.id) == BST_CHECKED) checked |= box.subject;
  }
  return checked;
}

void InitialisePage(HWND page, PageState& state) {
  const PageRequest& request = *state.request;
  state.frame.Open(page, request.layout, request.productIcons);
  state.frame.SetTexts(request.caption, request.title, request.headerTitle, request.subtitle);
  state.frame.SetButton(kNextButton, request.nextText, request.buttonImages);
  state.frame.SetButton(kCancelButton, request.cancelText, request.buttonImages);
  state.frame.SetButton(kBrowseButton, request.browseText, request.buttonImages);
  ::SetDlgItemTextW(page, kMessageText, request.text.c_str());

  HWND focus = ::GetDlgItem(page, kNextButton);
  switch (request.kind) {
    case PageKind::kLanguage: {
      HWND list = ::GetDlgItem(page, kLanguageList);
      static const int kTabStop = 4;
      ::SendMessageW(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&kTabStop));
      for (const std::wstring& line : request.lines) {
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
      }
      ::SendMessageW(list, LB_SETCURSEL, request.selection, 0);
      ShowLanguageTexts(page, state, request.selection);
      focus = list;
      break;
    }
    case PageKind::kLicense:
    case PageKind::kReadme:
      // The reader starts in the document; Enter there is Next on the readme page and nothing
      // on the licence page, whose accept button is not the default.
      ::SetDlgItemTextW(page, kDocumentField, request.document.c_str());
      focus = ::GetDlgItem(page, kDocumentField);
      // The dialog selects the whole text of a field it gives the focus to; the document is
      // read, not copied, and shows unselected once the page is up.
      ::PostMessageW(focus, EM_SETSEL, 0, 0);
      break;
    case PageKind::kDirectory:
    case PageKind::kStartMenu:
      ::SendDlgItemMessageW(page, kFolderField, EM_LIMITTEXT, 259, 0);
      // Setting the text runs the field's change handling: space lines, Next's state.
      ::SetDlgItemTextW(page, kFolderField, request.value.c_str());
      focus = ::GetDlgItem(page, kFolderField);
      ::SendMessageW(focus, EM_SETSEL, 0, -1);
      break;
    case PageKind::kSummary:
      PlaceFinishBoxes(page, request);
      break;
    case PageKind::kGreeting:
    case PageKind::kMustUninstall:
      break;
  }
  state.frame.Centre();
  ::SetForegroundWindow(page);
  ::SetFocus(focus);
}

void EndPage(HWND page, PageState& state, bool accepted) {
  const PageRequest& request = *state.request;
  PageResult& result = state.result;
  result.accepted = accepted;
  if (accepted) {
    switch (request.kind) {
      case PageKind::kLanguage: {
        LRESULT chosen = ::SendDlgItemMessageW(page, kLanguageList, LB_GETCURSEL, 0, 0);
        if (chosen >= 0 && static_cast<size_t>(chosen) < request.lines.size()) {
          result.selection = static_cast<size_t>(chosen);
        }
        break;
      }
      case PageKind::kDirectory:
      case PageKind::kStartMenu:
        result.value = ControlText(page, kFolderField);
        break;
      case PageKind::kSummary:
        result.finishChoices = CheckedFinishBoxes(page, request.finishBoxes);
        break;
      default:
        break;
    }
  }
  ::EndDialog(page, request.kind == PageKind::kSummary ? 1
                    : accepted                         ? kNextButton
                                                       : kCancelButton);
}

void OnCommand(HWND page, PageState& state, int id, int notification) {
  const PageRequest& request = *state.request;
  switch (id) {
    case kNextButton:
      if (notification == BN_CLICKED) EndPage(page, state, true);
      return;
    case kCancelButton:
    case IDCANCEL:  // Escape and the Close item
      if (notification == BN_CLICKED) EndPage(page, state, false);
      return;
    case kLanguageList:
      if (notification == LBN_SELCHANGE) {
        LRESULT chosen = ::SendDlgItemMessageW(page, kLanguageList, LB_GETCURSEL, 0, 0);
        if (chosen >= 0) ShowLanguageTexts(page, state, static_cast<size_t>(chosen));
      } else if (notification == LBN_DBLCLK) {
        EndPage(page, state, true);
      }
      return;
    case kFolderField:
      if (notification != EN_CHANGE) return;
      if (request.kind == PageKind::kDirectory) ShowSpaceLines(page, state);
      if (request.kind == PageKind::kStartMenu) {
        const std::wstring name = ControlText(page, kFolderField);
        ::EnableWindow(::GetDlgItem(page, kNextButton),
                       IsUsableStartMenuFolder(AsU16(name)) ? TRUE : FALSE);
      }
      return;
    case kBrowseButton: {
      if (notification != BN_CLICKED) return;
      const std::wstring field = ControlText(page, kFolderField);
      const bool startMenu = request.kind == PageKind::kStartMenu;
      std::wstring start = startMenu && !field.empty() ? request.browseRoot + L"\\" + field : field;
      std::wstring folder =
          BrowseForFolder(page, request.text, startMenu ? request.browseRoot : L"",
                          startMenu && field.empty() ? request.browseRoot : start);
      if (folder.empty()) return;
      if (startMenu) folder = RelativeToRoot(folder, request.browseRoot);
      ::SetDlgItemTextW(page, kFolderField, folder.c_str());
      return;
    }
    default:
      return;
  }
}

INT_PTR CALLBACK PageProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* state = reinterpret_cast<PageState*>(lParam);
    ::SetWindowLongPtrW(page, DWLP_USER, lParam);
    InitialisePage(page, *state);
    return FALSE;  // the focus is set
  }
  PageState* state = StateOf(page);
  if (state == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      OnCommand(page, *state, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_DRAWITEM:
      return state->frame.Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) ? TRUE : FALSE;
    case WM_CTLCOLORSTATIC: {
      // Read-only edit fields ask as static controls do.
      if (::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) != kDocumentField) return FALSE;
      if (!state->documentBrush) state->documentBrush.Reset(::CreateSolidBrush(RGB(255, 255, 255)));
      auto dc = reinterpret_cast<HDC>(wParam);
      ::SetTextColor(dc, RGB(0, 0, 0));
      ::SetBkColor(dc, RGB(255, 255, 255));
      return reinterpret_cast<INT_PTR>(state->documentBrush.Get());
    }
    default:
      return FALSE;
  }
}

}  // namespace

PageResult RunWizardPage(const PageRequest& request, HWND owner) {
  LoadPageControls();
  PageState state;
  state.request = &request;
  state.result.selection = request.selection;
  state.result.value = request.value;
  const std::wstring name = ResourceName(request);
  INT_PTR ended = ::DialogBoxParamW(::GetModuleHandleW(nullptr), name.c_str(), owner, PageProcedure,
                                    reinterpret_cast<LPARAM>(&state));
  if (ended <= 0) state.result.accepted = false;
  return std::move(state.result);
}

}  // namespace qs
