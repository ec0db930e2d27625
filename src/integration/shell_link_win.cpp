#include "integration/shell_link_win.h"

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include "base/com_reference_win.h"
#include "base/file_redirection_win.h"
#include "base/text_win.h"
#include "core/directory_checks_win.h"
#include "core/target_path.h"
#include "integration/shortcut_rules.h"

namespace qs {
namespace {

// The shell's link object, named here so that the program needs no GUID library.
constexpr CLSID kShellLinkClass = {
    0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

DWORD ErrorOf(HRESULT result) {
  if (HRESULT_FACILITY(result) == FACILITY_WIN32) return HRESULT_CODE(result);
  return static_cast<DWORD>(result);
}

}  // namespace

std::wstring ShellLinkFile(const std::wstring& path) {
  return std::wstring(AsWide(WithLinkExtension(AsU16(path))));
}

DWORD CreateShellLink(const ShellLinkRequest& request, std::vector<std::wstring>* createdFolders) {
  ComReference<IShellLinkW> link;
  HRESULT result = ::CoCreateInstance(kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER,
                                      __uuidof(IShellLinkW), link.ReceiveVoid());
  if (FAILED(result)) return ErrorOf(result);

  link->SetPath(request.target.c_str());
  link->SetIconLocation((request.icon.empty() ? request.target : request.icon).c_str(), 0);
  if (!request.arguments.empty()) link->SetArguments(request.arguments.c_str());
  // Always set: a new link's own show command is not dependable (Wine's came back hidden).
  link->SetShowCmd(request.showCommand);
  const std::wstring folder(AsWide(LinkWorkingDirectory(AsU16(request.workingDirectory))));
  if (!folder.empty()) link->SetWorkingDirectory(folder.c_str());

  ComReference<IPersistFile> file;
  result = link->QueryInterface(__uuidof(IPersistFile), file.ReceiveVoid());
  if (FAILED(result)) return ErrorOf(result);

  const std::wstring path = ShellLinkFile(request.path);
  std::vector<std::wstring> created;
  const std::wstring parent(AsWide(FolderPart(AsU16(path))));
  if (!parent.empty()) {
    const DWORD error = CreateDirectoryTree(parent, created);
    if (createdFolders != nullptr) *createdFolders = created;
    if (error != 0) return error;
  }
  result = file->Save(FileSystemPath(path).c_str(), TRUE);
  return result == S_OK ? 0 : ErrorOf(result);
}

}  // namespace qs
