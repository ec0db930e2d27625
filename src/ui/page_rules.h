#pragma once
// Rules of the wizard pages that need no window: which Start Menu folder names the shortcut
// page takes, where the summary page's check boxes go. (The folder page's sizes are
// FormatByteSize's, core/directory_rules.h.)
// The dialogs (*_win.cpp) only show what these decide.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

// Whether a Start Menu folder name (relative to the Programs folder) can be submitted: none
// of the characters / " < > | * ? : and ;, no leading backslash, no two backslashes in a
// row. An empty name is allowed, and so are backslashes between names ("Company\Product") and a
// trailing one.
bool IsUsableStartMenuFolder(std::u16string_view name);

// One of the summary page's check boxes, in dialog units.
struct SummaryBox {
  int id;            // 1023, 1025, 1027 or 1029
  uint32_t subject;  // its FinishChoice bit (core/install_run.h)
  int x, y, width, height;
  bool operator==(const SummaryBox&) const = default;
};

// The boxes of the FinishChoice bits in `shown`, top to bottom in the order 1025, 1023, 1029,
// 1027, 14 units apart, from a start point per layout: layout 1 at (102, 52), layout 0 at
// x 4 with the boxes centred on four rows, any other layout at (20, 78). Bits other than the
// four FinishChoice bits are ignored; no bit shown gives no boxes.
std::vector<SummaryBox> PlaceSummaryBoxes(uint32_t layout, uint32_t shown);

}  // namespace qs
