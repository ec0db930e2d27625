#include "core/window_match.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(WindowMatch, PatternsMatchWholeTextsOrAfterAStarAnywhere) {
  struct Case {
    const char16_t* pattern;
    const char16_t* text;
    bool matches;
  };
  const Case cases[] = {
      {u"Editor", u"Editor", true},
      {u"Editor", u"My Editor", false},  // without a star: the whole text
      {u"Editor", u"editor", false},     // letter case counts
      {u"*Editor", u"My Editor - a.txt", true},
      {u"*Editor", u"Editor", true},
      {u"*Editor", u"My editor", false},
      {u"*", u"", true},       // a star alone: any text
      {u"Ed*", u"Ed*", true},  // only a leading star is one
      {u"Ed*", u"Editor", false},
      {u"**x", u"a*x", true},  // after the first star the rest is plain text
      {u"**x", u"ax", false},
      {u"", u"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern)));
    EXPECT_EQ(PatternMatches(c.pattern, c.text), c.matches);
  }
}

TEST(WindowMatch, AnEntryNeedsEveryPatternItGivesAndAtLeastOne) {
  EXPECT_TRUE(RuleMatches({u"Cls", u"", 1}, u"Cls", u"any title"));
  EXPECT_TRUE(RuleMatches({u"", u"*Word", 1}, u"AnyClass", u"A Word here"));
  EXPECT_TRUE(RuleMatches({u"Cls", u"Title", 1}, u"Cls", u"Title"));
  EXPECT_FALSE(RuleMatches({u"Cls", u"Title", 1}, u"Cls", u"Other"));
  EXPECT_FALSE(RuleMatches({u"Cls", u"Title", 1}, u"Other", u"Title"));
  // An entry with neither pattern would close every window: it matches none.
  EXPECT_FALSE(RuleMatches({u"", u"", 7}, u"", u""));
  EXPECT_FALSE(RuleMatches({u"", u"", 7}, u"Cls", u"Title"));
}

TEST(WindowMatch, TheFirstEntryOfThePhaseIsTaken) {
  const std::vector<WindowRule> rules = {
      {u"Cls", u"", kCloseAfterUninstallQuestion},
      {u"", u"*App", kCloseWhenInstalling | kCloseBeforeUninstallQuestion},
      {u"Cls", u"", kCloseWhenInstalling},
      {u"", u"", kCloseWhenInstalling},
  };
  EXPECT_EQ(FirstRuleFor(rules, kCloseWhenInstalling, u"Cls", u"My App"), 1u);
  EXPECT_EQ(FirstRuleFor(rules, kCloseWhenInstalling, u"Cls", u"Other"), 2u);
  EXPECT_EQ(FirstRuleFor(rules, kCloseAfterUninstallQuestion, u"Cls", u"My App"), 0u);
  EXPECT_EQ(FirstRuleFor(rules, kCloseBeforeUninstallQuestion, u"Cls", u"Other"), std::nullopt);
  EXPECT_EQ(FirstRuleFor(rules, kCloseWhenInstalling, u"Else", u"Other"), std::nullopt);
  EXPECT_EQ(FirstRuleFor({}, kCloseWhenInstalling, u"Cls", u"App"), std::nullopt);
}

TEST(WindowMatch, ActionNumbersBeyondTheFourNameNone) {
  EXPECT_EQ(CloseActionOf(0), CloseAction::kPostClose);
  EXPECT_EQ(CloseActionOf(1), CloseAction::kPostQuit);
  EXPECT_EQ(CloseActionOf(2), CloseAction::kAskUser);
  EXPECT_EQ(CloseActionOf(3), CloseAction::kTerminate);
  EXPECT_EQ(CloseActionOf(4), std::nullopt);
  EXPECT_EQ(CloseActionOf(UINT32_MAX), std::nullopt);
}

}  // namespace
}  // namespace qs
