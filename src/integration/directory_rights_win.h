#pragma once
// Full access for everyone to a folder the product installs into, for products whose users
// must change what is installed there. Everyone may then also replace the programs and the
// uninstall record in it; the builder warns of that when a project asks for it.
#include <windows.h>

#include <string_view>

namespace qs {

// Adds an entry to the folder's access list that grants the world identity GENERIC_ALL,
// inherited by its subfolders and files; the entries already there stay. 0, or the system
// error (ERROR_PATH_NOT_FOUND when the folder is not there).
DWORD GrantEveryoneFullAccess(std::u16string_view folder);

// The access list written: `oldAcl` (may be null) with that entry merged in. 0 or the system
// error; the caller frees *newAcl with LocalFree.
DWORD AddEveryoneFullAccess(PACL oldAcl, PACL* newAcl);

}  // namespace qs
