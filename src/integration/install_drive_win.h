#pragma once
// What the root shortcut asks of the drive a product is installed on.
#include <string_view>

#include "integration/shortcut_rules.h"

namespace qs {

// The drive's letter, whether it is removable, and the storage bus its device reports
// (IOCTL_STORAGE_QUERY_PROPERTY), without the system's "insert a disk" boxes.
InstallDriveFacts InstallDriveFactsOf(std::u16string_view path);

}  // namespace qs
