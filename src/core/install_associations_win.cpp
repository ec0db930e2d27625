// The product's file associations, right after its registry entries: each one written under
// HKEY_CLASSES_ROOT and recorded for the uninstaller, each failure reported by its extension.
#include <windows.h>
// windows.h first
#include <shlobj.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_win.h"
#include "base/handle_win.h"
#include "base/registry_view_win.h"
#include "base/text_win.h"
#include "core/install_phases_win.h"
#include "core/product_win.h"
#include "core/target_path.h"
#include "integration/association_backup.h"
#include "integration/association_install_win.h"
#include "integration/path_variables_win.h"
#include "integration/shell_folders_win.h"
#include "uninstall/record_digest_win.h"
#include "uninstall/uninstall_key_win.h"
#include "uninstall/uninstall_record.h"
#include "uninstall/uninstall_record_win.h"

namespace qs {
namespace {

// The run's language as the settings name it.
std::string_view CurrentLanguageName() {
  const std::vector<std::string>& names = Product().languages.names;
  const size_t current = Texts().Current();
  return current < names.size() ? std::string_view(names[current]) : std::string_view();
}

AssociationRequest RequestOf(const FileAssociation& association) {
  AssociationRequest request;
  request.extension = Widen(association.extension);
  if (request.extension.empty() || request.extension.front() != L'.') {
    request.extension.insert(0, 1, L'.');
  }
  request.label = Widen(association.label);
  request.description = Widen(association.description);
  request.verb = Widen(association.verb);
  request.verbText = Widen(association.verbText);
  request.command = ExpandPathVariables(Widen(association.command));
  if (!association.icon.empty()) request.icon = ExpandPathVariables(Widen(association.icon));
  request.defaultVerb = (association.flags & 1) != 0;
  return request;
}

std::u16string Quoted(const std::wstring& extension) {
  return u"\"" + std::u16string(AsU16(extension)) + u"\".\r\n\r\n";
}

// The keys the installation created, by name without regard to case. A key one association
// created is the installation's for every later association that finds it there: two verbs of
// one new file type are both undone with it.
class CreatedKeys {
 public:
  // Notes `created` for `name`, and returns whether the installation created the key.
  bool Note(const std::wstring& name, bool created) {
    const std::wstring key = LowerCase(name);
    if (created) names_.insert(key);
    return names_.count(key) != 0;
  }

 private:
  static std::wstring LowerCase(std::wstring text) {
    if (!text.empty()) ::CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
  }
  std::set<std::wstring> names_;
};

// Far beyond any real record (as the uninstaller's limit).
constexpr uint64_t kPreviousRecordLimit = 16u * 1024 * 1024;

// The previous installation's Uninstall.DAT, when its registration's digest vouches for it: the
// file lies where users may be able to write.
bool ReadPreviousRecord(const InstallRun& run, UninstallRecord& record) {
  UniqueRegKey registration;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, UninstallKeyPathOf(Product().uninstallKeyName).c_str(), 0,
                      InProgramView(KEY_READ), registration.Receive()) != ERROR_SUCCESS) {
    return false;
  }
  InputFile file;
  if (!file.Open(std::wstring(AsWide(JoinPath(run.uninstallDir, kUninstallRecordName)))) ||
      file.Size() > kPreviousRecordLimit) {
    return false;
  }
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  if (!bytes.empty() && !file.ReadAt(0, bytes.data(), bytes.size())) return false;
  if (CheckRecordDigest(StoredRecordDigest(registration.Get()), RecordDigestOf(bytes)) !=
      RecordDigestCheck::kMatches) {
    return false;
  }
  record = ParseUninstallRecord(bytes);
  return true;
}

// Installed again over itself, the product finds the keys its earlier run created: they are
// still its own, and its uninstaller must still remove them.
void NotePreviouslyCreated(const InstallRun& run, CreatedKeys& extensions, CreatedKeys& classes,
                           CreatedKeys& icons) {
  UninstallRecord previous;
  if (!run.previousInstallExists || !ReadPreviousRecord(run, previous)) return;
  for (const RecordedAssociation& association : previous.associations) {
    extensions.Note(Widen(association.extension), association.extensionCreated);
    classes.Note(Widen(association.class_name), association.classCreated);
    icons.Note(Widen(association.class_name), association.iconCreated);
  }
}

}  // namespace

void CreateFileAssociations(InstallRun& run) {
  const ProductSettings& product = Product();
  if (product.associations.empty()) return;
  const std::string_view language = CurrentLanguageName();
  const std::wstring backupName(AsWide(AssociationBackupName(product.DisplayName)));
  CreatedKeys extensions;
  CreatedKeys classes;
  CreatedKeys icons;  // by the name of their class
  NotePreviouslyCreated(run, extensions, classes, icons);

  for (const FileAssociation& association : product.associations) {
    if ((!association.language.empty() && association.language != language) ||
        association.extension.empty()) {
      continue;
    }
    const AssociationRequest request = RequestOf(association);
    const AssociationResult result = WriteAssociation(request, backupName);
    switch (result.outcome) {
      case AssociationOutcome::kExtensionInaccessible:
        run.failureSummary += u"Association failed/key inaccessible:  " + Quoted(request.extension);
        continue;
      case AssociationOutcome::kNoLabel:
        run.failureSummary += u"Association failed/no label:  " + Quoted(request.extension);
        continue;
      case AssociationOutcome::kFailed:
        run.failureSummary += u"Failed to associate file type:  " + Quoted(request.extension);
        break;
      case AssociationOutcome::kAssociated:
        break;
    }
    RecordedAssociation recorded;
    recorded.extension = Narrow(request.extension);
    recorded.class_name = Narrow(result.className);
    recorded.verb = association.verb;
    recorded.extensionCreated = extensions.Note(request.extension, result.extensionCreated);
    recorded.classCreated = classes.Note(result.className, result.classCreated);
    recorded.iconCreated = icons.Note(result.className, result.iconCreated);
    run.associationLines.push_back(FormatAssociationLine(recorded));
  }
  NotifyShell(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

}  // namespace qs
