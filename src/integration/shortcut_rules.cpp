#include "integration/shortcut_rules.h"

#include "base/text_scan.h"
#include "core/target_path.h"

namespace qs {

Shortcut ShortcutFromSettings(const ShortcutRecord& record, AnsiDecoder decodeAnsi) {
  Shortcut shortcut;
  shortcut.onDesktop = record.onDesktop != 0;
  shortcut.inStartMenu = record.inStartMenu != 0;
  shortcut.inStartup = record.inStartup != 0;
  shortcut.keep = record.keepAtUninstall != 0;
  shortcut.fromSettings = true;
  shortcut.showState = record.showState;
  shortcut.target = FromBarNarrow(record.target, decodeAnsi);
  shortcut.name = record.name;
  shortcut.icon = FromBarNarrow(record.icon, decodeAnsi);
  shortcut.arguments = FromBarNarrow(record.arguments, decodeAnsi);
  shortcut.workingDirectory = FromBarNarrow(record.workingDirectory, decodeAnsi);
  shortcut.customFolder = FromBarNarrow(record.customFolder, decodeAnsi);
  return shortcut;
}

Shortcut ShortcutFromInstalledFile(const ShortcutEntry& entry) {
  Shortcut shortcut;
  shortcut.onDesktop = entry.onDesktop;
  shortcut.inStartMenu = entry.inStartMenu;
  shortcut.inStartup = entry.shortcutFile;
  shortcut.keep = entry.keep;
  shortcut.target = entry.target;
  shortcut.name = entry.caption;
  shortcut.icon = entry.icon;
  shortcut.arguments = entry.command;
  shortcut.workingDirectory = entry.extra;
  return shortcut;
}

int ShowCommandOf(uint8_t showState) {
  switch (showState) {
    case 1:
      return kShowMinimized;
    case 2:
      return kShowMaximized;
    default:
      return kShowNormal;
  }
}

bool TakeTargetFromArguments(std::u16string& arguments, std::u16string& target) {
  if (arguments.size() < 2 || arguments[0] != u'~' || arguments[1] != u'"') return false;
  std::u16string quoted;
  size_t i = 2;
  for (; i < arguments.size(); ++i) {
    if (arguments[i] != u'"') {
      quoted += arguments[i];
    } else if (i + 1 < arguments.size() && arguments[i + 1] == u'"') {
      quoted += u'"';
      ++i;
    } else {
      break;
    }
  }
  // Past the closing quote; an unclosed quote takes the rest.
  const std::u16string_view rest =
      i < arguments.size() ? std::u16string_view(arguments).substr(i + 1) : std::u16string_view();
  target = std::u16string(TrimWhiteSpace(quoted));
  const size_t start = rest.find_first_not_of(u" \t\r\n");
  arguments =
      start == std::u16string_view::npos ? std::u16string() : std::u16string(rest.substr(start));
  return true;
}

std::u16string WorkingFolderOf(std::u16string_view text) {
  std::u16string_view folder = TrimWhiteSpace(text);
  if (folder.size() >= 2 && folder.front() == u'"' && folder.back() == u'"') {
    folder = TrimWhiteSpace(folder.substr(1, folder.size() - 2));
  }
  return std::u16string(folder);
}

std::u16string LinkWorkingDirectory(std::u16string_view text) {
  std::u16string folder(TrimWhiteSpace(text));
  if (!folder.empty() && folder.back() == u'\\') folder.pop_back();
  if (folder.size() == 2 && folder[1] == u':' && IsDriveLetter(folder[0])) folder += u'\\';
  return folder;
}

bool IsRelativeTarget(std::u16string_view path) {
  return path.find(u':') == std::u16string_view::npos && !path.starts_with(u"\\\\");
}

std::u16string ResolveAgainst(std::u16string_view path, std::u16string_view folder) {
  if (path.empty() || !IsRelativeTarget(path)) return std::u16string(path);
  return JoinPath(folder, path);
}

std::u16string WithLinkExtension(std::u16string_view path) {
  constexpr std::u16string_view kExtension = u".lnk";
  std::u16string link(path);
  if (path.size() < kExtension.size() ||
      !EqualsIgnoreAsciiCase(path.substr(path.size() - kExtension.size()), kExtension)) {
    link += kExtension;
  }
  return link;
}

void SplitPinCommand(std::u16string_view command, std::u16string& target,
                     std::u16string& arguments) {
  target.clear();
  arguments.clear();
  if (!command.starts_with(u'"')) {
    target = command;
    return;
  }
  const size_t close = command.find(u'"', 1);
  if (close == std::u16string_view::npos) {
    target = command.substr(1);
    return;
  }
  target = command.substr(1, close - 1);
  const std::u16string_view rest = command.substr(close + 1);
  const size_t start = rest.find_first_not_of(u" \t\r\n");
  if (start != std::u16string_view::npos) arguments = rest.substr(start);
}

namespace {

void ReplaceAll(std::u16string& text, std::u16string_view token, std::u16string_view value) {
  for (size_t at = text.find(token); at != std::u16string::npos;
       at = text.find(token, at + value.size())) {
    text.replace(at, token.size(), value);
  }
}

}  // namespace

std::u16string RootShortcutName(std::u16string_view name, std::u16string_view product,
                                std::u16string_view description,
                                std::u16string_view windowsFolder) {
  std::u16string text(name);
  ReplaceAll(text, u"<product>", product);
  ReplaceAll(text, u"<description>", description);
  ReplaceAll(text, u"<os>", windowsFolder);
  return text;
}

bool IsUsbDrive(const InstallDriveFacts& facts) {
  if (!facts.removable) return false;
  if (facts.deviceOpened) return facts.busType == kUsbBusType;
  const char16_t letter = AsciiLower(facts.letter);
  return letter >= u'd' && letter <= u'z';
}

}  // namespace qs
