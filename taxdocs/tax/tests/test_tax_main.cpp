// The tax-document list screen driven by keys: marking, deleting, sorting.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "TaxTestSupport.h"
#include "testsupport/TestHome.h"
#include "grids/uSearchGrid.h"
#include "tax/uKVTaxSort.h"
#include <QAbstractButton>
#include <QButtonGroup>
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "tax/uKVTaxDocument.h"
#include "tax/uKVTaxMain.h"
#include "tax/uKVTaxRecords.h"
#include "tax/uTaxScreens.h"
#include "tax/uKVTaxSeek.h"
#include "tax/uKVTaxChange.h"
#include <QComboBox>
#include "tax/xKVScope45.h"
#include "tax/xKVScope43.h"
#include "text/xClock.h"
#include "widgets/xEdit.h"
#include "platform/xbase/Filter.h"
#include <QRadioButton>

namespace {

using taxtest::saveDocuments;

}  // namespace

TEST(TaxMainScreen, RegisteredAndShowsTheLastRowOnTheStoredOrder) {
  saveDocuments(3);
  xWriteString("KVTax", "SORT", "7");  // outside 1-5: tag 1
  RegisterTaxDocumentScreens();
  // The registry hands out a plain QWidget, and the test owns it because no parent is given. The
  // casts below check that it is the list screen and that it takes hand-offs.
  std::unique_ptr<QWidget> w(xCreateScreen("TFormKVTaxMain", nullptr));
  auto* m = qobject_cast<TFormKVTaxMain*>(w.get());
  ASSERT_NE(m, nullptr);
  ASSERT_NE(dynamic_cast<IxTakesHandOffs*>(w.get()), nullptr);
  m->show();
  EXPECT_EQ(m->windowTitle(), " 세금계산서/거래명세서 관리");
  EXPECT_EQ(m->head().order(), 1);
  EXPECT_EQ(m->head().fieldText("KVTAX01"), "1000-00003");
  EXPECT_EQ(m->LabelPosition->text(), "3 / 3");
  EXPECT_EQ(m->mark().size(), 4);
  m->close();
  // Once the screen has closed, the stored 7 has given way to the tag that was really in use.
  EXPECT_EQ(xReadString("KVTax", "SORT", ""), "1");
}

TEST(TaxMainScreen, SpaceMarksAndF12StartsANewMark) {
  saveDocuments(3);
  TFormKVTaxMain m;
  m.show();
  m.head().table().goTop();
  // goTop moves the table alone; syncCurrent brings the grid to the same record, so that Space
  // acts on the first row.
  m.DBGrid1->model().syncCurrent();
  QTest::keyClick(m.DBGrid1, Qt::Key_Space);
  // Space marks the current row and moves on, which is why two presses without an arrow key
  // between them mark two rows.
  QTest::keyClick(m.DBGrid1, Qt::Key_Space);
  EXPECT_EQ(m.markCount(), 2);
  int marked = 0;
  // The mark is kept in the record: a row counts as marked when its KVTAX99 equals the screen's
  // current mark. That is why a new mark from F12 brings the count back to 0.
  for (m.head().table().goTop(); !m.head().table().eof(); m.head().table().skip(1))
    marked += m.head().fieldText("KVTAX99") == m.mark() ? 1 : 0;
  EXPECT_EQ(marked, 2);
  const QString before = m.mark();
  QTest::keyClick(m.DBGrid1, Qt::Key_F12);
  EXPECT_NE(m.mark(), before);
  EXPECT_EQ(m.markCount(), 0);
  m.close();
}

TEST(TaxMainScreen, DeleteAskedAndRightsFollowTheSession) {
  saveDocuments(2);
  // The argument makes the delete question come back as yes, so the document goes without a real
  // dialog; the question itself is still recorded.
  ftest::RecordingMessages messages(true);
  TFormKVTaxMain m;
  m.show();
  m.PopUpDele->trigger();  // the last row: 1000-00002
  EXPECT_EQ(messages.questions.size(), 1);
  taxtest::TaxTables t;
  EXPECT_FALSE(xSeekTaxLine(t.lines, "1000-00002", "1"));
  EXPECT_TRUE(xSeekTaxLine(t.lines, "1000-00001", "1"));
  m.close();
  // A second screen is built after this sign-in, so its buttons show the rights of the new
  // session: adding is allowed, changing and deleting are not.
  ftest::signIn({true, false, false, true});
  TFormKVTaxMain r;
  r.show();
  EXPECT_TRUE(r.SpeedButtonAdd->isEnabled());
  EXPECT_FALSE(r.SpeedButtonRep->isEnabled());
  EXPECT_FALSE(r.PopUpDele->isEnabled());
  r.close();
}

// The rows take the colour of their e-tax state, lighter when selected; a
// row issued keeps the grid's colour, and so do the amounts of every row.
TEST(TaxMainScreen, RowsTakeTheColourOfTheirETaxState) {
  {
    // The block ends the test's own use of the tables before the screen opens.
    taxtest::TaxTables t;
    taxtest::addDocument(t.head, "1000-00001", "2024.03.05", "15", "", "가", false,
                         {{"KVTAX29", QString::fromUtf8(TaxEState::Deleted)}});
    taxtest::addDocument(t.head, "1000-00002", "2024.03.05", "15", "", "나", false,
                         {{"KVTAX29", QString::fromUtf8(TaxEState::Issued)}});
    taxtest::addDocument(t.head, "1000-00003", "2024.03.05", "15", "", "다", false,
                         {{"KVTAX29", QString::fromUtf8(TaxEState::NotIssued)}});
  }
  TFormKVTaxMain m;
  m.show();
  // Columns are looked up by field name and rows by document number, so the colour table below
  // does not depend on where the grid puts them. Both lookups give -1 when nothing matches.
  auto column = [&](const char* field) {
    const QList<xGridColumn>& cols = m.DBGrid1->model().columns();
    for (int c = 0; c < cols.size(); ++c)
      if (cols[c].field == QLatin1String(field)) return c;
    return -1;
  };
  auto rowOf = [&](const char* number) {
    for (int r = 0; r < m.DBGrid1->model().rowCount(); ++r)
      if (m.DBGrid1->model().index(r, column("KVTAX01")).data().toString() == QLatin1String(number)) return r;
    return -1;
  };
  // An entry names the document, the field, whether the row is selected, and the colour wanted.
  // QColor() is an invalid colour and means the grid's own. KVTAX13 in the red row and KVTAX18 in
  // the blue one show that amounts stay out of the colouring, selected or not.
  ftest::expectTextColours(m.DBGrid1, rowOf, column,
                           {
                               {"1000-00001", "KVTAX05", false, Qt::red},
                               {"1000-00001", "KVTAX05", true, QColor(252, 231, 158)},
                               {"1000-00001", "KVTAX13", false, QColor()},
                               {"1000-00002", "KVTAX05", false, QColor()},
                               {"1000-00002", "KVTAX05", true, QColor()},
                               {"1000-00003", "KVTAX05", false, Qt::blue},
                               {"1000-00003", "KVTAX05", true, QColor(128, 255, 255)},
                               {"1000-00003", "KVTAX18", true, QColor()},
                           });
  m.close();
}

TEST(TaxMainScreen, SortDialogByKeys) {
  saveDocuments(2);
  TFormKVTaxMain m;
  m.show();
  m.head().setOrder(4);
  // The handler is set up before F6 is sent, because F6 opens a modal dialog and the key press
  // does not return until that is closed. Order 4 must come up checked, and pressing 2 both picks
  // the item and closes the dialog without a further confirmation.
  ftest::whenModal<TFormKVTaxSort>([](TFormKVTaxSort* d) {
    EXPECT_EQ(d->windowTitle(), " 정렬순서");
    ASSERT_NE(d->Items->checkedButton(), nullptr);
    EXPECT_EQ(d->Items->checkedButton()->text(), "4.사업자번호");
    QTest::keyClick(d, Qt::Key_2);
  });
  QTest::keyClick(m.DBGrid1, Qt::Key_F6);
  EXPECT_EQ(m.head().order(), 2);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Letters beyond the fifth item pick the fifth.
  ftest::whenModal<TFormKVTaxSort>([](TFormKVTaxSort* d) { QTest::keyClick(d, 'E'); });
  QTest::keyClick(m.DBGrid1, Qt::Key_F6);
  EXPECT_EQ(m.head().order(), 5);
  // The grid highlights the column it is sorted by; order 5 belongs to column 8.
  EXPECT_EQ(m.DBGrid1->columnColor(8), QColor(Qt::yellow));  // "업체상호"
  m.close();
}

TEST(TaxMainScreen, RangeByF11AndSearchWithinIt) {
  {
    // Partner 15 has a document on each side of the range's start, 1000-00001 in February and
    // 1000-00002 in March, so the search further down shows whether it respects the range.
    taxtest::TaxTables t;
    taxtest::addDocument(t.head, "1000-00001", "2024.02.29", "15", "", "가");
    taxtest::addDocument(t.head, "1000-00002", "2024.03.05", "15", "", "나");
    taxtest::addDocument(t.head, "1000-00003", "2024.03.31", "16", "", "다", false, {{"KVTAX21", "제외"}});
    taxtest::addDocument(t.head, "1000-00004", "2024.03.31", "16", "", "라");
  }
  // The dialog takes its first dates from the clock: the day itself, its month, and the first of
  // that month as the start of the period.
  xFixedClock clock(QDateTime(QDate(2024, 3, 31), QTime(10, 0)));
  xWriteString("KVScope45", "SCOPE", "2");
  TFormKVTaxMain m;
  m.show();
  ftest::whenModal<TFormKVScope45>([](TFormKVScope45* d) {
    EXPECT_EQ(d->windowTitle(), " 범위설정");
    EXPECT_EQ(d->EditDay->text(), "2024.03.31");
    EXPECT_EQ(d->EditMonth->text(), "2024.03");
    EXPECT_EQ(d->EditFrom->text(), "2024.03.01");
    EXPECT_TRUE(d->RadioButton[0]->isChecked());
    EXPECT_TRUE(d->RadioButtonS[1]->isChecked());  // remembered
    d->RadioButton[1]->click();
    // Stored choices count from 1 and the buttons from 0: SCOPE "2" checked RadioButtonS[1], and
    // this click on RadioButtonS[0] is stored as "1".
    d->RadioButtonS[0]->click();
    QTest::keyClick(d, Qt::Key_F12);
  });
  QTest::keyClick(m.DBGrid1, Qt::Key_F11);
  EXPECT_EQ(m.rangeCount(), 2);  // the 5th and the 31st; "제외" hidden
  // With a range on, the label gives the count alone, not the "3 / 3" form of the full list.
  EXPECT_EQ(m.LabelPosition->text(), "2");
  EXPECT_EQ(xReadString("KVScope45", "SCOPE", ""), "1");
  ftest::whenModal<TFormKVTaxSeek>([](TFormKVTaxSeek* d) {
    d->setChoice(0);
    d->EditSeek->setText("/15");
    QTest::keyClick(d->EditSeek, Qt::Key_Return);
  });
  QTest::keyClick(m.DBGrid1, Qt::Key_F5);
  EXPECT_EQ(m.head().fieldText("KVTAX01"), "1000-00002");  // partner 15 within the range
  EXPECT_EQ(xbase::visibleCount(m.head().table()), 2u);
  // With a range set, F12 takes the range off; in the marking test, where there is none, it starts
  // a new mark. All four records are visible again, the "제외" one included, since the range
  // condition was what hid it.
  QTest::keyClick(m.DBGrid1, Qt::Key_F12);
  EXPECT_EQ(m.rangeCount(), 0);
  EXPECT_EQ(xbase::visibleCount(m.head().table()), 4u);
  m.close();
}

TEST(TaxMainScreen, NumberRepaddingFromThePopUp) {
  {
    taxtest::TaxTables t;
    taxtest::addDocument(t.head, "15", "2024.03.05", "15", "", "가");
    ftest::appendRow(t.lines, {{"KVTAXB01", "15"}, {"KVTAXB02", "1"}, {"KVTAXB04", "품목"}});
  }
  ftest::RecordingMessages messages;
  TFormKVTaxMain m;
  m.show();
  // The dialog offers 10 at first, the widest value the re-padding accepts. Choosing 5 turns 15
  // into 00015.
  ftest::whenModal<TFormKVTaxChange>([](TFormKVTaxChange* d) {
    EXPECT_EQ(d->windowTitle(), " 문서번호정리");
    EXPECT_EQ(d->ComboBoxWidth->currentText(), "10");
    d->ComboBoxWidth->setCurrentText("5");
    QTest::keyClick(d, Qt::Key_F12);
  });
  m.PopUpDocu->trigger();
  EXPECT_EQ(messages.messages.last(), "작업을 완료하였습니다.");
  // Freshly opened tables show what the run wrote to the files, apart from the state of the screen
  // that is still open.
  taxtest::TaxTables t;
  EXPECT_TRUE(xSeekTaxLine(t.lines, "00015", "1"));
  t.head.setOrderByName("KVTAX01");
  EXPECT_TRUE(t.head.seek("00015"));
  m.close();
}

TEST(TaxMainScreen, AMarkOfAnEarlierShowCountsAsUnmarked) {
  saveDocuments(1);
  {
    TFormKVTaxMain a;
    a.show();
    QTest::keyClick(a.DBGrid1, Qt::Key_Space);
    EXPECT_EQ(a.markCount(), 1);
    a.close();
  }
  TFormKVTaxMain b;
  b.show();
  // Screen a left its row marked, but b has a mark of its own, so neither the count nor the first
  // column shows it. Hiding and showing b must not bring it back.
  EXPECT_EQ(b.markCount(), 0);
  EXPECT_EQ(b.DBGrid1->model().data(b.DBGrid1->model().index(0, 0)).toString(), "");
  b.hide();
  b.show();
  EXPECT_EQ(b.DBGrid1->model().data(b.DBGrid1->model().index(0, 0)).toString(), "");
  b.close();
}

TEST(TaxMainScreen, ScreenshotOfTheListWithStatesMarksAndARange) {
  {
    taxtest::TaxTables t;
    const char* states[] = {"연동예정", "발행완료", "삭제완료", "연동완료", "발행완료", "수정예정"};
    // The number is padded to five digits, from 1000-00001 to 1000-00006, and the dates run from
    // 2024.03.10 to 2024.03.15, so the March range below takes in all six.
    for (int i = 0; i < 6; ++i)
      taxtest::addDocument(t.head, QStringLiteral("1000-%1").arg(i + 1, 5, 10, QLatin1Char('0')),
                           QStringLiteral("2024.03.%1").arg(i + 10), QString::number(15 + i), "123-45-67891",
                           QStringLiteral("상사 %1").arg(i + 1), false,
                           {{"KVTAX29", QString::fromUtf8(states[i])}, {"KVTAX13", "1234567"}, {"KVTAX15", "1358023"}});
  }
  TFormKVTaxMain m;
  m.resize(1100, 400);
  m.show();
  TTaxScope45 s;
  s.DateMode = 3;
  s.From = "2024.03.01";
  s.To = "2024.03.31";
  m.ApplyRange(s);
  EXPECT_EQ(m.rangeCount(), 6);
  m.head().table().goTop();
  m.DBGrid1->model().syncCurrent();
  QTest::keyClick(m.DBGrid1, Qt::Key_Space);
  // Space has already moved on, so Down leaves an unmarked row between the two marked ones in the
  // picture.
  QTest::keyClick(m.DBGrid1, Qt::Key_Down);
  QTest::keyClick(m.DBGrid1, Qt::Key_Space);
  QTest::qWait(20);
  EXPECT_TRUE(m.grab().save(QString::fromStdString(odtest::artefactDir()) + "/kvtaxmain-list.png"));
  m.close();
}

TEST(TaxListDialogs, IssueListRangeOfThePerCompanyList) {
  xFixedClock clock(QDateTime(QDate(2024, 3, 31), QTime(10, 0)));
  xWriteString("KVScope43", "PFORM", "2");
  xWriteString("KVScope43", "GUBUN", "3");
  // In this form of the dialog the second print choice is disabled, so the remembered PFORM "2"
  // gives way to RadioButtonP[0]. GUBUN "3" still applies: it checks RadioButtonF[2] and comes
  // back as CompanyMode 3, with the business number handed in here.
  TFormKVScope43 d(false, "좋은상사", "123-45-67891");
  d.show();
  EXPECT_TRUE(d.RadioButtonP[0]->isChecked());  // "세부내역을 인쇄하지 않습니다"
  EXPECT_FALSE(d.RadioButtonP[1]->isEnabled());
  EXPECT_TRUE(d.RadioButtonF[2]->isChecked());
  EXPECT_EQ(d.EditBizNo->text(), "123-45-67891");
  EXPECT_EQ(d.EditFrom->text(), "2024.03.01");
  d.RadioButton[2]->setChecked(true);
  QTest::keyClick(&d, Qt::Key_F12);
  const TTaxScope43 s = d.scope();
  EXPECT_EQ(s.DateMode, 3);
  EXPECT_EQ(s.CompanyMode, 3);
  EXPECT_EQ(s.BizNo, "123-45-67891");
  EXPECT_EQ(xReadString("KVScope43", "PFORM", ""), "2");  // not overwritten
  TFormKVScope43 cancelled(true, "", "");
  // After Esc the scope answers with DateMode 0, which xTaxPeriodList refuses, and the remembered
  // choice stays as it was.
  cancelled.show();
  QTest::keyClick(&cancelled, Qt::Key_Escape);
  EXPECT_EQ(cancelled.scope().DateMode, 0);
  EXPECT_EQ(xReadString("KVScope43", "PFORM", ""), "2");
}
