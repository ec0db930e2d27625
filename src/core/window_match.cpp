#include "core/window_match.h"

namespace qs {

bool PatternMatches(std::u16string_view pattern, std::u16string_view text) {
  if (!pattern.empty() && pattern.front() == u'*') {
    return text.find(pattern.substr(1)) != std::u16string_view::npos;
  }
  return pattern == text;
}

bool RuleMatches(const WindowRule& rule, std::u16string_view windowClass,
                 std::u16string_view windowTitle) {
  if (rule.windowClass.empty() && rule.windowTitle.empty()) return false;
  if (!rule.windowClass.empty() && !PatternMatches(rule.windowClass, windowClass)) return false;
  if (!rule.windowTitle.empty() && !PatternMatches(rule.windowTitle, windowTitle)) return false;
  return true;
}

std::optional<size_t> FirstRuleFor(const std::vector<WindowRule>& rules, uint8_t phase,
                                   std::u16string_view windowClass,
                                   std::u16string_view windowTitle) {
  for (size_t i = 0; i < rules.size(); ++i) {
    if ((rules[i].phases & phase) == 0) continue;
    if (RuleMatches(rules[i], windowClass, windowTitle)) return i;
  }
  return std::nullopt;
}

std::optional<CloseAction> CloseActionOf(uint32_t value) {
  if (value > static_cast<uint32_t>(CloseAction::kTerminate)) return std::nullopt;
  return static_cast<CloseAction>(value);
}

}  // namespace qs
