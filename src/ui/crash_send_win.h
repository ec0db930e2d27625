#pragma once
// Posts the crash report's form to the support address.
#include <string>
#include <string_view>
#include <vector>

#include "ui/crash_report.h"

namespace qs {

// Posts `fields` as a multipart form to `endpoint` (an http or https address) through WinHTTP,
// loaded from the system folder. True when the server answered; a failure is not shown.
bool SendForm(std::wstring_view endpoint, const std::vector<FormField>& fields);

}  // namespace qs
