#pragma once
// Writing one file association under HKEY_CLASSES_ROOT: the extension's key names the file
// type (the class), whose key holds the description, the icon and a verb with its command.
// Every default value replaced keeps the old one in the backup value beside it, for the
// uninstaller.
#include <string>

namespace qs {

// One association, its texts decoded, the icon and command already expanded.
struct AssociationRequest {
  std::wstring extension;  // with its leading '.'
  // The file type. Empty: the type the extension already has. "!" + name: that type, or the
  // name when the extension has none.
  std::wstring label;
  std::wstring description;
  std::wstring verb;      // empty: no verb is written
  std::wstring verbText;  // the verb's menu text
  std::wstring command;
  std::wstring icon;  // empty: no icon
  bool defaultVerb = false;
};

enum class AssociationOutcome {
  kAssociated,
  kExtensionInaccessible,  // the extension's key could not be opened; nothing was written
  kNoLabel,  // no label given and the extension has no type (or no key); nothing was written
  kFailed,   // written in part (or not at all); the uninstaller undoes the rest
};

struct AssociationResult {
  AssociationOutcome outcome = AssociationOutcome::kFailed;
  std::wstring className;  // the label used (set unless nothing was written)
  bool extensionCreated = false;
  bool classCreated = false;
  bool iconCreated = false;  // the class's "DefaultIcon"
};

// Writes the association. `backupName` names the backup values. Keys made here get the
// default security of where they are made.
AssociationResult WriteAssociation(const AssociationRequest& request,
                                   const std::wstring& backupName);

}  // namespace qs
