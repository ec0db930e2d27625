// Project files: the few lines that make a working installer, the checks that refuse a bad
// project before anything is written, file groups chosen by glob, and languages that fall
// back to English.
#include "builder/project_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/text.h"
#include "builder/default_texts.h"
#include "builder/glob.h"
#include "builder/installer_reader.h"
#include "builder/settings_writer.h"
#include "builder/text_forms.h"
#include "core/product_flags.h"
#include "tests/support/pe_fixture.h"

namespace qs::builder {
namespace {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("qs_project_" + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

  void Write(const std::string& relative, const std::string& content) const {
    const fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
  // A fixed modification time, so that dates can be compared.
  void Touch(const std::string& relative, int64_t unixSeconds) const {
    const auto system = std::chrono::system_clock::time_point(std::chrono::seconds(unixSeconds));
    fs::last_write_time(path_ / relative, std::chrono::file_clock::from_sys(system));
  }

 private:
  fs::path path_;
};

ProjectContext FixedContext() {
  ProjectContext context;
  context.buildTime = DateTimeFromUnixSeconds(1700000000);  // 2023-11-14 22:13:20 UTC
  return context;
}

bool Parse(const TempFolder& folder, const std::string& text, Project& project, std::string& error,
           const ProjectContext& context = FixedContext()) {
  folder.Write("p.toml", text);
  return ParseProject(text, (folder.path() / "p.toml").string(), context, project, error);
}

std::vector<std::string> Names(const Project& project) {
  std::vector<std::string> names;
  for (const PayloadFile& file : project.files) names.push_back(file.name);
  return names;
}

TEST(ProjectFile, AFewLinesMakeAWorkingInstaller) {
  TempFolder folder;
  folder.Write("files/b.txt", "bee");
  folder.Write("files/a.txt", "ay");
  folder.Write("files/sub/c.txt", "sea");
  folder.Touch("files/a.txt", 1600000000);  // 2020-09-13 12:26:40 UTC

  Project project;
  std::string error;
  ASSERT_TRUE(Parse(folder, R"(
[product]
name = "Hello"
version = "1.0"

[[files]]
source = "files"
)",
                    project, error))
      << error;

  const ProductSettings& s = project.settings;
  EXPECT_EQ(s.DisplayName, u"Hello");
  EXPECT_EQ(s.DisplayVersion, u"1.0");
  EXPECT_TRUE(s.ProductFlags & kFlagUninstallable);
  EXPECT_FALSE(s.ProductFlags & kFlagNoBackgroundWindow);  // a background window by default
  EXPECT_TRUE(s.ProductFlags & kFlagCompressedBlocks);
  EXPECT_TRUE(project.container.compressBlocks);
  EXPECT_EQ(s.UninstallSubdir, u"Uninstall");
  EXPECT_EQ(s.uninstallerName, u"uninstall.exe");
  EXPECT_EQ(s.dialogCaption, u"<product> Setup");
  EXPECT_EQ(s.TaskbarText, u"Hello Setup");
  EXPECT_EQ(s.productDate.year, 2023);
  EXPECT_EQ(s.productDate.hour, 22);
  ASSERT_EQ(s.languages.names, std::vector<std::string>{"English"});
  EXPECT_EQ(s.languages.textCount, BuiltInTextTableSize());
  EXPECT_EQ(*s.languages.Find(kTextCorruptReport, 0),
            Utf8ToUtf16(FindTextSpec(kTextCorruptReport)->english));

  EXPECT_EQ(Names(project), (std::vector<std::string>{"a.txt", "b.txt", "sub\\c.txt"}));
  EXPECT_EQ(project.files[0].content, (std::vector<uint8_t>{'a', 'y'}));
  EXPECT_EQ(project.files[0].dateTime.year, 2020);
  EXPECT_EQ(project.files[0].dateTime.hour, 12);
  EXPECT_EQ(project.files[0].dateTime.second, 40);
  EXPECT_EQ(project.files[0].attributes, 0xFFFFFFFFu);

  // The installer made from it reads back whole, settings and entries.
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(BuildInstaller(project, test_support::MakeTestStub(), bytes, error)) << error;
  InstallerFile installer;
  ReadResult result = OpenInstallerBytes(bytes, installer);
  ASSERT_EQ(result.error, 0) << result.message;
  int entries = 0;
  EXPECT_EQ(ReadEntries(installer, [&](const PayloadEntry&, int) { ++entries; }).error, 0);
  EXPECT_EQ(entries, 3);
}

TEST(ProjectFile, RefusesMalformedProjectsNamingFileLineAndKey) {
  TempFolder folder;
  folder.Write("files/a.txt", "a");
  folder.Write("german.toml", "name = \"German\"\nnmae = 1\n");
  folder.Write("arabic.toml", "name = \"Arabic\"\n\uFEFB\n");
  const std::string head = "[product]\nname = \"P\"\n";  // lines 1-2

  std::string manyShortcuts;
  for (int i = 0; i < 1001; ++i) manyShortcuts += "[[shortcuts]]\ntarget = \"x.exe\"\n";
  std::string manyDeletes;
  for (int i = 0; i < 1002; ++i) manyDeletes += "[[conditional_deletes]]\nfiles = \"*.tmp\"\n";
  std::string manyLanguages = "languages = [";
  for (int i = 0; i < 200; ++i) manyLanguages += "{ name = \"L" + std::to_string(i) + "\" },";
  manyLanguages += "]\n";
  std::string manyLicenses = "[pages]\nlicenses = [";
  for (int i = 0; i < 21; ++i) manyLicenses += "\"files/a.txt\",";
  manyLicenses += "]\n";

  struct Case {
    const char* name;
    std::string text;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"syntax", head + "version = \n", "p.toml:3: "},
      {"no product", "[install]\n", "key 'product.name'"},
      {"no name", "[product]\nversion = \"1\"\n", "key 'product.name': the product needs a name"},
      {"unknown top-level key", "stubb = \"x\"\n" + head, "p.toml:1: key 'stubb': unknown key"},
      {"arch", "arch = \"amd64\"\n" + head, "p.toml:1: key 'arch': expected \"x86\" or \"x64\""},
      {"arch as a number", head.substr(0, 0) + "arch = 64\n" + head,
       "p.toml:1: key 'arch': expected \"x86\" or \"x64\""},
      {"arch in a table", head + "arch = \"x64\"\n", "p.toml:3: key 'product.arch': unknown key"},
      {"typo", head + "verison = \"1\"\n",
       "p.toml:3: key 'product.verison': unknown key; did you mean 'version'?"},
      {"unknown key in a list entry", head + "[[shortcuts]]\ntarget = \"a\"\ncolour = 1\n",
       "p.toml:5: key 'shortcuts[0].colour': unknown key"},
      {"wrong type", "[product]\nname = 5\n", "p.toml:2: key 'product.name': expected a string"},
      {"bitness", head + "bitness = 3\n", "p.toml:3: key 'product.bitness': expected \"any\""},
      {"bitness name", head + "bitness = \"64\"\n", "key 'product.bitness'"},
      {"step delay", head + "[install]\nmin_step_delay = 10000\n",
       "p.toml:4: key 'install.min_step_delay': expected a number from 0 to 9999"},
      {"bitmap size", head + "[background]\nbitmap_size = 101\n", "key 'background.bitmap_size'"},
      {"byte field", head + "[background]\ntitle_shadow = 256\n", "key 'background.title_shadow'"},
      {"colour", head + "[background]\ntitle_color = \"#12345\"\n",
       "key 'background.title_color': expected a colour"},
      {"licences", head + manyLicenses, "key 'pages.licenses': at most 20 documents"},
      {"shortcuts", head + manyShortcuts, "key 'shortcuts': at most 1000 entries"},
      {"conditional deletes", head + manyDeletes, "key 'conditional_deletes': at most 1001"},
      {"languages", head.substr(0, 0) + manyLanguages + head,
       "key 'languages': at most 200 languages"},
      {"derived option", head + "[options]\ncompressed_blocks = false\n",
       "p.toml:4: key 'options.compressed_blocks': cannot be set by name"},
      {"unknown option", head + "[options]\nuninstalable = true\n",
       "key 'options.uninstalable': unknown key; did you mean 'uninstallable'?"},
      {"derived bit in the raw word", head + "[options]\nproduct_flags = 0x20\n",
       "key 'options.product_flags': bits 5 and 16"},
      {"raw word too wide", head + "[options]\nproduct_flags2 = \"0x100000000\"\n",
       "key 'options.product_flags2': the value does not fit in 32 bits"},
      {"missing source folder", head + "[[files]]\nsource = \"nope\"\n",
       "p.toml:4: key 'files[0].source': source folder"},
      {"group matching nothing", head + "[[files]]\nsource = \"files\"\ninclude = [\"*.exe\"]\n",
       "p.toml:5: key 'files[0].include': no file in"},
      {"missing file", head + "[[files]]\nsource = \"files\"\npath = \"b.txt\"\n",
       "key 'files[0].path': file"},
      {"rename with a glob", head + "[[files]]\nsource = \"files\"\nname = \"x\"\n",
       "key 'files[0].name': only a group with 'path'"},
      {"missing blob", head + "icon = \"missing.ico\"\n", "p.toml:3: key 'product.icon': file"},
      {"bad base64", head + "icon = { base64 = \"@@\" }\n", "key 'product.icon'"},
      {"format text", head + "[texts]\n13 = \"Broken: %s\"\n", "p.toml:4: key 'texts.13': text 13"},
      {"text number", head + "[texts]\n10000 = \"x\"\n", "key 'texts.10000': texts are numbered"},
      {"text count", "text_count = 5\n" + head + "[texts]\n50 = \"x\"\n", "key 'text_count'"},
      {"language file", "languages = [\"missing.toml\"]\n" + head, "language file"},
      {"unknown key in a language file", "languages = [\"german.toml\"]\n" + head,
       "german.toml:2: key 'nmae': unknown key"},
      {"entry icon without a shortcut", head + "[[files]]\nsource = \"files\"\nicon = \"a.ico\"\n",
       "key 'files[0].icon': an icon is stored only"},
      {"entry kind", head + "[[files]]\nsource = \"files\"\nkind = 3\n", "kinds 2 and 3"},
      {"package level for another kind", head + "[[files]]\nsource = \"files\"\nmsi_ui_level = 2\n",
       "key 'files[0].msi_ui_level': only for kind \"msi\""},
      {"version for an ordinary file", head + "[[files]]\nsource = \"files\"\nversion = \"1.0\"\n",
       "key 'files[0].version': only for kinds"},
      {"uninstaller icon without an uninstaller",
       head + "[options]\nuninstallable = false\n[uninstall]\nicon = \"files/a.txt\"\n",
       "key 'uninstall.icon'"},
      {"batch outside code page 1252", head + "[batches]\npre_install = \"echo \u4e00\"\n",
       "key 'batches.pre_install': batches run in code page 1252"},
      {"NUL in a text", head + "publisher = { base64 = \"YQBi\" }\n",
       "key 'product.publisher': a text cannot hold a NUL"},
      {"auto-close entry matching nothing", head + "[[auto_close]]\nname = \"x\"\n",
       "key 'auto_close[0].window_class'"},
      {"size condition",
       head + "[[conditional_deletes]]\nfiles = \"a\"\ncondition = \"size_equal\"\n"
              "argument = \"big\"\n",
       "key 'conditional_deletes[0].argument': a size condition"},
      {"date condition",
       head + "[[conditional_deletes]]\nfiles = \"a\"\ncondition = \"date_from\"\n"
              "argument = \"2019-02-29\"\n",
       "key 'conditional_deletes[0].argument': a date condition"},
      {"copyright without a position", head + "[background.copyright]\nposition = 0\n",
       "key 'background.copyright.position'"},
      {"key", head + "[container]\nkey = \"0011\"\n", "key 'container.key': expected 16"},
      // Characters toml++ 3.3 cannot classify where it looks for blanks (found by fuzz_project:
      // U+FEFB opening the file reached __builtin_unreachable()).
      {"beyond ASCII opening the file", "\uFEFB", "p.toml:1: a character beyond ASCII outside"},
      {"beyond ASCII as a key", head + "\u00a7 = 1\n", "p.toml:3: a character beyond ASCII"},
      {"beyond ASCII after a value", head + "version = \"1\" \u3041\n", "p.toml:3: a character"},
      {"beyond ASCII after a line-ending backslash",
       head + "publisher = \"\"\"\\\n  \u00a7\"\"\"\n",
       "p.toml:4: a character beyond ASCII first after"},
      // A number is read up to a blank, quotes and all.
      {"beyond ASCII in what follows a number", head + "version = 6['_\u0481'\n",
       "p.toml:3: a character beyond ASCII outside"},
      {"beyond ASCII escaped", head + "publisher = \"\"\"\\\u00a7\"\"\"\n",
       "p.toml:3: a character beyond ASCII after a backslash"},
      {"beyond ASCII in a language file", "languages = [\"arabic.toml\"]\n" + head,
       "arabic.toml:2: a character beyond ASCII outside"},
  };
  for (const Case& c : cases) {
    Project project;
    std::string error;
    EXPECT_FALSE(Parse(folder, c.text, project, error)) << c.name;
    EXPECT_NE(error.find(c.expected), std::string::npos)
        << c.name << "\n  expected: " << c.expected << "\n  got:      " << error;
  }
}

// Strings and comments hold any character, also where the check before parsing looks closely:
// after a byte-order mark, around escaped quotes and runs of quotes, after a line-ending
// backslash whose next line starts with ASCII, and in a comment right after a number.
TEST(ProjectFile, CharactersBeyondAsciiInStringsAndComments) {
  TempFolder folder;
  Project project;
  std::string error;
  ASSERT_TRUE(Parse(folder,
                    "\xEF\xBB\xBF# \u00a7 \u3041 \uFEFB\n"
                    "[product]\n"
                    "name = \"\u00a7 \\\" \u3041\"  # \uFEFB\n"
                    "publisher = '\uFEFB'\n"
                    "description = \"\"\"\u00a7\\\n  x \u3041\"\"\"\"\n"
                    "version = \'\'\'\n\u00a7\'\'\'\'\'\n"
                    "[install] # \u00a7\n"
                    "min_step_delay = 10# \u00a7\n"
                    "start_menu = \"\u00a7\"\n",
                    project, error))
      << error;
  EXPECT_EQ(project.settings.DisplayName, u"\u00a7 \" \u3041");
  EXPECT_EQ(project.settings.Publisher, u"\uFEFB");
  EXPECT_EQ(project.settings.description, u"\u00a7x \u3041\"");
  EXPECT_EQ(project.settings.DisplayVersion, u"\u00a7\'\'");
  EXPECT_EQ(project.settings.ProductStartMenu, u"\u00a7");
}

// With `arch` the program must be of it; without, either program will do (the tests of the
// installer pass the 64-bit one with projects that do not say), but nothing else.
TEST(ProjectFile, ArchNamesTheProgramToUse) {
  const std::vector<uint8_t> x86 = test_support::MakeTestStub();
  const std::vector<uint8_t> x64 = test_support::MakeTestStub({.pe32Plus = true});
  std::vector<uint8_t> arm64 = x64;
  test_support::Put16At(arm64, test_support::kTestPeOffset + 4, 0xAA64);
  std::vector<uint8_t> x64In32 = x86;  // a PE32 header claiming an AMD64 machine
  test_support::Put16At(x64In32, test_support::kTestPeOffset + 4, 0x8664);
  struct Case {
    const char* name;
    const char* archLine;
    const std::vector<uint8_t>& program;
    const char* expected;  // nullptr: builds
  };
  const Case cases[] = {
      {"no arch, x86", "", x86, nullptr},
      {"no arch, x64", "", x64, nullptr},
      {"x86", "arch = \"x86\"\n", x86, nullptr},
      {"x64", "arch = \"x64\"\n", x64, nullptr},
      {"x86 asked, x64 given", "arch = \"x86\"\n", x64,
       "the installer program is PE32+ (x64), not the x86 program (PE32, machine 0x14C)"},
      {"x64 asked, x86 given", "arch = \"x64\"\n", x86,
       "the installer program is PE32 (x86), not the x64 program (PE32+, machine 0x8664)"},
      {"other machine", "", arm64, "the installer program is PE32+ (machine 0xAA64), neither"},
      {"kind and machine disagree", "arch = \"x64\"\n", x64In32,
       "the installer program is PE32 (machine 0x8664), neither"},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project project;
    std::string error;
    ASSERT_TRUE(
        Parse(folder, std::string(c.archLine) + "[product]\nname = \"P\"\n", project, error))
        << error;
    std::vector<uint8_t> bytes;
    const bool built = BuildInstaller(project, c.program, bytes, error);
    if (c.expected == nullptr) {
      ASSERT_TRUE(built) << error;
      InstallerFile installer;
      ReadResult result = OpenInstallerBytes(bytes, installer);
      ASSERT_EQ(result.error, 0) << result.message;
      EXPECT_EQ(installer.program.machine, &c.program == &x64 ? 0x8664 : 0x14C);
    } else {
      EXPECT_FALSE(built);
      EXPECT_NE(error.find(c.expected), std::string::npos) << error;
      EXPECT_TRUE(bytes.empty());
    }
  }
}

TEST(ProjectFile, GlobsMatchWithinAndAcrossFolders) {
  struct Case {
    const char* pattern;
    const char* path;
    bool matches;
  };
  const Case cases[] = {
      {"*.txt", "a.txt", true},    {"*.txt", "d/a.txt", false},
      {"**/*.txt", "a.txt", true}, {"**/*.txt", "d/e/a.txt", true},
      {"d/**", "d/e/f.bin", true}, {"d/**", "dx/f.bin", false},
      {"d/**/x", "d/x", true},     {"d/**/x", "d/e/f/x", true},
      {"?.txt", "a.txt", true},    {"?.txt", "ab.txt", false},
      {"a?c", "a/c", false},       {"**", "x/y", true},
      {"a*b*c", "aXbYc", true},    {"a*b*c", "aXbY/c", false},
      {"A.txt", "a.txt", false},   {"", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchGlob(c.pattern, c.path), c.matches) << c.pattern << " ~ " << c.path;
  }

  TempFolder folder;
  for (const char* file :
       {"src/z.txt", "src/b.log", "src/a.txt", "src/sub/c.txt", "src/skip/d.txt", "other/e.txt"}) {
    folder.Write(file, file);
  }
  Project project;
  std::string error;
  ASSERT_TRUE(Parse(folder, R"(
source = "src"
[product]
name = "P"
[[files]]
include = ["**/*.txt"]
exclude = ["skip/**"]
[[files]]
source = "other"
prefix = "extr\u00e4"
[[files]]
path = "b.log"
name = "renamed.log"
kind = "shared_dir"
overwrite = "if_absent"
attributes = ["readonly", "hidden"]
date = 2001-02-03
)",
                    project, error))
      << error;
  // Sorted within each group, groups in the order given.
  EXPECT_EQ(Names(project), (std::vector<std::string>{"a.txt", "sub\\c.txt", "z.txt",
                                                      "|extr\u00e4\\e.txt", "renamed.log"}));
  const PayloadFile& log = project.files.back();
  EXPECT_EQ(log.kind, kSharedFolderFile);
  EXPECT_EQ(log.flags, kOverwriteOnlyIfAbsent << 2);
  EXPECT_EQ(log.attributes, 0x3u);
  EXPECT_EQ(log.dateTime.year, 2001);
  EXPECT_FALSE(log.dateTime.HasTime());
}

TEST(ProjectFile, LanguagesFallBackToTheProjectsEnglish) {
  TempFolder folder;
  folder.Write("files/a.txt", "a");
  folder.Write("german.toml", R"(
name = "German"
[texts]
1 = "Willkommen"
200 = "Nur auf Deutsch"
)");
  Project project;
  std::string error;
  ASSERT_TRUE(Parse(folder, R"(
languages = ["german.toml", { name = "Dutch" }]
[product]
name = "P"
[texts]
2 = "Already there"
)",
                    project, error))
      << error;
  const LanguageTable& table = project.settings.languages;
  ASSERT_EQ(table.names, (std::vector<std::string>{"English", "German", "Dutch"}));
  EXPECT_EQ(table.textCount, 201);
  EXPECT_EQ(*table.Find(1, 1), u"Willkommen");
  EXPECT_EQ(*table.Find(2, 0), u"Already there");
  EXPECT_EQ(*table.Find(2, 1), u"Already there");  // the project's English, not the built-in
  EXPECT_EQ(*table.Find(kTextInstallerTitle, 2),
            Utf8ToUtf16(FindTextSpec(kTextInstallerTitle)->english));
  EXPECT_EQ(*table.Find(200, 1), u"Nur auf Deutsch");
  EXPECT_EQ(*table.Find(200, 0), u"");

  // A listed English takes the place of the built-in one; without it English can be left out.
  ASSERT_TRUE(Parse(folder, R"(
english = false
languages = [{ name = "Dutch", texts = { 0 = "Installatie" } }]
[product]
name = "P"
)",
                    project, error))
      << error;
  EXPECT_EQ(project.settings.languages.names, std::vector<std::string>{"Dutch"});
  EXPECT_EQ(*project.settings.languages.Find(0, 0), u"Installatie");
}

TEST(ProjectFile, DerivedBitsFollowTheirSettings) {
  TempFolder folder;
  folder.Write("back.bmp", "BM");
  Project project;
  std::string error;
  ProjectContext context = FixedContext();
  ASSERT_TRUE(Parse(folder, R"(
[product]
name = "P"
[options]
product_flags = "0x8000000000000001"
uninstallable = false
[background]
bitmap = "back.bmp"
[master]
name = "Base"
[container]
compress = false
key = "0102030405060708"
)",
                    project, error, context))
      << error;
  const ProductSettings& s = project.settings;
  EXPECT_EQ(s.ProductFlags, 0x8000000000000001ull | kFlagBackgroundBitmap | kFlagMasterProduct);
  // The raw word replaced the default of its own word only.
  EXPECT_EQ(s.ProductFlags2, kFlags2StrippedUninstaller | kFlags2Enciphered);
  EXPECT_FALSE(project.container.compressBlocks);
  EXPECT_EQ(s.BitmapSize, 100);
  EXPECT_EQ(s.BitmapTPI, 0xFFFFFFFFu);
}

// The background window's keys, its full-screen form among them, are taken as they are.
TEST(ProjectFile, BackgroundKeysBuild) {
  TempFolder folder;
  Project project;
  std::string error;
  ASSERT_TRUE(Parse(folder, R"(
[product]
name = "P"
[options]
full_screen_background = true
[background]
title_position = "bottom_right"
stretch = "tile"
)",
                    project, error))
      << error;
  const ProductSettings& s = project.settings;
  EXPECT_EQ(s.ProductFlags & (kFlagNoBackgroundWindow | kFlagFullScreenBackground),
            kFlagFullScreenBackground);
  EXPECT_EQ(s.TitlePosition, 6);
  EXPECT_EQ(s.StretchMode, 3);
}

// What the installer program cannot do yet is refused at the key that asks for it, so that
// no installer is built that the program would refuse or report as done without doing it.
TEST(ProjectFile, KeysOfUnbuiltFeaturesAreRefused) {
  struct Case {
    const char* project;  // after "[product]\nname = \"P\"\n" (lines 1 and 2)
    const char* error;    // after "p.toml:"
  };
  const Case cases[] = {
      {"[[files]]\npath = \"a.ttf\"\nkind = \"font\"\n",
       "5: key 'files[0].kind': fonts are not supported"},
      {"[[files]]\npath = \"a.ttf\"\nkind = \"msi\"\n",
       "5: key 'files[0].kind': Windows Installer packages are not supported"},
      {"[[files]]\npath = \"a.ttf\"\nkind = \"driver\"\n",
       "5: key 'files[0].kind': drivers are not supported"},
  };
  TempFolder folder;
  folder.Write("a.ttf", "font");
  for (const Case& c : cases) {
    Project project;
    std::string error;
    EXPECT_FALSE(
        Parse(folder, std::string("[product]\nname = \"P\"\n") + c.project, project, error))
        << c.project;
    EXPECT_NE(error.find(std::string("p.toml:") + c.error), std::string::npos) << error;
  }
}

// The uninstaller deletes the product's key with all its subkeys in HKLM and every user's hive:
// a name that is a key the system and every product share, or has a step that is no name, is
// refused at its line.
TEST(ProjectFile, RegistryKeyThatIsNotTheProductsOwnIsRefused) {
  TempFolder folder;
  const char* const names[] = {
      "Microsoft",
      "microsoft\\\\",
      "Classes\\\\exefile",
      "Policies",
      "Wow6432Node",
      "Windows",
      "Clients",
      "RegisteredApplications",
      "\\\\",
      "Maker\\\\..\\\\Microsoft",
  };
  for (const char* name : names) {
    Project project;
    std::string error;
    EXPECT_FALSE(Parse(folder,
                       std::string("[product]\nname = \"P\"\nregistry_key = \"") + name + "\"\n",
                       project, error))
        << name;
    EXPECT_NE(error.find("p.toml:3: key 'product.registry_key': names no key of the product's own"),
              std::string::npos)
        << error;
  }
}

// The value that named the installation folder is deleted by the uninstaller when the product
// asks for it: a value of the system's is refused then, and only then.
TEST(ProjectFile, InstallFolderValueToDeleteMustBeTheProductsOwn) {
  TempFolder folder;
  struct Case {
    const char* value;
    bool removed;
    bool valid;
  };
  const Case cases[] = {
      {"HKLM\\\\Software\\\\Maker\\\\Folder", true, true},
      {"HKLM\\\\Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\ProgramFilesDir", false,
       true},
      {"HKLM\\\\Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\ProgramFilesDir", true,
       false},
      {"HKCU\\\\Environment\\\\Path", true, false},
      {"Software\\\\Maker\\\\Folder", true, false},
  };
  for (const Case& c : cases) {
    Project project;
    std::string error;
    const std::string text =
        std::string("[product]\nname = \"P\"\n[install]\nprevious_dir_value = \"") + c.value +
        "\"\n[options]\nremove_install_dir_value_on_uninstall = " + (c.removed ? "true" : "false") +
        "\n";
    EXPECT_EQ(Parse(folder, text, project, error), c.valid) << c.value << " " << error;
    if (!c.valid) {
      EXPECT_NE(error.find("p.toml:4: key 'install.previous_dir_value': the uninstaller is asked"),
                std::string::npos)
          << error;
    }
  }
}

// Entry names are joined to the installation folder as text: a name or destination that steps
// out of it, or names a drive or a stream, is refused at its key.
TEST(ProjectFile, NamesThatLeaveTheFolderAreRefused) {
  struct Case {
    const char* group;  // after "[[files]]\n" (line 3)
    const char* error;  // after "p.toml:"
  };
  const Case cases[] = {
      {"path = \"a.txt\"\nname = \"..\\\\x.dll\"\n", "5: key 'files[0].name': the entry name"},
      {"path = \"a.txt\"\nname = \"sub/../../x\"\n", "5: key 'files[0].name'"},
      {"path = \"a.txt\"\nname = \"a.txt:s\"\n", "5: key 'files[0].name'"},
      {"source = \"f\"\nprefix = \"..\"\n", "5: key 'files[0].prefix'"},
      {"path = \"a.txt\"\ndestination = \"%InstallDir%\\\\..\\\\\"\n",
       "5: key 'files[0].destination': a destination cannot climb out"},
      {"path = \"a.txt\"\ndestination = \"b:c\"\n", "5: key 'files[0].destination'"},
  };
  TempFolder folder;
  folder.Write("a.txt", "a");
  folder.Write("f/b.txt", "b");
  for (const Case& c : cases) {
    Project project;
    std::string error;
    EXPECT_FALSE(Parse(folder, std::string("[product]\nname = \"P\"\n[[files]]\n") + c.group,
                       project, error))
        << c.group;
    EXPECT_NE(error.find(std::string("p.toml:") + c.error), std::string::npos) << error;
  }
}

TEST(ProjectFile, ReproducibleBuildsLowerLaterFileDates) {
  TempFolder folder;
  folder.Write("files/new.txt", "n");
  folder.Touch("files/new.txt", 1900000000);  // 2030
  ProjectContext context = FixedContext();
  context.clampFileDates = true;
  Project project;
  std::string error;
  ASSERT_TRUE(Parse(folder, "[product]\nname = \"P\"\n[[files]]\nsource = \"files\"\n", project,
                    error, context))
      << error;
  EXPECT_EQ(project.files[0].dateTime.year, 2023);
}

TEST(ProjectFile, VersionedFilesTakeTheirVersionFromTheFile) {
  const fs::path stub = QS_SOURCE_DIR "/build/win32/src/quillonet-setup.exe";
  if (!fs::exists(stub)) GTEST_SKIP() << "the Windows build's stub is not there";
  TempFolder folder;
  fs::copy_file(stub, folder.path() / "setup.exe");
  Project project;
  std::string error;
  ASSERT_TRUE(Parse(folder, R"(
[product]
name = "P"
[[files]]
path = "setup.exe"
kind = "versioned"
[[files]]
path = "setup.exe"
name = "pinned.exe"
kind = "system"
version = "1.2"
)",
                    project, error))
      << error;
  EXPECT_EQ(project.files[0].text, "29.0.6.0");
  EXPECT_EQ(project.files[1].text, "1.2");
}

TEST(ProjectFile, NarrowTextsCarryNonAsciiAfterABar) {
  EXPECT_EQ(NarrowFromUtf8("plain"), "plain");
  EXPECT_EQ(NarrowFromUtf8("Caf\u00e9"), "|Caf\u00e9");
  std::string utf8;
  EXPECT_TRUE(Utf8FromNarrow("|Caf\u00e9", utf8));
  EXPECT_EQ(utf8, "Caf\u00e9");
  EXPECT_TRUE(Utf8FromNarrow("|abc", utf8));  // ASCII after a bar stays as it is
  EXPECT_EQ(utf8, "|abc");
  EXPECT_FALSE(Utf8FromNarrow("Caf\xE9", utf8));  // code-page bytes: printed as base64

  std::string stored;
  EXPECT_TRUE(Cp1252FromUtf8("\u20ac 5", stored));
  EXPECT_EQ(stored, "\x80 5");
  EXPECT_FALSE(Cp1252FromUtf8("\u4e00", stored));
  EXPECT_FALSE(Utf8FromCp1252("\x81", utf8));  // a byte the code page leaves undefined
}

}  // namespace
}  // namespace qs::builder
