#pragma once
// The product's shortcuts before they are made: the records from the settings' list and from
// the installed files in one form, and the rules that turn a record's texts into a link's
// target, arguments, working folder and file name. Win32 makes the links
// (integration/shell_link_win.h, core/install_shortcuts_win.cpp).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/text.h"
#include "core/install_run.h"
#include "core/product_settings.h"

namespace qs {

// The show commands a link stores (the values of SW_SHOWNORMAL, SW_SHOWMAXIMIZED and
// SW_SHOWMINNOACTIVE).
inline constexpr int kShowNormal = 1;
inline constexpr int kShowMaximized = 3;
inline constexpr int kShowMinimized = 7;

// A shortcut record, its texts decoded.
struct Shortcut {
  bool onDesktop = false;
  bool inStartMenu = false;
  bool inStartup = false;
  bool keep = false;          // the uninstaller leaves the links (and their folders) alone
  bool fromSettings = false;  // the target passes through the path variables
  uint8_t showState = 0;      // 0 normal, 1 minimised, 2 maximised
  std::u16string target;
  std::u16string name;  // without ".lnk"; backslashes make subfolders
  std::u16string icon;
  std::u16string arguments;
  std::u16string workingDirectory;
  std::u16string customFolder;
};

// A record of the settings' list; its narrow texts are decoded as FromBarNarrow does.
Shortcut ShortcutFromSettings(const ShortcutRecord& record, AnsiDecoder decodeAnsi);
// The record an installed file asked for: a file of the shortcut kind also goes into the
// startup folder.
Shortcut ShortcutFromInstalledFile(const ShortcutEntry& entry);

// The show command of a record's show state; anything but 1 and 2 is normal.
int ShowCommandOf(uint8_t showState);

// Arguments that begin with ~ and a quoted text carry the target: the quoted text (a doubled
// quote inside stands for one) goes to `target`, trimmed, and `arguments` keeps what follows,
// trimmed on the left. False, with both left alone, for any other arguments.
bool TakeTargetFromArguments(std::u16string& arguments, std::u16string& target);

// A record's working folder as the product wrote it: trimmed, one pair of enclosing quotes
// removed, trimmed again. The caller uses the installation folder when this is empty or no
// existing folder.
std::u16string WorkingFolderOf(std::u16string_view text);

// The start-in folder as the link stores it: trimmed, one trailing backslash removed, but a
// bare drive ("D:") keeps its root ("D:\").
std::u16string LinkWorkingDirectory(std::u16string_view text);

// A target without a drive colon, which is not a network path either, lies in the folder it is
// joined to.
bool IsRelativeTarget(std::u16string_view path);
// `path` joined to `folder` when it is relative; as it is otherwise (an empty path stays empty).
std::u16string ResolveAgainst(std::u16string_view path, std::u16string_view folder);

// `path` followed by ".lnk", unless it already ends in ".lnk" in any case.
std::u16string WithLinkExtension(std::u16string_view path);

// The taskbar pin's command: a leading quoted text is the target and the rest, trimmed
// on the left, the arguments; otherwise all of it is the target.
void SplitPinCommand(std::u16string_view command, std::u16string& target,
                     std::u16string& arguments);

// The root shortcut's name with "<product>", "<description>" and "<os>" replaced.
std::u16string RootShortcutName(std::u16string_view name, std::u16string_view product,
                                std::u16string_view description, std::u16string_view windowsFolder);

// What decides whether the installation drive is a USB drive.
struct InstallDriveFacts {
  char16_t letter = 0;              // the drive's letter; 0 for a path without one
  bool removable = false;           // the system calls it a removable drive
  bool deviceOpened = false;        // the device could be opened and asked
  std::optional<uint32_t> busType;  // the storage bus type the device reported
};
inline constexpr uint32_t kUsbBusType = 7;  // BusTypeUsb
// A removable drive on the USB bus; when the device cannot be asked, any removable drive from
// D: to Z: (A: and B: are floppy drives).
bool IsUsbDrive(const InstallDriveFacts& facts);

}  // namespace qs
