// The crash report dialog of test runs: recorded, and answered from the answers file.
#include <algorithm>

#include "base/text.h"
#include "base/text_win.h"
#include "ui/recording_ui_win.h"
#include "ui/transcript_file_win.h"

namespace qs {

// crashreport <TAB> support name <TAB> report <TAB> "enabled"/"disabled" <TAB> answer <TAB>
// address <TAB> comments. The answer line is "inform", optionally followed by a blank and the
// address, and a tab and the comments; any other line, or none left, is Exit, and so is
// "inform" while the button is disabled: nothing is ever sent without a yes.
CrashReportResult RecordingUserInterface::ShowCrashReport(const CrashReportRequest& request) {
  CrashReportResult result;
  if (nextAnswer_ < answers_.size()) {
    std::string_view line = answers_[nextAnswer_++];
    constexpr std::string_view kInform = "inform";
    if (request.canInform && line.substr(0, kInform.size()) == kInform &&
        (line.size() == kInform.size() || line[kInform.size()] == ' ')) {
      result.inform = true;
      line.remove_prefix(std::min(line.size(), kInform.size() + 1));
      const size_t tab = line.find('\t');
      result.email = std::wstring(AsWide(Utf8ToUtf16(line.substr(0, tab))));
      if (tab != std::string_view::npos) {
        result.comments = std::wstring(AsWide(Utf8ToUtf16(line.substr(tab + 1))));
      }
    }
  }
  AppendTranscriptRecord(
      "crashreport",
      {request.supportName, request.report, request.canInform ? "enabled" : "disabled",
       result.inform ? "inform" : "exit", result.email, result.comments});
  return result;
}

}  // namespace qs
