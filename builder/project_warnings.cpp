#include "builder/project_warnings.h"

#include "core/product_flags.h"

namespace qs::builder {

std::vector<std::string> ProjectWarnings(const ProductSettings& s) {
  std::vector<std::string> warnings;
  // The folders then take every user's changes, and an administrator later runs what is in
  // them: the product's programs, and the uninstaller with the record it carries out.
  if ((s.ProductFlags & kFlagGrantDirectoryRights) != 0) {
    warnings.push_back(
        "options.grant_directory_rights: every user may change the installation folder, "
        "including its programs and the uninstall record (Uninstall.DAT) that an "
        "administrator later runs");
  }
  if ((s.ProductFlags & kFlagGrantSharedDirRights) != 0) {
    warnings.push_back(
        "options.grant_shared_dir_rights: every user may change the shared folder, including "
        "the programs an administrator later runs from it");
  }
  return warnings;
}

}  // namespace qs::builder
