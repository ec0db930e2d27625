// The product's firewall rule lines: a line that is not four fields, or a port that is no
// port, makes the whole text damaged, for the installer and the builder alike.
#include "integration/firewall_rule_lines.h"

#include <gtest/gtest.h>

#include "builder/project_file.h"

namespace qs {
namespace {

TEST(FirewallRuleLines, SplitAtLineEndsWithoutEmptyLines) {
  std::vector<std::string> lines;
  ASSERT_TRUE(SplitFirewallRules("80;Web;1;\r\n\r\napp.exe;App;0;1\n", lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"80;Web;1;", "app.exe;App;0;1"}));
  EXPECT_TRUE(SplitFirewallRules("", lines));
  EXPECT_TRUE(lines.empty());
  for (const char* bad :
       {"app.exe;App;0", "app.exe;App;0;;", "0;Web;1;", "65536;Web;1;", "80;Web;1;\r\napp.exe"}) {
    EXPECT_FALSE(SplitFirewallRules(bad, lines)) << bad;
  }
}

TEST(FirewallRuleLines, TheBuilderRefusesADamagedLineAtItsKey) {
  builder::Project project;
  std::string error;
  EXPECT_FALSE(
      builder::ParseProject("[product]\nname = \"P\"\n[install]\nfirewall_rules = \"80;Web;1\"\n",
                            "p.toml", {}, project, error));
  EXPECT_NE(error.find("p.toml:4: key 'install.firewall_rules'"), std::string::npos) << error;
  EXPECT_TRUE(builder::ParseProject(
      "[product]\nname = \"P\"\n[install]\nfirewall_rules = \"80;Web;3;\\r\\napp.exe;App;0;\"\n",
      "p.toml", {}, project, error))
      << error;
}

}  // namespace
}  // namespace qs
