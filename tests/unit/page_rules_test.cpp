// The wizard pages' window-free rules: Start Menu folder names, the summary page's check boxes.
#include "ui/page_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/install_run.h"

namespace qs {
namespace {

TEST(PageRulesStartMenuFolder, ForbiddenCharactersAndBackslashes) {
  struct Case {
    std::u16string name;
    bool usable;
  };
  const Case cases[] = {
      {u"", true},
      {u"Product", true},
      {u"Company\\Product", true},
      {u"Company\\Product\\", true},  // a trailing backslash is not forbidden
      {u"Tools, Utilities", true},
      {u"My Product 2.0 (x64) - Tools", true},
      {u"\\Product", false},
      {u"\\", false},
      {u"Company\\\\Product", false},
      {u"Company\\Product\\\\", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    EXPECT_EQ(IsUsableStartMenuFolder(c.name), c.usable);
  }
  // Each forbidden character refuses the name wherever it stands.
  for (char16_t forbidden : std::u16string_view(u"/\"<>|*?:;")) {
    for (const std::u16string& name : {std::u16string(1, forbidden) + u"Product",
                                       u"Pro" + std::u16string(1, forbidden) + u"duct",
                                       u"Company\\Product" + std::u16string(1, forbidden)}) {
      SCOPED_TRACE(std::string(name.begin(), name.end()));
      EXPECT_FALSE(IsUsableStartMenuFolder(name));
    }
  }
}

TEST(PageRulesSummaryBoxes, OrderAndPlacePerLayout) {
  constexpr uint32_t kOpen = kFinishOpenFile;         // box 1023
  constexpr uint32_t kLaunch = kFinishLaunchProgram;  // box 1025
  constexpr uint32_t kLog = kFinishViewLog;           // box 1027
  constexpr uint32_t kOther = kFinishOpenOther;       // box 1029
  constexpr uint32_t kAll = kOpen | kLaunch | kLog | kOther;
  struct Case {
    const char* name;
    uint32_t layout;
    uint32_t shown;
    int x;
    std::vector<int> ids;  // top to bottom
    std::vector<int> ys;
  };
  const Case cases[] = {
      // Layout 0 centres n boxes on four rows of 14: y = ((4 - n) * 14 / 2) | 32.
      {"layout 0, none", 0, 0, 4, {}, {}},
      {"layout 0, one", 0, kLog, 4, {1027}, {53}},  // 21 | 32
      {"layout 0, two", 0, kLog | kOpen, 4, {1023, 1027}, {46, 60}},
      {"layout 0, three", 0, kOther | kOpen | kLaunch, 4, {1025, 1023, 1029}, {39, 53, 67}},
      {"layout 0, four", 0, kAll, 4, {1025, 1023, 1029, 1027}, {32, 46, 60, 74}},
      {"layout 1, none", 1, 0, 102, {}, {}},
      {"layout 1, one", 1, kOther, 102, {1029}, {52}},
      {"layout 1, two", 1, kLaunch | kLog, 102, {1025, 1027}, {52, 66}},
      {"layout 1, three", 1, kOpen | kOther | kLog, 102, {1023, 1029, 1027}, {52, 66, 80}},
      {"layout 1, four", 1, kAll, 102, {1025, 1023, 1029, 1027}, {52, 66, 80, 94}},
      {"layout 2, none", 2, 0, 20, {}, {}},
      {"layout 2, one", 2, kLaunch, 20, {1025}, {78}},
      {"layout 2, two", 2, kOther | kOpen, 20, {1023, 1029}, {78, 92}},
      {"layout 2, three", 2, kLaunch | kLog | kOther, 20, {1025, 1029, 1027}, {78, 92, 106}},
      {"layout 2, four", 2, kAll, 20, {1025, 1023, 1029, 1027}, {78, 92, 106, 120}},
      {"any other layout is layout 2", 7, kOpen, 20, {1023}, {78}},
      {"the largest layout value too",
       UINT32_MAX,
       kAll,
       20,
       {1025, 1023, 1029, 1027},
       {78, 92, 106, 120}},
      // Bits that are no FinishChoice neither count nor make boxes.
      {"unknown bits, layout 0", 0, kOpen | 0xF0, 4, {1023}, {53}},
      {"only unknown bits", 1, 0xFFFFFFF0, 102, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<SummaryBox> boxes = PlaceSummaryBoxes(c.layout, c.shown);
    ASSERT_EQ(boxes.size(), c.ids.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_EQ(boxes[i].id, c.ids[i]);
      EXPECT_EQ(boxes[i].x, c.x);
      EXPECT_EQ(boxes[i].y, c.ys[i]);
      EXPECT_EQ(boxes[i].width, 275);
      EXPECT_EQ(boxes[i].height, 9);
    }
  }
}

TEST(PageRulesSummaryBoxes, EachBoxCarriesItsOwnSubject) {
  const std::vector<SummaryBox> boxes = PlaceSummaryBoxes(1, 0xF);
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0], (SummaryBox{1025, kFinishLaunchProgram, 102, 52, 275, 9}));
  EXPECT_EQ(boxes[1], (SummaryBox{1023, kFinishOpenFile, 102, 66, 275, 9}));
  EXPECT_EQ(boxes[2], (SummaryBox{1029, kFinishOpenOther, 102, 80, 275, 9}));
  EXPECT_EQ(boxes[3], (SummaryBox{1027, kFinishViewLog, 102, 94, 275, 9}));
}

}  // namespace
}  // namespace qs
