// Installing and then uninstalling a product leaves the prefix as it was: every file, folder,
// registry key and value the installation made is gone, the uninstaller and its folders
// included, and nothing else has changed.
//
// The installer and the uninstaller run for real (no transcript), so the uninstaller removes
// itself through delunins.bat as it would on Windows. A snapshot of drive C: and of the registry
// trees an installer writes to is taken before the installation and after the batch has ended,
// and the two are compared.
//
// Other tests change the prefix while they run, so these tests have a prefix of their own
// (QS_PREFIX_NAME "roundtrip"; ctest entry system_tests_roundtrip) and skip elsewhere. Their
// suite is RoundTripPrefix.
#include <windows.h>
// windows.h first
#include <shlobj.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/text_win.h"
#include "builder/project_file.h"
#include "file_fixtures.h"
#include "harness_win.h"
#include "prefix_snapshot.h"
#include "registration_fixtures.h"

namespace qs::systest {
namespace {

namespace fs = std::filesystem;

bool InRoundTripPrefix() {
  const char* prefix = std::getenv("QS_PREFIX_NAME");
  return prefix != nullptr && std::string_view(prefix) == "roundtrip";
}

// The temporary folder, where delunins.bat is written, without its trailing backslash.
fs::path TempFolder() {
  wchar_t temp[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
  std::wstring folder(temp, length);
  while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
  return folder;
}

// Waits until `path` is gone; false after `timeout`.
bool WaitUntilGone(const fs::path& path, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// `text` with `tables` added: the keys of a table that `text` has already go under its header,
// since TOML takes a table once; other tables go at the end.
std::string WithTables(std::string text, std::string_view tables) {
  std::string appended;
  size_t insertAt = std::string::npos;
  while (!tables.empty()) {
    const size_t end = tables.find('\n');
    const std::string line(tables.substr(0, end));
    tables.remove_prefix(end == std::string_view::npos ? tables.size() : end + 1);
    if (line.starts_with("[")) {
      const size_t header =
          line.starts_with("[[") ? std::string::npos : text.find("\n" + line + "\n");
      insertAt = header == std::string::npos ? std::string::npos : header + line.size() + 2;
      if (insertAt != std::string::npos) continue;
    }
    if (insertAt == std::string::npos) {
      appended += line + "\n";
    } else {
      text.insert(insertAt, line + "\n");
      insertAt += line.size() + 1;
    }
  }
  return text + "\n" + appended;
}

// The example's project with another name and `tables` added.
bool ExampleVariant(const std::string& name, const std::string& tables, builder::Project& project,
                    std::string& error) {
  const fs::path path = SourcePath("examples/hello/hello.toml");
  std::string text = ReadText(path);
  const std::string original = "name = \"Hello\"";
  const size_t at = text.find(original);
  if (at == std::string::npos) {
    error = "the example's project no longer names its product \"Hello\"";
    return false;
  }
  text.replace(at, original.size(), "name = \"" + name + "\"");
  text = WithTables(std::move(text), tables);
  builder::ProjectContext context;
  if (!builder::BuildTimeFromEnvironment(context, error)) return false;
  return builder::ParseProject(text, path.string(), context, project, error);
}

// Wine's command interpreter (8.0) reads a batch in the OEM code page whatever "chcp 65001"
// says, so there a UTF-8 delunins.bat cannot name a folder outside the ANSI code page; from
// Windows 7 on the interpreter reads it. Asked of the interpreter at hand: a UTF-8 batch makes a
// folder with a Chinese name in `folder`.
bool InterpreterReadsUtf8Batches(const fs::path& folder) {
  const fs::path probe = folder / L"utf8-probe.bat";
  WriteText(probe, "@chcp 65001 >nul\r\n@mkdir \"" + WideToUtf8(folder.wstring()) +
                       "\\\xE4\xB8\xAD\"\r\n");
  wchar_t system[MAX_PATH] = {};
  ::GetSystemDirectoryW(system, MAX_PATH);
  const fs::path interpreter = fs::path(system) / L"cmd.exe";
  RunOptions options;
  options.transcript = false;
  RunProgram(interpreter, L"\"" + interpreter.wstring() + L"\" /c \"" + probe.wstring() + L"\"",
             folder, options);
  return ::GetFileAttributesW((folder / L"\u4E2D").c_str()) != INVALID_FILE_ATTRIBUTES;
}

class RoundTripPrefix : public SystemTest {
 protected:
  static constexpr wchar_t kRoot[] = L"C:\\qs-roundtrip";

  void SetUp() override {
    SystemTest::SetUp();
    if (!InRoundTripPrefix()) {
      GTEST_SKIP() << "runs in its own prefix (ctest entry system_tests_roundtrip)";
    }
    // The parent of the install folders is there before the installation, as a user's
    // Program Files is, so that the installer makes only the install folder itself.
    std::error_code error;
    fs::create_directories(kRoot, error);
    ASSERT_FALSE(error) << error.message();

    scope_.registry = {
        {HKEY_LOCAL_MACHINE, L"Software", KEY_WOW64_64KEY, L"HKLM64\\Software"},
        {HKEY_LOCAL_MACHINE, L"Software", KEY_WOW64_32KEY, L"HKLM32\\Software"},
        {HKEY_CURRENT_USER, L"Software", 0, L"HKCU\\Software"},
        {HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Session Manager",
         KEY_WOW64_64KEY, L"HKLM\\Session Manager"},
    };
    scope_.excluded = {
        // This test's own folder: the installer made for it and what the runs write there.
        Folder().wstring() + L"\\",
        // The 32-bit view as a 64-bit system keeps it: taken as HKLM32 already.
        L"HKLM64\\Software\\Wow6432Node\\",
    };
    // Wine lists the machine's network adapters here when a session of the prefix starts,
    // which may be while a test runs.
    for (const wchar_t* tree : {L"HKLM64\\Software\\", L"HKLM32\\Software\\"}) {
      scope_.excluded.push_back(std::wstring(tree) +
                                L"Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\");
    }
    // Wine keeps the display's colours and metrics of the running session in volatile keys that
    // the first windowing program of a session makes; a restarted session makes them again.
    scope_.excluded.push_back(L"HKCU\\Software\\Wine\\Temporary System Parameters\\");
  }

  void TearDown() override {
    if (HasFailure() && !differences_.empty()) RemoveAdded(scope_, differences_);
    ::RemoveDirectoryW(kRoot);  // when empty
    SystemTest::TearDown();
  }

  struct Placement {
    std::wstring folderName;       // the install folder, in kRoot
    std::wstring uninstallSubdir;  // the product's uninstall sub-folder
    bool directorySwitch = true;   // named with /d; else the product's own default
    // The command interpreter can read delunins.bat: otherwise the uninstaller and the folders
    // only the batch removes are expected to stay.
    bool batchReadable = true;
    // The installer programs, in turn: the first installs, each further one installs again
    // over what the one before left (and leaves its own uninstaller). None: this build's.
    std::vector<const std::vector<uint8_t>*> programs;
    // What the product marks to stay, as snapshot paths: there after the uninstallation, and
    // removed by the test afterwards.
    std::vector<std::wstring> staying;
    // Files among them and what they hold, read before the test removes them.
    std::vector<std::pair<fs::path, std::string>> stayingTexts;
  };

  // Installs `project` silently, checks its registration, uninstalls it with the command the
  // registration gives, waits for the self-removal batch, and compares the prefix with what it
  // was before.
  void RoundTrip(const builder::Project& project, const Placement& placement) {
    const std::wstring keyName(AsWide(project.settings.DisplayName));
    const fs::path installDir = fs::path(kRoot) / placement.folderName;
    const fs::path uninstallDir =
        placement.uninstallSubdir.empty() ? installDir : installDir / placement.uninstallSubdir;
    const fs::path uninstaller = uninstallDir / L"uninstall.exe";
    const fs::path batch = TempFolder() / L"delunins.bat";

    std::vector<fs::path> setups;
    std::vector<const std::vector<uint8_t>*> programs = placement.programs;
    if (programs.empty()) programs.push_back(&StubBytes());
    for (const std::vector<uint8_t>* program : programs) {
      std::vector<uint8_t> installer;
      std::string error;
      ASSERT_TRUE(builder::BuildInstaller(project, *program, installer, error)) << error;
      setups.push_back(WriteFile(L"setup" + std::to_wstring(setups.size()) + L".exe", installer));
    }

    // Whatever an interrupted earlier run left of this product goes first.
    std::error_code ignored;
    fs::remove_all(installDir, ignored);
    DeleteRegistration(keyName);
    const PrefixSnapshot before = TakeSnapshot(scope_);
    RunOptions options;
    options.transcript = false;  // the real thing: windows under Xvfb, the batch launched
    const std::wstring arguments =
        placement.directorySwitch ? L"/a /d:\"" + installDir.wstring() + L"\"" : L"/a";
    for (const fs::path& setup : setups) {
      const RunResult installed = Run(setup, arguments, options);
      ASSERT_EQ(installed.exitCode, 1u) << WideToUtf8(setup.filename().wstring()) << installed;
    }
    differences_ = SnapshotDifferences(before, TakeSnapshot(scope_));

    // What the installation made is seen: the uninstaller and its registration.
    const std::wstring key = L"HKLM32\\" + std::wstring(kUninstallRoot) + keyName + L"\\";
    EXPECT_TRUE(WasAdded(differences_, installDir.wstring() + L"\\"))
        << DifferenceText(differences_);
    EXPECT_TRUE(WasAdded(differences_, uninstaller.wstring())) << DifferenceText(differences_);
    EXPECT_TRUE(WasAdded(differences_, key)) << DifferenceText(differences_);

    // The installation had no failures (the example always writes its log), so what follows
    // undoes a whole installation.
    const std::string log = ReadText(uninstallDir / L"Install.LOG");
    EXPECT_NE(log.find("Installation log for: "), std::string::npos) << log;
    EXPECT_EQ(log.find("FAILURE SUMMARY"), std::string::npos) << log;

    const std::wstring quiet = RegistrationText(keyName, L"QuietUninstallString");
    const std::wstring expectedQuiet =
        L"\"" + uninstaller.wstring() + L"\" /a /u:\"" + keyName + L"\"";
    EXPECT_EQ(WideToUtf8(quiet), WideToUtf8(expectedQuiet));
    EXPECT_EQ(WideToUtf8(RegistrationText(keyName, L"UninstallString")),
              WideToUtf8(L"\"" + uninstaller.wstring() + L"\" /u:\"" + keyName + L"\""));
    const std::wstring command = quiet.empty() ? expectedQuiet : quiet;

    const RunResult removed = RunProgram(ProgramOf(command), command, Folder(), options);
    EXPECT_EQ(removed.exitCode, 0u) << removed;
    // delunins.bat waits for the uninstaller to end, pauses, removes the folders and then
    // itself.
    if (placement.batchReadable) {
      EXPECT_TRUE(WaitUntilGone(installDir, std::chrono::seconds(30)))
          << WideToUtf8(installDir.wstring()) << " is still there";
    }
    EXPECT_TRUE(WaitUntilGone(batch, std::chrono::seconds(30)))
        << WideToUtf8(batch.wstring()) << " is still there";
    // The interpreter ends right after deleting the batch.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    differences_ = SnapshotDifferences(before, TakeSnapshot(scope_));
    std::vector<SnapshotDifference> left = differences_;
    std::vector<std::wstring> staying = placement.staying;
    if (!placement.batchReadable) {
      // Exactly what the batch would have removed stays: the uninstaller, the levels of the
      // uninstall sub-folder and the install folder.
      staying.push_back(uninstaller.wstring());
      for (fs::path level = uninstallDir; level != installDir.parent_path();
           level = level.parent_path()) {
        staying.push_back(level.wstring() + L"\\");
      }
    }
    for (const std::wstring& path : staying) {
      EXPECT_TRUE(WasAdded(left, path)) << WideToUtf8(path) << " is gone";
      std::erase_if(left, [&path](const SnapshotDifference& difference) {
        return difference.kind == SnapshotDifference::kAdded &&
               snapshot_detail::Upper(difference.path) == snapshot_detail::Upper(path);
      });
    }
    for (const auto& [path, text] : placement.stayingTexts) {
      EXPECT_EQ(ReadText(path), text) << WideToUtf8(path.wstring());
    }
    if (!staying.empty()) RemoveAdded(scope_, differences_);
    EXPECT_TRUE(left.empty()) << "the prefix differs from before the installation:\n"
                              << DifferenceText(left);
  }

  SnapshotScope scope_;
  std::vector<SnapshotDifference> differences_;
};

// The example as it is: the uninstaller in the "Uninstall" sub-folder beside Install.LOG, and
// whatever else its project asks for.
TEST_F(RoundTripPrefix, Example) {
  builder::Project project;
  std::string error;
  ASSERT_TRUE(
      builder::LoadProject(SourcePath("examples/hello/hello.toml").string(), project, error))
      << error;
  RoundTrip(project, {L"Hello", L"Uninstall"});
}

// No uninstall sub-folder: the uninstaller and Uninstall.DAT lie in the install folder itself.
TEST_F(RoundTripPrefix, UninstallerInTheInstallFolder) {
  builder::Project project;
  std::string error;
  ASSERT_TRUE(ExampleVariant("Hello Flat", "[uninstall]\nsubdir = ''\n", project, error)) << error;
  RoundTrip(project, {L"Hello Flat", L""});
}

// A sub-folder two levels deep: each level is the batch's to remove.
TEST_F(RoundTripPrefix, NestedUninstallFolder) {
  builder::Project project;
  std::string error;
  ASSERT_TRUE(
      ExampleVariant("Hello Nested", "[uninstall]\nsubdir = 'Data\\Uninstall'\n", project, error))
      << error;
  RoundTrip(project, {L"Hello Nested", L"Data\\Uninstall"});
}

// An install folder whose name the ANSI code page cannot hold, the product's default: the paths
// travel in their UTF-8 form through the record and the registration, and delunins.bat is
// written in UTF-8.
TEST_F(RoundTripPrefix, FolderOutsideTheCodePage) {
  builder::Project project;
  std::string error;
  ASSERT_TRUE(ExampleVariant(
      "Hello Wide", "[install]\ndefault_dir = 'C:\\qs-roundtrip\\Hello \xE4\xB8\xAD\xE6\x96\x87'\n",
      project, error))
      << error;
  RoundTrip(project,
            {L"Hello \u4E2D\u6587", L"Uninstall", false, InterpreterReadsUtf8Batches(Folder())});
}

// The example's project with another name, its registry script replaced by `script`, and
// `tables` added.
bool ExampleWithScript(const std::string& name, const std::string& tables, std::string_view script,
                       builder::Project& project, std::string& error) {
  const fs::path path = SourcePath("examples/hello/hello.toml");
  std::string text = ReadText(path);
  const std::string open = "\nregistry = '''\n";
  const std::string original = "name = \"Hello\"";
  const size_t begin = text.find(open);
  const size_t end = begin == std::string::npos ? begin : text.find("'''\n", begin + open.size());
  const size_t at = text.find(original);
  if (end == std::string::npos || at == std::string::npos) {
    error = "the example's project no longer names \"Hello\" or holds no registry script";
    return false;
  }
  text.replace(begin + open.size(), end - begin - open.size(), script);
  text.replace(at, original.size(), "name = \"" + name + "\"");
  text = WithTables(std::move(text), tables);
  builder::ProjectContext context;
  if (!builder::BuildTimeFromEnvironment(context, error)) return false;
  return builder::ParseProject(text, path.string(), context, project, error);
}

std::wstring KnownFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  ::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

// A file type of another program's, which an association takes over for a while.
class ForeignFileType {
 public:
  ForeignFileType() {
    Set(L".qsowned", L"QsOwner.Document");
    Set(L"QsOwner.Document", L"The owner's document");
    Set(L"QsOwner.Document\\shell\\open\\command", L"owner.exe \"%1\"");
  }
  ~ForeignFileType() {
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L".qsowned");
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L"QsOwner.Document");
  }
  ForeignFileType(const ForeignFileType&) = delete;
  ForeignFileType& operator=(const ForeignFileType&) = delete;

 private:
  static void Set(const wchar_t* key, const std::wstring& value) {
    HKEY handle = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                &handle, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(handle);
  }
};

// Everything the integration steps make, undone: batches that leave markers (before, after and
// at the end of the installation, and after the uninstallation), a registry script with every
// value type in the machine's, the user's and every user's keys, each kind of shortcut Wine can
// make (the desktop folder with its Desktop.ini and icon, the Start Menu with a sub-folder, the
// startup folder, a folder of its own, the public desktop as a shortcut's folder, the
// uninstaller's and the log's), a taskbar pin (which Wine refuses), and two associations, one
// of them of an extension that another program's type holds. Only what the product marks to
// stay is left; the folders that were there before (the Programs folder, the public desktop)
// stay, and the other program's type is as it was.
TEST_F(RoundTripPrefix, EveryIntegration) {
  const fs::path markers = fs::path(kRoot) / L"markers";
  std::error_code ignored;
  fs::remove_all(markers, ignored);
  fs::create_directories(markers);
  const std::string markerDir = WideToUtf8(markers.wstring());
  ForeignFileType foreign;
  const std::string tables =
      "[install]\n"
      "desktop_folder = 'Hello Everything'\n"
      "desktop_folder_icon = '../../src/ui/resources/program.ico'\n"
      "taskbar_pin = '\"%InstallDir%\\readme.txt\"'\n"
      "[options]\n"
      "uninstaller_shortcut_on_desktop = true\n"
      "uninstaller_shortcut_in_start_menu = true\n"
      "uninstaller_shortcut_in_uninstall_dir = true\n"
      "install_log_shortcut_in_start_menu = true\n"
      "[batches]\n"
      "pre_install = 'echo pre %ProductName%> \"" +
      markerDir +
      "\\pre.txt\"'\n"
      "install_exit = 'echo exit> \"" +
      markerDir +
      "\\exit.txt\"'\n"
      "after_uninstall = 'echo after %ProductName%> \"" +
      markerDir +
      "\\after.txt\"'\n"
      "[[shortcuts]]\n"
      "name = 'Tools\\Hello changes'\n"
      "target = 'docs\\changes.txt'\n"
      "working_dir = '%InstallDir%\\docs'\n"
      "arguments = '/x'\n"
      "show = 'maximized'\n"
      "start_menu = true\n"
      "[[shortcuts]]\n"
      "name = 'Hello kept'\n"
      "target = 'readme.txt'\n"
      "startup = true\n"
      "keep = true\n"
      "[[shortcuts]]\n"
      "name = 'Hello elsewhere'\n"
      "target = 'readme.txt'\n"
      "folder = 'C:\\qs-roundtrip\\links'\n"
      "[[shortcuts]]\n"
      "name = 'Hello public'\n"
      "target = 'readme.txt'\n"
      "folder = '%DesktopAllDir%'\n"
      "[[associations]]\n"
      "extension = 'qsowned'\n"
      "label = 'QsRoundTrip.Document'\n"
      "description = 'Round trip document'\n"
      "icon = '%InstallDir%\\readme.txt,0'\n"
      "command = 'notepad.exe \"%1\"'\n";
  const std::string script =
      "\\HKCU\\Software\\QsRoundTrip\n"
      "\\HKCU\\Software\\QsRoundTrip\\Types\n"
      "\\HKCU\\Software\\QsRoundTrip\\Types,Text,1,%InstallDir%,,\n"
      "\\HKCU\\Software\\QsRoundTrip\\Types,Expand,2,%SystemRoot%\\x,,\n"
      "\\HKCU\\Software\\QsRoundTrip\\Types,Binary,3,DE AD be ef,,\n"
      "\\HKCU\\Software\\QsRoundTrip\\Types,Number,4,-1,,\n"
      "\\HKCU\\Software\\QsRoundTrip\\Types,Multi,7,one,,\n"
      "\\HKCU\\Software\\QsRoundTrip\\Types,Large,11,12345678901,,\n"
      "\\HKCU\\Software\\QsRoundTrip\\Types,\"Quoted, name\",1,\"a \"\"b\"\", c\",,\n"
      "\\HKLM\\Software\\QsRoundTrip\n"
      "\\HKLM\\Software\\QsRoundTrip,Where,1,%InstallDir%,,\n"
      "\\HKAU\\Software\\QsRoundTrip All\n"
      "\\HKAU\\Software\\QsRoundTrip All,Who,1,every user,,\n"
      "\\HKCU\\Software\\QsRoundTrip Kept,Stays,1,kept,,1\n";
  builder::Project project;
  std::string error;
  ASSERT_TRUE(ExampleWithScript("Hello Everything", tables, script, project, error)) << error;

  const std::wstring kept = KnownFolder(CSIDL_COMMON_STARTUP) + L"\\Hello kept.lnk";
  RoundTrip(project,
            {L"Hello Everything",
             L"Uninstall",
             true,
             true,
             {},
             {markers.wstring() + L"\\pre.txt", markers.wstring() + L"\\exit.txt",
              markers.wstring() + L"\\after.txt", kept, L"HKCU\\Software\\QsRoundTrip Kept\\",
              L"HKCU\\Software\\QsRoundTrip Kept\\[Stays]"},
             // The batches ran with the product's variables, the last one in the uninstaller.
             {{markers / L"pre.txt", "pre Hello Everything\r\n"},
              {markers / L"after.txt", "after Hello Everything\r\n"}}});
  fs::remove_all(markers, ignored);
}

// One build's program makes the installation, the other's installs over it and its uninstaller
// removes it: both read and write the same folders, registry view and records. Both directions,
// from either build's tests.
TEST_F(RoundTripPrefix, InstallationCrossesBuilds) {
  std::string why;
  if (!ThirtyTwoBitProgramsRun(why)) GTEST_SKIP() << why;
  const std::vector<uint8_t> other = ReadBytes(OtherBuildStubPath());
  ASSERT_FALSE(other.empty()) << "the other build's program is missing: "
                              << OtherBuildStubPath().string() << " (scripts/build makes it)";
  const std::vector<uint8_t>* thisBuild = &StubBytes();
  const struct {
    const char* name;
    std::vector<const std::vector<uint8_t>*> programs;
  } kDirections[] = {
      {"this build, then the other", {thisBuild, &other}},
      {"the other build, then this", {&other, thisBuild}},
  };
  for (const auto& direction : kDirections) {
    SCOPED_TRACE(direction.name);
    builder::Project project;
    std::string error;
    ASSERT_TRUE(ExampleVariant("Hello Cross", "", project, error)) << error;
    RoundTrip(project, {L"Hello Cross", L"Uninstall", true, true, direction.programs});
  }
}

}  // namespace
}  // namespace qs::systest
