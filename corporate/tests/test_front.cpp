// The consultation log's entries without a window: new entries and the
// caller's data, the save with its search text, the width setting and the
// same-telephone selection.
#include "CorporateTestSupport.h"
#include "front/FrontEntry.h"
#include "text/xClock.h"
#include "text/xCodePage.h"

namespace {

// Fixture with one open handle on KVFRONT, whose current record matters: a save that is not a new
// entry goes to the row the handle stands on.
class FrontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString path = xServerPath() + "/KVFRONT.DBF";
    // Creates the table only where there is none, so an existing one is opened with its rows.
    if (!QFileInfo::exists(path)) {
      xDataSet ds;
      xCreateTable(ds, path, "KVFRONT");
    }
    OpenKVFRONT(xServerPath(), front, false);
  }
  xDataSet front;
  ftest::RecordingMessages messages;
};

// xNewFrontEntry uses the caller up. The first entry takes over name, number and telephone, and
// the second, made with the same object, falls back to the blanks and the default mobile "01".
TEST_F(FrontTest, CallerDataServesTheNextNewEntryOnly) {
  xFixedClock clock(QDateTime(QDate(2025, 4, 1), QTime(10, 30)));
  struct Case {
    const char* tel;
    const char* telephone;
    const char* mobile;
  } cases[] = {{"0101234567", "", "0101234567"}, {"021234567", "021234567", "01"}};
  // The prefix decides where the number goes: "0101234567" lands in the mobile field and leaves
  // the telephone empty, while "021234567" goes to the telephone and the mobile keeps "01".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tel);
    FrontCaller caller{QString::fromLatin1(c.tel), "가나상사 ", "         7"};
    const FrontEntry first = xNewFrontEntry(" 김상담 ", caller);
    EXPECT_EQ(first.value("KVFRONT01"), "2025.04.01");
    EXPECT_EQ(first.value("KVFRONT02"), "10:30");
    EXPECT_EQ(first.value("KVFRONT03"), "김상담");
    EXPECT_EQ(first.value("KVFRONT04"), "가나상사");
    EXPECT_EQ(first.value("KVFRONT05"), c.telephone);
    EXPECT_EQ(first.value("KVFRONT12"), c.mobile);
    // Names are trimmed, but the customer number keeps its leading blanks, because they belong to
    // the padded key.
    EXPECT_EQ(first.value("KVFRONT10"), "         7");
    const FrontEntry second = xNewFrontEntry("김상담", caller);
    EXPECT_EQ(second.value("KVFRONT05"), "");
    EXPECT_EQ(second.value("KVFRONT12"), "01");
    EXPECT_EQ(second.value("KVFRONT10"), "");
    EXPECT_EQ(second.value("KVFRONT04"), "");
  }
}

TEST_F(FrontTest, SaveWritesTheSearchTextFromTheFieldsAsReadBack) {
  FrontEntry e;
  e.set("KVFRONT04", "가나 다");
  e.set("KVFRONT06", "A-B");
  e.set("KVFRONT05", "02-123");
  e.set("KVFRONT12", "010-1");
  e.completed = true;
  e.memo = "첫줄\n둘째줄";
  QString refusal;
  // The true asks for a new row; the later call with false rewrites the current one.
  ASSERT_TRUE(xSaveFrontEntry(front, e, true, refusal));
  EXPECT_TRUE(refusal.isEmpty());
  // Blanks and dashes are dropped: "가나 다" gives 가나다, "A-B" gives AB and "02-123" gives 02123; then
  // comes a comma and "010-1" as 0101.
  EXPECT_EQ(front.fieldText("KVFRONT65"), "가나다AB02123,0101");
  EXPECT_EQ(front.fieldText("KVFRONT77"), "완료");
  EXPECT_EQ(front.fieldText("KVFRONT99"), "good");
  EXPECT_EQ(xFromCP949(QByteArray::fromStdString(front.table().memo("KVFRONT88"))), "첫줄\r\n둘째줄");
  // Long texts: the search text is cut at 99 bytes between characters.
  e.set("KVFRONT04", QString(15, QChar(0xAC00)));  // 30 bytes, the field's width
  e.set("KVFRONT06", QString(20, QChar(0xB098)));  // 40 bytes
  e.set("KVFRONT05", "02123456789012");
  e.set("KVFRONT12", "01012345678901");
  ASSERT_TRUE(xSaveFrontEntry(front, e, false, refusal));
  // 30 bytes of name, 40 of subject, 14 of telephone, the comma and 14 of mobile add up to exactly
  // 99.
  EXPECT_EQ(xStrLength(front.fieldText("KVFRONT65")), 99);  // every field full: exactly the width
  // Text CP949 cannot hold, in a field or in the memo, writes nothing; the
  // refusal is the answer and nothing is shown.
  for (const char* where : {"field", "memo"}) {
    SCOPED_TRACE(where);
    // Works on a copy, so the bad character of one round does not carry over into the next.
    FrontEntry bad = e;
    (where[0] == 'f' ? bad.text["KVFRONT06"] : bad.memo) = QStringLiteral("좋은 날 😀");
    EXPECT_FALSE(xSaveFrontEntry(front, bad, true, refusal));
    EXPECT_EQ(refusal, QStringLiteral("저장할 수 없는 문자가 있습니다 : 😀"));
  }
  // One append, one change and two refusals leave a single row.
  EXPECT_EQ(xbase::visibleCount(front.table()), 1u);
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
}

// The entry the screen shows was deleted on another PC: the change save
// writes nothing and answers why.
TEST_F(FrontTest, AnEntryAnotherPcDeletedIsNotWrittenOver) {
  FrontEntry e;
  e.set("KVFRONT01", "2025.04.01");
  e.set("KVFRONT02", "10:30");
  e.set("KVFRONT06", "처음");
  QString refusal;
  ASSERT_TRUE(xSaveFrontEntry(front, e, true, refusal));
  {
    xDataSet other;
    OpenKVFRONT(xServerPath(), other, false);
    other.table().goTop();
    // Deletes through a second handle while `front` still stands on the same record with its old
    // contents, which is the state the save has to detect.
    xLockedWrite(other.table(), [&] { other.table().deleteRecord(); });
  }
  e.set("KVFRONT06", "바뀜");
  EXPECT_FALSE(xSaveFrontEntry(front, e, false, refusal));
  EXPECT_EQ(refusal, QStringLiteral("다른 컴퓨터에서 삭제되었거나 바뀐 상담내역입니다.\r\r저장하지 않았습니다."));
  // Reads the record again from the file, so the check sees what is stored and not what this
  // handle remembered.
  front.table().refresh();
  EXPECT_EQ(front.fieldText("KVFRONT06"), "처음");
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
}

// The range is 1022 to 1154. 800 is raised to 1022, " 1300 " is trimmed and lowered to 1154, and
// text that is no number, or none at all, gives the minimum.
TEST_F(FrontTest, WindowWidthIsClamped) {
  for (auto [stored, width] : std::initializer_list<std::pair<const char*, int>>{
           {"800", 1022}, {"1100", 1100}, {" 1300 ", 1154}, {"wide", 1022}, {"", 1022}})
    EXPECT_EQ(xFrontWindowWidth(QString::fromLatin1(stored)), width) << stored;
}

TEST_F(FrontTest, SameTelephoneMatchesOnlySidesOfSevenDigitsExactly) {
  const ftest::FieldTexts rows[] = {{{"KVFRONT05", "02-123-4567"}, {"KVFRONT12", "01"}},
                                    {{"KVFRONT05", ""}, {"KVFRONT12", "01"}},
                                    {{"KVFRONT05", "02-123-45678"}, {"KVFRONT12", "01"}},
                                    {{"KVFRONT05", " 02-123-4567"}, {"KVFRONT12", "010-9999-0000"}}};
  for (const auto& r : rows) ftest::appendRow(front, r);
  // A missing predicate and one that matches nothing both return an empty list here, so the last
  // check tests the predicate itself. The query is cleared for the next call.
  auto matching = [&](const QString& tel, const QString& mobile) {
    QList<uint32_t> out;
    auto p = xFrontSameTelephone(tel, mobile);
    if (!p) return out;
    xbase::setQuery(front.table(), p);
    for (front.table().goTop(); !front.table().eof(); front.table().skip(1)) out << front.table().recNo();
    xbase::clearQuery(front.table());
    return out;
  };
  // Record 4 matches despite its leading blank. Record 3 has one digit more and is left out, and
  // record 2 shares only the default "01", which is too short to count.
  EXPECT_EQ(matching("02-123-4567", "01"), (QList<uint32_t>{1, 4}));
  EXPECT_EQ(matching("", "010-9999-0000 "), (QList<uint32_t>{4}));
  // "02-12" has four digits and "01" two, so neither side reaches seven.
  EXPECT_TRUE(matching("02-12", "01").isEmpty());
  EXPECT_FALSE(xFrontSameTelephone("", "01"));
}

}  // namespace
