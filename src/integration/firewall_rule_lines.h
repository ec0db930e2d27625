#pragma once
// The product's firewall rule text split into its lines, checked once for the installer and
// the builder alike.
#include <string>
#include <string_view>
#include <vector>

namespace qs {

// The lines of "target;name;protocols;keep", separated by CR LF or LF; empty lines are passed
// over. False when a line has another field count or a port that is no port (0 or above
// 65535): the installer that carries it is damaged.
bool SplitFirewallRules(std::string_view text, std::vector<std::string>& lines);

}  // namespace qs
