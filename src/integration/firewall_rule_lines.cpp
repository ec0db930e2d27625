#include "integration/firewall_rule_lines.h"

#include "integration/firewall_rule.h"

namespace qs {

bool SplitFirewallRules(std::string_view text, std::vector<std::string>& lines) {
  lines.clear();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    if (line.empty()) continue;
    if (!ParseFirewallRule(line)) return false;
    lines.emplace_back(line);
  }
  return true;
}

}  // namespace qs
