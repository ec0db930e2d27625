#include "integration/firewall_exceptions_win.h"

#include <windows.h>
// windows.h first
#include <netfw.h>
#include <objbase.h>

#include <optional>

#include "base/com_reference_win.h"
#include "base/system_library_win.h"
#include "base/text_win.h"
#include "core/target_path.h"
#include "files/file_queries_win.h"
#include "integration/firewall_rule.h"
#include "integration/path_variables_win.h"

namespace qs {
namespace {

// HNetCfg.FwMgr, HNetCfg.FWOpenPort and HNetCfg.FwAuthorizedApplication.
constexpr CLSID kFirewallManager = {
    0x304CE942, 0x6E39, 0x40D8, {0x94, 0x3A, 0xB9, 0x13, 0xC4, 0x0C, 0x9C, 0xD4}};
constexpr CLSID kOpenPort = {
    0x0CA545C6, 0x37AD, 0x4A6C, {0xBF, 0x92, 0x9F, 0x76, 0x10, 0x06, 0x7E, 0xF5}};
constexpr CLSID kAuthorizedApplication = {
    0xEC9846B3, 0x2762, 0x4A6B, {0xA2, 0x14, 0x6A, 0xCB, 0x60, 0x34, 0x62, 0xD2}};

constexpr char16_t kInstallerExceptionName[] = u"Quillonet Setup Installer";

// A BSTR made with oleaut32's functions, which the program does not link.
class Bstr {
 public:
  Bstr(std::wstring_view text) {  // NOLINT: implicit by design
    static UniqueModule oleaut32 = LoadSystemLibrary(L"oleaut32.dll");
    using Allocate = BSTR(WINAPI*)(const OLECHAR*, UINT);
    static const auto allocate = LibraryFunction<Allocate>(oleaut32, "SysAllocStringLen");
    static const auto free = LibraryFunction<void(WINAPI*)(BSTR)>(oleaut32, "SysFreeString");
    free_ = free;
    if (allocate != nullptr && free != nullptr) {
      text_ = allocate(text.data(), static_cast<UINT>(text.size()));
    }
  }
  ~Bstr() {
    if (text_ != nullptr) free_(text_);
  }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;

  BSTR Get() const { return text_; }
  explicit operator bool() const { return text_ != nullptr; }

 private:
  BSTR text_ = nullptr;
  void(WINAPI* free_)(BSTR) = nullptr;
};

class WindowsFirewall : public FirewallService {
 public:
  // The objects live as long as the process: they are never released, since the process ends
  // right after OLE is shut down.
  int Connect() override {
    if (profile_ != nullptr) return kFirewallOk;
    if (manager_ == nullptr &&
        (FAILED(::CoCreateInstance(kFirewallManager, nullptr, CLSCTX_INPROC_SERVER,
                                   __uuidof(INetFwMgr), reinterpret_cast<void**>(&manager_))) ||
         manager_ == nullptr)) {
      manager_ = nullptr;
      return kFirewallNoManager;
    }
    if (policy_ == nullptr && (FAILED(manager_->get_LocalPolicy(&policy_)) || policy_ == nullptr)) {
      policy_ = nullptr;
      return kFirewallNoPolicy;
    }
    if (FAILED(policy_->get_CurrentProfile(&profile_)) || profile_ == nullptr) {
      profile_ = nullptr;
      return kFirewallNoProfile;
    }
    return kFirewallOk;
  }

  int OpenPort(uint16_t port, int protocol, std::wstring_view name) override {
    if (profile_ == nullptr) return kFirewallNotConnected;
    ComReference<INetFwOpenPorts> ports;
    if (FAILED(profile_->get_GloballyOpenPorts(ports.Receive())) || !ports) return kFirewallNoPorts;
    const auto ipProtocol = static_cast<NET_FW_IP_PROTOCOL>(protocol);
    ComReference<INetFwOpenPort> existing;
    if (SUCCEEDED(ports->Item(port, ipProtocol, existing.Receive())) && existing) {
      return kFirewallOk;
    }
    ComReference<INetFwOpenPort> open;
    if (FAILED(::CoCreateInstance(kOpenPort, nullptr, CLSCTX_INPROC_SERVER,
                                  __uuidof(INetFwOpenPort), open.ReceiveVoid())) ||
        !open) {
      return kFirewallNoPortObject;
    }
    if (FAILED(open->put_Port(port))) return kFirewallPortRejected;
    if (FAILED(open->put_Protocol(ipProtocol))) return kFirewallProtocolRejected;
    const Bstr text(name);
    if (!text || FAILED(open->put_Name(text.Get()))) return kFirewallNameRejected;
    return FAILED(ports->Add(open.Get())) ? kFirewallAddFailed : kFirewallOk;
  }

  int AuthorizeProgram(std::wstring_view path, std::wstring_view name) override {
    if (profile_ == nullptr) return kFirewallNotConnected;
    if (path.empty() || name.empty()) return kFirewallEmptyProgram;
    ComReference<INetFwAuthorizedApplications> programs;
    if (FAILED(profile_->get_AuthorizedApplications(programs.Receive())) || !programs) {
      return kFirewallNoPrograms;
    }
    const Bstr image(path);
    if (!image) return kFirewallPathRejected;
    ComReference<INetFwAuthorizedApplication> existing;
    if (SUCCEEDED(programs->Item(image.Get(), existing.Receive())) && existing) {
      return kFirewallOk;
    }
    ComReference<INetFwAuthorizedApplication> program;
    if (FAILED(::CoCreateInstance(kAuthorizedApplication, nullptr, CLSCTX_INPROC_SERVER,
                                  __uuidof(INetFwAuthorizedApplication), program.ReceiveVoid())) ||
        !program) {
      return kFirewallNoProgramObject;
    }
    if (FAILED(program->put_ProcessImageFileName(image.Get()))) return kFirewallPathRejected;
    const Bstr text(name);
    if (!text || FAILED(program->put_Name(text.Get()))) return kFirewallNameRejected;
    return FAILED(programs->Add(program.Get())) ? kFirewallAddFailed : kFirewallOk;
  }

  int RemoveProgram(std::wstring_view path) override {
    if (profile_ == nullptr) return kFirewallNotConnected;
    ComReference<INetFwAuthorizedApplications> programs;
    if (FAILED(profile_->get_AuthorizedApplications(programs.Receive())) || !programs) {
      return kFirewallNoPrograms;
    }
    const Bstr image(path);
    if (!image) return kFirewallPathRejected;
    return FAILED(programs->Remove(image.Get())) ? kFirewallAddFailed : kFirewallOk;
  }

 private:
  INetFwMgr* manager_ = nullptr;
  INetFwPolicy* policy_ = nullptr;
  INetFwProfile* profile_ = nullptr;
};

std::u16string Number(long long value) {
  return U16(std::to_string(value));
}

// True when an exception was added for any of the rule's protocols.
bool AddPort(FirewallService& firewall, const FirewallRule& rule, std::u16string& log) {
  bool added = false;
  const std::wstring name = Widen(rule.name);
  const struct {
    uint32_t bit;
    int protocol;
    const char16_t* label;
  } protocols[] = {{kFirewallTcp, kProtocolTcp, u"TCP"}, {kFirewallUdp, kProtocolUdp, u"UDP"}};
  for (const auto& p : protocols) {
    if ((rule.protocols & p.bit) == 0) continue;
    const int result = firewall.OpenPort(*rule.port, p.protocol, name);
    if (result == kFirewallOk) {
      added = true;
      log += u"Added firewall exception: " + std::u16string(p.label) + u" port " +
             Number(*rule.port) + u"\r\n";
    } else {
      log += u"Failed to open firewall port " + Number(*rule.port) + u", code " + Number(result) +
             u"\r\n";
    }
  }
  return added;
}

// True when the exception was added. A program that is not there is not offered to the
// firewall.
bool AddProgram(FirewallService& firewall, const FirewallRule& rule, std::u16string_view installDir,
                std::u16string& log) {
  std::u16string path = ExpandPathVariables(U16(rule.target));
  if (!path.empty() && !IsRootedPath(path)) path = JoinPath(installDir, path);
  if (path.empty() || !FileExists(std::wstring(AsWide(path)))) {
    log += u"Failed to add firewall exception for \"" + path + u"\": file does not exist\r\n";
    return false;
  }
  const int result = firewall.AuthorizeProgram(AsWide(path), Widen(rule.name));
  if (result == kFirewallOk) {
    log += u"Added firewall exception: " + path + u"\r\n";
    return true;
  }
  log +=
      u"Failed to add firewall exception for \"" + path + u"\", code " + Number(result) + u"\r\n";
  return false;
}

struct InstallerException {
  bool added = false;
  std::wstring path;
};

InstallerException& TheInstallerException() {
  static InstallerException exception;
  return exception;
}

std::wstring OwnProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

FirewallService& RealFirewall() {
  static WindowsFirewall firewall;
  return firewall;
}

void AddFirewallRules(FirewallService& firewall, const std::vector<std::string>& lines,
                      std::u16string_view installDir, std::u16string& log,
                      std::vector<std::string>& recorded) {
  if (lines.empty()) return;
  if (const int result = firewall.Connect(); result != kFirewallOk) {
    log += u"Failed to connect to the firewall service: code " + Number(result) + u"\r\n";
    return;
  }
  for (const std::string& line : lines) {
    const std::optional<FirewallRule> rule = ParseFirewallRule(line);
    if (!rule) continue;  // SplitFirewallRules lets none through
    // A port open for one protocol is recorded even when the other failed: the uninstaller
    // passes over the exception that is not there, and must not leave the one that is.
    const bool added =
        rule->port ? AddPort(firewall, *rule, log) : AddProgram(firewall, *rule, installDir, log);
    if (added && !rule->keep) recorded.push_back(line);
  }
}

void OpenFirewallForInstaller(FirewallService& firewall, std::wstring_view programPath) {
  InstallerException& exception = TheInstallerException();
  if (exception.added || programPath.empty()) return;
  if (firewall.Connect() != kFirewallOk) return;
  if (firewall.AuthorizeProgram(programPath, AsWide(kInstallerExceptionName)) == kFirewallOk) {
    exception.added = true;
    exception.path.assign(programPath);
  }
}

void CloseFirewallForInstaller(FirewallService& firewall) {
  InstallerException& exception = TheInstallerException();
  if (!exception.added) return;
  exception.added = false;
  firewall.RemoveProgram(exception.path);
}

void OpenFirewallForInstaller() {
  OpenFirewallForInstaller(RealFirewall(), OwnProgramPath());
}

void CloseFirewallForInstaller() {
  CloseFirewallForInstaller(RealFirewall());
}

}  // namespace qs
