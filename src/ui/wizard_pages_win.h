#pragma once
// The modal wizard pages as dialogs of the program's resources.
#include <windows.h>

#include "ui/user_interface_win.h"

namespace qs {

// Runs the page over `owner` until it ends. A page that cannot be shown (no display, no
// resource) ends as Cancel.
PageResult RunWizardPage(const PageRequest& request, HWND owner);

}  // namespace qs
