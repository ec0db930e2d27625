// File associations made by real installers and undone by their uninstallers: what each kind of
// label writes under HKEY_CLASSES_ROOT, the backups of what was there, the failures reported,
// the [Associations] lines of Uninstall.DAT, and what is left after uninstalling. Every
// extension and class a test touches has a name of its own and is removed by the test.
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/handle_win.h"
#include "base/registry_delete_win.h"
#include "base/registry_read_win.h"
#include "base/registry_view_win.h"
#include "base/text_win.h"
#include "file_fixtures.h"
#include "install_sequence_fixture.h"

namespace qs::systest {
namespace {

// ---- the registry as the installer sees it ----

void SetText(const std::wstring& key, const std::wstring& name, const std::wstring& value) {
  UniqueRegKey opened;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0,
                              InProgramView(KEY_SET_VALUE), nullptr, opened.Receive(), nullptr),
            ERROR_SUCCESS)
      << WideToUtf8(key);
  ASSERT_EQ(::RegSetValueExW(opened.Get(), name.c_str(), 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

std::optional<std::wstring> TextOf(const std::wstring& key, const std::wstring& name) {
  std::wstring value;
  if (!ReadRegistryText(HKEY_CLASSES_ROOT, key, name, value)) return std::nullopt;
  return value;
}

bool KeyExists(const std::wstring& key) {
  return RegistryKeyExists(HKEY_CLASSES_ROOT, key);
}

// A value of a key under HKEY_CLASSES_ROOT, and the text it holds (nothing: no such value).
struct Value {
  std::wstring key;
  std::wstring name;  // empty: the default value
  std::optional<std::wstring> text = std::nullopt;
};

::testing::AssertionResult HasValues(const std::vector<Value>& values) {
  for (const Value& v : values) {
    const std::optional<std::wstring> actual = TextOf(v.key, v.name);
    if (actual != v.text) {
      return ::testing::AssertionFailure()
             << WideToUtf8(v.key) << " [" << WideToUtf8(v.name) << "] holds "
             << (actual ? "\"" + WideToUtf8(*actual) + "\"" : "nothing") << ", not "
             << (v.text ? "\"" + WideToUtf8(*v.text) + "\"" : "nothing");
    }
  }
  return ::testing::AssertionSuccess();
}

// The same values as they are now: what a test compares against after uninstalling.
std::vector<Value> Now(std::vector<Value> values) {
  for (Value& v : values) v.text = TextOf(v.key, v.name);
  return values;
}

// The keys a test uses, deleted when it begins and when it ends.
class ClassKeys {
 public:
  explicit ClassKeys(std::vector<std::wstring> keys) : keys_(std::move(keys)) { Clean(); }
  ~ClassKeys() { Clean(); }
  ClassKeys(const ClassKeys&) = delete;
  ClassKeys& operator=(const ClassKeys&) = delete;

 private:
  void Clean() {
    for (const std::wstring& key : keys_) DeleteRegistryTree(HKEY_CLASSES_ROOT, key);
  }
  std::vector<std::wstring> keys_;
};

FileAssociation Association(std::string extension, std::string label, std::string verb = "open") {
  FileAssociation association;
  association.extension = std::move(extension);
  association.label = std::move(label);
  association.verb = std::move(verb);
  association.verbText = "&Test " + association.verb;
  association.command = "\"%InstallDir%\\f0.txt\" \"%1\"";
  return association;
}

class Associations : public InstallSequence {
 protected:
  void TearDown() override {
    DeleteRegistration(name_);
    InstallSequence::TearDown();
  }

  // An uninstallable product of the test's own name, in English.
  ProductSettings ProductWith(std::vector<FileAssociation> associations) {
    DeleteRegistration(name_);
    ProductSettings product = SequenceProduct(kQuiet | kFlagUninstallable);
    product.DisplayName = AsU16(name_);
    product.UninstallSubdir = u"Uninstall";
    product.uninstallerName = u"uninstall.exe";
    product.associations = std::move(associations);
    return product;
  }

  // Installs silently into the test's "App" folder; the run's failure summary (empty when it
  // wrote no log, as a run without failures does not).
  std::string Install(const ProductSettings& product) {
    RunResult result = RunInstaller(Installer(product), DirectorySwitch(App()) + L" /a");
    EXPECT_EQ(result.exitCode, 1u) << result;
    EXPECT_TRUE(WorkDone(result)) << result;
    const std::string log = ReadText(App() / "Uninstall" / "Install.LOG");
    constexpr std::string_view kHeading = "*** FAILURE SUMMARY ***\r\n";
    const size_t summary = log.find(kHeading);
    return summary == std::string::npos ? "" : log.substr(summary + kHeading.size());
  }

  // Uninstalls silently; the run must complete (its registration goes only then).
  void Uninstall() {
    RunOptions options;
    const std::wstring temp = MadeFolder("temp").wstring();
    options.environment = {{L"TMP", temp}, {L"TEMP", temp}};
    RunResult result =
        Run(App() / "Uninstall" / "uninstall.exe", L"/u:\"" + name_ + L"\" /a", options);
    EXPECT_EQ(result.exitCode, 0u) << result;
    EXPECT_FALSE(Registered(name_)) << "the uninstallation did not complete\n" << result;
  }

  // The [Associations] lines of the installation's Uninstall.DAT.
  std::vector<std::string> RecordLines() {
    const std::string record = ReadText(App() / "Uninstall" / "Uninstall.DAT");
    std::vector<std::string> lines;
    size_t at = record.find("\r\n[Associations]\r\n");
    if (at == std::string::npos) return lines;
    at = record.find("\r\n", at + 2) + 2;
    while (at < record.size()) {
      const size_t end = record.find("\r\n", at);
      const std::string line = record.substr(at, end - at);
      if (line.empty()) break;
      lines.push_back(line);
      if (end == std::string::npos) break;
      at = end + 2;
    }
    return lines;
  }

  fs::path App() { return Folder() / "App"; }
  std::wstring InstallDir() { return App().wstring(); }
  std::wstring Backup() const { return name_ + L" Backup"; }
  std::wstring Command() { return L"\"" + InstallDir() + L"\\f0.txt\" \"%1\""; }

  const std::wstring name_ =
      L"QuillonetAssoc." +
      Utf8ToWide(::testing::UnitTest::GetInstance()->current_test_info()->name());
};

// ---- new types ----

// Extensions no program knows get the whole association, and the uninstaller removes every key
// of it. The extension is given with and without its dot; "!" takes the name after it when
// the extension has no type; only the "open" verb lists the type under "OpenWithProgids"; a
// type without a verb gets no "shell".
TEST_F(Associations, NewTypesAreWrittenWholeAndUninstallingLeavesNothing) {
  ClassKeys keys({L".qsat-new", L"QsAssocTest.New", L".qsat-bang", L"QsAssocTest.Bang",
                  L".qsat-edit", L"QsAssocTest.Edit", L".qsat-plain", L"QsAssocTest.Plain"});
  FileAssociation full = Association("qsat-new", "QsAssocTest.New");
  full.flags = 1;  // the default verb
  full.description = "Test document";
  full.icon = "%InstallDir%\\f0.txt,0";
  FileAssociation plain = Association(".qsat-plain", "QsAssocTest.Plain", "");
  plain.description = "Plain document";
  ProductSettings product =
      ProductWith({full, Association(".qsat-bang", "!QsAssocTest.Bang"),
                   Association(".qsat-edit", "QsAssocTest.Edit", "edit"), plain});

  EXPECT_EQ(Install(product), "");
  const std::wstring newShell = L"QsAssocTest.New\\shell";
  EXPECT_TRUE(HasValues({
      {L".qsat-new", L"", L"QsAssocTest.New"},
      {L".qsat-new\\OpenWithProgids", L"QsAssocTest.New", L""},
      {L"QsAssocTest.New", L"", L"Test document"},
      {L"QsAssocTest.New\\DefaultIcon", L"", InstallDir() + L"\\f0.txt,0"},
      {newShell, L"", L"open"},
      {newShell + L"\\open", L"", L"&Test open"},
      {newShell + L"\\open\\command", L"", Command()},
      {L".qsat-bang", L"", L"QsAssocTest.Bang"},
      {L".qsat-bang\\OpenWithProgids", L"QsAssocTest.Bang", L""},
      {L"QsAssocTest.Bang\\shell\\open\\command", L"", Command()},
      {L"QsAssocTest.Bang\\shell", L"", std::nullopt},  // not the default verb
      {L".qsat-edit", L"", L"QsAssocTest.Edit"},
      {L"QsAssocTest.Edit\\shell\\edit\\command", L"", Command()},
      {L".qsat-plain", L"", L"QsAssocTest.Plain"},
      {L"QsAssocTest.Plain", L"", L"Plain document"},
      // Nothing was there before, so nothing is backed up.
      {L".qsat-new", Backup(), std::nullopt},
      {L"QsAssocTest.New", Backup(), std::nullopt},
      {newShell + L"\\open\\command", Backup(), std::nullopt},
  }));
  EXPECT_FALSE(KeyExists(L".qsat-edit\\OpenWithProgids"));
  EXPECT_FALSE(KeyExists(L"QsAssocTest.Plain\\shell"));
  EXPECT_EQ(RecordLines(), (std::vector<std::string>{
                               ".qsat-new~!~QsAssocTest.New~!~open~!~created:extension,class,icon",
                               ".qsat-bang~!~QsAssocTest.Bang~!~open~!~created:extension,class",
                               ".qsat-edit~!~QsAssocTest.Edit~!~edit~!~created:extension,class",
                               ".qsat-plain~!~QsAssocTest.Plain~!~~!~created:extension,class",
                           }));

  Uninstall();
  for (const wchar_t* key :
       {L".qsat-new", L"QsAssocTest.New", L".qsat-bang", L"QsAssocTest.Bang", L".qsat-edit",
        L"QsAssocTest.Edit", L".qsat-plain", L"QsAssocTest.Plain"}) {
    EXPECT_FALSE(KeyExists(key)) << WideToUtf8(key);
  }
}

// ---- types of other programs ----

// An extension whose type is another program's. With a label of its own the product points the
// extension at its new type and keeps the old one in the backup; with "!" it adds its verb to
// the existing type, backing up every default value it replaces. Uninstalling puts each one
// back exactly, removes the backups and the product's own type, and never the other program's.
TEST_F(Associations, AnotherProgramsTypeComesBackExactly) {
  struct Case {
    const char* name;
    std::string label;
    std::vector<Value> installed;  // beside the backups checked below
  };
  const std::wstring ours = L"QsAssocTest.Ours";
  const std::wstring theirs = L"QsAssocTest.Theirs";
  const Case cases[] = {
      {"OwnLabel",
       "QsAssocTest.Ours",
       {{L".qsat-owned", L"", ours},
        {L".qsat-owned\\OpenWithProgids", ours, L""},
        {ours + L"\\DefaultIcon", L"", L"ours.ico"},
        {ours + L"\\shell\\open\\command", L"", L""}}},
      {"ExistingType",
       "!QsAssocTest.Unused",
       {{L".qsat-owned", L"", theirs},
        {L".qsat-owned\\OpenWithProgids", theirs, L""},
        {theirs + L"\\DefaultIcon", L"", L"ours.ico"},
        {theirs + L"\\shell", L"", L"open"},
        {theirs + L"\\shell\\open", L"", L"&Test open"},
        {theirs + L"\\shell\\open\\command", L"", L""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClassKeys keys({L".qsat-owned", theirs, ours, L"QsAssocTest.Unused"});
    SetText(L".qsat-owned", L"", theirs);
    SetText(theirs, L"", L"Their document");
    SetText(theirs + L"\\DefaultIcon", L"", L"theirs.exe,1");
    SetText(theirs + L"\\shell", L"", L"edit");
    SetText(theirs + L"\\shell\\open", L"", L"&Open theirs");
    SetText(theirs + L"\\shell\\open\\command", L"", L"theirs.exe \"%1\"");
    SetText(theirs + L"\\shell\\edit\\command", L"", L"theirs.exe /edit \"%1\"");
    const std::vector<Value> before = Now({
        {L".qsat-owned", L""},
        {theirs, L""},
        {theirs + L"\\DefaultIcon", L""},
        {theirs + L"\\shell", L""},
        {theirs + L"\\shell\\open", L""},
        {theirs + L"\\shell\\open\\command", L""},
        {theirs + L"\\shell\\edit\\command", L""},
    });

    FileAssociation association = Association(".qsat-owned", c.label);
    association.flags = 1;
    association.icon = "ours.ico";
    association.command = "";  // an empty command is a command all the same
    association.description = "Our document";
    EXPECT_EQ(Install(ProductWith({association})), "");
    EXPECT_TRUE(HasValues(c.installed));
    if (c.label == "QsAssocTest.Ours") {
      EXPECT_TRUE(HasValues({{L".qsat-owned", Backup(), theirs}, {ours, L"", L"Our document"}}));
      EXPECT_EQ(
          RecordLines(),
          (std::vector<std::string>{".qsat-owned~!~QsAssocTest.Ours~!~open~!~created:class,icon"}));
    } else {
      // The type keeps its description: only a label of the product's own gets one.
      EXPECT_TRUE(
          HasValues({{L".qsat-owned", Backup(), std::nullopt},
                     {theirs, L"", L"Their document"},
                     {theirs + L"\\DefaultIcon", Backup(), L"theirs.exe,1"},
                     {theirs + L"\\shell", Backup(), L"edit"},
                     {theirs + L"\\shell\\open", Backup(), L"&Open theirs"},
                     {theirs + L"\\shell\\open\\command", Backup(), L"theirs.exe \"%1\""}}));
      EXPECT_FALSE(KeyExists(L"QsAssocTest.Unused"));
      EXPECT_EQ(RecordLines(),
                (std::vector<std::string>{".qsat-owned~!~QsAssocTest.Theirs~!~open~!~created:"}));
    }

    Uninstall();
    EXPECT_TRUE(HasValues(before));
    for (const Value& v : before) {
      EXPECT_TRUE(HasValues({{v.key, Backup(), std::nullopt}}));
    }
    EXPECT_FALSE(KeyExists(ours));
    EXPECT_TRUE(HasValues({{L".qsat-owned\\OpenWithProgids", ours, std::nullopt},
                           {L".qsat-owned\\OpenWithProgids", theirs, std::nullopt}}));
  }
}

// Types that were there before and end up with nothing the uninstaller would miss: one with a
// description alone (the product's "!" association added an icon and a verb), and one the
// product names itself, found with the same description it gives. Each stays with what it had,
// and so does its extension; only what the product added goes.
TEST_F(Associations, ATypeThatWasThereBeforeIsNeverDeleted) {
  struct Case {
    const char* name;
    std::string label;
    const char* line;
  };
  const Case cases[] = {
      {"ExistingType", "!QsAssocTest.Unused",
       ".qsat-bare~!~QsAssocTest.Bare~!~view~!~created:icon"},
      {"SameLabel", "QsAssocTest.Bare", ".qsat-bare~!~QsAssocTest.Bare~!~view~!~created:icon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClassKeys keys({L".qsat-bare", L"QsAssocTest.Bare", L"QsAssocTest.Unused"});
    SetText(L".qsat-bare", L"", L"QsAssocTest.Bare");
    SetText(L"QsAssocTest.Bare", L"", L"Bare document");
    FileAssociation association = Association(".qsat-bare", c.label, "view");
    association.description = "Bare document";
    association.icon = "ours.ico";
    EXPECT_EQ(Install(ProductWith({association})), "");
    EXPECT_TRUE(HasValues({{L"QsAssocTest.Bare\\DefaultIcon", L"", L"ours.ico"},
                           {L"QsAssocTest.Bare\\shell\\view\\command", L"", Command()}}));
    EXPECT_EQ(RecordLines(), std::vector<std::string>{c.line});

    Uninstall();
    EXPECT_TRUE(HasValues(
        {{L".qsat-bare", L"", L"QsAssocTest.Bare"}, {L"QsAssocTest.Bare", L"", L"Bare document"}}));
    EXPECT_FALSE(KeyExists(L"QsAssocTest.Bare\\DefaultIcon"));
    EXPECT_FALSE(KeyExists(L"QsAssocTest.Bare\\shell"));
  }
}

// Installed again over itself, the product finds its own keys and its backup in place: the
// backup keeps the other program's type (the product's own value, being equal, is not backed
// up), and the keys it created the first time are still recorded as its own.
TEST_F(Associations, ReinstallingKeepsTheBackupAndTheKeys) {
  ClassKeys keys({L".qsat-again", L"QsAssocTest.Before", L"QsAssocTest.Again"});
  SetText(L".qsat-again", L"", L"QsAssocTest.Before");
  FileAssociation association = Association(".qsat-again", "QsAssocTest.Again");
  association.icon = "again.ico";
  const ProductSettings product = ProductWith({association});
  const std::vector<std::string> line = {
      ".qsat-again~!~QsAssocTest.Again~!~open~!~created:class,icon"};

  EXPECT_EQ(Install(product), "");
  EXPECT_EQ(RecordLines(), line);
  EXPECT_EQ(Install(product), "");
  EXPECT_TRUE(HasValues({{L".qsat-again", L"", L"QsAssocTest.Again"},
                         {L".qsat-again", Backup(), L"QsAssocTest.Before"}}));
  EXPECT_EQ(RecordLines(), line);

  Uninstall();
  EXPECT_TRUE(HasValues(
      {{L".qsat-again", L"", L"QsAssocTest.Before"}, {L".qsat-again", Backup(), std::nullopt}}));
  EXPECT_FALSE(KeyExists(L"QsAssocTest.Again"));
}

// ---- associations not made ----

// An empty label needs a type the extension already has; a label of "!" alone names none.
// Neither writes anything or leaves a line, and both are reported by their extension. A record
// for another language is left out without a word; one for the run's language is made.
TEST_F(Associations, LabelsThatNameNoTypeAndOtherLanguages) {
  ClassKeys keys({L".qsat-unknown", L".qsat-typeless", L".qsat-lone", L".qsat-german",
                  L"QsAssocTest.German", L".qsat-english", L"QsAssocTest.English"});
  SetText(L".qsat-typeless\\ShellNew", L"NullFile", L"");  // a key, but no type
  FileAssociation german = Association(".qsat-german", "QsAssocTest.German");
  german.language = "Deutsch";
  FileAssociation english = Association(".qsat-english", "QsAssocTest.English");
  english.language = "English";
  const ProductSettings product =
      ProductWith({Association("qsat-unknown", ""), Association(".qsat-typeless", ""),
                   Association(".qsat-lone", "!"), german, english});

  EXPECT_EQ(Install(product),
            "Association failed/no label:  \".qsat-unknown\".\r\n\r\n"
            "Association failed/no label:  \".qsat-typeless\".\r\n\r\n"
            "Association failed/no label:  \".qsat-lone\".\r\n\r\n");
  for (const wchar_t* key :
       {L".qsat-unknown", L".qsat-lone", L".qsat-german", L"QsAssocTest.German"}) {
    EXPECT_FALSE(KeyExists(key)) << WideToUtf8(key);
  }
  EXPECT_TRUE(HasValues(
      {{L".qsat-typeless", L"", std::nullopt}, {L".qsat-english", L"", L"QsAssocTest.English"}}));
  EXPECT_EQ(RecordLines(),
            (std::vector<std::string>{
                ".qsat-english~!~QsAssocTest.English~!~open~!~created:extension,class"}));
}

}  // namespace
}  // namespace qs::systest
