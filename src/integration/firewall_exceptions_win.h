#pragma once
// Windows Firewall exceptions added by an installation: the product's open ports and
// authorised programs from its rule lines, and the installer's own exception for its
// notification request. The firewall is reached through FirewallService, which tests replace
// to see the calls.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "integration/firewall_rule_lines.h"

namespace qs {

// The result codes the log names ("code %d").
enum FirewallResult : int {
  kFirewallOk = 0,  // also when the exception was there already
  kFirewallNotConnected = 1,
  kFirewallNoManager = 2,
  kFirewallNoPolicy = 3,
  kFirewallNoProfile = 4,
  kFirewallEmptyProgram = 7,
  kFirewallNoPrograms = 8,
  kFirewallNoProgramObject = 10,
  kFirewallPathRejected = 11,
  kFirewallNameRejected = 12,
  kFirewallAddFailed = 13,
  kFirewallNoPorts = 15,
  kFirewallNoPortObject = 18,
  kFirewallPortRejected = 19,
  kFirewallProtocolRejected = 20,
};

// The IP protocol numbers of an open port.
inline constexpr int kProtocolTcp = 6;
inline constexpr int kProtocolUdp = 17;

class FirewallService {
 public:
  virtual ~FirewallService() = default;
  // Reaches the current profile; once connected, later calls return kFirewallOk at once.
  virtual int Connect() = 0;
  virtual int OpenPort(uint16_t port, int protocol, std::wstring_view name) = 0;
  virtual int AuthorizeProgram(std::wstring_view path, std::wstring_view name) = 0;
  virtual int RemoveProgram(std::wstring_view path) = 0;
};

// The system's firewall. Its objects are made once and held for the rest of the process.
FirewallService& RealFirewall();

// Adds the exception of every line (SplitFirewallRules), in order, logging each result. Program
// paths are expanded and taken relative to `installDir`. A line that added an exception and is not
// marked to stay is appended, as given, to `recorded` (the [Firewall] record).
void AddFirewallRules(FirewallService& firewall, const std::vector<std::string>& lines,
                      std::u16string_view installDir, std::u16string& log,
                      std::vector<std::string>& recorded);

// The exception for the running program while it makes its notification request, under the
// name "Quillonet Setup Installer". Remembered when it was added, and then removed by the
// second call (at exit).
void OpenFirewallForInstaller(FirewallService& firewall, std::wstring_view programPath);
void CloseFirewallForInstaller(FirewallService& firewall);
// The same for this process's own program and the real firewall.
void OpenFirewallForInstaller();
void CloseFirewallForInstaller();

}  // namespace qs
