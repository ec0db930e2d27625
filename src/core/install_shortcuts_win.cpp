// The product's shortcuts: those of the settings' list and those the installed files ask for,
// on the desktop (or in the product's desktop folder), in its Start Menu folder, in the startup
// folder and in folders of the product's choosing; then the uninstaller's, the root shortcut and
// the taskbar pin. Every link made is recorded for removal unless it is to stay, and so is every
// folder made for it: a folder that was there before the run (a Start Menu, a desktop, a folder
// of the user's) is never recorded, so the uninstaller cannot take it away.
#include <windows.h>

#include <string>
#include <vector>

#include "base/file_redirection_win.h"
#include "base/file_win.h"
#include "base/system_error_win.h"
#include "base/text_win.h"
#include "core/directory_checks_win.h"
#include "core/directory_rules.h"
#include "core/install_phases_win.h"
#include "core/install_steps_win.h"
#include "core/product_flags.h"
#include "core/product_win.h"
#include "core/shortcut_phase_win.h"
#include "core/target_path.h"
#include "files/file_queries_win.h"
#include "files/pending_operations_win.h"
#include "files/removal_record.h"
#include "integration/folder_tree.h"
#include "integration/path_variables.h"
#include "integration/path_variables_win.h"
#include "integration/shell_folders_win.h"
#include "integration/shortcut_rules.h"
#include "ui/user_interface_win.h"

namespace qs {
namespace {

constexpr char16_t kDesktopIconFile[] = u"Desktop Icon.ico";
constexpr wchar_t kShellClassInfo[] = L".ShellClassInfo";

// The product's desktop folder, set up once per run.
struct DesktopFolder {
  bool tried = false;
  std::u16string path;
  bool owned = false;  // made by this run or by an earlier installation of the product
};

bool HasFlag2(uint32_t flag) {
  return (Product().ProductFlags2 & flag) != 0;
}

std::wstring Wide(std::u16string_view text) {
  return std::wstring(AsWide(text));
}

// Whether `folder`'s Desktop.ini takes its icon from `iconPath`: the folder is the one an
// earlier installation of this product made.
bool DesktopIniNamesIcon(const std::u16string& desktopIni, const std::u16string& iconPath) {
  wchar_t value[MAX_PATH * 2] = {};
  ::GetPrivateProfileStringW(kShellClassInfo, L"IconFile", L"", value, MAX_PATH * 2,
                             FileSystemPath(Wide(desktopIni)).c_str());
  return EqualsIgnoreAsciiCase(AsU16(value), iconPath);
}

DWORD WriteWholeFile(const std::u16string& path, ByteSpan bytes) {
  UniqueFileHandle file(::CreateFileW(Redirected(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return ::GetLastError();
  return WriteAllBytes(file.Get(), bytes);
}

void AddAttributes(const std::u16string& path, DWORD added) {
  const DWORD attributes = ::GetFileAttributesW(Redirected(path));
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    ::SetFileAttributesW(Redirected(path), attributes | added);
  }
}

// The folder on the desktop that holds the product's desktop shortcuts, with the product's icon
// through its Desktop.ini.
void SetUpDesktopFolder(ShortcutPhase& phase, std::u16string_view name, DesktopFolder& folder) {
  folder.tried = true;
  InstallRun& run = phase.run;
  const std::wstring desktop = phase.allUsers ? DesktopAllDir() : DesktopDir();
  folder.path = NormalisedPath(JoinFolder(AsU16(desktop), name));
  const std::u16string desktopIni = JoinPath(folder.path, u"Desktop.ini");
  const std::u16string iconPath = JoinPath(run.uninstallDir, kDesktopIconFile);
  const bool existed = FolderExists(folder.path);
  const bool iniExisted = FileExists(Wide(desktopIni));
  folder.owned = !existed || (iniExisted && DesktopIniNamesIcon(desktopIni, iconPath));

  if (const DWORD error = CreateFolderPath(folder.path); error != 0) {
    run.failureSummary +=
        u"Failed to create directory " + folder.path + u": " + SystemErrorU16(error) + u"\r\n\r\n";
  }
  // A folder of the user's that happens to bear the name keeps itself and its Desktop.ini.
  if (folder.owned || !iniExisted) RecordFileForRemoval(run, desktopIni);
  if (folder.owned) RecordFolderForRemoval(run, folder.path);

  const std::vector<uint8_t>& icon = Product().desktopFolderIcon;
  if (icon.empty()) return;
  CreateFolderPath(run.uninstallDir);
  if (WriteWholeFile(iconPath, icon) != 0) {
    run.failureSummary +=
        u"Failed to create Desktop shortcut folder icon \"" + iconPath + u"\"\r\n";
    return;
  }
  const std::wstring ini = FileSystemPath(Wide(desktopIni));
  ::WritePrivateProfileStringW(kShellClassInfo, L"IconFile", Wide(iconPath).c_str(), ini.c_str());
  ::WritePrivateProfileStringW(kShellClassInfo, L"IconIndex", L"0", ini.c_str());
  RecordFileForRemoval(run, iconPath);
  // The shell reads Desktop.ini only in a folder marked as a system folder.
  AddAttributes(folder.path, FILE_ATTRIBUTE_SYSTEM);
  AddAttributes(desktopIni, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

// A record's texts as the link takes them.
ShellLinkRequest LinkOf(const Shortcut& shortcut, const InstallRun& run, std::u16string& name) {
  std::u16string arguments = ExpandPathVariables(shortcut.arguments);
  std::u16string folder = WorkingFolderOf(ExpandPathVariables(shortcut.workingDirectory));
  if (folder.empty() || !FolderExists(folder)) folder = run.installDir;
  std::u16string target = shortcut.target;
  TakeTargetFromArguments(arguments, target);
  if (shortcut.fromSettings) target = ExpandPathVariables(target);
  target = ResolveAgainst(target, run.installDir);

  name = shortcut.name;
  if (name.empty()) {
    name = AsU16(TextWith(kTextDefaultShortcutName, {std::u16string_view(FileNamePart(target))}));
  }
  ShellLinkRequest request;
  request.target = Wide(target);
  request.arguments = Wide(arguments);
  request.workingDirectory = Wide(folder);
  request.icon = Wide(ResolveAgainst(shortcut.icon, run.uninstallDir));
  request.showCommand = ShowCommandOf(shortcut.showState);
  return request;
}

// Where a link goes and what the uninstaller may take with it.
struct Placement {
  std::u16string path;  // the link, without ".lnk"
  const char16_t* label;
  // The folders from the link's up to (not including) this one are the product's, even when
  // they were there before the run (an earlier installation made them). Empty: none is.
  std::u16string ownedFolder;
};

void MakeAt(ShortcutPhase& phase, const Placement& placement, ShellLinkRequest request,
            std::u16string_view displayName, bool keep) {
  request.path = Wide(placement.path);
  std::vector<std::wstring> created;
  if (!MakeShortcutLink(phase, request, created)) return;
  const std::u16string link(AsU16(ShellLinkFile(request.path)));
  LogShortcutLine(phase, std::u16string(placement.label) + u"(" + std::u16string(displayName) +
                             u") >>> " + link + u"\r\n");
  if (keep) return;
  RecordFileForRemoval(phase.run, link);
  for (const std::wstring& folder : created) RecordFolderForRemoval(phase.run, AsU16(folder));
  if (placement.ownedFolder.empty()) return;
  for (std::u16string folder = FolderPart(link);
       folder.size() > placement.ownedFolder.size() &&
       HoldsFolder(LowerCasePath(placement.ownedFolder), LowerCasePath(folder));
       folder = FolderPart(folder)) {
    RecordFolderForRemoval(phase.run, folder);
  }
}

void MakeShortcut(ShortcutPhase& phase, const Shortcut& shortcut, DesktopFolder& desktopFolder,
                  std::u16string_view desktopFolderName) {
  InstallRun& run = phase.run;
  std::u16string name;
  const ShellLinkRequest request = LinkOf(shortcut, run, name);

  if (shortcut.onDesktop) {
    if (!desktopFolderName.empty()) {
      if (!desktopFolder.tried) SetUpDesktopFolder(phase, desktopFolderName, desktopFolder);
      MakeAt(phase,
             {NormalisedPath(JoinFolder(desktopFolder.path, name)), u"Desktop Folder Shortcut",
              desktopFolder.owned ? desktopFolder.path : std::u16string()},
             request, name, shortcut.keep);
    } else {
      const std::wstring desktop = phase.allUsers ? DesktopAllDir() : DesktopDir();
      MakeAt(phase, {NormalisedPath(JoinFolder(AsU16(desktop), name)), u"Desktop Shortcut", {}},
             request, name, shortcut.keep);
    }
  }
  if (shortcut.inStartMenu) {
    const std::wstring programs = phase.allUsers ? SMProgramsAllDir() : SMProgramsDir();
    const std::u16string& menu = Product().ProductStartMenu;
    const std::u16string menuFolder = NormalisedPath(JoinFolder(AsU16(programs), menu));
    MakeAt(phase,
           {NormalisedPath(JoinFolder(menuFolder, name)), u"Start Menu Shortcut",
            menu.empty() ? std::u16string() : menuFolder},
           request, name, shortcut.keep);
  }
  if (shortcut.inStartup) {
    const std::wstring startup = phase.allUsers ? StartupAllDir() : StartupDir();
    MakeAt(phase, {NormalisedPath(JoinFolder(AsU16(startup), name)), u"Startup Shortcut", {}},
           request, name, shortcut.keep);
  }
  if (!shortcut.customFolder.empty()) {
    // A folder given without a drive is taken in the installation folder, never in whatever
    // folder the program happens to run in.
    const std::u16string folder =
        ResolveAgainst(ExpandPathVariables(shortcut.customFolder), run.installDir);
    MakeAt(phase, {NormalisedPath(JoinFolder(folder, name)), u"Shortcut", {}}, request, name,
           shortcut.keep);
  }
}

// The records the product's uninstaller and its log add to the list.
void AddUninstallerRecords(const InstallRun& run, std::vector<Shortcut>& shortcuts) {
  const UninstallerLink uninstaller = UninstallerLinkOf(run);
  if (HasFlag(kFlagUninstallerShortcutOnDesktop)) {
    Shortcut& shortcut = shortcuts.emplace_back();
    shortcut.onDesktop = true;
    shortcut.target = uninstaller.program;
    shortcut.arguments = uninstaller.arguments;
    shortcut.name = AsU16(GetText(kTextUninstallShortcutName));
    shortcut.icon = uninstaller.icon;
  }
  if (HasFlag(kFlagInstallLogShortcut)) {
    Shortcut& shortcut = shortcuts.emplace_back();
    shortcut.inStartMenu = true;
    shortcut.target = JoinPath(run.uninstallDir, u"Install.LOG");
    shortcut.name = AsU16(GetText(kTextInstallLogShortcutName));
  }
}

bool InstallDriveIsRemovable(const InstallRun& run) {
  const std::u16string drive = DriveOfPath(run.installDir);
  if (drive.empty()) return false;
  const DriveType type = SystemDriveFacts().TypeOfDrive(DriveRoot(drive));
  return type == DriveType::kRemovable || type == DriveType::kCdRom;
}

}  // namespace

void CreateShortcuts(InstallRun& run) {
  const ProductSettings& product = Product();
  if (HasFlag2(kFlags2NoShortcutsOnRemovable) && InstallDriveIsRemovable(run)) return;

  std::vector<Shortcut> shortcuts;
  for (const ShortcutRecord& record : product.shortcuts) {
    shortcuts.push_back(ShortcutFromSettings(record, DecodeAnsi));
  }
  for (const ShortcutEntry& entry : run.shortcuts) {
    shortcuts.push_back(ShortcutFromInstalledFile(entry));
  }
  if (HasFlag(kFlagUninstallable)) AddUninstallerRecords(run, shortcuts);

  ShortcutPhase phase{run};
  phase.allUsers = product.ShortcutMode == 1;
  phase.logLines = HasFlag(kFlagDetailedLog);
  phase.showPaths = !HasFlag(kFlagHidePathsInProgress);
  Ui().ShowProgressText(GetText(kTextInstalling));

  std::u16string desktopFolderName = product.desktopFolderName;
  if (!shortcuts.empty()) {
    if (phase.logLines) {
      Log(run, u"\r\n");
      phase.logStarted = true;
    }
    if (HasFlag2(kFlags2AlwaysDesktopFolder) && desktopFolderName.empty()) {
      desktopFolderName = product.DisplayName;
    }
  }
  DesktopFolder desktopFolder;
  for (const Shortcut& shortcut : shortcuts) {
    MakeShortcut(phase, shortcut, desktopFolder, desktopFolderName);
  }
  MakeUninstallerShortcuts(phase);
  MakeRootShortcut(phase);
  PinToTaskbar(phase);
}

}  // namespace qs
