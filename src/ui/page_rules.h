#pragma once
// Rules of the wizard pages that need no window: how the folder page writes sizes, which
// Start Menu folder names the shortcut page takes, where the summary page's check boxes go.
// The dialogs (*_win.cpp) only show what these decide.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

// A size as the folder page's space lines show it, 1 KB = 1024 bytes: "%d bytes" below
// 1024 bytes, "%.2f KB" below 1 MiB, "%.2f MB" below 1 GiB, "%.2f GB" below 1 TiB, "%.2f TB"
// from 1 TiB on. The unit is chosen on the exact byte count, so 1048575 is "1024.00 KB"; the
// hundredths are rounded half up.
std::u16string FormatDiskSize(uint64_t bytes);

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
