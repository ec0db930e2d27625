#pragma once
// What the crash report says about the process and the system, and the processor state of an
// exception, gathered at the time of the crash.
#include <windows.h>

#include <cstdint>

#include "ui/crash_report.h"

namespace qs {

// The exception's code, addresses and registers: the 32-bit set in the 32-bit build, the 64-bit
// set in the 64-bit one.
CrashInfo CrashInfoOf(const EXCEPTION_POINTERS& exception);

// The facts of the report. The call stack is walked from `context`'s frame.
CrashFacts GatherCrashFacts(const CONTEXT& context, uint32_t mainThreadId);

}  // namespace qs
