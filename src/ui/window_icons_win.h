#pragma once
// The icons the program's windows carry: the program's own, or, for an uninstaller whose
// product brought one, the "uninstall.ico" beside its record.
#include <windows.h>

#include <string>

namespace qs {

// Takes the icons from an .ico file from now on; a file that cannot be read leaves the
// program's own. Windows already open keep theirs until SetWindowIcons is called for them.
void UseIconFile(const std::wstring& path);

// Gives `window` the large and small icons.
void SetWindowIcons(HWND window);

}  // namespace qs
