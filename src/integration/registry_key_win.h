#pragma once
// The registry as the installation writes it: keys opened or created below a root, by a path
// that begins with a root between backslashes ("\\HKLM\\Software\\Maker"), or below the key
// open before; values written, read and deleted; and the same for every user's hive (the
// "\\HKAU\\" convention, integration/all_users_registry_win.h).
//
// New keys get the default security of their parent. An access list that let everyone change a
// key would let any user change what an administrator's programs read from the machine's hive,
// and what another user's programs read from that user's hive; a key in a user's hive is that
// user's already.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/handle_win.h"
#include "integration/registry_script.h"

namespace qs {

// Read, query, set value, create subkey, enumerate: what every installation write asks for.
inline constexpr REGSAM kInstallWriteAccess = 0x2000F;
// Below "\\HKAU\\": each hive is opened, and a key record's key created, for reading; a value
// record's key is opened for writing, and for asking whether the value is there already (what
// was there before the installation stays after its removal).
inline constexpr REGSAM kAllUsersReadAccess = 0x20009;
inline constexpr REGSAM kAllUsersWriteAccess = 0x20006 | KEY_QUERY_VALUE;

// The view of a product's registry entries: the 64-bit one for a 64-bit product (Bitness 1),
// otherwise none named, which InProgramView makes the 32-bit one.
REGSAM ProductRegistryView(uint32_t bitness);

// The handle of a root; null for the all-users root, which is no single key.
HKEY RootKeyOf(RegistryRoot root);

enum class KeyOpened {
  kFailed = 0,  // the error is in GetLastError() and RegistryKey::Error()
  kExisted = 1,
  kCreated = 2,
};

// Open flags.
inline constexpr uint32_t kKeyOpenOnly = 0x1;    // fail when the key does not exist
inline constexpr uint32_t kKeyKeepParent = 0x2;  // Close() returns to the key open before
// Text write flags.
inline constexpr uint32_t kWriteDeleteWhenEmpty = 0x1;
inline constexpr uint32_t kWriteBinary = 0x80;   // REG_BINARY: the text's bytes
inline constexpr uint32_t kWriteExpand = 0x100;  // REG_EXPAND_SZ

class RegistryKey {
 public:
  // `access` is used for every key this object opens (with the program's view added when it
  // names none).
  explicit RegistryKey(REGSAM access = kInstallWriteAccess) : access_(access) {}

  // Opens or creates `subkey` below `root`, or below the key open now. Without kKeyKeepParent
  // the key open now is closed first.
  KeyOpened Open(HKEY root, std::wstring_view subkey, uint32_t flags = 0);
  KeyOpened OpenBelow(std::wstring_view subkey, uint32_t flags = 0);
  // A path that begins with a root of the root table between backslashes ("\\HKLM\\...", any
  // case). A path without one fails with ERROR_BAD_PATHNAME (161); so does the all-users root,
  // which names no single key.
  KeyOpened OpenPath(std::string_view path, uint32_t flags = 0);

  // Closes the key open now and returns to the one kept by kKeyKeepParent, if any.
  void Close();

  bool IsOpen() const { return key_.Valid(); }
  HKEY Get() const { return key_.Get(); }
  // For messages: the long root name, the path and a final backslash.
  const std::wstring& Name() const { return name_; }
  // The system error of the last failed open.
  LONG Error() const { return error_; }

  // System error codes (ERROR_SUCCESS when done).
  LONG Write(std::wstring_view name, DWORD type, const void* data, DWORD size);
  // A text value: narrow ("|" convention) or wide; REG_SZ unless a flag says otherwise.
  LONG WriteText(std::string_view name, std::string_view text, uint32_t flags = 0);
  LONG WriteText(std::wstring_view name, std::wstring_view text, uint32_t flags = 0);
  bool HasValue(std::wstring_view name) const;
  // A text value (REG_SZ or REG_EXPAND_SZ, unexpanded); `fallback` when it is missing.
  std::wstring ReadText(std::wstring_view name, std::wstring_view fallback = {}) const;
  LONG DeleteValue(std::wstring_view name);
  // Deletes an empty subkey of the open key.
  LONG DeleteSubkey(std::wstring_view name);
  std::vector<std::wstring> Subkeys() const;

 private:
  struct Kept {
    UniqueRegKey key;
    std::wstring name;
  };

  KeyOpened OpenFrom(HKEY base, std::wstring baseName, std::wstring_view subkey, uint32_t flags);

  REGSAM access_;
  UniqueRegKey key_;
  std::wstring name_;
  std::vector<Kept> kept_;
  LONG error_ = ERROR_SUCCESS;
};

// What happened in one user's hive.
struct UserRegistryResult {
  std::wstring user;  // the profile's security identifier
  KeyOpened key = KeyOpened::kFailed;
  bool valueExisted = false;    // value writes: the value was there before
  LONG status = ERROR_SUCCESS;  // the failure, when there was one
};

// The all-users convention: `subkey` below the hive of every loaded user profile (LoadedUserHives
// in `view`). A key record's key is created with read access; a value's key is opened (created
// when missing) with write access and receives the value, or loses it when `deleteValue`.
std::vector<UserRegistryResult> CreateKeyForAllUsers(std::wstring_view subkey, REGSAM view);
std::vector<UserRegistryResult> WriteValueForAllUsers(std::wstring_view subkey,
                                                      std::wstring_view name, DWORD type,
                                                      const std::vector<uint8_t>& data,
                                                      REGSAM view);
// True when every user's result is a success.
bool AllSucceeded(const std::vector<UserRegistryResult>& results);

// Deletes a value given by its full path (ParseRegistryValuePath), in every user's hive for
// "HKAU"; a value or key that is not there counts as deleted. ERROR_BAD_PATHNAME for a path
// without a known root.
LONG DeleteValueAtPath(std::string_view path, REGSAM view);

}  // namespace qs
