#include "integration/registry_ownership.h"

#include <optional>

#include "base/text.h"

namespace qs {
namespace {

std::string_view RootTag(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::kLocalMachine:
      return "hklm";
    case RegistryRoot::kCurrentUser:
      return "hkcu";
    case RegistryRoot::kClassesRoot:
      return "hkcr";
    case RegistryRoot::kUsers:
      return "hku";
    case RegistryRoot::kCurrentConfig:
      return "hkcc";
    case RegistryRoot::kDynData:
      return "hkdd";
    case RegistryRoot::kAllUsers:
      break;
  }
  return "hkau";
}

}  // namespace

std::string KeyIdentity(RegistryRoot root, std::string_view subkey) {
  return std::string(RootTag(root)) + "\\" + AsciiLower(subkey);
}

std::string UserKeyIdentity(std::string_view user, std::string_view subkey) {
  return KeyIdentity(RegistryRoot::kUsers, std::string(user) + "\\" + std::string(subkey));
}

void RegistryOwnership::AddRecordedScript(std::string_view script) {
  for (const std::vector<std::string>& record : SplitRegistryScript(script)) {
    if (record.size() == kKeyRecordFields) {
      const std::optional<RegistryKeyPath> key = ParseRegistryKeyPath(record[0]);
      if (key) AddKey(KeyIdentity(key->root, key->subkey));
    } else if (record.size() == kValueRecordFields) {
      const std::optional<RegistryKeyPath> key = ParseRegistryKeyPath(record[kValueKeyField]);
      if (key) AddValue(KeyIdentity(key->root, key->subkey), record[kValueNameField]);
    }
  }
}

void RegistryOwnership::AddKey(std::string identity) {
  keys_.insert(std::move(identity));
}

void RegistryOwnership::AddValue(std::string keyIdentity, std::string_view valueName) {
  values_.emplace(std::move(keyIdentity), AsciiLower(valueName));
}

bool RegistryOwnership::OwnsKey(const std::string& identity) const {
  return keys_.count(identity) != 0;
}

bool RegistryOwnership::OwnsValue(const std::string& keyIdentity,
                                  std::string_view valueName) const {
  return values_.count({keyIdentity, AsciiLower(valueName)}) != 0;
}

bool RegistryOwnership::OwnsUserKey(std::string_view user, std::string_view subkey) const {
  return OwnsKey(UserKeyIdentity(user, subkey)) ||
         OwnsKey(KeyIdentity(RegistryRoot::kAllUsers, subkey));
}

bool RegistryOwnership::OwnsUserValue(std::string_view user, std::string_view subkey,
                                      std::string_view valueName) const {
  return OwnsValue(UserKeyIdentity(user, subkey), valueName) ||
         OwnsValue(KeyIdentity(RegistryRoot::kAllUsers, subkey), valueName);
}

}  // namespace qs
