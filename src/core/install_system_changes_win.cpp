// The restore point around the installation, the folders' access rights and the firewall
// exceptions, handed over to their modules in integration/.
#include <string>
#include <vector>

#include "core/install_phases_win.h"
#include "core/install_steps_win.h"
#include "core/payload_startup_win.h"
#include "core/product_win.h"
#include "integration/directory_rights_win.h"
#include "integration/firewall_exceptions_win.h"
#include "integration/restore_point_win.h"

namespace qs {
namespace {

// A rule line that is not four fields, or a port that is no port.
constexpr int kErrorFirewallRule = 90;

RestorePointState& TheRestorePoint() {
  static RestorePointState state;
  return state;
}

}  // namespace

bool CreateRestorePoint(const std::wstring& description, std::u16string& reason) {
  return BeginRestorePoint(RealRestorePointSystem(), description, TheRestorePoint(), reason);
}

bool CommitRestorePoint() {
  return EndRestorePoint(RealRestorePointSystem(), TheRestorePoint());
}

bool GrantDirectoryRights(std::u16string_view directory, DWORD& error) {
  error = GrantEveryoneFullAccess(directory);
  return error == 0;
}

// Checked once all settings are read, before anything changes: a damaged rule must not stop
// an installation half done.
void CheckFirewallRules() {
  std::vector<std::string> lines;
  if (!SplitFirewallRules(Product().firewallRules, lines)) ReportCorrupt(kErrorFirewallRule);
}

void AddFirewallExceptions(InstallRun& run) {
  std::vector<std::string> lines;
  if (!SplitFirewallRules(Product().firewallRules, lines)) ReportCorrupt(kErrorFirewallRule);
  AddFirewallRules(RealFirewall(), lines, run.installDir, run.installLog, run.firewallLines);
}

}  // namespace qs
