#include "core/shortcut_phase_win.h"

#include "base/file_win.h"
#include "base/system_error_win.h"
#include "base/text_win.h"
#include "core/install_steps_win.h"
#include "core/product_win.h"
#include "core/step_timing_win.h"
#include "core/target_path.h"
#include "files/removal_record.h"
#include "ui/user_interface_win.h"
#include "uninstall/uninstaller_copy_win.h"

namespace qs {

std::u16string NormalisedPath(std::u16string_view path) {
  if (path.empty()) return {};
  const std::wstring full = SystemFullPath(std::wstring(AsWide(path)));
  return full.empty() ? std::u16string(path) : std::u16string(AsU16(full));
}

bool MakeShortcutLink(ShortcutPhase& phase, const ShellLinkRequest& request,
                      std::vector<std::wstring>& createdFolders) {
  if (phase.showPaths) {
    Ui().ShowCurrentItem(ShellLinkFile(request.path));
    PumpMessages();
  }
  const DWORD error = CreateShellLink(request, &createdFolders);
  if (error == 0) return true;
  phase.run.failureSummary += std::u16string(AsU16(GetText(kTextCannotWriteFile))) + u" " +
                              std::u16string(AsU16(ShellLinkFile(request.path))) + u"\r\n" +
                              SystemErrorU16(error) + u"\r\n\r\n";
  return false;
}

void LogShortcutLine(ShortcutPhase& phase, std::u16string_view line) {
  if (!phase.logLines) return;
  if (!phase.logStarted) {
    Log(phase.run, u"\r\n");
    phase.logStarted = true;
  }
  Log(phase.run, line);
}

void RecordFileForRemoval(InstallRun& run, std::u16string_view path) {
  RecordForRemoval(run.removalList, run.recordedFolders, path, RemovalEntry::kFile);
}

void RecordFolderForRemoval(InstallRun& run, std::u16string_view folder) {
  RecordForRemoval(run.removalList, run.recordedFolders, folder, RemovalEntry::kFolder);
}

UninstallerLink UninstallerLinkOf(const InstallRun& run) {
  const ProductSettings& product = Product();
  UninstallerLink link;
  link.program = UninstallerPath(run);
  // The name the registration is kept under, as its UninstallString names it.
  link.arguments = u"/u:\"" + product.uninstallKeyName + u"\"";
  if (!product.uninstallerIcon.empty()) link.icon = JoinPath(run.uninstallDir, u"uninstall.ico");
  return link;
}

}  // namespace qs
