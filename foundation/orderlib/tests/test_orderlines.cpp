// Order-line records: the slot letters of the 14 lines, the fill from a
// day-table row, and the statement settings record by key name.
#include <gtest/gtest.h>

#include <QSet>

#include "orderlib/tests/OrderLibFixture.h"
#include "orderlib/uLibDQPrt.h"

TEST(OrderLines, SlotLettersOfTheFourteenLines) {
  const struct {
    int line;
    const char* slot;
  } cases[] = {{1, "1"}, {2, "2"}, {9, "9"}, {10, "A"}, {11, "B"}, {14, "E"}, {0, ""}, {15, ""}, {-1, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(xMenuSlot(c.line), QString(c.slot)) << c.line;
    // A line outside 1 to 14 has an empty slot, which leads back to no line, so the way back is
    // checked only for real slots.
    if (*c.slot) {
      EXPECT_EQ(xMenuLineOfSlot(c.slot), c.line) << c.slot;
    }
  }
  // Lower case is accepted: "e" becomes "E", the fourteenth letter.
  EXPECT_EQ(xMenuLineOfSlot("e"), 14);
  // "0" and "F" lie just outside the letters, "AB" is too long, and "가" is a single character that
  // Latin-1 cannot hold.
  for (const char* bad : {"", "0", "F", "AB", "가"}) EXPECT_EQ(xMenuLineOfSlot(bad), 0) << bad;
  EXPECT_EQ(xMenuSlotField(10, 4), "DQDA4");
  EXPECT_EQ(xMenuSlotField(3, 1), "DQD31");
}

TEST(OrderLines, RecordsCountFromOne) {
  TLibMenuRecord r;
  r.Codes[1] = "A001";
  r.Codes[14] = "E014";
  // Element 1 is the first stored item and element 14 the last, so nothing is wasted on an element
  // 0.
  EXPECT_EQ(r.Codes.items.front(), "A001");
  EXPECT_EQ(r.Codes.items.back(), "E014");
  EXPECT_THROW((void)r.Codes[0], std::out_of_range);
  EXPECT_THROW((void)r.Codes[15], std::out_of_range);
}

TEST(OrderLines, DayRowOfThreeLinesFillsThreeElements) {
  xDataSet day;
  oltest::openDay(day);
  // DQD01 has a 0 where a line has its slot letter, so it belongs to no line; it holds the
  // customer number, right-aligned in ten characters.
  ftest::appendRow(day, {{"DQD01", "         7"},
                         {"DQD11", "0001"},
                         {"DQD12", "1500"},
                         {"DQD13", "2"},
                         {"DQD14", "짜장면"},
                         {"DQD15", "    "},
                         {"DQD21", "0002"},
                         {"DQD22", "7000"},
                         {"DQD23", "1"},
                         {"DQD24", "탕수육"},
                         {"DQD25", "적용"},
                         {"DQD31", "0003"},
                         {"DQD32", "0"},
                         {"DQD33", "1"},
                         {"DQD34", "군만두"},
                         {"DQD35", "무료"}});
  // The conversion reads the current record, so the table must stand on the appended row first.
  day.table().goTop();
  const TLibMenuRecord r = xMenuRecordOfDayRow(day);

  EXPECT_EQ(r.Codes[1], "0001");
  EXPECT_EQ(r.Names[1], "짜장면");
  EXPECT_EQ(r.Prices[1], 1500);
  EXPECT_EQ(r.Quantities[1], 2);
  EXPECT_EQ(r.Kinds[1], "    ");
  EXPECT_EQ(r.Names[2], "탕수육");
  EXPECT_EQ(r.Kinds[2], "적용");
  EXPECT_EQ(r.Codes[3], "0003");
  EXPECT_EQ(r.Kinds[3], "무료");
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(r.Amounts[i], 0) << i;  // order entry prices them
  // Kinds is left out of this loop: the fill pads it to four characters, so an unused line has
  // four blanks there and not an empty text.
  for (int i = 4; i <= kMenuLines; ++i) {
    EXPECT_TRUE(r.Codes[i].isEmpty()) << i;
    EXPECT_TRUE(r.Names[i].isEmpty()) << i;
    EXPECT_EQ(r.Prices[i], 0) << i;
    EXPECT_EQ(r.Quantities[i], 0) << i;
    EXPECT_EQ(r.Amounts[i], 0) << i;
  }

  const TDQGRec line = xMenuLine(r, 2);
  // The amount stays 0 beside a price of 7000 and a quantity of 1, which shows that the line is
  // copied and not calculated.
  EXPECT_EQ(line, (TDQGRec{"0002", "탕수육", 7000, 1, 0, "적용"}));
}

TEST(OrderLines, SlotEOfTheDayRowIsElementFourteen) {
  xDataSet day;
  oltest::openDay(day);
  ftest::appendRow(day, {{"DQDA1", "0010"},
                         {"DQDA4", "열번째"},
                         {"DQDE1", "0014"},
                         {"DQDE4", "마지막"},
                         {"DQDE2", "990"},
                         {"DQDE3", "3"}});
  day.table().goTop();
  const TLibMenuRecord r = xMenuRecordOfDayRow(day);
  EXPECT_EQ(r.Names[10], "열번째");
  EXPECT_EQ(r.Names[14], "마지막");
  EXPECT_EQ(r.Prices[14], 990);
  EXPECT_EQ(r.Quantities[14], 3);
  EXPECT_TRUE(r.Names[9].isEmpty());
}

TEST(StatementSettings, KeysNameTheirMembers) {
  const struct {
    const char* key;
    int member;
  } cases[] = {
      {"SGS_FRNO", 1},     {"SGS_FRCOMP", 3}, {"SGS_FRNAME", 4},    {"SGS_FRADDR1", 5},  {"SGS_FRADDR2", 6},
      {"SGS_FRUP", 7},     {"SGS_FRJONG", 8}, {"SGS_GFORM", 15},    {"SGS_PERMODE", 16}, {"SGS_GDATE", 22},
      {"SGS_GLINEOK", 27}, {"SGS_GLINE", 28}, {"SGS_GMISMODE", 43}, {"SGS_GTrmOK", 46},  {"sgs_hanname", 12},
  };
  // The lower-case key in the last case finds member 12 because the lookup folds case.
  for (const auto& c : cases) EXPECT_EQ(TSGSet::memberOf(c.key), c.member) << c.key;

  TSGSet set;
  EXPECT_TRUE(set.setValue("SGS_GLINE", "하단"));
  EXPECT_EQ(set[28], "하단");
  EXPECT_EQ(set.value("sgs_gline"), "하단");
  // An unknown key is refused on writing and reads as an empty text, so only the result of
  // setValue tells the caller that nothing was stored.
  EXPECT_FALSE(set.setValue("SGS_NOSUCH", "x"));
  EXPECT_EQ(set.value("SGS_NOSUCH"), "");
  EXPECT_EQ(TSGSet::memberOf("SGS_FRTEL2"), 0);

  // Every key has a member of its own.
  QSet<int> members;
  for (const char* k :
       {"SGS_FRNO",   "SGS_FRNOJONG",  "SGS_FRCOMP",   "SGS_FRNAME",   "SGS_FRADDR1",  "SGS_FRADDR2",  "SGS_FRUP",
        "SGS_FRJONG", "SGS_FRCONTACT", "SGS_FRMOBILE", "SGS_FREMAIL",  "SGS_HANName",  "SGS_HANSpec",  "SGS_SFORM",
        "SGS_GFORM",  "SGS_PERMODE",   "SGS_NODANS",   "SGS_ZEROHIDE", "SGS_ZEROBUGA", "SGS_ORGDAN",   "SGS_NEWDAN",
        "SGS_GDATE",  "SGS_DANOK",     "SGS_SEQOK",    "SGS_SLINEOK",  "SGS_SLINE",    "SGS_GLINEOK",  "SGS_GLINE",
        "SGS_BUGAOK", "SGS_BUGAPER",   "SGS_ChangeNo", "SGS_DETOK",    "SGS_FRTEL1",   "SGS_GMISMODE", "SGS_GSPCOK",
        "SGS_SSPCOK", "SGS_GTrmOK"}) {
    const int m = TSGSet::memberOf(k);
    EXPECT_TRUE(m >= 1 && m <= TSGSet::kMembers) << k;
    // Two keys sharing a member would overwrite each other's setting, hence the set of numbers
    // already seen.
    EXPECT_FALSE(members.contains(m)) << k;
    members.insert(m);
  }
}
