#pragma once
// What a project may ask for but should be told about: the installer is built, and each
// warning is shown to whoever builds it.
#include <string>
#include <vector>

#include "core/product_settings.h"

namespace qs::builder {

// One sentence per risky setting, naming the project key; none for a project without them.
std::vector<std::string> ProjectWarnings(const ProductSettings& settings);

}  // namespace qs::builder
