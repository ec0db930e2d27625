// The rules that turn a shortcut record into a link: a target carried in the arguments, the
// working folder's quotes and backslashes, relative targets, the ".lnk" ending, the taskbar
// pin's quoted target, the root shortcut's name tokens, whether the drive is a USB drive, and
// the records as they come from the settings and from installed files.
#include <gtest/gtest.h>

#include "integration/shortcut_rules.h"

namespace qs {
namespace {

TEST(ShortcutRules, TargetTakenFromArguments) {
  struct Case {
    std::u16string arguments;
    bool taken;
    std::u16string target;
    std::u16string rest;
  };
  const Case cases[] = {
      {u"~\"C:\\Tools\\run.exe\" /x /y", true, u"C:\\Tools\\run.exe", u"/x /y"},
      {u"~\" C:\\a b\\run.exe \"   -q ", true, u"C:\\a b\\run.exe", u"-q "},
      {u"~\"say \"\"hi\"\".exe\"", true, u"say \"hi\".exe", u""},
      {u"~\"unclosed.exe -x", true, u"unclosed.exe -x", u""},
      {u"~\"\"", true, u"", u""},
      {u"~ \"C:\\run.exe\"", false, u"old", u"~ \"C:\\run.exe\""},
      {u"\"C:\\run.exe\" ~", false, u"old", u"\"C:\\run.exe\" ~"},
      {u"~", false, u"old", u"~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.arguments));
    std::u16string arguments = c.arguments;
    std::u16string target = u"old";
    EXPECT_EQ(TakeTargetFromArguments(arguments, target), c.taken);
    EXPECT_EQ(target, c.target);
    EXPECT_EQ(arguments, c.rest);
  }
}

TEST(ShortcutRules, WorkingFolders) {
  // The record's text: trimmed, one pair of quotes off, trimmed again.
  EXPECT_EQ(WorkingFolderOf(u"  \" C:\\Work \"  "), u"C:\\Work");
  EXPECT_EQ(WorkingFolderOf(u"\"\"C:\\Work\"\""), u"\"C:\\Work\"");
  EXPECT_EQ(WorkingFolderOf(u"\""), u"\"");
  EXPECT_EQ(WorkingFolderOf(u" \t"), u"");
  // As the link stores it: one trailing backslash off, a drive keeps its root.
  EXPECT_EQ(LinkWorkingDirectory(u" C:\\Work\\ "), u"C:\\Work");
  EXPECT_EQ(LinkWorkingDirectory(u"C:\\Work\\\\"), u"C:\\Work\\");
  EXPECT_EQ(LinkWorkingDirectory(u"D:\\"), u"D:\\");
  EXPECT_EQ(LinkWorkingDirectory(u"d:"), u"d:\\");
  EXPECT_EQ(LinkWorkingDirectory(u""), u"");
}

TEST(ShortcutRules, RelativePathsAndLinkNames) {
  EXPECT_EQ(ResolveAgainst(u"bin\\app.exe", u"C:\\App"), u"C:\\App\\bin\\app.exe");
  EXPECT_EQ(ResolveAgainst(u"app.ico", u"C:\\App\\Uninstall\\"), u"C:\\App\\Uninstall\\app.ico");
  EXPECT_EQ(ResolveAgainst(u"D:\\app.exe", u"C:\\App"), u"D:\\app.exe");
  EXPECT_EQ(ResolveAgainst(u"http://example.com", u"C:\\App"), u"http://example.com");
  // A network path has no colon and is still no relative one.
  EXPECT_EQ(ResolveAgainst(u"\\\\server\\share\\app.exe", u"C:\\App"),
            u"\\\\server\\share\\app.exe");
  EXPECT_EQ(ResolveAgainst(u"", u"C:\\App"), u"");

  EXPECT_EQ(WithLinkExtension(u"C:\\D\\App"), u"C:\\D\\App.lnk");
  EXPECT_EQ(WithLinkExtension(u"C:\\D\\App.lnk"), u"C:\\D\\App.lnk");
  EXPECT_EQ(WithLinkExtension(u"C:\\D\\App.LnK"), u"C:\\D\\App.LnK");
  EXPECT_EQ(WithLinkExtension(u"C:\\D\\App.lnk.txt"), u"C:\\D\\App.lnk.txt.lnk");
  EXPECT_EQ(WithLinkExtension(u"lnk"), u"lnk.lnk");
}

TEST(ShortcutRules, PinCommand) {
  struct Case {
    std::u16string command;
    std::u16string target;
    std::u16string arguments;
  };
  const Case cases[] = {
      {u"\"C:\\My App\\app.exe\"   -min", u"C:\\My App\\app.exe", u"-min"},
      {u"\"C:\\app.exe\"", u"C:\\app.exe", u""},
      {u"C:\\app.exe -min", u"C:\\app.exe -min", u""},
      {u"\"C:\\app.exe", u"C:\\app.exe", u""},
  };
  for (const Case& c : cases) {
    std::u16string target;
    std::u16string arguments = u"old";
    SplitPinCommand(c.command, target, arguments);
    EXPECT_EQ(target, c.target) << Utf16ToUtf8(c.command);
    EXPECT_EQ(arguments, c.arguments) << Utf16ToUtf8(c.command);
  }
}

TEST(ShortcutRules, RootShortcutName) {
  EXPECT_EQ(RootShortcutName(u"<product> on <os> (<description>) <product>", u"Hello",
                             u"Says <product>", u"C:\\Windows"),
            u"Hello on C:\\Windows (Says <product>) Hello");
  EXPECT_EQ(RootShortcutName(u"<PRODUCT>", u"Hello", u"", u""), u"<PRODUCT>");
}

TEST(ShortcutRules, UsbDrive) {
  struct Case {
    const char* name;
    InstallDriveFacts facts;
    bool usb;
  };
  const Case cases[] = {
      {"usb stick", {u'E', true, true, kUsbBusType}, true},
      {"removable card reader on another bus", {u'E', true, true, 1}, false},
      {"device asked, bus not told", {u'E', true, true, std::nullopt}, false},
      {"fixed disk on usb", {u'E', false, true, kUsbBusType}, false},
      {"device not opened, removable E:", {u'e', true, false, std::nullopt}, true},
      {"device not opened, removable Z:", {u'Z', true, false, std::nullopt}, true},
      {"device not opened, floppy A:", {u'A', true, false, std::nullopt}, false},
      {"device not opened, floppy b:", {u'b', true, false, std::nullopt}, false},
      {"device not opened, removable C:", {u'C', true, false, std::nullopt}, false},
      {"no drive letter", {0, false, false, std::nullopt}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUsbDrive(c.facts), c.usb) << c.name;
}

TEST(ShortcutRules, RecordsFromSettingsAndFiles) {
  ShortcutRecord record;
  record.target = "%InstallDir%\\app.exe";
  record.name = u"Sub\\App";
  record.icon = "|\xc3\xa4.ico";
  record.arguments = "-x";
  record.workingDirectory = "\xe4";  // ANSI: decoded by the decoder given
  record.customFolder = "%DesktopDir%";
  record.onDesktop = 1;
  record.inStartup = 2;
  record.showState = 2;
  record.keepAtUninstall = 1;
  const Shortcut fromSettings = ShortcutFromSettings(record, DecodeLatin1);
  EXPECT_TRUE(fromSettings.fromSettings);
  EXPECT_TRUE(fromSettings.onDesktop);
  EXPECT_FALSE(fromSettings.inStartMenu);
  EXPECT_TRUE(fromSettings.inStartup);
  EXPECT_TRUE(fromSettings.keep);
  EXPECT_EQ(fromSettings.icon, u"\u00e4.ico");
  EXPECT_EQ(fromSettings.workingDirectory, u"\u00e4");
  EXPECT_EQ(fromSettings.customFolder, u"%DesktopDir%");
  EXPECT_EQ(ShowCommandOf(fromSettings.showState), kShowMaximized);
  EXPECT_EQ(ShowCommandOf(1), kShowMinimized);
  EXPECT_EQ(ShowCommandOf(0), kShowNormal);
  EXPECT_EQ(ShowCommandOf(9), kShowNormal);

  // Only a file of the shortcut kind also goes into the startup folder; a file's target is
  // never expanded.
  ShortcutEntry entry;
  entry.onDesktop = true;
  entry.target = u"C:\\App\\%x%.exe";
  entry.command = u"-a";
  entry.extra = u"C:\\Work";
  entry.caption = u"App";
  entry.icon = u"app.ico";
  for (bool shortcutFile : {false, true}) {
    entry.shortcutFile = shortcutFile;
    const Shortcut fromFile = ShortcutFromInstalledFile(entry);
    EXPECT_FALSE(fromFile.fromSettings);
    EXPECT_EQ(fromFile.inStartup, shortcutFile);
    EXPECT_TRUE(fromFile.onDesktop);
    EXPECT_EQ(fromFile.arguments, u"-a");
    EXPECT_EQ(fromFile.workingDirectory, u"C:\\Work");
    EXPECT_EQ(fromFile.name, u"App");
    EXPECT_EQ(fromFile.icon, u"app.ico");
  }
}

}  // namespace
}  // namespace qs
