#pragma once
// What the files of the shortcut phase share (install_shortcuts_win.cpp makes the product's
// shortcuts, install_extra_shortcuts_win.cpp the uninstaller's, the root one and the pin).
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/install_run.h"
#include "integration/shell_link_win.h"

namespace qs {

struct ShortcutPhase {
  InstallRun& run;
  bool allUsers = false;    // ShortcutMode 1
  bool logLines = false;    // kFlagDetailedLog
  bool logStarted = false;  // the blank line before the shortcut lines is written
  bool showPaths = true;    // not kFlagHidePathsInProgress
};

// The program's path for a link or a folder: made absolute and normalised, so that a name with
// "..\" in it is known by the place it reaches before it is made or recorded.
std::u16string NormalisedPath(std::u16string_view path);

// Shows the link in the progress window and makes it. On failure the entry of the failure
// summary (kTextCannotWriteFile, the link, the system's reason) is added and the result is
// false. `createdFolders` receives the folders made for it.
bool MakeShortcutLink(ShortcutPhase& phase, const ShellLinkRequest& request,
                      std::vector<std::wstring>& createdFolders);

// A shortcut line of the log, when the product asks for them; the first is preceded by a blank
// line.
void LogShortcutLine(ShortcutPhase& phase, std::u16string_view line);

void RecordFileForRemoval(InstallRun& run, std::u16string_view path);
void RecordFolderForRemoval(InstallRun& run, std::u16string_view folder);

// The uninstaller as a link starts it: program, "/u:" arguments and the icon file.
struct UninstallerLink {
  std::u16string program;
  std::u16string arguments;
  std::u16string icon;  // empty: the program's own
};
UninstallerLink UninstallerLinkOf(const InstallRun& run);

// The steps after the product's shortcuts, in this order.
void MakeUninstallerShortcuts(ShortcutPhase& phase);
void MakeRootShortcut(ShortcutPhase& phase);
void PinToTaskbar(ShortcutPhase& phase);

}  // namespace qs
