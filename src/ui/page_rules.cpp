#include "ui/page_rules.h"

#include <bit>

#include "core/install_run.h"

namespace qs {
namespace {

// The boxes in the order they are stacked.
struct BoxOrder {
  int id;
  uint32_t subject;
};
constexpr BoxOrder kBoxOrder[] = {
    {1025, kFinishLaunchProgram},
    {1023, kFinishOpenFile},
    {1029, kFinishOpenOther},
    {1027, kFinishViewLog},
};

constexpr uint32_t kAllFinishChoices =
    kFinishOpenFile | kFinishLaunchProgram | kFinishViewLog | kFinishOpenOther;

constexpr int kBoxWidth = 275;
constexpr int kBoxHeight = 9;
// One box below the other, 14 units apart (a box is 9 high): layout 0 centres its boxes on
// four rows of 14, and the other layouts stack them with the same step.
constexpr int kBoxStep = 14;

bool IsForbiddenInFolderName(char16_t c) {
  switch (c) {
    case u'/':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
    case u'*':
    case u'?':
    case u':':
    case u';':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool IsUsableStartMenuFolder(std::u16string_view name) {
  if (!name.empty() && name.front() == u'\\') return false;
  char16_t previous = 0;
  for (char16_t c : name) {
    if (IsForbiddenInFolderName(c)) return false;
    if (c == u'\\' && previous == u'\\') return false;
    previous = c;
  }
  return true;
}

std::vector<SummaryBox> PlaceSummaryBoxes(uint32_t layout, uint32_t shown) {
  shown &= kAllFinishChoices;
  const int count = std::popcount(shown);
  std::vector<SummaryBox> boxes;
  if (count == 0) return boxes;
  int x = 20;
  int y = 78;
  if (layout == 0) {
    x = 4;
    y = (((4 - count) * kBoxStep) / 2) | 32;
  } else if (layout == 1) {
    x = 102;
    y = 52;
  }
  boxes.reserve(static_cast<size_t>(count));
  for (const BoxOrder& box : kBoxOrder) {
    if ((shown & box.subject) == 0) continue;
    boxes.push_back({box.id, box.subject, x, y, kBoxWidth, kBoxHeight});
    y += kBoxStep;
  }
  return boxes;
}

}  // namespace qs
