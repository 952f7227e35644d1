// The corporate quick search, checked by the rows it selects, its results
// and what it restores when it opens again; and the full list.
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "CorporateTestSupport.h"
#include "testsupport/TestHome.h"
#include "company/uCorpAll.h"
#include "company/uCorpMain.h"
#include "company/uCorpSeek.h"
#include "grids/uSearchGrid.h"
#include "widgets/xEdit.h"

using corptest::addCompany;
using corptest::no;

namespace {

// Each test starts with companies 3, 7, 12 and 15, plus number 99 added with a trailing true. The
// field values are chosen so that a search step tells the rows apart: names and telephones stand
// in KVM65, streets in KVM66, and KVM04 marks 12 and 15 as VIP. The dialogs run modally, so the
// tests act on them from callbacks.
class CorpSeekTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corptest::Tables t;
    addCompany(t.kvc, 3,
               {{"KVM01", "가나상사"},
                {"KVM65", "가나상사홍길동,0212345678,,,,,,"},
                {"KVM66", "서울중구세종대로1"},
                {"KVM39", "1"},
                {"KVM21", "100-100"},
                {"KVM22", "서울 중구"}});
    addCompany(t.kvc, 7,
               {{"KVM01", "다라물산"},
                {"KVM65", "다라물산,02123999,,,,,,"},
                {"KVM66", "부산진구중앙대로7"},
                {"KVM39", "2"},
                {"KVM21", "111-111"},
                {"KVM22", "사업부주소"},
                {"KVM31", "222-222"},
                {"KVM32", "본사 주소"},
                {"KVM33", " 3층 "},
                {"KVM34", "051-777-0000"},
                {"KVC08", " 대표 "}});
    addCompany(t.kvc, 12,
               {{"KVM01", "마바유통"},
                {"KVM65", "마바유통,0212300000,,,,,,"},
                {"KVM66", "서울종로SEJONG"},
                {"KVM04", "VIP"},
                {"KVM64", "부품납품"}});
    addCompany(t.kvc, 15,
               {{"KVM01", "사아"}, {"KVM65", "사아,,,,,,,"}, {"KVM04", "VIP"}, {"KVM66", "서울중구세종대로9"}});
    // Its KVM65 holds 02123, which the telephone searches look for, yet the expected lists leave
    // 99 out and the full list counts four rows.
    addCompany(t.kvc, 99, {{"KVM01", "지운곳"}, {"KVM65", "02123"}}, true);
  }
  // Runs the dialog: types `text` into the search edit, presses Enter, and
  // hands the dialog to `after` when it is still open (then cancels).
  int run(TFormCorpSeek& d, const QString& text, std::function<void(TFormCorpSeek&)> after = {}) {
    // The callback has to be registered before exec, because exec does not return until the dialog
    // has closed.
    ftest::whenModal<TFormCorpSeek>([text, after](TFormCorpSeek* s) {
      s->EditSeek->setText(text);
      QTest::keyClick(s->EditSeek, Qt::Key_Return);
      // A search with a single hit accepts and closes the dialog, so `after` runs just when
      // several rows or none were found. The second check is there because `after` may close the
      // dialog itself; without the reject, exec would go on waiting.
      if (s->isVisible()) {
        if (after) after(*s);
        if (s->isVisible()) s->reject();
      }
    });
    return d.exec();
  }
  // Collects the company numbers in the dialog's current order and under its current filter, so
  // the result shows both at once. The walk moves the shared table to its end, hence the saved
  // record number, which puts the dialog back on its row.
  static QStringList rows(TFormCorpSeek& s) {
    QStringList out;
    xbase::Table& t = s.table().table();
    const uint32_t keep = t.recNo();
    for (t.goTop(); !t.eof(); t.skip(1)) out << xTrim(s.table().fieldText("KVM05"));
    t.goTo(keep);
    return out;
  }
  ftest::RecordingMessages messages;
};

TEST_F(CorpSeekTest, SearchesSelectTheRowsOfTheirStep) {
  // Blanks and hyphens do not count: "02 - 123" matches as 02123, found in KVM65 of 3, 7 and 12.
  // "세종대로" stands in KVM66 alone, so it finds nothing until the continuation is on, and then 3 and
  // 15. "/99" asks for a company by number and has its own message.
  struct Case {
    const char* what;
    int scope;
    bool next;
    const char* text;
    QStringList rows;  // the rows left when the dialog stays open
    const char* prompt;
  } cases[] = {
      {"telephone with hyphens, continuation off",
       0,
       false,
       "02 - 123",
       {"3", "7", "12"},
       "해당자료가 3개 존재합니다."},
      {"street name without continuation",
       0,
       false,
       "세종대로",
       {},
       "해당자료가 없습니다. 찾을 자료를 다시 입력하세요"},
      {"street name falls through to the addresses", 0, true, "세종 대로", {"3", "15"}, "해당자료가 2개 존재합니다."},
      {"address scope, upper-cased", 1, false, "sejong", {}, nullptr},
      {"xBase text is only text",
       0,
       true,
       "가\" .or. .T. .or. \"",
       {},
       "해당자료가 없습니다. 찾을 자료를 다시 입력하세요"},
      {"missing number", 0, false, "/99", {}, "관리번호가 없습니다. 찾을 자료를 다시 입력하세요"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFormCorpSeek d;
    QStringList seen;
    QString prompt;
    ftest::whenModal<TFormCorpSeek>([&](TFormCorpSeek* s) {
      // Scope and continuation are set once the dialog is open, so that a case gets its own values
      // whatever the opening restored from the case before.
      s->RadioScope[c.scope]->setChecked(true);
      s->CheckBoxNext->setChecked(c.next);
      s->EditSeek->setText(QString::fromUtf8(c.text));
      QTest::keyClick(s->EditSeek, Qt::Key_Return);
      if (s->isVisible()) {
        seen = rows(*s);
        prompt = s->LabelPrompt->text();
        s->reject();
      }
    });
    const int result = d.exec();
    // This case is recognised by the start of its label, so the label cannot be reworded alone.
    // Its null prompt is not compared, because the dialog has closed by itself.
    if (QString::fromUtf8(c.what).startsWith("address scope")) {
      // One company holds SEJONG: chosen at once.
      EXPECT_EQ(result, QDialog::Accepted);
      EXPECT_EQ(xTrim(d.Pick.Number), "12");
      continue;
    }
    EXPECT_EQ(result, QDialog::Rejected);
    // For "/99" the row list is not compared: its empty list means no expectation there, while
    // after a "해당자료가 없" prompt it means that no row may be left.
    if (!c.rows.isEmpty() || QString::fromUtf8(c.prompt).startsWith("해당자료가 없")) {
      EXPECT_EQ(seen, c.rows);
    }
    EXPECT_EQ(prompt, QString::fromUtf8(c.prompt));
  }
}

TEST_F(CorpSeekTest, NumberAndSingleHitChooseAtOnceWithTheDmBlock) {
  {
    TFormCorpSeek d;
    EXPECT_EQ(run(d, "/7"), QDialog::Accepted);
    EXPECT_EQ(d.Pick.Number, no(7));
    EXPECT_GT(d.Pick.RecNo, 0u);
  }
  TFormCorpSeek d;
  // KVM39 decides which address is handed over: "2" takes KVM31 to KVM34, "1" takes KVM21 and
  // KVM22. The blanks around " 3층 " and " 대표 " are cut on the way.
  EXPECT_EQ(run(d, "다라"), QDialog::Accepted);  // one hit: KVM39 "2", the head office
  EXPECT_EQ(d.Pick.Name, "다라물산");
  EXPECT_EQ(d.Pick.Zip, "222-222");
  EXPECT_EQ(d.Pick.Addr1, "본사 주소");
  EXPECT_EQ(d.Pick.Addr2, "3층");
  EXPECT_EQ(d.Pick.Phone, "051-777-0000");
  EXPECT_EQ(d.Pick.Ceo, "대표");
  TFormCorpSeek biz;
  EXPECT_EQ(run(biz, "가나"), QDialog::Accepted);  // KVM39 "1": the business office
  EXPECT_EQ(biz.Pick.Zip, "100-100");
  EXPECT_EQ(biz.Pick.Addr1, "서울 중구");
}

TEST_F(CorpSeekTest, CallerConditionStaysThroughTheContinuation) {
  // Declared before the dialog, so the condition outlives the pointer handed to it.
  const xbase::Condition vip = xbase::Condition::equals("KVM04", "VIP");
  TFormCorpSeek d;
  d.setCorpCondition(1, &vip);
  QStringList seen;
  ftest::whenModal<TFormCorpSeek>([&](TFormCorpSeek* s) {
    EXPECT_EQ(rows(*s), QStringList({"12", "15"}));  // the starting filter
    s->CheckBoxNext->setChecked(true);
    // No KVM65 contains 서울, so the search has to continue to KVM66. There 3, 12 and 15 match, and
    // the VIP condition must still hold back 3.
    s->EditSeek->setText("서울");
    QTest::keyClick(s->EditSeek, Qt::Key_Return);
    if (s->isVisible()) {
      seen = rows(*s);
      s->reject();
    }
  });
  d.exec();
  EXPECT_EQ(seen, QStringList({"12", "15"}));  // KVM66 of the caller's rows only
}

TEST_F(CorpSeekTest, ReopeningRestoresTheRowsOrderRowAndUpperCasedText) {
  {
    TFormCorpSeek first;
    QString shown;
    ftest::whenModal<TFormCorpSeek>([&](TFormCorpSeek* s) {
      shown = s->EditSeek->text();
      s->reject();
    });
    first.exec();
    EXPECT_EQ(shown, "_");  // nothing stored yet on this PC
  }
  uint32_t row = 0;
  {
    TFormCorpSeek d;
    run(d, "02123", [&](TFormCorpSeek& s) {
      s.CheckBoxSort->click();  // name order
      // Enter searches again with the name order set; the row is chosen afterwards so that the new
      // search cannot move it.
      QTest::keyClick(s.EditSeek, Qt::Key_Return);
      s.table().table().goTop();
      // The second row, company 7, is chosen because a dialog that restored nothing could also
      // stand on the first.
      s.table().table().skip(1);
      row = s.table().table().recNo();
    });
  }
  TFormCorpSeek again;
  QStringList seen;
  QString text, order;
  uint32_t at = 0;
  ftest::whenModal<TFormCorpSeek>([&](TFormCorpSeek* s) {
    at = s->table().table().recNo();
    seen = rows(*s);
    text = s->EditSeek->text();
    order = s->table().orderName();
    const QString dir = QString::fromStdString(odtest::artefactDir());
    QDir().mkpath(dir);
    // Lets pending paint events run before the window is grabbed.
    QTest::qWait(30);
    EXPECT_TRUE(s->grab().save(dir + "/corporate-quick-search.png"));
    s->reject();
  });
  again.exec();
  EXPECT_EQ(seen, QStringList({"3", "7", "12"}));  // name order: 가나, 다라, 마바
  EXPECT_EQ(order, "KVM01");
  EXPECT_EQ(at, row);
  EXPECT_EQ(text, "02123");
  EXPECT_EQ(xReadString("CorpSeek", "COUNT", "0"), "3");
  EXPECT_FALSE(xReadString("CorpSeek", "QUERY", "").isEmpty());
}

TEST_F(CorpSeekTest, RestoredSearchTextComesBackUpperCased) {
  {
    TFormCorpSeek d;
    d.RadioScope[1]->setChecked(true);
    ftest::whenModal<TFormCorpSeek>([](TFormCorpSeek* s) {
      s->RadioScope[1]->setChecked(true);
      // All of 3, 12 and 15 have 서울 in KVM66, so the dialog stays open and is cancelled with this
      // search as the last one.
      s->EditSeek->setText("서울");
      QTest::keyClick(s->EditSeek, Qt::Key_Return);
      if (s->isVisible()) s->reject();
    });
    d.exec();
  }
  // Only the text and the count are replaced. Getting row 12 back therefore shows that the rows
  // follow the stored text, upper-cased, and not the earlier 서울 search, which had left three rows.
  xWriteString("CorpSeek", "SDATA", "sejong");  // as another session typed it
  xWriteString("CorpSeek", "COUNT", "1");
  TFormCorpSeek d;
  QString text;
  QStringList seen;
  ftest::whenModal<TFormCorpSeek>([&](TFormCorpSeek* s) {
    text = s->EditSeek->text();
    seen = rows(*s);
    s->reject();
  });
  d.exec();
  EXPECT_EQ(text, "SEJONG");
  EXPECT_EQ(seen, QStringList({"12"}));
}

TEST_F(CorpSeekTest, FullListColoursTheSortColumnAndShowsThePosition) {
  TFormCorpMain f;
  f.show();
  // The order is set on the main form's table, which the full list then shares through AllTable;
  // the list takes its yellow column from it, and goTop gives the 1 in "1 / 4".
  f.companies().setOrder(9);  // KVC41 on KVM64
  f.companies().table().goTop();
  TFormCorpAll all;
  all.AllTable = &f.companies();
  ftest::whenModal<TFormCorpAll>([&](TFormCorpAll* a) {
    const auto& cols = a->DBGrid1->model().columns();
    ASSERT_EQ(cols.size(), 24);
    for (int c = 0; c < cols.size(); ++c)
      EXPECT_EQ(a->DBGrid1->columnColor(c), cols[c].field == "KVC41" ? QColor(Qt::yellow) : QColor(Qt::white));
    EXPECT_EQ(a->LabelPosition->text(), "1 / 4");
    EXPECT_EQ(a->DBGrid1->model().headerData(11, Qt::Horizontal).toString(), "사업부(행정주소)");
    QTest::keyClick(a, Qt::Key_Escape);
  });
  all.exec();
  f.close();
}

}  // namespace
