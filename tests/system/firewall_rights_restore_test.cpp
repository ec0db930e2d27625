// The restore point, the folders' access rights and the firewall exceptions. The restore point
// and the firewall are reached through interfaces whose fakes here record each call; Wine's own
// System Restore and firewall are stubs, so real runs show the log lines and the record they
// leave. Folder rights are real and read back.
#include <windows.h>
// windows.h first
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/text_win.h"
#include "core/product_flags.h"
#include "file_fixtures.h"
#include "install_sequence_fixture.h"
#include "integration/directory_rights_win.h"
#include "integration/firewall_exceptions_win.h"
#include "integration/restore_point_win.h"
#include "registration_fixtures.h"

namespace qs::systest {
namespace {

std::string Utf8Of(std::u16string_view text) {
  return WideToUtf8(AsWide(text));
}

// ---- the restore point, against a recording fake ----

class FakeRestorePoints : public RestorePointSystem {
 public:
  std::u16string securityFailure;
  std::u16string loadFailure;
  RestorePointCall answer{true, 0, 42};
  std::vector<std::string> calls;

  std::u16string InitializeComSecurity() override {
    calls.push_back("security");
    return securityFailure;
  }
  std::u16string Load() override {
    calls.push_back("load");
    return loadFailure;
  }
  RestorePointCall SetRestorePoint(uint32_t eventType, uint32_t pointType, int64_t sequence,
                                   std::wstring_view description) override {
    calls.push_back("set " + std::to_string(eventType) + " " + std::to_string(pointType) + " " +
                    std::to_string(sequence) + " " + WideToUtf8(description));
    return answer;
  }
  std::u16string ErrorText(uint32_t status) override {
    return u"text of " + U16(std::to_string(status));
  }
};

TEST(RestorePoint, BegunWithTheDescriptionAndEndedWithItsNumberOnce) {
  FakeRestorePoints system;
  RestorePointState state;
  std::u16string reason;
  ASSERT_TRUE(BeginRestorePoint(system, L"Product 2.0", state, reason));
  EXPECT_EQ(reason, u"");
  EXPECT_EQ(state.sequence, 42);
  EXPECT_TRUE(EndRestorePoint(system, state));
  EXPECT_FALSE(EndRestorePoint(system, state));  // forgotten once ended
  EXPECT_EQ(system.calls, (std::vector<std::string>{"security", "load", "set 100 0 0 Product 2.0",
                                                    "set 101 0 42 "}));

  // The system takes 255 characters of a longer name.
  FakeRestorePoints longName;
  ASSERT_TRUE(BeginRestorePoint(longName, std::wstring(300, L'n'), state, reason));
  EXPECT_EQ(longName.calls.back(), "set 100 0 0 " + std::string(255, 'n'));
}

// Each failure gives its reason, and a restore point that was not begun is not ended.
TEST(RestorePoint, FailuresGiveTheirReasonAndNoEnd) {
  struct Case {
    const char* name;
    std::u16string securityFailure;
    std::u16string loadFailure;
    uint32_t status;
    std::string reason;
    size_t calls;
  };
  const Case cases[] = {
      {"ComSecurity", u"Failed to initialize COM security: Unable to create ACL.", u"", 0,
       "Failed to initialize COM security: Unable to create ACL.", 1},
      {"NoLibrary", u"", u"System Restore is not present.", 0, "System Restore is not present.", 2},
      {"TurnedOff", u"", u"", 1058, "System Restore is turned off.", 3},
      {"OtherStatus", u"", u"", 5, "Failed, code 5: text of 5", 3},
      {"NoStatus", u"", u"", 0, "System Restore is not available.", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRestorePoints system;
    system.securityFailure = c.securityFailure;
    system.loadFailure = c.loadFailure;
    system.answer = {false, c.status, 7};
    RestorePointState state;
    std::u16string reason;
    EXPECT_FALSE(BeginRestorePoint(system, L"P", state, reason));
    EXPECT_EQ(Utf8Of(reason), c.reason);
    EXPECT_EQ(state.sequence, 0);
    EXPECT_FALSE(EndRestorePoint(system, state));
    EXPECT_EQ(system.calls.size(), c.calls);
  }
}

// ---- the firewall, against a recording fake ----

class FakeFirewall : public FirewallService {
 public:
  int connectResult = kFirewallOk;
  int portResult = kFirewallOk;
  int udpResult = kFirewallOk;
  int programResult = kFirewallOk;
  std::vector<std::string> calls;

  int Connect() override {
    calls.push_back("connect");
    return connectResult;
  }
  int OpenPort(uint16_t port, int protocol, std::wstring_view name) override {
    calls.push_back("port " + std::to_string(port) + " " + std::to_string(protocol) + " " +
                    WideToUtf8(name));
    return protocol == kProtocolUdp ? udpResult : portResult;
  }
  int AuthorizeProgram(std::wstring_view path, std::wstring_view name) override {
    calls.push_back("program " + WideToUtf8(path) + " " + WideToUtf8(name));
    return programResult;
  }
  int RemoveProgram(std::wstring_view path) override {
    calls.push_back("remove " + WideToUtf8(path));
    return kFirewallOk;
  }
};

class FirewallRules : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    WriteFile("bin\\app.exe", {'M', 'Z'});
    dir_ = Folder().u16string();
    app_ = Utf8(Folder() / "bin" / "app.exe");
  }

  void Add(FakeFirewall& firewall, const std::string& rules) {
    std::vector<std::string> lines;
    ASSERT_TRUE(SplitFirewallRules(rules, lines)) << rules;
    log_.clear();
    recorded_.clear();
    AddFirewallRules(firewall, lines, dir_, log_, recorded_);
  }

  std::u16string dir_;
  std::string app_;
  std::u16string log_;
  std::vector<std::string> recorded_;
};

TEST_F(FirewallRules, PortsAndProgramsAreAddedLoggedAndRecorded) {
  FakeFirewall firewall;
  Add(firewall, "1234;Web;3;\r\nbin\\app.exe;App;0;\r\n\r\n" + app_ +
                    ";Full;0;\r\n53;Kept;2;1\r\n" + "missing.exe;Missing;0;\n80;None;0;");
  EXPECT_EQ(firewall.calls,
            (std::vector<std::string>{"connect", "port 1234 6 Web", "port 1234 17 Web",
                                      "program " + app_ + " App", "program " + app_ + " Full",
                                      "port 53 17 Kept"}));
  EXPECT_EQ(Utf8Of(log_),
            "Added firewall exception: TCP port 1234\r\n"
            "Added firewall exception: UDP port 1234\r\n"
            "Added firewall exception: " +
                app_ +
                "\r\n"
                "Added firewall exception: " +
                app_ +
                "\r\n"
                "Added firewall exception: UDP port 53\r\n"
                "Failed to add firewall exception for \"" +
                Utf8(Folder() / "missing.exe") + "\": file does not exist\r\n");
  // Kept lines stay, a missing program and a port without protocols added nothing.
  EXPECT_EQ(recorded_,
            (std::vector<std::string>{"1234;Web;3;", "bin\\app.exe;App;0;", app_ + ";Full;0;"}));
}

TEST_F(FirewallRules, FailuresAreLoggedWithTheirCodeAndNotRecorded) {
  FakeFirewall refused;
  refused.portResult = kFirewallAddFailed;
  refused.udpResult = kFirewallAddFailed;
  refused.programResult = kFirewallNoProgramObject;
  Add(refused, "81;Web;1;\r\nbin\\app.exe;App;0;");
  EXPECT_EQ(Utf8Of(log_),
            "Failed to open firewall port 81, code 13\r\n"
            "Failed to add firewall exception for \"" +
                app_ + "\", code 10\r\n");
  EXPECT_TRUE(recorded_.empty());

  // One protocol of two added: the line is recorded, so the uninstaller closes that port.
  FakeFirewall half;
  half.udpResult = kFirewallPortRejected;
  Add(half, "82;Web;3;");
  EXPECT_EQ(Utf8Of(log_),
            "Added firewall exception: TCP port 82\r\n"
            "Failed to open firewall port 82, code 19\r\n");
  EXPECT_EQ(recorded_, std::vector<std::string>{"82;Web;3;"});

  FakeFirewall unreachable;
  unreachable.connectResult = kFirewallNoManager;
  Add(unreachable, "83;Web;3;\r\nbin\\app.exe;App;0;");
  EXPECT_EQ(unreachable.calls, std::vector<std::string>{"connect"});
  EXPECT_EQ(Utf8Of(log_), "Failed to connect to the firewall service: code 2\r\n");
  EXPECT_TRUE(recorded_.empty());
}

// The installer's own exception for its notification request is removed once, and only when
// it was added.
TEST(InstallerFirewallException, AddedForTheRequestAndRemovedAtExit) {
  FakeFirewall firewall;
  OpenFirewallForInstaller(firewall, L"C:\\setup.exe");
  OpenFirewallForInstaller(firewall, L"C:\\setup.exe");
  CloseFirewallForInstaller(firewall);
  CloseFirewallForInstaller(firewall);
  EXPECT_EQ(firewall.calls,
            (std::vector<std::string>{"connect", "program C:\\setup.exe Quillonet Setup Installer",
                                      "remove C:\\setup.exe"}));

  FakeFirewall refusing;
  refusing.programResult = kFirewallAddFailed;
  OpenFirewallForInstaller(refusing, L"C:\\setup.exe");
  CloseFirewallForInstaller(refusing);
  EXPECT_EQ(refusing.calls.back(), "program C:\\setup.exe Quillonet Setup Installer");
}

// ---- folder rights, read back ----

// The access entries of `folder` for the identity `sid` ("S-1-1-0"): masks and flags, ORed.
struct Entries {
  bool found = false;
  ACCESS_MASK mask = 0;
  BYTE flags = 0;
};

Entries AllowedEntriesIn(PACL acl, const wchar_t* sid) {
  Entries entries;
  PSID wanted = nullptr;
  if (acl == nullptr || !::ConvertStringSidToSidW(sid, &wanted)) return entries;
  {
    for (DWORD i = 0; i < acl->AceCount; ++i) {
      void* ace = nullptr;
      if (!::GetAce(acl, i, &ace)) continue;
      auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
      if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
      if (!::EqualSid(reinterpret_cast<PSID>(&allowed->SidStart), wanted)) continue;
      entries.found = true;
      entries.mask |= allowed->Mask;
      entries.flags |= allowed->Header.AceFlags;
    }
  }
  ::LocalFree(wanted);
  return entries;
}

Entries AllowedEntriesOf(const fs::path& folder, const wchar_t* sid) {
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::wstring name = folder.wstring();
  Entries entries;
  if (::GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &acl, nullptr, &descriptor) == ERROR_SUCCESS) {
    entries = AllowedEntriesIn(acl, sid);
  }
  ::LocalFree(descriptor);
  return entries;
}

// An access list with one entry: read access for the users group.
PACL UsersReadList() {
  PSID users = nullptr;
  if (!::ConvertStringSidToSidW(L"S-1-5-32-545", &users)) return nullptr;
  EXPLICIT_ACCESSW access{};
  access.grfAccessPermissions = GENERIC_READ;
  access.grfAccessMode = SET_ACCESS;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  access.Trustee.ptstrName = static_cast<LPWSTR>(users);
  PACL acl = nullptr;
  if (::SetEntriesInAclW(1, &access, nullptr, &acl) != ERROR_SUCCESS) acl = nullptr;
  ::LocalFree(users);
  return acl;
}

bool FullAccess(ACCESS_MASK mask) {
  return (mask & GENERIC_ALL) != 0 || (mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS;
}

constexpr BYTE kInherited = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

// Everyone gets full access, inherited below; the entries there before stay.
TEST(DirectoryRights, TheListWrittenAddsEveryoneAndKeepsTheRest) {
  PACL users = UsersReadList();
  ASSERT_NE(users, nullptr);
  PACL merged = nullptr;
  ASSERT_EQ(AddEveryoneFullAccess(users, &merged), 0u);
  const Entries everyone = AllowedEntriesIn(merged, L"S-1-1-0");
  EXPECT_TRUE(everyone.found);
  EXPECT_TRUE(FullAccess(everyone.mask)) << std::hex << everyone.mask;
  EXPECT_EQ(everyone.flags & kInherited, kInherited);
  EXPECT_TRUE(AllowedEntriesIn(merged, L"S-1-5-32-545").found);
  ::LocalFree(merged);
  ::LocalFree(users);
}

// Wine keeps no access lists on its folders (Debian's Wine 8 here): what was written is read
// back only where the system keeps it.
bool FoldersKeepAccessLists(const fs::path& folder) {
  PACL users = UsersReadList();
  std::wstring name = folder.wstring();
  const bool set = users != nullptr &&
                   ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                           nullptr, nullptr, users, nullptr) == ERROR_SUCCESS;
  ::LocalFree(users);
  return set && AllowedEntriesOf(folder, L"S-1-5-32-545").found;
}

TEST_F(InstallSequence, DirectoryRightsOnAFolderThatIsThere) {
  const fs::path folder = MadeFolder("granted");
  EXPECT_EQ(GrantEveryoneFullAccess(folder.u16string()), 0u);
  // A folder that is not there, or a file, is no folder to grant.
  EXPECT_EQ(GrantEveryoneFullAccess((Folder() / "missing").u16string()),
            static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  WriteFile("file.txt", {'x'});
  EXPECT_EQ(GrantEveryoneFullAccess((Folder() / "file.txt").u16string()),
            static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  const fs::path kept = MadeFolder("kept");
  if (!FoldersKeepAccessLists(kept)) GTEST_SKIP() << "this system keeps no folder access lists";
  EXPECT_EQ(GrantEveryoneFullAccess(kept.u16string()), 0u);
  const Entries everyone = AllowedEntriesOf(kept, L"S-1-1-0");
  EXPECT_TRUE(everyone.found && FullAccess(everyone.mask));
  EXPECT_TRUE(AllowedEntriesOf(kept, L"S-1-5-32-545").found);
}

// ---- real runs under Wine ----

class SystemChangesInstaller : public InstallSequence {
 protected:
  void TearDown() override {
    DeleteRegistration(OwnName());
    InstallSequence::TearDown();
  }

  ProductSettings MakeProduct(uint64_t flags) {
    DeleteRegistration(OwnName());
    ProductSettings product = SequenceProduct(kQuiet | kFlagWriteInstallLogAlways | flags);
    product.DisplayName = AsU16(OwnName());
    return product;
  }

  RunResult Install(const ProductSettings& product,
                    std::vector<builder::PayloadFile> files = {MakeFile("f0.txt", "x")}) {
    builder::ContainerOptions container;
    container.productFlags2 = product.ProductFlags2;
    return RunInstaller(MakeInstaller(MakePayload(files, container, 0, SettingsStream(product))),
                        DirectorySwitch(App()) + L" /a");
  }

  fs::path App() const { return Folder() / "App"; }
};

// Wine's System Restore fails every call: the log says so, the run goes on, and nothing is
// committed at the end.
TEST_F(SystemChangesInstaller, RestorePointThatFailsIsLoggedAndNotCommitted) {
  ProductSettings product = MakeProduct(0);
  product.ProductFlags2 |= kFlags2RestorePoint;
  RunResult result = Install(product);
  EXPECT_TRUE(WorkDone(result)) << result;
  const std::vector<std::string> status = StatusTexts(result);
  EXPECT_NE(std::find(status.begin(), status.end(), TextName(kTextCreatingRestorePoint)),
            status.end())
      << result;
  const std::string log = ReadText(App() / "Install.LOG");
  const size_t at = log.find("Creating restore point...FAILED\r\n");
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_NE(log.find("\r\n\r\n", at), std::string::npos) << log;
  EXPECT_EQ(log.find("Failed to commit restore point."), std::string::npos) << log;
}

TEST_F(SystemChangesInstaller, DirectoryRightsOnTheInstallationAndSharedFolders) {
  ProductSettings product = MakeProduct(kFlagGrantDirectoryRights | kFlagGrantSharedDirRights);
  const fs::path shared = Folder() / "Shared";
  product.SharedPath = shared.u16string();
  RunResult result = Install(product);
  EXPECT_TRUE(WorkDone(result)) << result;
  const std::string log = ReadText(App() / "Install.LOG");
  for (const fs::path& folder : {App(), shared}) {
    EXPECT_NE(log.find("Granting rights to directory \"" + Utf8(folder) + "\"...OK\r\n"),
              std::string::npos)
        << log;
  }
  if (!FoldersKeepAccessLists(MadeFolder("probe"))) return;  // Wine: nothing to read back
  for (const fs::path& folder : {App(), shared}) {
    const Entries everyone = AllowedEntriesOf(folder, L"S-1-1-0");
    EXPECT_TRUE(everyone.found && FullAccess(everyone.mask)) << Utf8(folder);
  }
}

// Wine's firewall takes every exception; the record keeps the lines to remove, and the
// uninstaller reads them back.
TEST_F(SystemChangesInstaller, FirewallExceptionsAreLoggedAndRecorded) {
  ProductSettings product = MakeProduct(kFlagUninstallable);
  product.UninstallSubdir = u"Uninstall";
  product.uninstallerName = u"uninstall.exe";
  product.firewallRules =
      "1234;Web;3;\r\napp.exe;App;0;\r\nmissing.exe;Missing;0;\r\n53;Kept;2;1\r\n";
  RunResult result = Install(product, {MakeFile("app.exe", "MZ")});
  EXPECT_TRUE(WorkDone(result)) << result;
  const std::string log = ReadText(App() / "Uninstall" / "Install.LOG");
  EXPECT_NE(log.find("Added firewall exception: TCP port 1234\r\n"
                     "Added firewall exception: UDP port 1234\r\n"
                     "Added firewall exception: " +
                     Utf8(App() / "app.exe") +
                     "\r\n"
                     "Failed to add firewall exception for \"" +
                     Utf8(App() / "missing.exe") +
                     "\": file does not exist\r\n"
                     "Added firewall exception: UDP port 53\r\n"),
            std::string::npos)
      << log;
  const std::string record = ReadText(App() / "Uninstall" / "Uninstall.DAT");
  EXPECT_NE(record.find("[Firewall]\r\n1234;Web;3;\r\napp.exe;App;0;\r\n"), std::string::npos)
      << record;
  EXPECT_EQ(record.find("Kept"), std::string::npos) << record;

  RunOptions options;
  const std::wstring temp = MadeFolder("temp").wstring();
  options.environment = {{L"TMP", temp}, {L"TEMP", temp}};
  RunResult removed =
      Run(App() / "Uninstall" / "uninstall.exe", L"/u:\"" + OwnName() + L"\" /a", options);
  EXPECT_EQ(removed.exitCode, 0u) << removed;
  EXPECT_FALSE(Registered(OwnName())) << removed;
}

// A rule line of three fields is a damaged installer, found before anything changes.
TEST_F(SystemChangesInstaller, RuleLineOfThreeFieldsStopsBeforeAnyChange) {
  ProductSettings product = MakeProduct(0);
  product.firewallRules = "1234;Web;3;\r\napp.exe;App;0\r\n";
  const std::string report = TextName(kTextCorruptReport) + " %d";
  product.languages.texts[kTextCorruptReport].assign(report.begin(), report.end());
  RunResult result = Install(product);
  EXPECT_EQ(result.exitCode, 1u) << result;
  std::vector<TranscriptRecord> messages = result.Records("message");
  ASSERT_EQ(messages.size(), 1u) << result;
  EXPECT_EQ(MessageIcon(messages[0]), "error") << result;
  EXPECT_EQ(MessageText(messages[0]), TextName(kTextCorruptReport) + " 90") << result;
  EXPECT_FALSE(WorkDone(result)) << result;
  EXPECT_FALSE(fs::exists(App())) << result;
}

}  // namespace
}  // namespace qs::systest
