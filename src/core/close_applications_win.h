#pragma once
// Closing the product's programs that still run before files are replaced or removed: every
// top-level window that an entry of the auto-close list matches is asked to close, told to
// quit, named to the user until it is gone, or its process is ended.
#include <cstdint>
#include <vector>

#include "core/product_settings.h"

namespace qs {

// How long the windows asked to close or quit, and the processes ended, get to go before the
// run goes on. A program that ignores the request holds the run up no longer than this.
inline constexpr unsigned kCloseWaitMs = 5000;

// Handles each top-level window, in the system's order, by the first entry that takes part in
// `phase` (kCloseWhenInstalling, ...) and matches it. The windows of this process and of the
// system's own programs are never touched. Cancel in the question to the user cancels the
// run (CancelInstall).
void CloseApplications(const std::vector<AutoCloseEntry>& entries, uint8_t phase);

}  // namespace qs
