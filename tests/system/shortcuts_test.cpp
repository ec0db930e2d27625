// The product's shortcuts, made by real installers and read back through the shell's link
// object: where each kind goes, what it starts and how, the log lines and the failure entry, and
// what the uninstaller takes away again: every link and folder the installation made, but no
// link that is to stay and no folder that was there before.
//
// The desktops, Start Menus and the startup folder are the prefix's own; every link a test makes
// bears the test's name, and the test removes what it leaves.
#include <windows.h>
// windows.h first
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/text_win.h"
#include "core/payload_entry.h"
#include "file_fixtures.h"
#include "install_sequence_fixture.h"
#include "integration/shell_folders_win.h"

namespace qs::systest {
namespace {

bool Exists(const fs::path& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

DWORD Attributes(const fs::path& path) {
  return ::GetFileAttributesW(path.c_str());
}

// What a link holds, as the shell reads it.
struct LinkFacts {
  std::wstring target;
  std::wstring arguments;
  std::wstring folder;
  std::wstring icon;
  int show = -1;
};

std::ostream& operator<<(std::ostream& out, const LinkFacts& link) {
  return out << "{" << WideToUtf8(link.target) << " | " << WideToUtf8(link.arguments) << " | "
             << WideToUtf8(link.folder) << " | " << WideToUtf8(link.icon) << " | " << link.show
             << "}";
}

bool operator==(const LinkFacts& a, const LinkFacts& b) {
  return a.target == b.target && a.arguments == b.arguments && a.folder == b.folder &&
         a.icon == b.icon && a.show == b.show;
}

constexpr CLSID kShellLinkClass = {
    0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Nothing (show -1) when the link cannot be loaded.
LinkFacts ReadLink(const fs::path& path) {
  LinkFacts facts;
  IShellLinkW* link = nullptr;
  if (FAILED(::CoCreateInstance(kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IShellLinkW), reinterpret_cast<void**>(&link)))) {
    return facts;
  }
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(__uuidof(IPersistFile), reinterpret_cast<void**>(&file))) &&
      SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
    wchar_t text[MAX_PATH * 2] = {};
    link->GetPath(text, MAX_PATH * 2, nullptr, SLGP_RAWPATH);
    facts.target = text;
    text[0] = 0;
    link->GetArguments(text, MAX_PATH * 2);
    facts.arguments = text;
    text[0] = 0;
    link->GetWorkingDirectory(text, MAX_PATH * 2);
    facts.folder = text;
    text[0] = 0;
    int index = 0;
    link->GetIconLocation(text, MAX_PATH * 2, &index);
    facts.icon = text;
    // From the file's header (its show command at offset 0x3C): Wine's loader reads every
    // show command back as normal.
    std::ifstream bytes(path, std::ios::binary);
    uint8_t header[0x40] = {};
    if (bytes.read(reinterpret_cast<char*>(header), sizeof header)) {
      facts.show = header[0x3C] | header[0x3D] << 8;
    }
  }
  if (file != nullptr) file->Release();
  link->Release();
  return facts;
}

std::wstring IniValue(const fs::path& ini, const wchar_t* key) {
  wchar_t value[MAX_PATH * 2] = {};
  ::GetPrivateProfileStringW(L".ShellClassInfo", key, L"", value, MAX_PATH * 2, ini.c_str());
  return value;
}

class Shortcuts : public InstallSequence {
 protected:
  void SetUp() override {
    InstallSequence::SetUp();
    comReady_ = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    name_ =
        L"QsLinks." + Utf8ToWide(::testing::UnitTest::GetInstance()->current_test_info()->name());
    DeleteRegistration(name_);
  }
  void TearDown() override {
    for (const fs::path& path : leftovers_) {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
    DeleteRegistration(name_);
    if (comReady_) ::CoUninitialize();
    InstallSequence::TearDown();
  }

  const std::wstring& Name() const { return name_; }
  // Removed after the test whatever happened.
  void RemoveAfterwards(const fs::path& path) { leftovers_.push_back(path); }

  // An uninstallable product named after the test, whose Start Menu folder and uninstaller
  // shortcut bear that name too.
  ProductSettings Product(uint64_t flags) {
    ProductSettings product = SequenceProduct(
        kQuiet | kFlagUninstallable | kFlagWriteInstallLogAlways | kFlagDetailedLog | flags);
    product.DisplayName = AsU16(name_);
    product.UninstallSubdir = u"Uninstall";
    product.uninstallerName = u"uninstall.exe";
    product.ProductStartMenu = AsU16(name_ + L" Menu");
    product.languages.texts[kTextUninstallShortcutName] = AsU16(L"Uninstall " + name_);
    product.languages.texts[kTextInstallLogShortcutName] = AsU16(L"Log of " + name_);
    return product;
  }

  RunResult Install(const ProductSettings& product, const fs::path& app,
                    std::vector<builder::PayloadFile> files, uint32_t flags2 = 0,
                    RunOptions options = {}) {
    files.insert(files.begin(), MakeFile("f0.txt", "x"));
    builder::ContainerOptions container;
    container.productFlags2 = flags2;
    return RunInstaller(MakeInstaller(MakePayload(files, container, 0, SettingsStream(product))),
                        DirectorySwitch(app) + L" /a", options);
  }

  RunResult Uninstall(const fs::path& app) {
    RunOptions options;
    const std::wstring temp = MadeFolder("uninstall-temp").wstring();
    options.environment = {{L"TMP", temp}, {L"TEMP", temp}};
    return Run(app / L"Uninstall" / L"uninstall.exe", L"/a /u:\"" + name_ + L"\"", options);
  }

 private:
  bool comReady_ = false;
  std::wstring name_;
  std::vector<fs::path> leftovers_;
};

ShortcutRecord Record(std::string target, std::wstring name) {
  ShortcutRecord record;
  record.target = std::move(target);
  record.name = AsU16(name);
  return record;
}

TEST_F(Shortcuts, EachKindIsMadeLoggedAndRemovedButKeptLinksAndEarlierFoldersStay) {
  const fs::path app = Folder() / "App";
  const fs::path uninstallDir = app / "Uninstall";
  const fs::path existing = MadeFolder("Existing");  // a folder of the user's
  const fs::path made = Folder() / "Made";
  const std::wstring name = Name();
  const fs::path desktop = DesktopDir();
  const fs::path programs = SMProgramsDir();
  const fs::path menu = programs / (name + L" Menu");
  const fs::path startup = StartupDir();
  const fs::path windows = WinDir();
  RemoveAfterwards(menu);
  RemoveAfterwards(desktop / (name + L" Desk.lnk"));
  RemoveAfterwards(desktop / (name + L" Tool.lnk"));
  RemoveAfterwards(desktop / (L"Uninstall " + name + L".lnk"));
  RemoveAfterwards(startup / (name + L" Boot.LNK"));
  const fs::path kept = desktop / (name + L" Kept.lnk");
  RemoveAfterwards(kept);

  ProductSettings product =
      Product(kFlagUninstallerShortcutOnDesktop | kFlagUninstallerShortcutInStartMenu |
              kFlagUninstallerShortcutInUninstallDir | kFlagInstallLogShortcut);
  product.ShortcutMode = 0;
  {
    // A relative target and icon, arguments with a path variable.
    ShortcutRecord& r = product.shortcuts.emplace_back(Record("f0.txt", name + L" Desk"));
    r.icon = "app.ico";
    r.arguments = "-a %ProductName%";
    r.onDesktop = 1;
  }
  {
    // The target comes from the arguments; a quoted working folder; minimised; a subfolder.
    ShortcutRecord& r = product.shortcuts.emplace_back(Record("ignored.exe", L"Sub\\Menu"));
    r.arguments = "~\"%WinDir%\\notepad.exe\"  \"%InstallDir%\\f0.txt\"";
    r.workingDirectory = " \"%WinDir%\\\" ";
    r.inStartMenu = 1;
    r.showState = 1;
  }
  {
    // A name ending in ".LNK"; a working folder that does not exist; maximised.
    ShortcutRecord& r =
        product.shortcuts.emplace_back(Record("%InstallDir%\\f0.txt", name + L" Boot.LNK"));
    r.workingDirectory = "C:\\no such folder";
    r.inStartup = 1;
    r.showState = 2;
  }
  {
    // No name: text 38 with the target's file name, in a folder that was there before.
    ShortcutRecord& r = product.shortcuts.emplace_back(Record("f0.txt", L""));
    r.customFolder = Utf8(existing);
  }
  {
    // In folders the run makes.
    ShortcutRecord& r = product.shortcuts.emplace_back(Record("f0.txt", L"Deep"));
    r.customFolder = Utf8(made / "Deeper");
  }
  {
    ShortcutRecord& r = product.shortcuts.emplace_back(Record("f0.txt", name + L" Kept"));
    r.onDesktop = 1;
    r.keepAtUninstall = 1;
  }
  {
    // A folder that cannot be made: a file bears its name.
    ShortcutRecord& r = product.shortcuts.emplace_back(Record("f0.txt", L"Blocked"));
    r.customFolder = "%InstallDir%\\f0.txt";
  }
  builder::PayloadFile tool = MakeFile("tool.txt", "t");
  tool.flags = kEntryDesktop | kEntryStartMenu;
  tool.text = WideToUtf8(name + L" Tool");
  tool.command = "-t";

  RunResult result = Install(product, app, {tool});
  ASSERT_EQ(result.exitCode, 1u) << result;
  ASSERT_TRUE(WorkDone(result)) << result;

  const std::wstring appText = app.wstring();
  const std::wstring uninstaller = (uninstallDir / "uninstall.exe").wstring();
  const std::wstring uninstallArguments = L"/u:\"" + name + L"\"";
  const std::wstring f0 = (app / "f0.txt").wstring();
  struct Expected {
    fs::path link;
    LinkFacts facts;
  };
  const Expected expected[] = {
      {desktop / (name + L" Desk.lnk"),
       {f0, L"-a " + name, appText, (uninstallDir / "app.ico").wstring(), SW_SHOWNORMAL}},
      {menu / L"Sub" / L"Menu.lnk",
       {windows / L"notepad.exe", L"\"" + f0 + L"\"", windows.wstring(),
        (windows / L"notepad.exe").wstring(), SW_SHOWMINNOACTIVE}},
      {startup / (name + L" Boot.LNK"), {f0, L"", appText, f0, SW_SHOWMAXIMIZED}},
      {existing / L"T38 f0.txt.lnk", {f0, L"", appText, f0, SW_SHOWNORMAL}},
      {made / L"Deeper" / L"Deep.lnk", {f0, L"", appText, f0, SW_SHOWNORMAL}},
      {kept, {f0, L"", appText, f0, SW_SHOWNORMAL}},
      {desktop / (name + L" Tool.lnk"),
       {(app / "tool.txt").wstring(), L"-t", appText, (app / "tool.txt").wstring(), SW_SHOWNORMAL}},
      {menu / (name + L" Tool.lnk"),
       {(app / "tool.txt").wstring(), L"-t", appText, (app / "tool.txt").wstring(), SW_SHOWNORMAL}},
      {desktop / (L"Uninstall " + name + L".lnk"),
       {uninstaller, uninstallArguments, appText, uninstaller, SW_SHOWNORMAL}},
      {menu / (L"Log of " + name + L".lnk"),
       {(uninstallDir / "Install.LOG").wstring(), L"", appText,
        (uninstallDir / "Install.LOG").wstring(), SW_SHOWNORMAL}},
      // The uninstaller's own in the Start Menu and the uninstall folder: no working folder.
      {menu / (L"Uninstall " + name + L".lnk"),
       {uninstaller, uninstallArguments, L"", uninstaller, SW_SHOWNORMAL}},
      {uninstallDir / (L"Uninstall " + name + L".lnk"),
       {uninstaller, uninstallArguments, L"", uninstaller, SW_SHOWNORMAL}},
  };
  for (const Expected& e : expected) {
    EXPECT_EQ(ReadLink(e.link), e.facts) << e.link;
  }
  EXPECT_FALSE(Exists(startup / (name + L" Boot.LNK.lnk")));

  const std::string log = ReadText(uninstallDir / "Install.LOG");
  const std::string n = WideToUtf8(name);
  for (const std::string& line : {
           "Desktop Shortcut(" + n + " Desk) >>> " + Utf8(desktop) + "\\" + n + " Desk.lnk\r\n",
           "Start Menu Shortcut(Sub\\Menu) >>> " + Utf8(menu) + "\\Sub\\Menu.lnk\r\n",
           "Startup Shortcut(" + n + " Boot.LNK) >>> " + Utf8(startup) + "\\" + n + " Boot.LNK\r\n",
           "Shortcut(T38 f0.txt) >>> " + Utf8(existing) + "\\T38 f0.txt.lnk\r\n",
           "Uninstaller Shortcut >>> " + Utf8(uninstallDir) + "\\Uninstall " + n + ".lnk\r\n",
           // The failure entry: text 31, the link, the system's reason.
           "T31 " + Utf8(app) + "\\f0.txt\\Blocked.lnk\r\n",
       }) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }

  RunResult removal = Uninstall(app);
  ASSERT_EQ(removal.exitCode, 0u) << removal;
  for (const Expected& e : expected) {
    EXPECT_EQ(Exists(e.link), e.link == kept) << e.link;
  }
  // The folders the run made go; those that were there stay.
  EXPECT_FALSE(Exists(menu));
  EXPECT_FALSE(Exists(made));
  for (const fs::path& folder : {existing, desktop, programs, startup}) {
    EXPECT_TRUE(Exists(folder)) << folder;
  }
}

TEST_F(Shortcuts, DesktopFolderCarriesItsIconAndGoesWithTheProduct) {
  struct Case {
    const char* name;
    uint8_t shortcutMode;
    bool named;          // the product names its desktop folder; else flag 0x4000 names it
    bool existedBefore;  // a folder of the user's bears the name
  };
  const Case cases[] = {
      {"all users, named folder", 1, true, false},
      {"current user, the product's name", 0, false, false},
      {"a folder that was there", 0, true, true},
  };
  const std::vector<uint8_t> icon = {0, 0, 1, 0, 1, 0, 16, 16};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path app = Folder() / c.name;
    ProductSettings product = Product(0);
    product.ShortcutMode = c.shortcutMode;
    const std::wstring folderName = c.named ? Name() + L" Folder" : Name();
    if (c.named) product.desktopFolderName = AsU16(folderName);
    product.desktopFolderIcon = icon;
    product.shortcuts = {Record("f0.txt", L"A"), Record("f0.txt", L"Sub\\B")};
    for (ShortcutRecord& r : product.shortcuts) r.onDesktop = 1;
    const fs::path desktop = c.shortcutMode == 1 ? DesktopAllDir() : DesktopDir();
    const fs::path folder = desktop / folderName;
    RemoveAfterwards(folder);
    if (c.existedBefore) fs::create_directories(folder);

    RunResult result = Install(product, app, {}, c.named ? 0 : kFlags2AlwaysDesktopFolder);
    ASSERT_EQ(result.exitCode, 1u) << result;
    const fs::path ini = folder / "Desktop.ini";
    const fs::path iconFile = app / "Uninstall" / "Desktop Icon.ico";
    EXPECT_EQ(ReadBytes(iconFile), icon);
    EXPECT_EQ(IniValue(ini, L"IconFile"), iconFile.wstring());
    EXPECT_EQ(IniValue(ini, L"IconIndex"), L"0");
    EXPECT_TRUE(Attributes(folder) & FILE_ATTRIBUTE_SYSTEM);
    EXPECT_EQ(Attributes(ini) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    EXPECT_EQ(ReadLink(folder / "A.lnk").target, (app / "f0.txt").wstring());
    EXPECT_EQ(ReadLink(folder / "Sub" / "B.lnk").target, (app / "f0.txt").wstring());
    const std::string log = ReadText(app / "Uninstall" / "Install.LOG");
    const std::string line = "Desktop Folder Shortcut(A) >>> " + Utf8(folder) + "\\A.lnk\r\n";
    EXPECT_NE(log.find(line), std::string::npos) << log;

    RunResult removal = Uninstall(app);
    ASSERT_EQ(removal.exitCode, 0u) << removal;
    EXPECT_FALSE(Exists(iconFile));
    EXPECT_FALSE(Exists(ini));
    EXPECT_FALSE(Exists(folder / "Sub"));
    // A folder the user had stays, emptied of what the product put there.
    EXPECT_EQ(Exists(folder), c.existedBefore);
    EXPECT_TRUE(Exists(desktop));
  }
}

TEST_F(Shortcuts, SystemFoldersARecordNamesStayWhenEmptied) {
  // The installation records none of these; a record from elsewhere (an earlier version's,
  // which carries no digest) may, and the uninstaller still leaves them, even the startup
  // folder that its own link was the last thing in.
  const fs::path app = Folder() / "App";
  ProductSettings product = Product(0);
  product.ShortcutMode = 0;
  product.shortcuts = {Record("f0.txt", Name() + L" Boot")};
  product.shortcuts[0].inStartup = 1;
  const fs::path startup = StartupDir();
  RemoveAfterwards(startup / (Name() + L" Boot.lnk"));
  RunResult result = Install(product, app, {});
  ASSERT_EQ(result.exitCode, 1u) << result;
  ASSERT_TRUE(Exists(startup / (Name() + L" Boot.lnk")));

  const std::vector<fs::path> folders = {startup,      SMProgramsDir(), SMProgramsAllDir(),
                                         DesktopDir(), DesktopAllDir(), StartupAllDir()};
  std::string lines;
  for (const fs::path& folder : folders) lines += "~" + Utf8(folder) + "\r\n";
  const fs::path record = app / "Uninstall" / "Uninstall.DAT";
  WriteText(record, lines + ReadText(record));
  ASSERT_EQ(SetRegistrationText(Name(), L"UninstallDataDigest", L""), ERROR_SUCCESS);

  RunResult removal = Uninstall(app);
  ASSERT_EQ(removal.exitCode, 0u) << removal;
  EXPECT_FALSE(Exists(startup / (Name() + L" Boot.lnk")));
  for (const fs::path& folder : folders) EXPECT_TRUE(Exists(folder)) << folder;
}

TEST_F(Shortcuts, ReinstalledDesktopFolderIsStillTheProducts) {
  // The second installation finds the folder the first one made; it is still taken away.
  const fs::path app = Folder() / "App";
  ProductSettings product = Product(0);
  product.desktopFolderName = AsU16(Name());
  product.desktopFolderIcon = {0, 0, 1, 0};
  product.shortcuts = {Record("f0.txt", L"A")};
  product.shortcuts[0].onDesktop = 1;
  const fs::path folder = fs::path(DesktopDir()) / Name();
  RemoveAfterwards(folder);
  for (int run = 0; run < 2; ++run) {
    RunResult result = Install(product, app, {});
    ASSERT_EQ(result.exitCode, 1u) << result;
  }
  RunResult removal = Uninstall(app);
  ASSERT_EQ(removal.exitCode, 0u) << removal;
  EXPECT_FALSE(Exists(folder));
}

TEST_F(Shortcuts, TaskbarPinIsLoggedAndLeavesNoTemporaryLink) {
  const fs::path app = Folder() / "App";
  const fs::path temp = MadeFolder("temp");
  ProductSettings product = Product(0);
  // A target that nothing opens, should the shell fall back to another verb.
  product.taskbarPin = u"\"%InstallDir%\\pinned.qsx\"  -x";
  RunOptions options;
  options.environment = {{L"TMP", temp.wstring()}, {L"TEMP", temp.wstring()}};
  RunResult result = Install(product, app, {}, 0, options);
  ASSERT_EQ(result.exitCode, 1u) << result;

  // Wine's shell has no "taskbarpin" verb: the pin fails, with the system's reason below.
  const std::string log = ReadText(app / "Uninstall" / "Install.LOG");
  const std::string line = "Pin to taskbar(" + Utf8(app / "pinned.qsx") + "): FAIL\r\n";
  const size_t at = log.find(line);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_NE(log[at + line.size()], '\r') << log;
  EXPECT_TRUE(fs::is_empty(temp));
  // The link the shell would keep is recorded for the uninstaller.
  const std::string record = ReadText(app / "Uninstall" / "Uninstall.DAT");
  const std::string pinned = Utf8(fs::path(AppDataDir()) / "Microsoft" / "Internet Explorer" /
                                  "Quick Launch" / "User Pinned" / "TaskBar") +
                             "\\" + WideToUtf8(Name()) + ".lnk\r\n";
  EXPECT_NE(record.find(pinned), std::string::npos) << record;
}

}  // namespace
}  // namespace qs::systest
