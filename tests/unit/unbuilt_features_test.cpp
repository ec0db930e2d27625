// The refusal names what the product asks for and this program cannot do, in one sentence.
#include "core/unbuilt_features.h"

#include <gtest/gtest.h>

#include "core/payload_entry.h"
#include "core/product_flags.h"

namespace qs {
namespace {

TEST(UnbuiltFeatures, TheRefusalListsEachFeatureOnce) {
  struct Case {
    uint32_t features;
    const char* list;
  };
  const Case cases[] = {
      {kFeatureFonts, "fonts"},
      {kFeatureFonts | kFeatureDrivers, "fonts and drivers"},
      {kFeatureFonts | kFeatureApplets | kFeatureDrivers,
       "fonts, control panel applets and drivers"},
      {0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UnbuiltFeatureList(c.features), c.list);
  EXPECT_EQ(UnbuiltFeaturesRefusal(kFeatureFonts, false),
            "This installer asks for what this version of the installer program cannot do: "
            "fonts.\r\nNothing was installed.");
  EXPECT_EQ(UnbuiltFeaturesRefusal(kFeatureDrivers, true),
            "This product's uninstallation asks for what this version of the installer program "
            "cannot do: drivers.\r\nNothing was removed.");
}

TEST(UnbuiltFeatures, SettingsWithoutThemAskForNothing) {
  ProductSettings settings;
  EXPECT_EQ(UnbuiltFeaturesOf(settings), 0u);
  // A background window and its full-screen form are built.
  settings.ProductFlags = kFlagFullScreenBackground;
  EXPECT_EQ(UnbuiltFeaturesOf(settings), 0u);
  settings.batches[kUninstallBatch2] = "echo";
  settings.shortcuts.emplace_back();
  settings.registryText = "\\HKCU\\Software\\Maker";
  EXPECT_EQ(UnbuiltFeaturesOf(settings), 0u);
  settings.firewallRules = "app.exe;App;0;";
  settings.ProductFlags |= kFlagGrantDirectoryRights | kFlagGrantSharedDirRights;
  settings.ProductFlags2 |= kFlags2RestorePoint;
  EXPECT_EQ(UnbuiltFeaturesOf(settings), 0u);
}

TEST(UnbuiltFeatures, EntriesNeedThemByKind) {
  EXPECT_EQ(UnbuiltFeatureOfEntry(kInstallFolderFile), 0u);
  EXPECT_EQ(UnbuiltFeatureOfEntry(kShortcutFile), 0u);
  EXPECT_EQ(UnbuiltFeatureOfEntry(kMsiPackage), kFeaturePackages);
  EXPECT_EQ(UnbuiltFeatureOfEntry(kSystemTypeLibrary), kFeatureTypeLibraries);
}

}  // namespace
}  // namespace qs
