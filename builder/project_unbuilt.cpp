// The project keys behind what the installer program cannot do yet: a project that gives one
// is refused with the key's line, since the installer would refuse the product.
#include <string>
#include <string_view>

#include "builder/project_sections.h"
#include "core/unbuilt_features.h"

namespace qs::builder::project {
namespace {

struct FeatureKeys {
  uint32_t feature;
  // The keys that can ask for the feature, as dotted paths; the first one given is named.
  std::initializer_list<std::string_view> keys;
};

// None today: every feature the settings can ask for is built.
const std::initializer_list<FeatureKeys> kFeatureKeys = {};

std::string NotSupported(uint32_t feature) {
  return std::string(UnbuiltFeatureName(feature)) +
         " are not supported by this version of the installer program";
}

}  // namespace

void RefuseUnbuiltSettings(Table& root, const ProductSettings& s) {
  const uint32_t features = UnbuiltFeaturesOf(s);
  for (const FeatureKeys& entry : kFeatureKeys) {
    if ((features & entry.feature) == 0) continue;
    for (std::string_view key : entry.keys) {
      const toml::node* node = root.raw().at_path(key).node();
      if (node == nullptr) continue;
      root.loader().Fail(LineOf(*node), std::string(key), NotSupported(entry.feature));
      return;
    }
    // Every feature is off unless a key turns it on, so a key was given; name the feature
    // even so.
    root.loader().Fail(root.line(), "", NotSupported(entry.feature));
    return;
  }
}

void RefuseUnbuiltEntry(Table& group, uint32_t kind) {
  const uint32_t feature = UnbuiltFeatureOfEntry(kind);
  if (feature != 0) group.Fail("kind", NotSupported(feature));
}

}  // namespace qs::builder::project
