// The registry phase of an installation: the product's own key, then the product's registry
// script, record by record. What the uninstaller is left to remove is only what this run made
// (or the previous installation of the product recorded as made): a key or value that was there
// before stays when the product goes.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "base/file_win.h"
#include "base/handle_win.h"
#include "base/registry_read_win.h"
#include "base/registry_view_win.h"
#include "base/system_error_win.h"
#include "base/text.h"
#include "base/text_win.h"
#include "core/install_phases_win.h"
#include "core/product_win.h"
#include "core/target_path.h"
#include "integration/path_variables_win.h"
#include "integration/registry_data.h"
#include "integration/registry_key_win.h"
#include "integration/registry_ownership.h"
#include "integration/registry_script.h"
#include "uninstall/record_digest_win.h"
#include "uninstall/uninstall_key_win.h"
#include "uninstall/uninstall_record.h"
#include "uninstall/uninstall_record_win.h"

namespace qs {
namespace {

// Far beyond any real record, as the uninstaller's own limit.
constexpr uint64_t kPreviousRecordLimit = 16u * 1024 * 1024;

// What the previous installation of this product (its registration, by the same key name)
// recorded as its own.
struct PreviousRegistry {
  std::string productRegistry;
  std::string registry2Text;
};

struct ScriptWork {
  InstallRun& run;
  REGSAM view;
  RegistryOwnership owned;
  std::string recorded;  // the [Registry2] records for the uninstaller
};

// The product's key name without the backslashes and spaces around it, as the uninstaller
// trims it.
std::string_view TrimmedKeyName(std::string_view name) {
  const size_t first = name.find_first_not_of("\\ ");
  if (first == std::string_view::npos) return {};
  return name.substr(first, name.find_last_not_of("\\ ") - first + 1);
}

// The previous record's [Registry2], when the record is the one its registration's digest
// describes: the record lies in a folder users may write to, and a line planted there must not
// make a key that was there before count as the product's.
std::string PreviousScript(HKEY registration) {
  std::wstring location;
  std::wstring subdir;
  ReadKeyText(registration, L"InstallLocation", location);
  ReadKeyText(registration, L"UninstallSubdir", subdir);
  std::u16string folder(AsU16(location));
  if (!subdir.empty()) folder = JoinPath(folder, AsU16(subdir));
  if (location.empty() || !IsRootedPath(folder) || HasDotComponent(folder)) return {};

  InputFile file;
  if (!file.Open(std::wstring(AsWide(JoinPath(folder, kUninstallRecordName)))) ||
      file.Size() > kPreviousRecordLimit) {
    return {};
  }
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  if (!bytes.empty() && !file.ReadAt(0, bytes.data(), bytes.size())) return {};
  if (CheckRecordDigest(StoredRecordDigest(registration), RecordDigestOf(bytes)) !=
      RecordDigestCheck::kMatches) {
    return {};
  }
  return ParseUninstallRecord(bytes).registry2Text;
}

PreviousRegistry ReadPreviousRegistry() {
  PreviousRegistry previous;
  const std::u16string& keyName = Product().uninstallKeyName;
  if (keyName.empty()) return previous;
  UniqueRegKey registration;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, UninstallKeyPathOf(keyName).c_str(), 0,
                      InProgramView(KEY_READ), registration.Receive()) != ERROR_SUCCESS) {
    return previous;
  }
  previous.productRegistry = ReadUninstallKeyText(registration.Get(), L"ProductRegistry");
  previous.registry2Text = PreviousScript(registration.Get());
  return previous;
}

// "Software\\N" in every user's hive, then in HKLM. The uninstaller deletes the key of
// "ProductRegistry" with all it holds, in HKLM and every user's hive: it is recorded only when
// this run made it in HKLM, or the previous installation recorded it (a reinstallation over the
// product's own key).
void CreateProductKey(ScriptWork& work, const std::string& previousKey) {
  const std::string& name = Product().ProductRegistry;
  if (name.empty()) return;
  const std::string subkey = "Software\\" + name;
  const std::string trimmed = "Software\\" + std::string(TrimmedKeyName(name));
  const std::wstring path = Widen(subkey);
  for (const UserRegistryResult& user : CreateKeyForAllUsers(path, work.view)) {
    if (user.key == KeyOpened::kCreated) {
      work.owned.AddKey(UserKeyIdentity(Narrow(user.user), trimmed));
    }
  }
  RegistryKey key(kInstallWriteAccess | work.view);
  const KeyOpened opened = key.Open(HKEY_LOCAL_MACHINE, path);
  if (opened == KeyOpened::kFailed) {
    if (key.Error() != ERROR_SUCCESS) {
      work.run.failureSummary += u"Error creating registry keys at \\Software\\" + U16(name) +
                                 u"\r\nCode " + AsciiToUtf16(std::to_string(key.Error())) + u": " +
                                 SystemErrorU16(static_cast<DWORD>(key.Error())) + u"\r\n\r\n";
    }
    return;
  }
  const bool recordedBefore =
      !TrimmedKeyName(name).empty() &&
      EqualsIgnoreAsciiCase(TrimmedKeyName(previousKey), TrimmedKeyName(name));
  if (opened == KeyOpened::kCreated || recordedBefore) {
    work.run.productRegistry = name;
    work.owned.AddKey(KeyIdentity(RegistryRoot::kLocalMachine, trimmed));
  }
}

// An all-users record for the users whose hive got what it names: as written when that is every
// loaded user, else one record per such user, below HKEY_USERS.
void RecordForUsers(ScriptWork& work, std::vector<std::string> fields, const std::string& subkey,
                    const std::vector<std::string>& owners, size_t users) {
  if (owners.empty()) return;
  if (owners.size() == users) {
    work.recorded += FormatScriptRecord(fields);
    return;
  }
  for (const std::string& owner : owners) {
    fields[0] = "\\HKU\\" + owner + (subkey.empty() ? "" : "\\" + subkey);
    work.recorded += FormatScriptRecord(fields);
  }
}

// One field: a key to create; failures are not reported.
void CarryOutKeyRecord(ScriptWork& work, const std::vector<std::string>& fields) {
  const std::string& path = fields[0];
  if (path.empty()) return;
  const std::optional<RegistryKeyPath> key = ParseRegistryKeyPath(path);
  if (key && key->root == RegistryRoot::kAllUsers) {
    std::vector<std::string> owners;
    const std::vector<UserRegistryResult> results =
        CreateKeyForAllUsers(Widen(key->subkey), work.view);
    for (const UserRegistryResult& user : results) {
      const std::string id = Narrow(user.user);
      if (user.key == KeyOpened::kCreated) work.owned.AddKey(UserKeyIdentity(id, key->subkey));
      if (user.key != KeyOpened::kFailed && work.owned.OwnsUserKey(id, key->subkey)) {
        owners.push_back(id);
      }
    }
    RecordForUsers(work, fields, key->subkey, owners, results.size());
    return;
  }
  RegistryKey opened(kInstallWriteAccess | work.view);
  const KeyOpened result = opened.OpenPath(path);
  if (result == KeyOpened::kFailed) return;
  const std::string identity = KeyIdentity(key->root, key->subkey);
  if (result == KeyOpened::kCreated) work.owned.AddKey(identity);
  if (work.owned.OwnsKey(identity)) work.recorded += FormatScriptRecord(fields);
}

void CarryOutValueRecord(ScriptWork& work, const std::vector<std::string>& fields) {
  // Written only to be removed at uninstallation: the record is what counts.
  if (fields[kSkipAtInstallField] == "1") {
    work.recorded += FormatScriptRecord(fields);
    return;
  }
  const std::string& keyPath = fields[kValueKeyField];
  const std::string& valueName = fields[kValueNameField];
  const uint32_t type = RegistryTypeOf(fields[kValueTypeField]);
  const std::string& written = fields[kValueDataField];
  const std::vector<uint8_t> data = RegistryDataBytes(
      type, type == kRegistryText ? ExpandPathVariables(written) : written, DecodeAnsi);
  const std::wstring name = Widen(valueName);

  const std::optional<RegistryKeyPath> key = ParseRegistryKeyPath(keyPath);
  if (key && key->root == RegistryRoot::kAllUsers) {
    std::vector<std::string> owners;
    const std::vector<UserRegistryResult> results =
        WriteValueForAllUsers(Widen(key->subkey), name, type, data, work.view);
    for (const UserRegistryResult& user : results) {
      const std::string id = Narrow(user.user);
      if (user.key == KeyOpened::kCreated) work.owned.AddKey(UserKeyIdentity(id, key->subkey));
      if (user.status != ERROR_SUCCESS) continue;
      if (!user.valueExisted) work.owned.AddValue(UserKeyIdentity(id, key->subkey), valueName);
      if (work.owned.OwnsUserValue(id, key->subkey, valueName)) owners.push_back(id);
    }
    RecordForUsers(work, fields, key->subkey, owners, results.size());
    return;
  }

  RegistryKey opened(kInstallWriteAccess | work.view);
  const KeyOpened result = opened.OpenPath(keyPath);
  if (result == KeyOpened::kFailed) {
    work.run.failureSummary += u"Failed to create registry key: " + U16(keyPath) + u"\r\n";
    return;
  }
  const std::string identity = KeyIdentity(key->root, key->subkey);
  if (result == KeyOpened::kCreated) work.owned.AddKey(identity);
  const bool existed = opened.HasValue(name);
  const LONG status = opened.Write(name, type, data.data(), static_cast<DWORD>(data.size()));
  if (status != ERROR_SUCCESS) {
    work.run.failureSummary += u"Failed to create registry value \"" + U16(valueName) + u"\": " +
                               SystemErrorU16(static_cast<DWORD>(status)) + u"\r\n";
    return;
  }
  if (!existed) work.owned.AddValue(identity, valueName);
  if (work.owned.OwnsValue(identity, valueName)) work.recorded += FormatScriptRecord(fields);
}

}  // namespace

void WriteRegistryEntries(InstallRun& run) {
  const ProductSettings& product = Product();
  run.productRegistry.clear();
  run.registry2Text.clear();
  if (product.ProductRegistry.empty() && product.registryText.empty()) return;

  const PreviousRegistry previous = ReadPreviousRegistry();
  ScriptWork work{run, ProductRegistryView(product.Bitness), {}, {}};
  work.owned.AddRecordedScript(previous.registry2Text);
  CreateProductKey(work, previous.productRegistry);

  for (const ScriptRecord& record : SplitRegistryScriptRecords(product.registryText)) {
    if (record.fields.size() == kKeyRecordFields) {
      CarryOutKeyRecord(work, record.fields);
    } else if (record.fields.size() == kValueRecordFields) {
      CarryOutValueRecord(work, record.fields);
    } else {
      run.failureSummary += u"Illegal registry entry: " + U16(record.text) + u"\r\n";
    }
  }
  run.registry2Text = std::move(work.recorded);
}

}  // namespace qs
