#pragma once
// Which entry of the auto-close list a top-level window falls under. Plain rules on the
// window's class name and title, so that they are checked without windows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

// The phases of the auto-close list (AutoCloseEntry::phases bits).
inline constexpr uint8_t kCloseWhenInstalling = 1;
// The installer keeps the entry for the uninstaller, and the uninstaller handles it before its
// confirmation question.
inline constexpr uint8_t kCloseBeforeUninstallQuestion = 2;
inline constexpr uint8_t kCloseAfterUninstallQuestion = 4;

// The actions of the list (AutoCloseEntry::action).
enum class CloseAction : uint32_t {
  kPostClose = 0,  // the close request, as the window's close box sends it
  kPostQuit = 1,   // the quit message: the program's message loop ends
  kAskUser = 2,    // the user is asked to close the program
  kTerminate = 3,  // the program's process is ended
};

// An entry's patterns, decoded to the window texts' form.
struct WindowRule {
  std::u16string windowClass;  // empty: any class
  std::u16string windowTitle;  // empty: any title
  uint8_t phases = 0;
};

// A pattern that starts with "*" matches when the rest occurs anywhere in `text`; any other
// must equal `text`. Letter case counts.
bool PatternMatches(std::u16string_view pattern, std::u16string_view text);

// Both given patterns match; a rule without either matches no window.
bool RuleMatches(const WindowRule& rule, std::u16string_view windowClass,
                 std::u16string_view windowTitle);

// The first rule, in list order, that takes part in `phase` and matches the window.
std::optional<size_t> FirstRuleFor(const std::vector<WindowRule>& rules, uint8_t phase,
                                   std::u16string_view windowClass,
                                   std::u16string_view windowTitle);

// The action `value` names, or nothing for a number no action has.
std::optional<CloseAction> CloseActionOf(uint32_t value);

}  // namespace qs
