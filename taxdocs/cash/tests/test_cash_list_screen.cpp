// The cash-receipt list screen and its dialogs, driven by keys under the
// offscreen platform on a fixture data root.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "CashTestSupport.h"
#include "rcptauth/tests/FakeApprovalServer.h"
#include "platform/xbase/Filter.h"
#include "testsupport/TestHome.h"
#include "cash/ECashPrint.h"
#include "cash/ECashRecord.h"
#include "cash/uCashScreens.h"
#include "cash/uKVECash.h"
#include "cash/uKVECashCancel.h"
#include "cash/uKVECashData.h"
#include "cash/uKVECashPri.h"
#include "cash/uKVECashQN.h"
#include "cash/uKVECashSeek.h"
#include "cash/uKVECashSort.h"
#include "cash/xKVScope46.h"
#include "excel/uDBF2Excel.h"
#include "excel/xXlsReader.h"
#include "grids/uSearchGrid.h"
#include "receivers/xTaxReceivers.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "widgets/xEdit.h"

namespace {

using cashtest::addReceipt;
using cashtest::CashTable;
using cashtest::recnoOf;
using cashtest::typeInto;

class CashListScreen : public ::testing::Test {
 protected:
  ftest::RecordingMessages messages;
  xFixedClock clock{QDateTime(QDate(2025, 3, 8), QTime(9, 5, 3))};

  // These registries are shared by the whole process, so whatever a test registered is taken out
  // again. Tests depend on it: one expects the issue lists to be disabled because no printer is
  // registered, another registers both. The stored FormKVECashPri pointer belongs to a window its
  // test has destroyed by now.
  void TearDown() override {
    xClearTaxReceivers();
    xRegisterScreen(QStringLiteral("TFormKVECashSet"), {});
    xSetScreenInstance(QStringLiteral("FormKVECashPri"), nullptr);
  }
  // Receipts "1000-00001" ... with the given states, customer "15" for the odd ones.
  void rows(const QStringList& states) {
    CashTable t;
    int n = 0;
    for (const QString& state : states) {
      ++n;
      // A receipt with no state also gets no issue date and no approval number, as one not yet
      // sent. The date's day is n % 9 + 1, so receipt 1 has 2025.03.02 and the ninth 2025.03.01;
      // up to eight receipts the dates rise with the numbers.
      addReceipt(t.ds, {{"KVEC18", QStringLiteral("1000-%1").arg(n, 5, 10, QLatin1Char('0'))},
                        {"KVEC10", state},
                        {"KVEC01", state.isEmpty() ? QString() : QStringLiteral("2025.03.0%1").arg(n % 9 + 1)},
                        {"KVEC02", "2025.03"},
                        {"KVEC03", "개인"},
                        {"KVEC04", QStringLiteral("010-1234-%1").arg(n, 4, 10, QLatin1Char('0'))},
                        {"KVEC05", state.isEmpty() ? QString() : QStringLiteral("12345678%1").arg(n % 10)},
                        {"KVEC06", "10000"},
                        {"KVEC07", "1000"},
                        {"KVEC09", "11000"},
                        {"KVEC14", n % 2 ? "        15" : "        16"},
                        {"KVEC15", n % 2 ? "홍길동" : "김철수"},
                        {"KVEC17", "O'Neil 세트"}});
    }
  }
  static void go(TFormKVECash& m, const QString& number) {
    // Moves the table, then has the grid follow with syncCurrent, so that keys sent to the grid
    // meet the row the table stands on.
    m.table().table().goTo(recnoOf(m.table(), number));
    m.DBGrid1->model().syncCurrent();
  }
  // Looks the column up by field name, so the tests do not depend on the column order. Gives -1
  // for a field the grid does not show.
  static int column(xSearchGrid* grid, const QString& field) {
    const QList<xGridColumn>& cols = grid->model().columns();
    for (int i = 0; i < cols.size(); ++i)
      if (cols[i].field == field) return i;
    return -1;
  }
  // The grid's text of `field` in the row of receipt `number`.
  static QString shown(TFormKVECash& m, const QString& number, const QString& field) {
    // Reads the grid's model and not the table, so it also tells whether the list was refreshed.
    // An empty field name means the mark in column 0, and (none) tells a row that is gone from one
    // whose text is empty.
    xTableModel& model = m.DBGrid1->model();
    const int numberCol = column(m.DBGrid1, "KVEC18");
    for (int r = 0; r < model.rowCount(); ++r)
      if (xTrim(model.index(r, numberCol).data().toString()) == number)
        return xTrim(model.index(r, field.isEmpty() ? 0 : column(m.DBGrid1, field)).data().toString());
    return QStringLiteral("(none)");
  }
  static int marked(TFormKVECash& m) {
    int n = 0;
    // Counts in a table opened separately, which shows the marks as written and not just the
    // window's own tally in markCount().
    CashTable t;
    for (t.ds.table().goTop(); !t.ds.table().eof(); t.ds.table().skip(1))
      n += t.ds.fieldText("KVEC99") == m.mark() ? 1 : 0;
    return n;
  }
};

// Text fields wider than six characters are drawn at the left (the month,
// seven wide, the narrowest of them), narrower ones and the mark centred, the amounts as the grid draws them. A
// cancelled receipt is red and a failed one blue, both one light colour
// when selected; an approved one keeps the grid's colours.
TEST_F(CashListScreen, RowsTakeTheColourOfTheirStateAndFieldsTheirAlignment) {
  rows({ecash::kCancelled, ecash::kFailed, ecash::kApproved});
  TFormKVECash m;
  m.show();
  // Finds the grid row by receipt number, since the expectations name receipts and should not rely
  // on the display order.
  auto rowOf = [&](const char* number) {
    for (int r = 0; r < m.DBGrid1->model().rowCount(); ++r)
      if (xTrim(m.DBGrid1->model().index(r, column(m.DBGrid1, "KVEC18")).data().toString()) == QLatin1String(number))
        return r;
    return -1;
  };
  // Each entry gives receipt, field, selected or not, and the text colour; QColor() stands for the
  // grid's own. Note the amount on the cancelled receipt: KVEC06 keeps the grid's colour while
  // KVEC15 in the same row is red.
  ftest::expectTextColours(m.DBGrid1, rowOf, [&](const char* field) { return column(m.DBGrid1, field); },
                           {
                               {"1000-00001", "KVEC15", false, Qt::red},
                               {"1000-00001", "KVEC15", true, QColor(252, 231, 158)},
                               {"1000-00001", "KVEC06", false, QColor()},
                               {"1000-00002", "KVEC03", false, Qt::blue},
                               {"1000-00002", "KVEC03", true, QColor(252, 231, 158)},
                               {"1000-00003", "KVEC15", false, QColor()},
                               {"1000-00003", "KVEC15", true, QColor()},
                           });
  const Qt::Alignment amount = ftest::cellStyle(m.DBGrid1, 0, column(m.DBGrid1, "KVEC06"), false).displayAlignment;
  EXPECT_TRUE(amount & Qt::AlignRight) << "an amount keeps the grid's alignment";
  const std::pair<const char*, Qt::Alignment> alignments[] = {
      {"KVEC15", Qt::AlignLeft}, {"KVEC02", Qt::AlignLeft}, {"KVEC03", Qt::AlignHCenter}, {"", Qt::AlignHCenter}};
  for (const auto& [field, horizontal] : alignments) {
    // displayAlignment carries vertical bits too, so only the horizontal part is compared. The
    // empty field name is the mark column.
    const QStyleOptionViewItem o = ftest::cellStyle(m.DBGrid1, 0, column(m.DBGrid1, field), false);
    EXPECT_EQ(o.displayAlignment & Qt::AlignHorizontal_Mask, horizontal) << field;
  }
  m.close();
}

TEST_F(CashListScreen, RegisteredAndShownOnTheLastRowOfTheStoredOrder) {
  rows({"승인완료", "", ""});
  xWriteString("KVECash7", "SORT", "7");  // outside 1-2: tag 1
  RegisterCashReceiptScreens();
  ASSERT_TRUE(xScreenRegistered("TFormKVECashPri"));
  std::unique_ptr<QWidget> w(xCreateScreen("TFormKVECash", nullptr));
  auto* m = qobject_cast<TFormKVECash*>(w.get());
  ASSERT_NE(m, nullptr);
  ASSERT_NE(dynamic_cast<IxTakesHandOffs*>(m), nullptr);
  m->show();
  EXPECT_EQ(m->windowTitle(), " 현금영수증 관리");
  EXPECT_EQ(m->table().order(), 1);
  EXPECT_EQ(m->table().fieldText("KVEC18"), "1000-00003");
  EXPECT_EQ(m->LabelPosition->text(), "3 / 3");
  EXPECT_EQ(m->mark().size(), 4);
  EXPECT_EQ(m->DBGrid1->columnColor(column(m->DBGrid1, "KVEC18")), QColor(Qt::yellow));
  EXPECT_EQ(m->DBGrid1->columnColor(column(m->DBGrid1, "KVEC01")), QColor(Qt::white));
  QTest::keyClick(m->DBGrid1, Qt::Key_Up);
  EXPECT_EQ(m->LabelPosition->text(), "2 / 3");
  // The receipt print form and its settings register with the cash-receipt
  // screens; the issue lists are not registered yet and wait.
  EXPECT_TRUE(m->SpeedButtonPrt->isEnabled());
  EXPECT_TRUE(m->SpeedButtonSet->isEnabled());
  EXPECT_FALSE(m->PopUpPeriod->isEnabled());
  EXPECT_FALSE(m->PopUpCustomer->isEnabled());
  QTest::keyClick(m->DBGrid1, Qt::Key_Escape);
  EXPECT_FALSE(m->isVisible());
  // Closing writes the sort in use, so the stored 7 has been replaced by the 1 that was used for
  // it.
  EXPECT_EQ(xReadString("KVECash7", "SORT", ""), "1");
}

TEST_F(CashListScreen, TwoMarkedRowsArePrintedAndTheViewComesBack) {
  rows({"승인완료", "승인완료", "", ""});
  QStringList printed;
  int prints = 0;
  // Stands in for the print form and notes which rows are visible while it runs. That is the
  // moment that counts, because the list narrows its view for printing and widens it again
  // afterwards.
  xRegisterCashPrinter([&](QWidget*, xDataSet& ds) {
    ++prints;
    printed = ftest::columnOf(ds, "KVEC18");
  });
  TFormKVECash m;
  m.show();
  ASSERT_TRUE(m.SpeedButtonPrt->isEnabled());
  go(m, "1000-00002");
  QTest::keyClick(m.DBGrid1, Qt::Key_Space);  // moves on to 3
  QTest::keyClick(m.DBGrid1, Qt::Key_Space);
  EXPECT_EQ(m.markCount(), 2);
  EXPECT_EQ(shown(m, "1000-00002", ""), "선택");
  EXPECT_EQ(shown(m, "1000-00001", ""), "");
  // Printing starts from receipt 4, which is not marked, so the checks after it can tell whether
  // the position was brought back along with all four rows.
  go(m, "1000-00004");
  QTest::keyClick(m.DBGrid1, Qt::Key_F7);
  EXPECT_EQ(prints, 1);
  EXPECT_EQ(printed, QStringList({"1000-00002", "1000-00003"}));
  EXPECT_EQ(xbase::visibleCount(m.table().table()), 4u);
  EXPECT_EQ(m.table().fieldText("KVEC18"), "1000-00004");
  EXPECT_TRUE(m.DBGrid1->hasFocus());

  go(m, "1000-00004");
  // Space marks the row and moves on, but here there is no next row. The second Space therefore
  // hits the same receipt and takes the mark off again: 2, 3, then back to 2.
  QTest::keyClick(m.DBGrid1, Qt::Key_Space);  // the last row stays current
  EXPECT_EQ(m.LabelPosition->text(), "4 / 4");
  QTest::keyClick(m.DBGrid1, Qt::Key_Space);
  EXPECT_EQ(m.markCount(), 2);

  // A mark toggled twice is cleared.
  go(m, "1000-00003");
  QTest::keyClick(m.DBGrid1, Qt::Key_Space);
  EXPECT_EQ(m.markCount(), 1);
  EXPECT_EQ(marked(m), 1);

  // Closed and shown again: a new mark, nothing counts as marked.
  m.close();
  m.show();
  EXPECT_EQ(m.markCount(), 0);
  EXPECT_EQ(marked(m), 0);
  EXPECT_EQ(shown(m, "1000-00002", ""), "");
  QTest::keyClick(m.DBGrid1, Qt::Key_F7);  // nothing marked: the whole view
  EXPECT_EQ(printed.size(), 4);
  m.close();
}

TEST_F(CashListScreen, SortChosenBeforeClosingComesBack) {
  rows({"", ""});
  TFormKVECash m;
  m.show();
  // The handler is set before the key is sent: F6 opens a modal dialog, and keyClick does not
  // return until it is closed.
  ftest::whenModal<TFormKVECashSort>([](TFormKVECashSort* d) {
    EXPECT_EQ(d->windowTitle(), " 정렬순서");
    QTest::keyClick(d, Qt::Key_2);
  });
  QTest::keyClick(m.DBGrid1, Qt::Key_F6);
  EXPECT_EQ(m.table().order(), 2);
  EXPECT_EQ(m.DBGrid1->columnColor(column(m.DBGrid1, "KVEC01")), QColor(Qt::yellow));
  EXPECT_EQ(m.DBGrid1->columnColor(column(m.DBGrid1, "KVEC18")), QColor(Qt::white));
  m.close();
  TFormKVECash again;
  again.show();
  EXPECT_EQ(again.table().order(), 2);
  again.close();
}

TEST_F(CashListScreen, WithoutTheRightToChangeF3DoubleClickAndCancelDoNothing) {
  rows({"승인완료"});
  // Just the second right is withheld, the one to change receipts; adding and deleting stay
  // enabled.
  ftest::signIn({true, false, true, true});
  TFormKVECash m;
  m.show();
  EXPECT_FALSE(m.SpeedButtonRep->isEnabled());
  EXPECT_FALSE(m.PopUpCancel->isEnabled());
  EXPECT_TRUE(m.SpeedButtonAdd->isEnabled());
  EXPECT_TRUE(m.PopUpDele->isEnabled());
  EXPECT_FALSE(m.PopUpPeriod->isEnabled());  // no right to print either
  // Rejects and counts any dialog that appears. Without it a dialog opened by mistake would wait
  // for input and hang the test.
  ftest::ModalPoller<QDialog> poller([](QDialog& d) { d.reject(); });
  QTest::keyClick(m.DBGrid1, Qt::Key_F3);
  const QRect cell = m.DBGrid1->visualRect(m.DBGrid1->model().index(0, 1));
  QTest::mouseDClick(m.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::keyClick(m.DBGrid1, Qt::Key_Return);
  m.PopUpCancel->trigger();
  // A disabled action ignores trigger(), so the method is also called directly to show that it
  // checks the right itself.
  m.CancelApproval();
  QTest::qWait(30);
  EXPECT_EQ(poller.seen, 0);
  EXPECT_TRUE(messages.texts.isEmpty());
  m.close();
}

TEST_F(CashListScreen, DeleteAsksAndYesHidesTheRow) {
  rows({"승인완료", "", ""});
  TFormKVECash m;
  m.show();
  go(m, "1000-00002");
  m.PopUpDele->trigger();
  ASSERT_EQ(messages.questions.size(), 1);
  EXPECT_TRUE(messages.questions[0].startsWith("확실히 삭제하겠습니까 ?"));
  EXPECT_EQ(xbase::visibleCount(m.table().table()), 2u);
  EXPECT_EQ(shown(m, "1000-00002", "KVEC18"), "(none)");
  EXPECT_EQ(m.table().fieldText("KVEC18"), "1000-00003");  // the next row is current
  // Two rows are visible but the label says 3 / 3: the position and the total still include the
  // deleted record.
  EXPECT_EQ(m.LabelPosition->text(), "3 / 3");

  // Another PC holds the row: the engine's message, nothing deleted.
  m.table().table().setLockTimeoutMs(200);
  {
    ftest::RecordHolder other(m.table().filePath(), 3);
    // DeleteECashReceipt throws when the lock cannot be had, and the screen has to turn that into
    // a message. Questions are recorded in a list of their own, so the one message counted below
    // is the lock's.
    m.PopUpDele->trigger();
  }
  EXPECT_EQ(messages.messages.size(), 1);
  EXPECT_EQ(xbase::visibleCount(m.table().table()), 2u);
  EXPECT_EQ(shown(m, "1000-00003", "KVEC18"), "1000-00003");

  m.PopUpDele->trigger();  // the last row: the one before becomes current
  EXPECT_EQ(m.table().fieldText("KVEC18"), "1000-00001");
  m.close();
}

TEST_F(CashListScreen, HistoryOfTheCurrentCustomerAndItsExcelExport) {
  rows({"승인완료", "승인완료", "승인취소", ""});  // 1 and 3 are customer 15
  RegisterCashReceiptScreens();
  // The history window is made once through the registry and shared; the list finds it by its
  // instance name. It is owned here, so it outlives the list created below.
  std::unique_ptr<QWidget> priWindow(xCreateScreen("TFormKVECashPri", nullptr));
  auto* pri = qobject_cast<TFormKVECashPri*>(priWindow.get());
  ASSERT_NE(pri, nullptr);
  xSetScreenInstance("FormKVECashPri", pri);  // as the main window makes it
  TFormKVECash m;
  m.show();
  go(m, "1000-00003");
  m.SpeedButtonPri->click();
  EXPECT_TRUE(pri->isVisible());
  EXPECT_EQ(pri->windowTitle(), " 개별발행이력 : 홍길동");
  EXPECT_EQ(ftest::columnOf(pri->table(), "KVEC18"), QStringList({"1000-00001", "1000-00003"}));
  EXPECT_EQ(pri->LabelCount->text(), "2");
  EXPECT_EQ(pri->DBGrid1->columnColor(1), QColor(Qt::yellow));  // KVEC01, its order

  const QString file = QString::fromStdString(odtest::home()) + "/history.xls";
  // Keeps the finished file from being opened in a spreadsheet program; the empty function
  // afterwards removes the replacement.
  xSetExcelFileOpener([](const QString&) { return true; });
  // SaveToExcel opens a modal dialog. The handler writes the file through Save() and then rejects
  // to end the dialog.
  ftest::ModalPoller<TFormDBF2Excel> export_([&](TFormDBF2Excel& x) {
    x.OutputFile = file;
    x.Save();
    x.reject();
  });
  pri->SaveToExcel();
  xSetExcelFileOpener({});
  EXPECT_EQ(export_.seen, 1);
  TxXlsRows sheet;
  TxXlsReader reader;
  ASSERT_TRUE(reader.Read(file, sheet)) << reader.Error().toStdString();
  // One heading row and the two receipts of customer 15, so sheet[2] is receipt 1000-00003 and its
  // column 9, 승인상태, holds the cancelled state.
  ASSERT_EQ(sheet.size(), 3);
  EXPECT_EQ(sheet[0], QStringList({"문서번호", "발행일자", "년월", "구분", "신분확인", "승인번호", "공급가액", "부가세",
                                   "합계금액", "승인상태", "취소사유", "원거래", "원거래일", "품목"}));
  EXPECT_EQ(sheet[1][0], "1000-00001");
  EXPECT_EQ(sheet[2][9], "승인취소");

  go(m, "1000-00002");
  m.SpeedButtonPri->click();
  EXPECT_EQ(pri->windowTitle(), " 개별발행이력 : 김철수");
  EXPECT_EQ(pri->LabelCount->text(), "2");
  QTest::keyClick(pri, Qt::Key_Escape);
  EXPECT_FALSE(pri->isVisible());
  m.close();
}

TEST_F(CashListScreen, IssueListsReachTheirPrintersWithTheRange) {
  rows({"승인완료", "승인완료"});
  std::vector<TTaxListJob> jobs54, jobs55;
  // Registered before the window is made, because the pop-up entries are enabled only for lists
  // that have a printer.
  xRegisterTaxList("TKVPrt54", [&](const TTaxListJob& j) { jobs54.push_back(j); });
  xRegisterTaxList("TKVPrt55", [&](const TTaxListJob& j) { jobs55.push_back(j); });
  TFormKVECash m;
  m.show();
  ASSERT_TRUE(m.PopUpPeriod->isEnabled());
  // The order is changed after opening so that the job can be seen to carry the list's current
  // order, 2.
  m.table().setOrder(2);
  go(m, "1000-00001");
  // The dates start from the clock: today, its month, and the period from the first of the month
  // to today. Identity, item and customer come from the current receipt, the customer number
  // trimmed from its stored width.
  ftest::whenModal<TFormKVScope46>([](TFormKVScope46* d) {
    EXPECT_EQ(d->windowTitle(), " 범위설정");
    EXPECT_EQ(d->EditDay->text(), "2025.03.08");
    EXPECT_EQ(d->EditMonth->text(), "2025.03");
    EXPECT_EQ(d->EditFrom->text(), "2025.03.01");
    EXPECT_EQ(d->EditTo->text(), "2025.03.08");
    EXPECT_TRUE(d->EditDay->isVisibleTo(d));
    EXPECT_FALSE(d->EditMonth->isVisibleTo(d));
    EXPECT_EQ(d->EditIdentity->text(), "010-1234-0001");
    EXPECT_EQ(d->EditItem->text(), "O'Neil 세트");
    EXPECT_EQ(d->EditCustomer->text(), "15");
    d->RadioButton[1]->click();
    EXPECT_EQ(d->focusWidget(), d->EditMonth);
    EXPECT_FALSE(d->EditDay->isVisibleTo(d));
    d->RadioButtonF[2]->click();
    d->RadioButtonS[2]->click();
    QTest::keyClick(d, Qt::Key_F12);
  });
  m.PopUpPeriod->trigger();
  ASSERT_EQ(jobs54.size(), 1u);
  EXPECT_EQ(jobs54[0].Title, "기간별 발행내역서 ( 월별: 2025.03 )");
  EXPECT_EQ(jobs54[0].IndexOrder, 2);
  EXPECT_EQ(jobs54[0].Owner, &m);
  CashTable t;
  // A filter is hard to judge as text, so it is run on a table of its own; both receipts have to
  // come through.
  xbase::setQuery(t.ds.table(), jobs54[0].Filter);
  EXPECT_EQ(ftest::columnOf(t.ds, "KVEC18"), QStringList({"1000-00001", "1000-00002"}));

  ftest::whenModal<TFormKVScope46>([](TFormKVScope46* d) { QTest::keyClick(d, Qt::Key_Escape); });
  m.PopUpCustomer->trigger();
  EXPECT_TRUE(jobs55.empty());
  ftest::whenModal<TFormKVScope46>([](TFormKVScope46* d) {
    d->RadioButtonF[3]->click();
    QTest::keyClick(d, Qt::Key_F12);
  });
  m.PopUpCustomer->trigger();
  ASSERT_EQ(jobs55.size(), 1u);
  // The title names the day again: the month chosen in the first dialog is not carried over to a
  // new one.
  EXPECT_EQ(jobs55[0].Title, "고객별 발행내역서 ( 일별: 2025.03.08 )");
  m.close();
}

TEST_F(CashListScreen, SettingsAreReadAgainOnlyAfterOK) {
  rows({""});
  bool accept = false;
  xRegisterScreen("TFormKVECashSet", [](QWidget* owner) { return new QDialog(owner); });
  TFormKVECash m;
  m.show();
  ASSERT_TRUE(m.SpeedButtonSet->isEnabled());
  EXPECT_FALSE(m.printSettings().printerOn);
  for (bool ok : {false, true}) {
    accept = ok;
    ftest::whenModal<QDialog>([&accept](QDialog* d) {
      // The file is written in both rounds, before the dialog ends. After the first, rejected one
      // it already says Y, yet the list keeps its old settings until a dialog is accepted.
      xIniFile ini(TECashSet::Path());
      ini.setValue("ECASH", "PR1ON", "Y");
      ini.save();
      accept ? d->accept() : d->reject();
    });
    m.SpeedButtonSet->click();
    EXPECT_EQ(m.printSettings().printerOn, ok);
  }
  m.close();
}

// The list hands its marks to the authorisation window and reads the rows
// again when it closes; an approved receipt is cancelled from the pop-up.
TEST_F(CashListScreen, SendAndCancelFromTheList) {
  rtest::FakeApprovalServer server;
  cashtest::useApprovalServer(server.port());
  rows({"", "승인완료", "", ""});
  server.script({[] {
    rtest::Behaviour b;
    b.message = xToCP949(QStringLiteral("정상승인")).toStdString();
    return b;
  }()});
  TFormKVECash m;
  m.show();
  for (const char* n : {"1000-00001", "1000-00002", "1000-00003"}) {
    go(m, n);
    QTest::keyClick(m.DBGrid1, Qt::Key_Space);
  }
  ftest::whenModal<TFormKVECashQN>([](TFormKVECashQN* d) {
    EXPECT_EQ(d->LabelCount->text(), "2");  // the approved one is no target
    QTest::keyClick(d, Qt::Key_F5);
    QTest::keyClick(d, Qt::Key_Escape);
  });
  m.SpeedButtonQNCash->click();
  EXPECT_EQ(server.connections().size(), 2u);
  EXPECT_EQ(shown(m, "1000-00001", "KVEC10"), "승인완료");
  EXPECT_EQ(shown(m, "1000-00003", "KVEC10"), "승인완료");
  EXPECT_EQ(shown(m, "1000-00004", "KVEC10"), "");

  go(m, "1000-00002");
  ftest::whenModal<TFormKVECashCancel>([](TFormKVECashCancel* d) {
    EXPECT_EQ(d->windowTitle(), " 현금영수증 승인취소");
    // One letter is below the four bytes a reason needs, so F12 keeps the dialog open with a hint.
    // The button then fills in 거래취소, which is long enough.
    typeInto(d->EditReason, "x");
    QTest::keyClick(d, Qt::Key_F12);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->LabelMsg->text(), "취소사유를 한글로 2글자 이상 입력하세요");
    d->BitBtnTrade->click();
    EXPECT_EQ(d->EditReason->text(), "거래취소");
    QTest::keyClick(d, Qt::Key_F12);
  });
  m.PopUpCancel->trigger();
  ASSERT_EQ(server.connections().size(), 3u);
  EXPECT_EQ(server.connections()[2].frame.substr(90, 1), "1");
  EXPECT_EQ(shown(m, "1000-00002", "KVEC10"), "승인취소");
  EXPECT_EQ(shown(m, "1000-00002", "KVEC23"), "거래취소");

  // A blank row: refused, no dialog, no frame.
  go(m, "1000-00004");
  ftest::ModalPoller<QDialog> poller([](QDialog& d) { d.reject(); });
  m.PopUpCancel->trigger();
  QTest::qWait(20);
  EXPECT_EQ(poller.seen, 0);
  EXPECT_EQ(messages.messages.last(), "승인완료 또는 취소예정인 자료에 한해서 승인취소가 가능합니다");
  EXPECT_EQ(server.connections().size(), 3u);
  m.close();
}

TEST_F(CashListScreen, CancelReasonTheCodePageCannotHoldIsRefusedWhereTyped) {
  TFormKVECashCancel d;
  d.show();
  // The emoji is a surrogate pair in a QString, so it is sent as the text of one key event instead
  // of as two separate characters.
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("😀"));
  QApplication::sendEvent(d.EditReason, &press);
  EXPECT_EQ(d.EditReason->text(), "");
  d.BitBtnError->click();
  EXPECT_EQ(d.EditReason->text(), "오류발급취소");
  d.Confirm();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.reason(), "오류발급취소");
}

// The entry dialog and the quick search are used from the list by keys.
TEST_F(CashListScreen, NewReceiptByF2AndFoundAgainByF5) {
  rows({"승인완료", ""});
  TFormKVECash m;
  m.show();
  ftest::whenModal<TFormKVECashData>([](TFormKVECashData* d) {
    EXPECT_EQ(d->xEditEC18->text(), "1000-00003");
    typeInto(d->xEditEC15, "새손님");
    QTest::keyClick(d->xEditEC15, Qt::Key_F12);
  });
  QTest::keyClick(m.DBGrid1, Qt::Key_F2);
  EXPECT_EQ(xbase::visibleCount(m.table().table()), 3u);
  EXPECT_EQ(shown(m, "1000-00003", "KVEC15"), "새손님");
  // Leaves the new receipt first, so that ending on 1000-00003 is the work of the search.
  go(m, "1000-00001");
  ftest::whenModal<TFormKVECashSeek>([](TFormKVECashSeek* s) {
    typeInto(s->xEditData, "새손님");
    QTest::keyClick(s->xEditData, Qt::Key_Return);  // one match: taken at once
  });
  QTest::keyClick(m.DBGrid1, Qt::Key_F5);
  EXPECT_EQ(m.table().fieldText("KVEC18"), "1000-00003");
  EXPECT_EQ(m.LabelPosition->text(), "3 / 3");
  // F3 has to open the receipt the search went to, not the one current before it.
  ftest::whenModal<TFormKVECashData>([](TFormKVECashData* d) {
    EXPECT_EQ(d->xEditEC18->text(), "1000-00003");
    QTest::keyClick(d, Qt::Key_Escape);
  });
  QTest::keyClick(m.DBGrid1, Qt::Key_F3);
  m.close();
}

TEST_F(CashListScreen, ScreenshotOfStatesAndMarks) {
  rows({"승인완료", "승인취소", "승인실패", "", "승인취소", "승인완료"});
  {
    CashTable t;
    // Record 3 is the failed receipt. The write goes through xLockedWrite, and the block ends the
    // table's life before the list opens.
    t.ds.table().goTo(3);
    xLockedWrite(t.ds.table(), [&] { t.ds.setFieldText("KVEC13", "송신에러"); });
  }
  TFormKVECash m;
  m.resize(1300, 400);
  m.show();
  go(m, "1000-00001");
  QTest::keyClick(m.DBGrid1, Qt::Key_Space);
  go(m, "1000-00004");
  QTest::keyClick(m.DBGrid1, Qt::Key_Space);
  EXPECT_EQ(m.markCount(), 2);
  // Pending updates are worked off before the picture is taken. The test checks that the picture
  // is saved, not how it looks.
  QApplication::processEvents();
  EXPECT_TRUE(m.grab().save(QString::fromStdString(odtest::artefactDir()) + "/cash_list_states.png"));
  m.close();
}

}  // namespace
