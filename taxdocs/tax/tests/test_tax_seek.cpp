// The partner and document quick searches, driven by keys over fixture
// tables.
#include <QInputMethodEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "platform/xbase/Filter.h"
#include "TaxTestSupport.h"
#include "testsupport/TestHome.h"
#include "customers/master/uKVSaup.h"
#include "grids/uSearchGrid.h"
#include "shell/xHandOff.h"
#include "tax/uKVSaupSeek.h"
#include "tax/uKVTaxSeek.h"
#include "tax/uTaxScreens.h"
#include "widgets/xEdit.h"

namespace {

// Drives the partner and document quick searches with typed text over fixture tables, after
// checking the rules that turn such text into a number or a filter condition. The addPartners and
// addDocuments helpers fill the tables, then the type helper enters a text and presses Return to
// start the search. A single match closes the dialog as accepted, several are listed until F12 or
// Escape, and none leaves a message with the dialog open. Expected record numbers follow from the
// order in which the fixtures add their rows, so that order matters.
struct Partner {
  const char* owner;
  const char* kind;
  const char* regNo;
  const char* representative;
  const char* company;
  bool deleted;
};

// Six partners of the business-registration data, written as the customer
// screens write them; number 15 twice (a deleted company and a live
// customer).
void addPartners() {
  // The table has to exist before OpenEJDOC can open it.
  taxtest::ensureTables({"EJDOC"});
  xDataSet ejdoc;
  OpenEJDOC(xServerPath(), ejdoc, false);
  // The seek for the deleted partner below relies on this order, whose key is the padded number
  // followed by the kind.
  ejdoc.setOrderByName("EJDOC01");
  const Partner partners[] = {
      {"15", "C", "987-65-00001", "지운사람", "지운상사", true},
      {"15", "M", "123-45-67891", "김철수", "좋은 상사(주)", false},
      {"16", "M", "987-65-43210", "이영희", "가나상사", false},
      {"17", "C", "111-22-33333", "박민수", "다라상회", false},
      {"18", "C", "987-65-55555", "최지우", "마바유통", false},
      {"19", "M", "222-33-44444", "O'Neil", "오닐무역", false},
  };
  for (const Partner& p : partners) {
    TKVSaupTexts t;
    t.insert("EJDOC12", p.regNo);
    t.insert("EJDOC04", p.representative);
    t.insert("EJDOC03", p.company);
    t.insert("EJDOC05", "서울시 중구");
    // The trailing blank is deliberate: the test of the fourteen values expects this text back
    // without it.
    t.insert("EJDOC06", "1층 ");
    t.insert("EJDOC07", "도소매");
    t.insert("EJDOC09", "식품");
    t.insert("EJDOC24", "담당");
    t.insert("EJDOC25", "010-1234-5678");
    t.insert("EJDOC26", "a@b.kr");
    t.insert("EJDOC31", "사업");
    // The registration number is stored a second time here and comes back as the last of the
    // fourteen values.
    t.insert("EJDOC32", p.regNo);
    t.insert("EJDOC34", "");
    // A fatal assertion returns from the function it stands in, which is why this helper has to
    // return void.
    ASSERT_TRUE(xSaveBizRecord(ejdoc, p.owner, p.kind, t));
    if (p.deleted) {
      // The key is the number right-aligned to ten characters plus the kind, here "        15C".
      // The kind keeps the company apart from the customer with the same number.
      ASSERT_TRUE(ejdoc.seek(xPadLeft(p.owner, 10) + p.kind));
      xbase::Table& tb = ejdoc.table();
      xLockedWrite(tb, [&] { tb.deleteRecord(); });
    }
  }
}

void type(TxQuickSeek& d, const QString& text) {
  d.EditSeek->setFocus();
  // The field starts with a blank, so its content is selected and the new text replaces it.
  d.EditSeek->selectAll();
  // Qt Test types Latin text only; Korean goes in as the input method
  // would commit it.
  bool latin = true;
  // One character outside ASCII is enough to send the whole text through the input method.
  for (QChar c : text) latin = latin && c.unicode() < 0x80;
  if (latin) {
    QTest::keyClicks(d.EditSeek, text);
  } else {
    QInputMethodEvent commit;
    commit.setCommitString(text);
    // sendEvent delivers at once, so the text is in the field before Return is pressed.
    QApplication::sendEvent(d.EditSeek, &commit);
  }
  QTest::keyClick(d.EditSeek, Qt::Key_Return);
}

}  // namespace

// A leading slash marks a number search. Blanks are dropped and the rest is right-aligned to ten
// characters, so " / 1 5 " gives eight blanks and 15.
TEST(QuickSeekRules, NumberAndCondition) {
  QString n;
  EXPECT_TRUE(xQuickSeekNumber("/15", n));
  EXPECT_EQ(n, "        15");
  EXPECT_TRUE(xQuickSeekNumber(" / 1 5 ", n));
  EXPECT_EQ(n, "        15");
  EXPECT_TRUE(xQuickSeekNumber("/1234567890", n));
  EXPECT_EQ(n, "1234567890");
  EXPECT_FALSE(xQuickSeekNumber("/12345678901", n));  // more than 10: found nowhere
  EXPECT_FALSE(xQuickSeekNumber("15", n));
  std::optional<xbase::Condition> c;
  // Without its blanks and dash this text is empty, so there is nothing to search for.
  EXPECT_FALSE(xQuickSeekCondition("EJDOC65", " - ", true, std::nullopt, c));
  // The emoji has no CP949 form and yields no condition either.
  EXPECT_FALSE(xQuickSeekCondition("EJDOC65", "😀", true, std::nullopt, c));
  ASSERT_TRUE(xQuickSeekCondition("KVTAX02", "2024.03", false, std::nullopt, c));
}

TEST(PartnerSeek, NumberSearchTakesTheLiveRowAtOnce) {
  addPartners();
  TFormKVSaupSeek d;
  d.show();
  EXPECT_EQ(d.windowTitle(), " 빠른검색");
  EXPECT_EQ(d.BitBtnChoose->text(), "자료선택[F12]");
  EXPECT_EQ(d.BitBtnCancel->text(), "작업취소[Esc]");
  EXPECT_EQ(d.EditSeek->text(), " ");
  type(d, "/15");
  EXPECT_EQ(d.result(), QDialog::Accepted);
  const TPartnerTexts r = d.partnerTexts();
  EXPECT_EQ(r[0], "        15");
  // This is the registration number of the live customer; the deleted company 15 holds
  // 987-65-00001.
  EXPECT_EQ(r[1], "123-45-67891");
  EXPECT_EQ(r[4], "좋은 상사(주)");
}

TEST(PartnerSeek, MessagesOfTheSearch) {
  addPartners();
  struct Case {
    const char* typed;
    const char* line;
  };
  // Leading zeros count, because numbers are compared as padded text: "0015" is not "15". Three
  // partners have numbers starting with 987-65, but one is deleted, which leaves 2. The entries
  // with quotes are matched as plain text and find nothing.
  const Case cases[] = {
      {"/0015", "관리번호가 없습니다. 찾을 자료를 다시 입력하세요"},
      {"/12345678901", "관리번호가 없습니다. 찾을 자료를 다시 입력하세요"},
      {"987-65", "해당자료가 2개 존재합니다."},
      {"   ", "찾을 자료가 공백입니다. 찾을 자료를 다시 입력하세요"},
      {"없는상사", "해당자료가 없습니다. 찾을 자료를 다시 입력하세요"},
      {"김\" .or. .T. .or. \"", "해당자료가 없습니다. 찾을 자료를 다시 입력하세요"},
      {"' .or. '", "해당자료가 없습니다. 찾을 자료를 다시 입력하세요"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TFormKVSaupSeek d;
    d.show();
    type(d, QString::fromUtf8(c.typed));
    // A search without a single match keeps the dialog open for another try.
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.LabelResult->text(), QString::fromUtf8(c.line));
    d.reject();
  }
}

TEST(PartnerSeek, SeveralMatchesAreListedAndChosenByKeys) {
  addPartners();
  TFormKVSaupSeek d;
  d.show();
  type(d, "987-65");
  xbase::Table& t = d.table().table();
  QStringList regs;
  for (t.goTop(); !t.eof(); t.skip(1)) regs << d.table().fieldText("EJDOC12");
  EXPECT_EQ(regs, QStringList({"987-65-43210", "987-65-55555"}));  // by company: 가나상사, 마바유통
  // The walk above left the table behind its last row. Going to the top and syncing the grid puts
  // both back on the first match, from which Down must reach the second.
  t.goTop();
  d.DBGrid1->model().syncCurrent();
  // Down in the search field: the next row, and the grid takes the focus.
  d.EditSeek->setFocus();
  QTest::keyClick(d.EditSeek, Qt::Key_Down);
  EXPECT_EQ(d.table().fieldText("EJDOC12"), "987-65-55555");
  QTest::keyClick(&d, Qt::Key_F12);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.partnerTexts()[0], "        18");
}

// The dialog is created by its registered name and read through the IxPartnerSeek interface, so
// the caller needs no knowledge of its class.
TEST(PartnerSeek, RegisteredSearchHandsTheFourteenValuesInOrder) {
  addPartners();
  RegisterTaxDocumentScreens();
  QWidget* w = xCreateScreen("TFormKVSaupSeek", nullptr);
  ASSERT_NE(w, nullptr);
  auto* d = qobject_cast<QDialog*>(w);
  ASSERT_NE(d, nullptr);
  // This has to be set up before exec, which blocks until the dialog closes. One company matches,
  // so the search itself ends the dialog.
  ftest::whenModal<TFormKVSaupSeek>([](TFormKVSaupSeek* s) { type(*s, "가나"); });
  ASSERT_EQ(d->exec(), QDialog::Accepted);
  auto* p = dynamic_cast<IxPartnerSeek*>(w);
  ASSERT_NE(p, nullptr);
  const TPartnerTexts want = {"        16",    "987-65-43210", "",       "이영희",      "가나상사",
                              "서울시 중구",   "1층",          "도소매", "식품",        "담당",
                              "010-1234-5678", "a@b.kr",       "사업",   "987-65-43210"};
  EXPECT_EQ(p->partnerTexts(), want);
  // The screen was created without a parent, so the test has to delete it.
  delete w;
}

// Two matches are listed when Escape is pressed, and the highlighted one must not leak into the
// result.
TEST(PartnerSeek, CancelLeavesTheCallersTextsAlone) {
  addPartners();
  TFormKVSaupSeek d;
  ftest::whenModal<TFormKVSaupSeek>([](TFormKVSaupSeek* s) {
    type(*s, "987-65");
    QTest::keyClick(s, Qt::Key_Escape);
  });
  EXPECT_EQ(d.exec(), QDialog::Rejected);
  EXPECT_EQ(d.partnerTexts(), TPartnerTexts{});
}

namespace {

// Eight documents around March 2024; partner 15 in February and March.
void addDocuments(xDataSet& head) {
  // The rows become records 1 to 6 in this order, and the document tests expect their matches by
  // these numbers.
  taxtest::addDocument(head, "1000-00001", "2024.02.29", "15", "123-45-67891", "좋은상사");
  taxtest::addDocument(head, "1000-00002", "2024.03.05", "15", "123-45-67891", "좋은상사");
  taxtest::addDocument(head, "1000-00003", "2024.03.20", "16", "987-65-43210", "가나상사");
  taxtest::addDocument(head, "1000-00004", "2024.04.01", "16", "987-65-43210", "가나상사");
  // Lies in March but is deleted, so it must not be counted or found.
  taxtest::addDocument(head, "1000-00005", "2024.03.10", "17", "111-22-33333", "지운상사", true);
  // The same partner a year earlier: a number search without a range passes over record 5 and
  // lands here.
  taxtest::addDocument(head, "1000-00006", "2023.03.10", "17", "111-22-33333", "다라상회");
}

// Year-first dates of fixed width sort as text in calendar order, so two text bounds pick out the
// month.
xbase::Condition taxSeekMarch() { return xbase::Condition::between("KVTAX02", "2024.03.01", "2024.03.31"); }

}  // namespace

TEST(DocumentSeek, SearchesWithinTheCallersRangeAndPutsItBack) {
  taxtest::TaxTables tables;
  addDocuments(tables.head);
  for (bool select : {true, false}) {
    SCOPED_TRACE(select ? "select" : "cancel");
    xDataSet caller;
    OpenKVTAX(xServerPath(), caller, false);
    xbase::setQuery(caller.table(), taxSeekMarch());
    TFormKVTaxSeek d;
    // The 2 is the number of live documents in March, records 2 and 3.
    d.setRange(2, taxSeekMarch());
    d.setCallerTable(&caller);
    d.show();
    EXPECT_EQ(d.BitBtnChoose->text(), "선택[F12]");
    EXPECT_EQ(d.BitBtnCancel->text(), "취소[Esc]");
    // Someone lifted the caller's filter meanwhile; the dialog applies the
    // range again when it closes.
    xbase::clearQuery(caller.table());
    // Alt+2 switches to the second choice, with which "2024.03" is looked up as a date.
    QTest::keyClick(&d, Qt::Key_2, Qt::AltModifier);
    EXPECT_TRUE(d.RadioChoice[1]->isChecked());
    type(d, "2024.03");
    EXPECT_EQ(d.LabelResult->text(), "해당자료가 2개 존재합니다.");
    QStringList numbers;
    xbase::Table& t = d.table().table();
    for (t.goTop(); !t.eof(); t.skip(1)) numbers << d.table().fieldText("KVTAX01");
    EXPECT_EQ(numbers, QStringList({"1000-00002", "1000-00003"}));
    // Back to the first match after the walk, because F12 hands over the row the table stands on.
    t.goTop();
    QTest::keyClick(&d, select ? Qt::Key_F12 : Qt::Key_Escape);
    EXPECT_EQ(d.result(), select ? QDialog::Accepted : QDialog::Rejected);
    if (select) {
      EXPECT_EQ(d.seekResult().RecNo, 2u);
    }
    // The caller sees its two March rows again, whether the dialog was accepted or cancelled.
    EXPECT_EQ(xbase::visibleCount(caller.table()), 2u);
    // The second choice is stored under this name as index 1 in both cases.
    EXPECT_EQ(xReadFound("KVTaxSeek4"), 1);
  }
}

TEST(DocumentSeek, NumberAndTextSearches) {
  taxtest::TaxTables tables;
  addDocuments(tables.head);
  ftest::appendRow(tables.head, {{"KVTAX01", "1000-00007"},
                                 {"KVTAX02", "2024.03.11"},
                                 {"KVTAX03", "        20"},
                                 {"KVTAX04", "555-66-77777"},
                                 {"KVTAX05", " 한빛 상사 "},
                                 {"KVTAX06", "한대표"},
                                 {"KVTAX22", "C"},
                                 {"KVTAX24", "담당자"},
                                 {"KVTAX34", "555-66-77778"},
                                 {"KVTAX65", "100000007,5556677777,한빛상사"}});
  struct Case {
    const char* name;
    // With 0 the condition passed along is not applied: "/15" then finds record 1 from February.
    // With 2 the search stays in March and finds record 2.
    int rangeCount;
    const char* typed;
    uint32_t recNo;  // 0: stays open
    const char* line;
  };
  const Case cases[] = {
      {"number in the range", 2, "/15", 2, ""},
      {"number without a range: first in the tag", 0, "/15", 1, ""},
      {"deleted row of the number passed over", 0, "/17", 6, ""},
      {"number outside the range", 2, "/17", 0, "업체번호가 없습니다. 찾을 자료를 다시 입력하세요"},
      {"business number with dashes", 0, "555-66", 7, ""},
      {"document number", 0, "1000-00003", 3, ""},
      {"two documents", 0, "가나", 0, "해당자료가 2개 존재합니다."},
      {"none", 2, "다라", 0, "해당자료가 없습니다. 찾을 자료를 다시 입력하세요"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFormKVTaxSeek d;
    d.setRange(c.rangeCount, taxSeekMarch());
    d.show();
    // Set outright, so the search does not depend on a choice stored earlier.
    d.setChoice(0);
    type(d, c.typed);
    if (c.recNo) {
      EXPECT_EQ(d.result(), QDialog::Accepted);
      EXPECT_EQ(d.seekResult().RecNo, c.recNo);
    } else {
      EXPECT_TRUE(d.isVisible());
      EXPECT_EQ(d.LabelResult->text(), QString::fromUtf8(c.line));
      d.reject();
    }
  }
  // The fields handed back: as stored or trimmed.
  TFormKVTaxSeek d;
  d.show();
  type(d, "/20");
  const TTaxSeekResult& r = d.seekResult();
  // The number comes back padded as stored, ready to be used as a key.
  EXPECT_EQ(r.PartnerNo, "        20");
  EXPECT_EQ(r.BizNo, "555-66-77777");
  EXPECT_EQ(r.PartnerKind, "C");
  EXPECT_EQ(r.SubBizNo, "555-66-77778");
  // Outer blanks are trimmed and the one between the words stays.
  EXPECT_EQ(r.Company, "한빛 상사");
  EXPECT_EQ(r.Representative, "한대표");
  EXPECT_EQ(r.Contact, "담당자");
  EXPECT_EQ(xReadFound("KVTaxSeek4"), 0);
}
