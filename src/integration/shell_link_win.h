#pragma once
// Shell links (.lnk files) made through the shell's link object. The calling thread must have
// initialised COM (the program's entry does, with OleInitialize).
#include <windows.h>

#include <string>
#include <vector>

namespace qs {

struct ShellLinkRequest {
  std::wstring path;  // the link's file; ".lnk" is added unless it already ends so
  std::wstring target;
  std::wstring arguments;         // none when empty
  std::wstring workingDirectory;  // none when empty; trimmed, "D:" stays a root
  std::wstring icon;              // empty: the target's own icon
  int showCommand = SW_SHOWNORMAL;
};

// Makes the link, with the folders above it that are missing; `createdFolders` receives those
// folders, outermost first, when it is given. 0, or the system error (a COM failure that
// carries none is returned as its HRESULT).
DWORD CreateShellLink(const ShellLinkRequest& request,
                      std::vector<std::wstring>* createdFolders = nullptr);

// The link file CreateShellLink writes for `path`.
std::wstring ShellLinkFile(const std::wstring& path);

}  // namespace qs
