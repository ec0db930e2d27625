// Risky settings are built, with a warning that names the key.
#include "builder/project_warnings.h"

#include <gtest/gtest.h>

#include "core/product_flags.h"

namespace qs::builder {
namespace {

TEST(ProjectWarnings, FolderRightsForEveryoneAreNamed) {
  ProductSettings settings;
  EXPECT_TRUE(ProjectWarnings(settings).empty());
  settings.ProductFlags = kFlagGrantDirectoryRights | kFlagGrantSharedDirRights;
  const std::vector<std::string> warnings = ProjectWarnings(settings);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].rfind("options.grant_directory_rights: ", 0), 0u) << warnings[0];
  EXPECT_NE(warnings[0].find("Uninstall.DAT"), std::string::npos) << warnings[0];
  EXPECT_EQ(warnings[1].rfind("options.grant_shared_dir_rights: ", 0), 0u) << warnings[1];
}

}  // namespace
}  // namespace qs::builder
