// The order library's fillers and housekeeping: DM-label and waybill
// records, the waybill write-back, repeat-order reminders, the deletion of
// a customer's linked rows and the layout readers of DQTYPE.INI.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "orderlib/tests/OrderLibFixture.h"
#include "orderlib/uLibDQPrt.h"
#include "text/xClock.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xText.h"

namespace {

using oltest::root;

// Holds only the clock. Each test creates the tables it needs and often opens them a second time,
// so what it checks has been through the file.
class OrderLibFill : public ::testing::Test {
 protected:
  xFixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(15, 0))};
};

// A customer master with customer 7 (live) and customer 8 (deleted).
void makeGuests() {
  // The table object is local and closes on return; the tests open the master again for
  // themselves.
  oltest::createTable("DQM", "DQM.DBF");
  xDataSet dqm;
  OpenDQMTable(root(), dqm, false);
  oltest::appendGuest(dqm, "7",
                      {{"KVM01", "김고객"},
                       {"KVM03", "여"},
                       {"KVM34", "02-123-4567"},
                       {"KVM12", "010-1234-5678"},
                       {"KVM31", "123-456"},
                       {"KVM32", "서울 중구"},
                       {"KVM33", "1동 101호"},
                       {"KVM39", "1"},
                       {"KVM49", "1"},
                       {"DQM11", "단골"}});
  // The deleted customer has flag KVM39 set, so a reader that overlooks the deletion mark would
  // return "1" and not the default "0".
  oltest::appendGuest(dqm, "8", {{"KVM01", "지운고객"}, {"KVM39", "1"}}, /*deleted=*/true);
  // Number 17 is stored as eight blanks and "17", so the nine characters "        1" are a prefix
  // of it. The waybill test uses that to catch a partial match.
  oltest::appendGuest(dqm, "17", {{"KVM01", "열일곱"}});
}

}  // namespace

// The whole record is compared, so the members not set in `want` must be empty. DQM11 is filled in
// the master but has no place here.
TEST_F(OrderLibFill, DMRecordOfALiveCustomer) {
  makeGuests();
  xDataSet dqm;
  OpenDQMTable(root(), dqm, false);
  const aDMRecord r = FillDMRecord(dqm, "         7");
  aDMRecord want;
  want[1] = "김고객";
  want[2] = "여";
  want[4] = "02-123-4567";
  want[5] = "010-1234-5678";
  want[13] = "123-456";
  want[14] = "서울 중구";
  want[15] = "1동 101호";
  want[16] = "1";
  want[17] = "1";
  EXPECT_EQ(r, want);
}

// Members 16 and 17 are flags and hold "0" when there is no customer, never an empty text. An
// empty or blank key must not end up on the first row of the master.
TEST_F(OrderLibFill, DMRecordOfAMissingDeletedOrBlankCustomerHoldsOnlyTheFlags) {
  makeGuests();
  xDataSet dqm;
  OpenDQMTable(root(), dqm, false);
  aDMRecord flagsOnly;
  flagsOnly[16] = "0";
  flagsOnly[17] = "0";
  for (const char* key : {"         8", "        99", "", "          "})
    EXPECT_EQ(FillDMRecord(dqm, key), flagsOnly) << '[' << key << ']';
}

TEST_F(OrderLibFill, SongRecordSplitsTheRemarkBetweenCharacters) {
  // FillSongRecord is given only the day table and has to find the customer by DQD01 itself, so
  // the master must exist in the data root.
  makeGuests();
  xDataSet day;
  oltest::openDay(day);
  // 22 Latin bytes, one syllable at bytes 23-24, then 6 bytes: 30 bytes.
  const QString remark = QString(22, 'a') + "한" + "bcdefg";
  ASSERT_EQ(xStrLength(remark), 30);
  ftest::appendRow(day, {{"DQD01", "         7"}, {"DQD1H", "3001-2"}, {"DQD03", "과일 한 상자"}, {"DQD1E", remark}});
  day.table().goTop();

  const aSongRecord r = FillSongRecord(day);
  // The syllable moves whole into the second part. That gives 22 and 8 bytes, together the 30 of
  // the remark, and neither part holds half a character.
  EXPECT_EQ(r.Text[33], QString(22, 'a'));
  EXPECT_EQ(r.Text[34], "한bcdefg");
  EXPECT_EQ(r.Text[1], "         7");
  EXPECT_EQ(r.Text[2], "3001-2");
  EXPECT_EQ(r.Text[7], "2024.03.05");
  EXPECT_EQ(r.Text[23], "과일 한 상자");
  // The row sets no quantity; a waybill counts as one parcel.
  EXPECT_EQ(r.Quantity, 1);
  // Members 10 to 17 come from the customer master; those checked above come from the order row or
  // the date.
  EXPECT_EQ(r.Text[10], "김고객");
  EXPECT_EQ(r.Text[11], "단골");
  EXPECT_EQ(r.Text[12], "");
  EXPECT_EQ(r.Text[13], "010-1234-5678");
  EXPECT_EQ(r.Text[14], "02-123-4567");
  EXPECT_EQ(r.Text[15], "123-456");
  EXPECT_EQ(r.Text[16], "서울 중구");
  EXPECT_EQ(r.Text[17], "1동 101호");
  // These members have no source in this order and must stay empty instead of holding leftovers.
  for (int m : {3, 4, 5, 6, 8, 9, 18, 22, 24, 31, 35}) EXPECT_TRUE(r.Text[m].isEmpty()) << m;
}

TEST_F(OrderLibFill, SongRecordOfADeletedOrBlankCustomerKeepsTheOrderMembers) {
  makeGuests();
  xDataSet day;
  oltest::openDay(day);
  ftest::appendRow(day, {{"DQD01", "         8"}, {"DQD1H", "55"}, {"DQD03", "꽃바구니"}, {"DQD1E", "문 앞에 두세요"}});
  // A blank number must not pick the first customer of the master.
  ftest::appendRow(day, {{"DQD01", ""}, {"DQD03", "선물"}});
  // A short number must not pick a customer whose number begins with it.
  ftest::appendRow(day, {{"DQD01", "        1"}, {"DQD03", "선물"}});
  // The loop moves by the table's own position, so it also relies on FillSongRecord leaving the
  // day table on the row it was given.
  for (day.table().goTop(); !day.table().eof(); day.table().skip()) {
    const aSongRecord r = FillSongRecord(day);
    for (int m = 10; m <= 17; ++m) EXPECT_TRUE(r.Text[m].isEmpty()) << m << " of " << day.table().recNo();
    EXPECT_EQ(r.Text[7], "2024.03.05");
    EXPECT_EQ(r.Quantity, 1);
    // Row 1 names a deleted customer: the customer members are empty, but the number and the other
    // order texts are still taken over. The remark is short, so the second part is empty.
    if (day.table().recNo() == 1) {
      EXPECT_EQ(r.Text[1], "         8");
      EXPECT_EQ(r.Text[2], "55");
      EXPECT_EQ(r.Text[23], "꽃바구니");
      EXPECT_EQ(r.Text[33], "문 앞에 두세요");
      EXPECT_EQ(r.Text[34], "");
    }
  }
}

TEST_F(OrderLibFill, WaybillNumberIsWrittenAndCommitted) {
  xDataSet day;
  oltest::openDay(day);
  ftest::appendRow(day, {{"DQD1Q", "240305-0001"}});
  ftest::appendRow(day, {{"DQD1Q", "240305-0002"}});
  day.table().goTo(2);
  // Stores the number in the current row, row 2. The second table object opened below reads the
  // file, so it sees the text only if it was really committed.
  EXPECT_TRUE(StoreWaybillNo(day, "6001-2345-6789", "2024.03.05"));

  xDataSet other;  // another PC's view
  oltest::openDay(other);
  other.table().goTo(2);
  EXPECT_EQ(other.fieldText("DQD1H"), "6001-2345-6789");
  other.table().goTo(1);
  EXPECT_EQ(other.fieldText("DQD1H"), "");
  // A lock left behind would keep other PCs from changing this order.
  EXPECT_FALSE(other.table().isLocked(2));

  // Nothing to write at the end of the table or with text CP949 cannot hold.
  day.table().goTo(99);
  EXPECT_FALSE(StoreWaybillNo(day, "1"));
  day.table().goTo(1);
  EXPECT_FALSE(StoreWaybillNo(day, QString::fromUtf8("\xF0\x9F\x93\xA6")));
  other.table().goTo(1);
  // Reads the row from the file again; without it a copy held in memory could hide an unwanted
  // write.
  other.table().refresh();
  EXPECT_EQ(other.fieldText("DQD1H"), "");
}

namespace {

// Reminders of customer 7: five docSlots.
void makeReminders(xDataSet& dqa) {
  oltest::createTable("DQA", "DQA.DBF");
  OpenDQATable(root(), dqa, false);
  // One row holds all slots: in the field names the first digit is the slot and the second the
  // member, so DQA17 is the due date of slot 1. The slots differ in what they lack, which lets one
  // row cover the rules for active reminders and days left.
  ftest::appendRow(dqa, {{"DQA01", "         7"},
                         // due today
                         {"DQA11", "0001"},
                         {"DQA12", " 우유 "},
                         {"DQA13", "7"},
                         {"DQA14", "2024.02.20"},
                         {"DQA15", "2024.02.27"},
                         {"DQA16", "2024.02.27"},
                         {"DQA17", "2024.03.05"},
                         // cycle 0
                         {"DQA21", "0002"},
                         {"DQA22", "쌀"},
                         {"DQA23", "0"},
                         {"DQA26", "2024.02.01"},
                         {"DQA27", "2024.03.01"},
                         // blank name
                         {"DQA31", "0003"},
                         {"DQA33", "5"},
                         {"DQA36", "2024.03.01"},
                         {"DQA37", "2024.03.06"},
                         // no due date
                         {"DQA42", "물"},
                         {"DQA43", "3"},
                         {"DQA46", "2024.03.01"},
                         // due on the 8th
                         {"DQA52", "계란"},
                         {"DQA53", "10"},
                         {"DQA56", "2024.02.27"},
                         {"DQA57", "2024.03.08"}});
}

}  // namespace

TEST_F(OrderLibFill, RemindersCopyTheSlotsAndLeaveTheRestEmpty) {
  xDataSet dqa;
  makeReminders(dqa);
  // Member 2 is stored with blanks around it and must come back trimmed.
  const TLibAutoData a = ReadGuestAuto(dqa, "         7");
  EXPECT_EQ(a.Codes[1], "0001");
  EXPECT_EQ(a.Names[1], "우유");
  EXPECT_EQ(a.Cycles[1], 7);
  EXPECT_EQ(a.Earlier1[1], "2024.02.20");
  EXPECT_EQ(a.Earlier2[1], "2024.02.27");
  EXPECT_EQ(a.LastDates[1], "2024.02.27");
  EXPECT_EQ(a.DueDates[1], "2024.03.05");
  // The row fills five slots while the record has ten; the upper five must read as empty, inactive
  // and with zero days left.
  for (int s = 6; s <= 10; ++s) {
    EXPECT_TRUE(a.Codes[s].isEmpty());
    EXPECT_EQ(a.DaysLeft[s], 0);
    EXPECT_FALSE(a.Active[s]);
  }
  // Active: a name and a due date.
  EXPECT_TRUE(a.Active[1]);
  // A cycle of 0 does not make a reminder inactive; it only keeps its days left at 0.
  EXPECT_TRUE(a.Active[2]);
  EXPECT_FALSE(a.Active[3]);  // blank name, whatever its dates
  EXPECT_FALSE(a.Active[4]);  // empty due date
  EXPECT_TRUE(a.Active[5]);

  // An unknown or empty number gives the same result as a record never filled, so callers need no
  // separate error case.
  EXPECT_EQ(ReadGuestAuto(dqa, "        99"), TLibAutoData{});
  EXPECT_EQ(ReadGuestAuto(dqa, ""), TLibAutoData{});
}

// The days left are the due date's midnight minus the present moment, rounded to the nearest whole
// day, halves to the even one. At 15:00 on the 5th, the 8th is 3 - 15/24 = 2.375 days away, so 2;
// at noon it is 2.5, also 2.
TEST_F(OrderLibFill, DaysLeftRunToTheDueDatesMidnightHalvesToEven) {
  xDataSet dqa;
  makeReminders(dqa);
  const struct {
    int hour;
    int dueToday;
    int dueOn8th;
  } cases[] = {
      {15, -1, 2},  // -0.625, 2.375
      {9, 0, 3},    // -0.375, 2.625
      {12, 0, 2},   // -0.5 and 2.5: to the even neighbour
      {0, 0, 3},
  };
  for (const auto& c : cases) {
    clock.set(QDateTime(QDate(2024, 3, 5), QTime(c.hour, 0)));
    const TLibAutoData a = ReadGuestAuto(dqa, "         7");
    EXPECT_EQ(a.DaysLeft[1], c.dueToday) << c.hour;
    EXPECT_EQ(a.DaysLeft[5], c.dueOn8th) << c.hour;
    // This slot was due on 1 March and would otherwise come out negative.
    EXPECT_EQ(a.DaysLeft[2], 0) << "cycle 0";
  }
  clock.set(QDateTime(QDate(2024, 3, 9), QTime(12, 0)));
  // From noon on the 9th back to midnight on the 8th is -1.5 days, and the even neighbour is -2.
  EXPECT_EQ(ReadGuestAuto(dqa, "         7").DaysLeft[5], -2);  // -1.5
}

namespace {

// KVMS, EJDOC and KVDOC rows of customers 7 and 17 and of company 7.
void makeLinks(const QString& number) {
  oltest::createTable("KVMS", "KVMS.DBF");
  oltest::createTable("EJDOC", "EJDOC.DBF");
  oltest::createTable("KVDOC", "KVDOC.DBF");
  // The tables store the number padded to ten characters, with a letter in front where customers
  // and companies share a table.
  const QString mine = number.rightJustified(10, ' ');
  // These objects close on return, so the deletion under test opens the files without an older
  // view in the way.
  xDataSet ms, doc, docSlots;
  OpenKVMS(root(), ms, false);
  for (const char* day : {"생일", "결혼기념일", "개업일"})
    ftest::appendRow(ms, {{"KVMS01", "M" + mine}, {"KVMS04", day}});
  ftest::appendRow(ms, {{"KVMS01", "M        17"}, {"KVMS04", "생일"}});
  OpenEJDOC(root(), doc, false);
  ftest::appendRow(doc, {{"EJDOC01", mine}, {"EJDOC35", "M"}, {"EJDOC03", "개인사업"}});
  // A company with the same number as the customer, told apart only by the letter in EJDOC35. A
  // deletion by number alone would take this row as well.
  ftest::appendRow(doc, {{"EJDOC01", mine}, {"EJDOC35", "C"}, {"EJDOC03", "업체"}});
  ftest::appendRow(doc, {{"EJDOC01", "        17"}, {"EJDOC35", "M"}});
  OpenKVDOC(root(), docSlots, false);
  ftest::appendRow(docSlots, {{"KVDOC01", "M" + mine}});
  ftest::appendRow(docSlots, {{"KVDOC01", "C" + mine}});
}

// Opens the table afresh through the given opener, so the result reflects the file and not the
// state of an object used earlier. Record order makes the expected lists predictable.
QStringList liveRows(void (*opener)(const QString&, xDataSet&, bool, bool), const QString& field) {
  xDataSet ds;
  opener(root(), ds, false, false);
  ds.setOrder(0);
  return ftest::columnOf(ds, field);
}

// Sorted by name, since the order in which a folder lists its files is not fixed.
QStringList filesIn(const QString& folder) { return QDir(root() + "/" + folder).entryList(QDir::Files, QDir::Name); }

}  // namespace

TEST_F(OrderLibFill, DeleteGuestLinksRemovesTheCustomersRowsOnly) {
  makeLinks("7");
  QDir().mkpath(root() + "/IMAGE");
  ftest::writeFile(root() + "/IMAGE/M17.OLE", "other");

  // Three anniversary rows, one EJDOC row marked "M" and one KVDOC row starting with "M" make
  // five.
  EXPECT_EQ(DeleteGuestLinks("         7"), 5);
  EXPECT_EQ(liveRows(OpenKVMS, "KVMS01"), QStringList{"M        17"});
  // "C" is the company with number 7, "M" the row of customer 17.
  EXPECT_EQ(liveRows(OpenEJDOC, "EJDOC35"), (QStringList{"C", "M"}));
  EXPECT_EQ(liveRows(OpenKVDOC, "KVDOC01"), QStringList{"C         7"});
  EXPECT_EQ(filesIn("IMAGE"), QStringList{"M17.OLE"});

  // The deleted rows stay in the file, marked.
  xDataSet ms;
  OpenKVMS(root(), ms, false);
  EXPECT_EQ(ms.table().recCount(), 4u);
  // Rows already marked are not counted again, so repeating the deletion does no harm and returns
  // 0.
  EXPECT_EQ(DeleteGuestLinks("         7"), 0);
}

// The count is five again, so it covers table rows and not the picture. M77.OLE shares the
// beginning of the name and must stay, and the customer's memo file is left alone too.
TEST_F(OrderLibFill, DeleteGuestLinksRemovesThePictureAndNoOtherFile) {
  makeLinks("7");
  ftest::writeFile(root() + "/IMAGE/M7.OLE", "picture");
  ftest::writeFile(root() + "/IMAGE/M77.OLE", "other");
  ftest::writeFile(root() + "/MEMO/DQM-7.TXT", "memo\r\n");
  EXPECT_EQ(DeleteGuestLinks("         7"), 5);
  EXPECT_EQ(filesIn("IMAGE"), QStringList{"M77.OLE"});
  EXPECT_EQ(filesIn("MEMO"), QStringList{"DQM-7.TXT"});
}

// The rows are deleted under the number as it stands, but a number with a path separator is not
// used to build a file name. M..7.OLE and M7.OLE are what would be hit if the separator, or the
// dots as well, were merely stripped.
TEST_F(OrderLibFill, DeleteGuestLinksWithANumberThatCannotNameAFileTouchesNoFile) {
  makeLinks("../7");
  ftest::writeFile(root() + "/7.OLE", "outside");
  ftest::writeFile(root() + "/IMAGE/M..7.OLE", "x");
  ftest::writeFile(root() + "/IMAGE/M7.OLE", "y");
  EXPECT_EQ(DeleteGuestLinks("      ../7"), 5);
  EXPECT_EQ(liveRows(OpenKVMS, "KVMS01"), QStringList{"M        17"});
  EXPECT_TRUE(QFile::exists(root() + "/7.OLE"));
  EXPECT_EQ(filesIn("IMAGE"), (QStringList{"M..7.OLE", "M7.OLE"}));
}

TEST_F(OrderLibFill, DeleteGuestLinksWithABlankNumberDeletesNothing) {
  makeLinks("7");
  // Blank keys could match rows without a number, so the function returns before deleting; all
  // four anniversary rows remain.
  EXPECT_EQ(DeleteGuestLinks("          "), 0);
  EXPECT_EQ(DeleteGuestLinks(""), 0);
  EXPECT_EQ(liveRows(OpenKVMS, "KVMS01").size(), 4);
}

TEST_F(OrderLibFill, LayoutReadersCreateTheLogFolderAndTrim) {
  // The earlier folder is removed so that the first reader has to create it; the defaults "2", "2"
  // and "0" then come from a file that does not exist.
  QDir(xLogFolder()).removeRecursively();
  EXPECT_EQ(ReadCFormSetting(), "2");
  EXPECT_TRUE(QFileInfo(xLogFolder()).isDir());
  EXPECT_EQ(ReadDFormSetting(), "2");
  EXPECT_EQ(ReadGFormSetting(), "0");
  // Section and key are written in small letters here and still found, so the look-up ignores
  // case. The blanks around 3 are trimmed on reading.
  ASSERT_TRUE(xIniWrite(xDQTypeIniPath(), "set", "dqs_cform", " 3 "));
  ASSERT_TRUE(xIniWrite(xDQTypeIniPath(), "SET", "DQS_DFORM", "4"));
  ASSERT_TRUE(xIniWrite(xDQTypeIniPath(), "FORM", "GFORM", "1"));
  EXPECT_EQ(ReadCFormSetting(), "3");
  EXPECT_EQ(ReadDFormSetting(), "4");
  EXPECT_EQ(ReadGFormSetting(), "1");
}

// Unlike the layout readers, reading the statement settings must not create the folder, so the
// defaults have to come back with no file at all.
TEST_F(OrderLibFill, StatementSettingsTakeTheDefaultsAndTheStoredValues) {
  QDir(xLogFolder()).removeRecursively();
  TSGSet s = ReadStatementSettings();
  EXPECT_FALSE(QFileInfo::exists(xLogFolder()));  // not created here
  const std::pair<const char*, const char*> defaults[] = {{"SGS_FRNO", "000-00-00000"},
                                                          {"SGS_FRCOMP", "좋은회사(주)"},
                                                          {"SGS_FRNAME", kSampleRepresentative},
                                                          {"SGS_FRADDR1", kSampleAddress},
                                                          {"SGS_FRADDR2", "_"},
                                                          {"SGS_FRUP", "서비스"},
                                                          {"SGS_FRJONG", "소프트웨어개발"},
                                                          {"SGS_GFORM", "0"},
                                                          {"SGS_GDATE", "N"},
                                                          {"SGS_PERMODE", "0"},
                                                          {"SGS_GLINE", "_"},
                                                          {"SGS_GLINEOK", "N"},
                                                          {"SGS_GMISMODE", "0"}};
  int filled = 0;
  for (const auto& [key, value] : defaults) {
    EXPECT_EQ(s.value(key), QString::fromUtf8(value)) << key;
    ++filled;
  }
  // The loop above counts up once per expected key, 13 in all, and this one counts down once per
  // filled member. Zero means that nothing else was filled; one extra member would give -1.
  for (int m = 1; m <= TSGSet::kMembers; ++m) filled -= s[m].isEmpty() ? 0 : 1;
  EXPECT_EQ(filled, 0) << "only the 13 keys are filled";

  // The folder is still absent at this point, and the writes below need it.
  ASSERT_TRUE(xEnsureLogFolder());
  ASSERT_TRUE(xIniWrite(xDQTypeIniPath(), "SGS", "SGS_FRCOMP", "  우리상회  "));
  ASSERT_TRUE(xIniWrite(xDQTypeIniPath(), "SGS", "SGS_GFORM", "2"));
  ASSERT_TRUE(xIniWrite(xDQTypeIniPath(), "SGS", "SGS_FRTEL1", "02-000-0000"));  // not read here
  s = ReadStatementSettings();
  EXPECT_EQ(s.value("SGS_FRCOMP"), "우리상회");
  EXPECT_EQ(s.value("SGS_GFORM"), "2");
  // The key is stored in the same section, yet its member stays empty because this reader does not
  // ask for it.
  EXPECT_EQ(s.value("SGS_FRTEL1"), "");
}
