// The registry phase on the prefix's real registry: the product's key and script carried out
// inside the test process, the failure lines, the saved values, the security of new keys, a
// second user's hive for the all-users root, and real installations undone by their uninstaller:
// what the installation made goes, what was there before stays.
//
// Every key a test touches is named after the test and deleted before and after it.
#include <windows.h>
// windows.h first
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/handle_win.h"
#include "base/privilege_win.h"
#include "base/registry_delete_win.h"
#include "base/registry_read_win.h"
#include "base/registry_view_win.h"
#include "base/system_error_win.h"
#include "base/text_win.h"
#include "core/install_phases_win.h"
#include "core/product_flags.h"
#include "core/product_win.h"
#include "file_fixtures.h"
#include "install_sequence_fixture.h"
#include "integration/all_users_registry_win.h"
#include "integration/integration_removal_win.h"
#include "integration/registry_key_win.h"
#include "prefix_lock.h"
#include "uninstall/uninstall_key_win.h"

namespace qs::systest {
namespace {

std::string TestName() {
  return ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

struct RawValue {
  DWORD type = REG_NONE;
  std::vector<uint8_t> bytes;
  bool operator==(const RawValue&) const = default;
};

std::optional<RawValue> ReadRaw(HKEY root, const std::wstring& key, const std::wstring& name) {
  UniqueRegKey opened;
  if (::RegOpenKeyExW(root, key.c_str(), 0, InProgramView(KEY_QUERY_VALUE), opened.Receive()) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  RawValue value;
  DWORD size = 0;
  if (::RegQueryValueExW(opened.Get(), name.c_str(), nullptr, &value.type, nullptr, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.bytes.resize(size);
  if (::RegQueryValueExW(opened.Get(), name.c_str(), nullptr, &value.type, value.bytes.data(),
                         &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.bytes.resize(size);
  return value;
}

RawValue Text(DWORD type, std::wstring_view text, size_t zeros = 1) {
  RawValue value{type, {}};
  for (wchar_t unit : text) {
    value.bytes.push_back(static_cast<uint8_t>(unit));
    value.bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  value.bytes.insert(value.bytes.end(), zeros * 2, 0);
  return value;
}

RawValue Binary(DWORD type, std::string_view bytes) {
  return {type, std::vector<uint8_t>(bytes.begin(), bytes.end())};
}

std::optional<std::wstring> TextOf(HKEY root, const std::wstring& key, const std::wstring& name) {
  std::wstring value;
  if (!ReadRegistryText(root, key, name, value)) return std::nullopt;
  return value;
}

void SetText(HKEY root, const std::wstring& key, const std::wstring& name,
             const std::wstring& value) {
  UniqueRegKey opened;
  ASSERT_EQ(::RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, InProgramView(KEY_SET_VALUE),
                              nullptr, opened.Receive(), nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(::RegSetValueExW(opened.Get(), name.c_str(), 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

bool KeyExists(HKEY root, const std::wstring& key) {
  return RegistryKeyExists(root, key);
}

// Keys deleted with everything below them when the test begins and when it ends.
class Cleanup {
 public:
  explicit Cleanup(std::vector<std::pair<HKEY, std::wstring>> keys) : keys_(std::move(keys)) {
    Clean();
  }
  ~Cleanup() { Clean(); }
  Cleanup(const Cleanup&) = delete;
  Cleanup& operator=(const Cleanup&) = delete;

 private:
  void Clean() {
    for (const auto& [root, key] : keys_) DeleteRegistryTree(root, key);
  }
  std::vector<std::pair<HKEY, std::wstring>> keys_;
};

// A second user's hive: a hive file loaded into HKEY_USERS under a made-up identifier and listed
// in the profile list, as when another user is logged on. Unlisted and unloaded afterwards. One
// test at a time has one, so that each knows every hive the all-users root reaches.
class SecondUserHive {
 public:
  SecondUserHive(const fs::path& folder, std::wstring user)
      : lock_(L"SecondUserHive"), user_(std::move(user)), file_(folder / "second-user.hive") {
    Unload();
    EnablePrivilege(L"SeBackupPrivilege");
    EnablePrivilege(L"SeRestorePrivilege");
    const std::wstring seed = L"Software\\QsHiveSeed." + user_;
    {
      UniqueRegKey key;
      ::RegCreateKeyExW(HKEY_CURRENT_USER, seed.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        key.Receive(), nullptr);
      fs::remove(file_);
      saved_ = ::RegSaveKeyW(key.Get(), file_.c_str(), nullptr);
    }
    ::RegDeleteKeyW(HKEY_CURRENT_USER, seed.c_str());
    if (saved_ != ERROR_SUCCESS) return;
    loaded_ = ::RegLoadKeyW(HKEY_USERS, user_.c_str(), file_.c_str());
    if (loaded_ != ERROR_SUCCESS) return;
    UniqueRegKey profile;
    listed_ =
        ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, ProfileKey().c_str(), 0, nullptr, 0,
                          KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, profile.Receive(), nullptr);
  }
  ~SecondUserHive() { Unload(); }
  SecondUserHive(const SecondUserHive&) = delete;
  SecondUserHive& operator=(const SecondUserHive&) = delete;

  bool Ready() const {
    return saved_ == ERROR_SUCCESS && loaded_ == ERROR_SUCCESS && listed_ == ERROR_SUCCESS;
  }
  std::string Why() const {
    return "save " + std::to_string(saved_) + ", load " + std::to_string(loaded_) + ", list " +
           std::to_string(listed_);
  }
  const std::wstring& User() const { return user_; }
  // A key of this user's hive, below HKEY_USERS.
  std::wstring Key(const std::wstring& subkey) const { return user_ + L"\\" + subkey; }

 private:
  std::wstring ProfileKey() const {
    return L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\" + user_;
  }
  void Unload() {
    ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, ProfileKey().c_str(), KEY_WOW64_64KEY, 0);
    ::RegUnLoadKeyW(HKEY_USERS, user_.c_str());
  }

  PrefixLock lock_;
  std::wstring user_;
  fs::path file_;
  LONG saved_ = ERROR_INVALID_FUNCTION;
  LONG loaded_ = ERROR_INVALID_FUNCTION;
  LONG listed_ = ERROR_INVALID_FUNCTION;
};

// A made-up user identifier of this test process's own.
std::wstring SecondUser() {
  return L"S-1-5-21-1234-5678-9012-" + std::to_wstring(::GetCurrentProcessId());
}

// The product and run the registry phase works on, made for each test.
class RegistryEntries : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    if (HasFatalFailure()) return;
    own_ = L"Software\\QsRegistry." + Utf8ToWide(TestName());
    Product() = TestProduct(kFlagUninstallable);
    Product().uninstallKeyName = AsU16(L"QsRegistry." + Utf8ToWide(TestName()));
    InstallRun& run = Installation();
    run = InstallRun{};
    run.installDir = (Folder() / "App").u16string();
    run.uninstallDir = run.installDir;
  }

  // "\\ROOT\\Software\\QsRegistry.<test>" + rest.
  std::string Path(const char* root, const std::string& rest = "") const {
    return std::string("\\") + root + "\\" + Narrow(own_) + rest;
  }

  std::wstring own_;
};

// ---- The script carried out ----

// Every value type, the roots, quoting and the record kept for the uninstaller.
TEST_F(RegistryEntries, ValueTypesAndRecords) {
  Cleanup cleanup({{HKEY_CURRENT_USER, own_}});
  const std::string key = Path("HKCU");
  Product().registryText = key + "\r\n" + key + ",Text,1,%InstallDir%\\bin,0,0\r\n" + key +
                           ",Expand,2,%InstallDir%\\bin,0,0\r\n" + key +
                           ",Hex,3,DE AD be ef,0,0\r\n" + key + ",OddHex,3,A B C,0,0\r\n" + key +
                           ",MinusOne,4,-1,0,0\r\n" + key + ",Leading,4,12abc,0,0\r\n" + key +
                           ",List,7,one,0,0\r\n" + key + ",Large,11,4294967298,0,0\r\n" + key +
                           ",,1,default,0,0\r\n" + Path("hkcu", "\\Lower") +
                           ",Comma,1,\"a,b\",0,0\r\n" + key + ",Skipped,1,x,1,0\r\n";
  InstallRun& run = Installation();
  WriteRegistryEntries(run);
  EXPECT_EQ(run.failureSummary, u"");

  const std::wstring installDir(AsWide(run.installDir));
  struct Case {
    const wchar_t* name;
    std::optional<RawValue> value;
  };
  const Case cases[] = {
      {L"Text", Text(REG_SZ, installDir + L"\\bin")},
      {L"Expand", Text(REG_EXPAND_SZ, L"%InstallDir%\\bin")},
      {L"Hex", Binary(REG_BINARY, "\xDE\xAD\xBE\xEF")},
      {L"OddHex", Binary(REG_BINARY, "ABC")},
      {L"MinusOne", Binary(REG_DWORD, std::string_view("\xFF\xFF\xFF\xFF", 4))},
      {L"Leading", Binary(REG_DWORD, std::string_view("\x0C\0\0\0", 4))},
      {L"List", Text(REG_MULTI_SZ, L"one", 2)},
      {L"Large", Binary(REG_QWORD, std::string_view("\x02\0\0\0\x01\0\0\0", 8))},
      {L"", Text(REG_SZ, L"default")},
      {L"Skipped", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, own_, c.name), c.value) << WideToUtf8(c.name);
  }
  EXPECT_EQ(TextOf(HKEY_CURRENT_USER, own_ + L"\\Lower", L"Comma"), L"a,b");

  // Everything was made by this run; the skipped record stays for the uninstaller as written.
  EXPECT_EQ(SplitRegistryScript(run.registry2Text), SplitRegistryScript(Product().registryText));
}

// The failure summary's lines, and no line for the all-users root.
TEST_F(RegistryEntries, FailureLines) {
  Cleanup cleanup({{HKEY_CURRENT_USER, own_}});
  Product().registryText = Path("hkau") + ",V,1,x,0,0\r\n" +
                           "\\HKNOWHERE\\Software\\K,V,1,x,0,0\r\n" +
                           "\\HKNOWHERE\\Software\\K\r\n" + Path("HKCU") + ",a,1,\"x,y\",0\r\n" +
                           Path("HKCU") + ",two\r\n" + Path("HKAU", "\\All") + ",V,1,x,0,0\r\n";
  InstallRun& run = Installation();
  WriteRegistryEntries(run);
  EXPECT_EQ(WideToUtf8(run.failureSummary),
            "Failed to create registry key: " + Path("hkau") +
                "\r\n"
                "Failed to create registry key: \\HKNOWHERE\\Software\\K\r\n"
                "Illegal registry entry: " +
                Path("HKCU") + ",a,1,\"x,y\",0\r\nIllegal registry entry: " + Path("HKCU") +
                ",two\r\n");
  EXPECT_EQ(TextOf(HKEY_CURRENT_USER, own_ + L"\\All", L"V"), L"x");

  // The same lines reach Install.LOG's summary in a real run.
  ProductSettings product = SequenceProduct(kQuiet);
  product.registryText = Product().registryText;
  const fs::path app = Folder() / "Installed";
  RunResult result = RunInstaller(Installer(product), DirectorySwitch(app) + L" /a");
  EXPECT_TRUE(WorkDone(result)) << result;
  const std::string log = ReadText(app / "Install.LOG");
  EXPECT_NE(log.find(WideToUtf8(run.failureSummary)), std::string::npos) << log;
}

// The product's key in HKLM and the user's hive, made with the default security: no entry that
// lets everyone change it.
TEST_F(RegistryEntries, ProductKeyWithDefaultSecurity) {
  const std::wstring top = own_;
  Cleanup cleanup({{HKEY_LOCAL_MACHINE, top}, {HKEY_CURRENT_USER, top}});
  Product().ProductRegistry = Narrow(top.substr(std::wstring(L"Software\\").size())) + "\\Product";
  Product().registryText = Path("HKLM", "\\Script") + "\r\n";
  InstallRun& run = Installation();
  WriteRegistryEntries(run);
  EXPECT_EQ(run.failureSummary, u"");
  EXPECT_EQ(run.productRegistry, Product().ProductRegistry);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, top + L"\\Product"));

  PSID everyone = nullptr;
  ASSERT_TRUE(::ConvertStringSidToSidW(L"S-1-1-0", &everyone));
  for (const std::wstring& key : {top + L"\\Product", top + L"\\Script"}) {
    SCOPED_TRACE(WideToUtf8(key));
    UniqueRegKey opened;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, InProgramView(READ_CONTROL),
                              opened.Receive()),
              ERROR_SUCCESS);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(::GetSecurityInfo(opened.Get(), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, &dacl, nullptr, &descriptor),
              ERROR_SUCCESS);
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
      ACE_HEADER* header = nullptr;
      ASSERT_TRUE(::GetAce(dacl, i, reinterpret_cast<void**>(&header)));
      if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
      auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
      if (!::EqualSid(&ace->SidStart, everyone)) continue;
      EXPECT_EQ(ace->Mask & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | WRITE_DAC | GENERIC_WRITE |
                             GENERIC_ALL | DELETE),
                0u)
          << "everyone may change the key: mask " << ace->Mask;
    }
    ::LocalFree(descriptor);
  }
  ::LocalFree(everyone);
}

// ---- Two users' hives ----

class RegistryEntriesTwoUsers : public RegistryEntries {
 protected:
  void SetUp() override {
    RegistryEntries::SetUp();
    if (HasFatalFailure()) return;
    hive_.emplace(Folder(), SecondUser());
    if (!hive_->Ready()) GTEST_SKIP() << "no second hive could be loaded: " << hive_->Why();
    // The current user's hive must be among the profiles, as the second one is.
    bool current = false;
    for (const UserHive& hive : LoadedUserHives()) {
      if (hive.identifier == hive_->User()) second_ = true;
      current = current || hive.identifier != hive_->User();
    }
    ASSERT_TRUE(second_ && current);
  }
  void TearDown() override {
    hive_.reset();
    RegistryEntries::TearDown();
  }

  std::optional<SecondUserHive> hive_;
  bool second_ = false;
};

// The all-users root reaches both hives. What was there before in one of them is recorded for
// the other user alone, and the uninstaller's undoing leaves it.
TEST_F(RegistryEntriesTwoUsers, AllUsersScriptAndItsUndoing) {
  const std::wstring other = hive_->Key(own_);
  Cleanup cleanup({{HKEY_CURRENT_USER, own_}, {HKEY_USERS, other}});
  SetText(HKEY_USERS, other, L"Before", L"theirs");
  Product().registryText = Path("HKAU") + "\r\n" + Path("HKAU") + ",Before,1,ours,0,0\r\n" +
                           Path("HKAU") + ",New,4,7,0,0\r\n" + Path("HKAU", "\\Sub") + "\r\n";
  InstallRun& run = Installation();
  WriteRegistryEntries(run);
  EXPECT_EQ(run.failureSummary, u"");
  for (auto [root, key] : {std::pair{HKEY_CURRENT_USER, own_}, std::pair{HKEY_USERS, other}}) {
    EXPECT_EQ(TextOf(root, key, L"Before"), L"ours");
    EXPECT_EQ(ReadRaw(root, key, L"New"), Binary(REG_DWORD, std::string_view("\x07\0\0\0", 4)));
    EXPECT_TRUE(KeyExists(root, key + L"\\Sub"));
  }
  // The key existed in the second hive: "Before" and the key are the current user's alone.
  std::string currentUser;
  for (const UserHive& hive : LoadedUserHives()) {
    if (hive.identifier != hive_->User()) currentUser = Narrow(hive.identifier);
  }
  const std::string mine = "\\HKU\\" + currentUser + "\\" + Narrow(own_);
  EXPECT_EQ(run.registry2Text, mine + "\r\n" + mine + ",Before,1,ours,0,0\r\n" + Path("HKAU") +
                                   ",New,4,7,0,0\r\n" + Path("HKAU", "\\Sub") + "\r\n");

  UndoRegistryScript(run.registry2Text, false);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, own_));
  EXPECT_EQ(TextOf(HKEY_USERS, other, L"Before"), L"ours");  // its data is the installation's
  EXPECT_EQ(ReadRaw(HKEY_USERS, other, L"New"), std::nullopt);
  EXPECT_FALSE(KeyExists(HKEY_USERS, other + L"\\Sub"));
}

// Saved values and removal entries named "\\HKAU\\..." go to every user's hive, not HKLM.
TEST_F(RegistryEntriesTwoUsers, SavedValuesAndRemovalEntriesForAllUsers) {
  const std::wstring other = hive_->Key(own_);
  Cleanup cleanup({{HKEY_CURRENT_USER, own_}, {HKEY_USERS, other}, {HKEY_LOCAL_MACHINE, own_}});
  Product().ProductFlags = 0;  // no registration: only the values with a key of their own
  Product().savedValues = {{Path("HKAU", "\\Dir"), 1, "%InstallDir%"},
                           {Path("HKAU", "\\Count"), 4, "-1"}};
  WriteUninstallKeyTail(Installation());
  EXPECT_EQ(Installation().failureSummary, u"");
  const std::wstring installDir(AsWide(Installation().installDir));
  for (auto [root, key] : {std::pair{HKEY_CURRENT_USER, own_}, std::pair{HKEY_USERS, other}}) {
    EXPECT_EQ(TextOf(root, key, L"Dir"), installDir);
    EXPECT_EQ(ReadRaw(root, key, L"Count"),
              Binary(REG_DWORD, std::string_view("\xFF\xFF\xFF\xFF", 4)));
  }
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, own_));

  // A removal entry (the value that named the previous folder) and a [Registry] line.
  EXPECT_EQ(DeleteValueAtPath(Path("HKAU", "\\Dir"), KEY_WOW64_32KEY), ERROR_SUCCESS);
  DeleteRecordedValues({Path("HKAU", "\\Count")});
  for (auto [root, key] : {std::pair{HKEY_CURRENT_USER, own_}, std::pair{HKEY_USERS, other}}) {
    EXPECT_EQ(ReadRaw(root, key, L"Dir"), std::nullopt);
    EXPECT_EQ(ReadRaw(root, key, L"Count"), std::nullopt);
  }
}

// ---- Installed and uninstalled for real ----

class RegistryRoundTrip : public InstallSequence {
 protected:
  void SetUp() override {
    InstallSequence::SetUp();
    name_ = L"QsRegistryTrip." + Utf8ToWide(TestName());
    own_ = L"Software\\" + name_;
    DeleteRegistration(name_);
  }
  void TearDown() override {
    DeleteRegistration(name_);
    InstallSequence::TearDown();
  }

  ProductSettings TripProduct() const {
    ProductSettings product = SequenceProduct(kQuiet | kFlagUninstallable);
    product.DisplayName = AsU16(name_);
    product.UninstallSubdir = u"Uninstall";
    product.uninstallerName = u"uninstall.exe";
    return product;
  }

  std::string Path(const char* root, const std::string& rest = "") const {
    return std::string("\\") + root + "\\" + Narrow(own_) + rest;
  }

  void Install(const ProductSettings& product, uint32_t flags2 = 0) {
    builder::ContainerOptions container;
    container.productFlags2 = flags2;
    RunResult result = RunInstaller(MakeInstaller(MakePayload({MakeFile("f0.txt", "x")}, container,
                                                              0, SettingsStream(product))),
                                    DirectorySwitch(App()) + L" /a");
    ASSERT_TRUE(WorkDone(result)) << result;
    ASSERT_TRUE(Registered(name_)) << result;
  }

  void Uninstall() {
    RunOptions options;
    const fs::path temp = MadeFolder("temp");
    options.environment = {{L"TMP", temp.wstring()}, {L"TEMP", temp.wstring()}};
    RunResult result =
        Run(App() / L"Uninstall" / L"uninstall.exe", L"/a /u:\"" + name_ + L"\"", options);
    ASSERT_EQ(result.exitCode, 0u) << result;
    EXPECT_FALSE(Registered(name_)) << result;
  }

  fs::path App() const { return Folder() / "App"; }

  std::wstring name_;
  std::wstring own_;
};

// A product key that was there before is not the product's: it stays, in HKLM and the user's
// hive, with all it holds.
TEST_F(RegistryRoundTrip, ProductKeyThatWasThereStays) {
  Cleanup cleanup({{HKEY_LOCAL_MACHINE, own_}, {HKEY_CURRENT_USER, own_}});
  SetText(HKEY_LOCAL_MACHINE, own_, L"Admin", L"setting");
  SetText(HKEY_CURRENT_USER, own_, L"User", L"setting");
  ProductSettings product = TripProduct();
  product.ProductRegistry = Narrow(name_);
  ASSERT_NO_FATAL_FAILURE(Install(product));
  EXPECT_EQ(RegistrationText(name_, L"ProductRegistry"), L"");
  ASSERT_NO_FATAL_FAILURE(Uninstall());
  EXPECT_EQ(TextOf(HKEY_LOCAL_MACHINE, own_, L"Admin"), L"setting");
  EXPECT_EQ(TextOf(HKEY_CURRENT_USER, own_, L"User"), L"setting");
}

// A key the installation made goes; installed twice, the second run finds its own key there and
// still records it.
TEST_F(RegistryRoundTrip, ProductKeyMadeAndReinstalledGoes) {
  Cleanup cleanup({{HKEY_LOCAL_MACHINE, own_}, {HKEY_CURRENT_USER, own_}});
  ProductSettings product = TripProduct();
  product.ProductRegistry = Narrow(name_);
  ASSERT_NO_FATAL_FAILURE(Install(product));
  EXPECT_EQ(RegistrationText(name_, L"ProductRegistry"), name_);
  ASSERT_NO_FATAL_FAILURE(Install(product));
  EXPECT_EQ(RegistrationText(name_, L"ProductRegistry"), name_);
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, own_));
  ASSERT_NO_FATAL_FAILURE(Uninstall());
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, own_));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, own_));
}

// The script's keys and values: what the installation made goes, what was there before stays,
// in HKLM and HKCU; a reinstallation keeps counting what the first one made.
TEST_F(RegistryRoundTrip, ScriptUndoneExactly) {
  const std::wstring kept = own_ + L".Kept";
  Cleanup cleanup({{HKEY_LOCAL_MACHINE, own_},
                   {HKEY_CURRENT_USER, own_},
                   {HKEY_LOCAL_MACHINE, kept},
                   {HKEY_CURRENT_USER, kept}});
  SetText(HKEY_LOCAL_MACHINE, kept, L"Old", L"admin's");
  SetText(HKEY_CURRENT_USER, kept, L"Old", L"user's");
  ProductSettings product = TripProduct();
  std::string script;
  for (const char* root : {"HKLM", "HKCU"}) {
    const std::string existing = Path(root, ".Kept");
    script += existing + "\r\n" + existing + ",Old,1,product's,0,0\r\n" + existing +
              ",New,1,product's,0,0\r\n" + Path(root) + "\r\n" + Path(root, "\\Sub") + "\r\n" +
              Path(root, "\\Sub") + ",V,4,1,0,0\r\n" + Path(root, "\\Stays") + ",V,1,x,0,1\r\n";
  }
  product.registryText = script;
  ASSERT_NO_FATAL_FAILURE(Install(product));
  EXPECT_EQ(TextOf(HKEY_LOCAL_MACHINE, kept, L"New"), L"product's");
  ASSERT_NO_FATAL_FAILURE(Install(product));
  ASSERT_NO_FATAL_FAILURE(Uninstall());
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    EXPECT_TRUE(KeyExists(root, kept));
    EXPECT_TRUE(TextOf(root, kept, L"Old").has_value());
    EXPECT_EQ(TextOf(root, kept, L"New"), std::nullopt);
    EXPECT_FALSE(KeyExists(root, own_ + L"\\Sub"));
    // A value marked to stay keeps its key, which no key record names.
    EXPECT_EQ(TextOf(root, own_ + L"\\Stays", L"V"), L"x");
  }
}

// The value that named the previous folder, under the all-users root, leaves every user's hive
// at uninstallation; the machine's hive is never touched.
TEST_F(RegistryRoundTrip, AllUsersRemovalEntryWithTwoHives) {
  SecondUserHive hive(Folder(), SecondUser());
  if (!hive.Ready()) GTEST_SKIP() << "no second hive could be loaded: " << hive.Why();
  const std::wstring other = hive.Key(own_);
  Cleanup cleanup({{HKEY_CURRENT_USER, own_}, {HKEY_USERS, other}, {HKEY_LOCAL_MACHINE, own_}});
  SetText(HKEY_LOCAL_MACHINE, own_, L"Dir", L"machine");
  ProductSettings product = TripProduct();
  product.installDirValue = AsU16(Utf8ToWide(Path("HKAU", "\\Dir")));
  product.savedValues = {{Path("HKAU", "\\Dir"), 1, "%InstallDir%"}};
  product.registryText = Path("HKAU", "\\Script") + ",V,1,x,0,0\r\n";
  ASSERT_NO_FATAL_FAILURE(Install(product, kFlags2RemoveInstallDirValue));
  for (auto [root, key] : {std::pair{HKEY_CURRENT_USER, own_}, std::pair{HKEY_USERS, other}}) {
    EXPECT_EQ(TextOf(root, key, L"Dir"), App().wstring());
    EXPECT_EQ(TextOf(root, key + L"\\Script", L"V"), L"x");
  }
  ASSERT_NO_FATAL_FAILURE(Uninstall());
  for (auto [root, key] : {std::pair{HKEY_CURRENT_USER, own_}, std::pair{HKEY_USERS, other}}) {
    EXPECT_EQ(TextOf(root, key, L"Dir"), std::nullopt);
    EXPECT_EQ(TextOf(root, key + L"\\Script", L"V"), std::nullopt);
  }
  EXPECT_EQ(TextOf(HKEY_LOCAL_MACHINE, own_, L"Dir"), L"machine");
}

}  // namespace
}  // namespace qs::systest
