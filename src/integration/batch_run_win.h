#pragma once
// The product's batches: a script run through the command interpreter with the path variables
// set, waited for, and optionally its console output copied into the installation log.
#include <string>
#include <string_view>

namespace qs {

// Where a batch's console output goes: into `log` under `title`.
struct BatchCapture {
  std::u16string_view title;
  std::u16string* log;
};

// Runs `script` as SETUPBAT.BAT and waits for it, letting the windows' messages run every
// 75 ms. The file goes into a folder of the run's own, made new under %Temp% and removed
// afterwards: the installer runs elevated, and a fixed name in a folder others can write to
// (the installation folder, a shared temporary folder) could be replaced between writing and
// running. The batch still works in the installation folder, or in %Temp% while that does not
// exist. `hidden` hides its window; its PAUSE lines are dropped when hidden or in automatic
// mode. Failures to write or start it are shown in an error box (not in automatic mode).
// True when it was written and started; a script of nothing but blanks and line ends is not
// run and gives true.
bool RunBatch(std::u16string_view script, bool hidden, const BatchCapture* capture = nullptr);

}  // namespace qs
