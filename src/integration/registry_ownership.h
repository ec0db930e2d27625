#pragma once
// Which keys and values named by a registry script an installation may count as the product's
// own, so that its uninstallation removes those and nothing that was there before it. Keys and
// values are compared by root and path without regard to ASCII case.
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "integration/registry_script.h"

namespace qs {

// A key's identity: root and path. One user's copy of an all-users key is that user's key below
// HKEY_USERS (root kUsers, path "<identifier>\\<subkey>"), as a record for that user alone
// names it.
std::string KeyIdentity(RegistryRoot root, std::string_view subkey);
std::string UserKeyIdentity(std::string_view user, std::string_view subkey);

class RegistryOwnership {
 public:
  // What a previous installation of the product recorded as its own: the keys of the key
  // records and the values of the value records of its [Registry2].
  void AddRecordedScript(std::string_view script);

  void AddKey(std::string identity);
  void AddValue(std::string keyIdentity, std::string_view valueName);

  bool OwnsKey(const std::string& identity) const;
  bool OwnsValue(const std::string& keyIdentity, std::string_view valueName) const;
  // One user's copy of an all-users key or value: owned for that user or for all users.
  bool OwnsUserKey(std::string_view user, std::string_view subkey) const;
  bool OwnsUserValue(std::string_view user, std::string_view subkey,
                     std::string_view valueName) const;

 private:
  std::set<std::string> keys_;
  std::set<std::pair<std::string, std::string>> values_;
};

}  // namespace qs
