// The shortcuts that come after the product's own: the uninstaller's (in the Start Menu folder
// and in the uninstall folder), the shortcut at the root of a USB drive the product is installed
// on, and the taskbar pin.
#include <windows.h>
// windows.h first
#include <shellapi.h>

#include <string>
#include <vector>

#include "base/file_redirection_win.h"
#include "base/system_error_win.h"
#include "base/system_library_win.h"
#include "base/text_win.h"
#include "core/install_steps_win.h"
#include "core/product_flags.h"
#include "core/product_win.h"
#include "core/shortcut_phase_win.h"
#include "core/target_path.h"
#include "integration/install_drive_win.h"
#include "integration/path_variables.h"
#include "integration/path_variables_win.h"
#include "integration/shell_folders_win.h"
#include "integration/shortcut_rules.h"
#include "ui/user_interface_win.h"

namespace qs {
namespace {

using ShellExecuteExFunction = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);

constexpr char16_t kPinnedFolder[] =
    u"Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\TaskBar";

std::wstring Wide(std::u16string_view text) {
  return std::wstring(AsWide(text));
}

// Makes a link that the uninstaller always removes, with its log line.
void MakeRecordedLink(ShortcutPhase& phase, const ShellLinkRequest& request,
                      std::u16string_view logLine) {
  std::vector<std::wstring> created;
  if (!MakeShortcutLink(phase, request, created)) return;
  const std::u16string link(AsU16(ShellLinkFile(request.path)));
  LogShortcutLine(phase, std::u16string(logLine) + link + u"\r\n");
  RecordFileForRemoval(phase.run, link);
}

ShellLinkRequest UninstallerRequest(const InstallRun& run, const std::u16string& path) {
  const UninstallerLink uninstaller = UninstallerLinkOf(run);
  ShellLinkRequest request;
  request.path = Wide(path);
  request.target = Wide(uninstaller.program);
  request.arguments = Wide(uninstaller.arguments);
  request.icon = Wide(uninstaller.icon);
  return request;
}

// The shell's "taskbarpin" verb on `link`; 0 or the system error.
DWORD ShellPin(const std::wstring& link) {
  UniqueModule shell = LoadSystemLibrary(L"shell32.dll");
  const auto shellExecuteEx = LibraryFunction<ShellExecuteExFunction>(shell, "ShellExecuteExW");
  if (shellExecuteEx == nullptr)
    return ::GetLastError() != 0 ? ::GetLastError() : ERROR_PROC_NOT_FOUND;
  SHELLEXECUTEINFOW request = {};
  request.cbSize = sizeof(request);
  // Where the verb is missing (Windows 10 and later) no error box may stop an automatic run.
  request.fMask = SEE_MASK_FLAG_NO_UI;
  request.lpVerb = L"taskbarpin";
  request.lpFile = link.c_str();
  request.nShow = SW_SHOWNORMAL;
  ::SetLastError(0);
  if (shellExecuteEx(&request)) return 0;
  const DWORD error = ::GetLastError();
  return error != 0 ? error : ERROR_NO_ASSOCIATION;
}

}  // namespace

void MakeUninstallerShortcuts(ShortcutPhase& phase) {
  InstallRun& run = phase.run;
  if (!HasFlag(kFlagUninstallable)) return;
  const std::u16string name(AsU16(GetText(kTextUninstallShortcutName)));
  if (HasFlag(kFlagUninstallerShortcutInStartMenu)) {
    const std::wstring programs = phase.allUsers ? SMProgramsAllDir() : SMProgramsDir();
    const std::u16string path =
        NormalisedPath(JoinFolder(JoinFolder(AsU16(programs), Product().ProductStartMenu), name));
    MakeRecordedLink(phase, UninstallerRequest(run, path), u"Uninstaller Shortcut >>> ");
  }
  if (HasFlag(kFlagUninstallerShortcutInUninstallDir)) {
    const std::u16string path = NormalisedPath(JoinFolder(run.uninstallDir, name));
    MakeRecordedLink(phase, UninstallerRequest(run, path), u"Uninstaller Shortcut >>> ");
  }
}

void MakeRootShortcut(ShortcutPhase& phase) {
  InstallRun& run = phase.run;
  const ProductSettings& product = Product();
  if (product.rootShortcutTarget.empty()) return;
  const InstallDriveFacts drive = InstallDriveFactsOf(run.installDir);
  if (!IsUsbDrive(drive)) return;
  const std::u16string target =
      ResolveAgainst(ExpandPathVariables(product.rootShortcutTarget), run.installDir);
  const std::u16string name = ExpandPathVariables(RootShortcutName(
      product.rootShortcutName, product.DisplayName, product.description, AsU16(WinDir())));
  // The link is wide, like every other: the product's name may hold characters the ANSI code
  // page lacks.
  ShellLinkRequest request;
  request.path = Wide(NormalisedPath(std::u16string{drive.letter, u':', u'\\'} + name));
  request.target = Wide(target);
  std::vector<std::wstring> created;
  if (!MakeShortcutLink(phase, request, created)) return;
  const std::u16string link(AsU16(ShellLinkFile(request.path)));
  LogShortcutLine(phase, u"Root Shortcut(" + name + u") >>> " + link + u"\r\n");
  RecordFileForRemoval(run, link);
}

void PinToTaskbar(ShortcutPhase& phase) {
  InstallRun& run = phase.run;
  const ProductSettings& product = Product();
  if (product.taskbarPin.empty()) return;
  ShellLinkRequest request;
  {
    std::u16string target;
    std::u16string arguments;
    SplitPinCommand(ExpandPathVariables(product.taskbarPin), target, arguments);
    request.target = Wide(target);
    request.arguments = Wide(arguments);
  }
  Ui().ShowCurrentItem(L"Pin to taskbar");
  request.path = Wide(NormalisedPath(JoinPath(AsU16(TempDir()), product.DisplayName)));
  const std::wstring link = ShellLinkFile(request.path);
  DWORD error = CreateShellLink(request);
  if (error == 0) error = ShellPin(link);
  ::DeleteFileW(Redirected(link));
  // The only report of the pin: it is logged whatever the product's log setting.
  Log(run, u"Pin to taskbar(" + std::u16string(AsU16(request.target)) + u"): " +
               (error == 0 ? u"OK\r\n" : u"FAIL\r\n" + SystemErrorU16(error) + u"\r\n"));
  // The shell keeps its own copy of the link, which the uninstaller unpins and deletes.
  RecordFileForRemoval(
      run, JoinPath(JoinFolder(AsU16(AppDataDir()), kPinnedFolder), product.DisplayName + u".lnk"));
}

}  // namespace qs
