#include "integration/registry_key_win.h"

#include "base/registry_delete_win.h"
#include "base/registry_read_win.h"
#include "base/registry_view_win.h"
#include "base/text_win.h"
#include "integration/all_users_registry_win.h"

namespace qs {
namespace {

struct RootRow {
  RegistryRoot root;
  HKEY handle;
  const wchar_t* longName;
};

const RootRow kRootTable[] = {
    {RegistryRoot::kLocalMachine, HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE"},
    {RegistryRoot::kCurrentUser, HKEY_CURRENT_USER, L"HKEY_CURRENT_USER"},
    {RegistryRoot::kClassesRoot, HKEY_CLASSES_ROOT, L"HKEY_CLASSES_ROOT"},
    {RegistryRoot::kUsers, HKEY_USERS, L"HKEY_USERS"},
    {RegistryRoot::kCurrentConfig, HKEY_CURRENT_CONFIG, L"HKEY_CURRENT_CONFIG"},
    {RegistryRoot::kDynData, HKEY_DYN_DATA, L"HKEY_DYN_DATA"},
};

std::wstring LongNameOf(HKEY root) {
  for (const RootRow& row : kRootTable) {
    if (row.handle == root) return row.longName;
  }
  return {};
}

bool Gone(LONG status) {
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ||
         status == ERROR_PATH_NOT_FOUND;
}

bool ValueExists(HKEY key, const std::wstring& name) {
  return ::RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

}  // namespace

REGSAM ProductRegistryView(uint32_t bitness) {
  return bitness == 1 ? KEY_WOW64_64KEY : 0;
}

HKEY RootKeyOf(RegistryRoot root) {
  for (const RootRow& row : kRootTable) {
    if (row.root == root) return row.handle;
  }
  return nullptr;
}

KeyOpened RegistryKey::OpenFrom(HKEY base, std::wstring baseName, std::wstring_view subkey,
                                uint32_t flags) {
  const std::wstring path(subkey);
  UniqueRegKey opened;
  DWORD disposition = REG_OPENED_EXISTING_KEY;
  LONG status;
  if ((flags & kKeyOpenOnly) != 0) {
    status = ::RegOpenKeyExW(base, path.c_str(), 0, InProgramView(access_), opened.Receive());
  } else {
    status = ::RegCreateKeyExW(base, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               InProgramView(access_), nullptr, opened.Receive(), &disposition);
  }
  error_ = status;
  if (status != ERROR_SUCCESS) {
    ::SetLastError(static_cast<DWORD>(status));
    return KeyOpened::kFailed;
  }
  std::wstring name = std::move(baseName);
  if (!path.empty()) name += path + L"\\";
  if ((flags & kKeyKeepParent) != 0 && key_) kept_.push_back({std::move(key_), std::move(name_)});
  key_ = std::move(opened);
  name_ = std::move(name);
  return disposition == REG_CREATED_NEW_KEY ? KeyOpened::kCreated : KeyOpened::kExisted;
}

KeyOpened RegistryKey::Open(HKEY root, std::wstring_view subkey, uint32_t flags) {
  return OpenFrom(root, LongNameOf(root) + L"\\", subkey, flags);
}

KeyOpened RegistryKey::OpenBelow(std::wstring_view subkey, uint32_t flags) {
  if (!key_) {
    error_ = ERROR_INVALID_HANDLE;
    ::SetLastError(ERROR_INVALID_HANDLE);
    return KeyOpened::kFailed;
  }
  return OpenFrom(key_.Get(), name_, subkey, flags);
}

KeyOpened RegistryKey::OpenPath(std::string_view path, uint32_t flags) {
  const std::optional<RegistryKeyPath> key = ParseRegistryKeyPath(path);
  HKEY root = key ? RootKeyOf(key->root) : nullptr;
  if (root == nullptr) {
    error_ = ERROR_BAD_PATHNAME;
    ::SetLastError(ERROR_BAD_PATHNAME);
    return KeyOpened::kFailed;
  }
  return Open(root, Widen(key->subkey), flags);
}

void RegistryKey::Close() {
  key_.Reset();
  name_.clear();
  if (kept_.empty()) return;
  key_ = std::move(kept_.back().key);
  name_ = std::move(kept_.back().name);
  kept_.pop_back();
}

LONG RegistryKey::Write(std::wstring_view name, DWORD type, const void* data, DWORD size) {
  if (!key_) return ERROR_INVALID_HANDLE;
  const std::wstring valueName(name);
  return ::RegSetValueExW(key_.Get(), valueName.c_str(), 0, type, static_cast<const BYTE*>(data),
                          size);
}

LONG RegistryKey::WriteText(std::string_view name, std::string_view text, uint32_t flags) {
  if ((flags & kWriteBinary) != 0) {
    if (text.empty() && (flags & kWriteDeleteWhenEmpty) != 0) return DeleteValue(Widen(name));
    return Write(Widen(name), REG_BINARY, text.data(), static_cast<DWORD>(text.size()));
  }
  return WriteText(Widen(name), Widen(text), flags);
}

LONG RegistryKey::WriteText(std::wstring_view name, std::wstring_view text, uint32_t flags) {
  if (text.empty() && (flags & kWriteDeleteWhenEmpty) != 0) return DeleteValue(name);
  const std::wstring data(text);
  if ((flags & kWriteBinary) != 0) {
    return Write(name, REG_BINARY, data.data(), static_cast<DWORD>(data.size() * sizeof(wchar_t)));
  }
  return Write(name, (flags & kWriteExpand) != 0 ? REG_EXPAND_SZ : REG_SZ, data.c_str(),
               static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

bool RegistryKey::HasValue(std::wstring_view name) const {
  return key_ && ValueExists(key_.Get(), std::wstring(name));
}

std::wstring RegistryKey::ReadText(std::wstring_view name, std::wstring_view fallback) const {
  std::wstring value;
  if (key_ && ReadKeyText(key_.Get(), std::wstring(name).c_str(), value)) return value;
  return std::wstring(fallback);
}

LONG RegistryKey::DeleteValue(std::wstring_view name) {
  if (!key_) return ERROR_INVALID_HANDLE;
  return ::RegDeleteValueW(key_.Get(), std::wstring(name).c_str());
}

LONG RegistryKey::DeleteSubkey(std::wstring_view name) {
  if (!key_) return ERROR_INVALID_HANDLE;
  // The open key already lies in its view; the subkey is asked for in the same one.
  return DeleteEmptyRegistryKey(key_.Get(), name, access_ & kRegistryViewBits);
}

std::vector<std::wstring> RegistryKey::Subkeys() const {
  std::vector<std::wstring> names;
  if (!key_) return names;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];  // the longest key name the registry allows, and its zero
    DWORD length = 256;
    const LONG status =
        ::RegEnumKeyExW(key_.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

std::vector<UserRegistryResult> CreateKeyForAllUsers(std::wstring_view subkey, REGSAM view) {
  std::vector<UserRegistryResult> results;
  for (const UserHive& hive : LoadedUserHives(view)) {
    UserRegistryResult& result = results.emplace_back();
    result.user = hive.identifier;
    RegistryKey key(kAllUsersReadAccess | view);
    result.key = key.Open(hive.key.Get(), subkey);
    result.status = key.Error();
  }
  return results;
}

std::vector<UserRegistryResult> WriteValueForAllUsers(std::wstring_view subkey,
                                                      std::wstring_view name, DWORD type,
                                                      const std::vector<uint8_t>& data,
                                                      REGSAM view) {
  std::vector<UserRegistryResult> results;
  for (const UserHive& hive : LoadedUserHives(view)) {
    UserRegistryResult& result = results.emplace_back();
    result.user = hive.identifier;
    RegistryKey key(kAllUsersWriteAccess | view);
    result.key = key.Open(hive.key.Get(), subkey);
    if (result.key == KeyOpened::kFailed) {
      result.status = key.Error();
      continue;
    }
    result.valueExisted = key.HasValue(name);
    result.status = key.Write(name, type, data.data(), static_cast<DWORD>(data.size()));
  }
  return results;
}

bool AllSucceeded(const std::vector<UserRegistryResult>& results) {
  for (const UserRegistryResult& result : results) {
    if (result.status != ERROR_SUCCESS) return false;
  }
  return true;
}

LONG DeleteValueAtPath(std::string_view path, REGSAM view) {
  const std::optional<RegistryValuePath> value = ParseRegistryValuePath(path);
  if (!value) return ERROR_BAD_PATHNAME;
  const std::wstring subkey = Widen(value->subkey);
  const std::wstring name = Widen(value->valueName);
  if (value->root == RegistryRoot::kAllUsers) {
    return DeleteValueForAllUsers(subkey, name, view) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
  }
  const LONG status = DeleteRegistryValue(RootKeyOf(value->root), subkey, name, view);
  return Gone(status) ? ERROR_SUCCESS : status;
}

}  // namespace qs
