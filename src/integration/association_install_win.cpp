#include "integration/association_install_win.h"

#include <windows.h>

#include "base/handle_win.h"
#include "base/registry_delete_win.h"
#include "base/registry_read_win.h"
#include "base/registry_view_win.h"

namespace qs {
namespace {

// Query, set, create and enumerate, and READ_CONTROL: what an association needs of its keys.
// No more: the keys are the system's and other programs' as often as ours.
constexpr REGSAM kAssociationAccess = 0x2000F;

// The view is the one the uninstaller opens the keys in (association_removal_win.cpp). On
// 64-bit Windows extensions and file types are shared by both views, so a 32-bit and a 64-bit
// program see the same keys.
LONG OpenKey(HKEY parent, const std::wstring& name, UniqueRegKey& key) {
  return ::RegOpenKeyExW(parent, name.c_str(), 0, InProgramView(kAssociationAccess), key.Receive());
}

// Opens the key, or creates it with no security descriptor of its own: it inherits that of
// where it is made. Run as an administrator, HKEY_CLASSES_ROOT writes land in
// HKLM\Software\Classes, whose keys only administrators may change; a key there that users
// could change would let any user choose what an administrator runs by opening a file.
LONG CreateKey(HKEY parent, const std::wstring& name, UniqueRegKey& key, bool* created = nullptr) {
  DWORD disposition = 0;
  const LONG status =
      ::RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        InProgramView(kAssociationAccess), nullptr, key.Receive(), &disposition);
  if (created != nullptr) *created = status == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
  return status;
}

bool SetText(HKEY key, const std::wstring& name, const std::wstring& value) {
  const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  return ::RegSetValueExW(key, name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()), bytes) == ERROR_SUCCESS;
}

std::wstring DefaultText(HKEY key) {
  std::wstring value;
  ReadKeyText(key, L"", value);
  return value;
}

std::wstring Lowered(std::wstring text) {
  if (!text.empty()) ::CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// The key's default value becomes `value`. A different value that was there (compared without
// regard to case) goes to the backup value first; an equal one does not, so that running the
// installation again never puts its own value in the backup. Nothing is overwritten when the
// backup cannot be written.
bool SetWithBackup(HKEY key, const std::wstring& value, const std::wstring& backupName) {
  const std::wstring old = DefaultText(key);
  if (!old.empty() && Lowered(old) != Lowered(value) && !SetText(key, backupName, old)) {
    return false;
  }
  return SetText(key, L"", value);
}

bool SetSubkeyWithBackup(HKEY parent, const std::wstring& name, const std::wstring& value,
                         const std::wstring& backupName, bool* created = nullptr) {
  UniqueRegKey key;
  return CreateKey(parent, name, key, created) == ERROR_SUCCESS &&
         SetWithBackup(key.Get(), value, backupName);
}

bool IsOpenVerb(const std::wstring& verb) {
  return Lowered(verb) == L"open";
}

// The class key's contents. True when the verb's command was written, or when there is no
// verb to write.
bool WriteClass(HKEY classKey, const AssociationRequest& request, bool labelGiven,
                const std::wstring& backupName, bool& iconCreated) {
  if (labelGiven && !request.description.empty()) {
    SetWithBackup(classKey, request.description, backupName);
  }
  if (!request.icon.empty()) {
    SetSubkeyWithBackup(classKey, L"DefaultIcon", request.icon, backupName, &iconCreated);
  }
  // Without a verb, "shell" itself would take the verb's text and command.
  if (request.verb.empty()) return true;

  UniqueRegKey shell;
  if (CreateKey(classKey, L"shell", shell) != ERROR_SUCCESS) return false;
  if (request.defaultVerb) SetWithBackup(shell.Get(), request.verb, backupName);
  UniqueRegKey verb;
  if (CreateKey(shell.Get(), request.verb, verb) != ERROR_SUCCESS) return false;
  // The menu text of a verb the type already had is kept in the backup as well: the uninstaller
  // puts it back with the command.
  SetWithBackup(verb.Get(), request.verbText, backupName);
  return SetSubkeyWithBackup(verb.Get(), L"command", request.command, backupName);
}

}  // namespace

AssociationResult WriteAssociation(const AssociationRequest& request,
                                   const std::wstring& backupName) {
  AssociationResult result;
  std::wstring label = request.label;
  const bool bang = !label.empty() && label.front() == L'!';
  bool labelGiven = !label.empty() && !bang;

  {
    UniqueRegKey extension;
    const LONG opened = label.empty() ? OpenKey(HKEY_CLASSES_ROOT, request.extension, extension)
                                      : CreateKey(HKEY_CLASSES_ROOT, request.extension, extension,
                                                  &result.extensionCreated);
    if (opened != ERROR_SUCCESS && !labelGiven) {
      // An extension the system has no key for has no type to take: nothing names the label.
      result.outcome = opened == ERROR_FILE_NOT_FOUND && label.empty()
                           ? AssociationOutcome::kNoLabel
                           : AssociationOutcome::kExtensionInaccessible;
      return result;
    }
    if (opened == ERROR_SUCCESS) {
      if (!labelGiven) {
        const std::wstring existing = DefaultText(extension.Get());
        if (!existing.empty()) {
          label = existing;
        } else if (bang && label.size() > 1) {
          label.erase(0, 1);
          labelGiven = true;
        } else {
          // A lone "!" names no type either: an empty name would be HKEY_CLASSES_ROOT itself.
          result.outcome = AssociationOutcome::kNoLabel;
          extension.Reset();
          if (result.extensionCreated) DeleteEmptyRegistryKey(HKEY_CLASSES_ROOT, request.extension);
          result.extensionCreated = false;
          return result;
        }
      }
      if (labelGiven) SetWithBackup(extension.Get(), label, backupName);
      if (IsOpenVerb(request.verb)) {
        UniqueRegKey progids;
        if (CreateKey(extension.Get(), L"OpenWithProgids", progids) == ERROR_SUCCESS) {
          SetText(progids.Get(), label, L"");
        }
      }
    }
  }

  result.className = label;
  UniqueRegKey classKey;
  if (CreateKey(HKEY_CLASSES_ROOT, label, classKey, &result.classCreated) != ERROR_SUCCESS) {
    return result;
  }
  if (WriteClass(classKey.Get(), request, labelGiven, backupName, result.iconCreated)) {
    result.outcome = AssociationOutcome::kAssociated;
  }
  return result;
}

}  // namespace qs
