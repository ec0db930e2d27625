#include "core/unbuilt_features.h"

#include "core/payload_entry.h"
#include "core/product_flags.h"

namespace qs {

std::string_view UnbuiltFeatureName(uint32_t feature) {
  switch (feature) {
    case kFeatureFonts:
      return "fonts";
    case kFeaturePackages:
      return "Windows Installer packages";
    case kFeatureApplets:
      return "control panel applets";
    case kFeatureComServers:
      return "COM servers";
    case kFeatureTypeLibraries:
      return "type libraries";
    case kFeatureDrivers:
      return "drivers";
    default:
      return {};
  }
}

uint32_t UnbuiltFeaturesOf(const ProductSettings&) {
  // Whatever the settings ask for is built; only payload entries may still need an unbuilt
  // feature (UnbuiltFeatureOfEntry).
  return 0;
}

uint32_t UnbuiltFeatureOfEntry(uint32_t kind) {
  switch (kind) {
    case kFontFile:
      return kFeatureFonts;
    case kSystemComServer:
      return kFeatureComServers;
    case kSystemTypeLibrary:
      return kFeatureTypeLibraries;
    case kDriverPackage:
      return kFeatureDrivers;
    case kMsiPackage:
      return kFeaturePackages;
    case kControlPanelApplet:
      return kFeatureApplets;
    default:
      return 0;
  }
}

std::string UnbuiltFeatureList(uint32_t features) {
  std::string list;
  uint32_t left = features & ((kLastUnbuiltFeature << 1) - 1);
  for (uint32_t bit = 1; bit <= kLastUnbuiltFeature; bit <<= 1) {
    if ((left & bit) == 0) continue;
    left &= ~bit;
    if (!list.empty()) list += left == 0 ? " and " : ", ";
    list += UnbuiltFeatureName(bit);
  }
  return list;
}

std::string UnbuiltFeaturesRefusal(uint32_t features, bool uninstalling) {
  return std::string(uninstalling ? "This product's uninstallation" : "This installer") +
         " asks for what this version of the installer program cannot do: " +
         UnbuiltFeatureList(features) + ".\r\n" +
         (uninstalling ? "Nothing was removed." : "Nothing was installed.");
}

}  // namespace qs
