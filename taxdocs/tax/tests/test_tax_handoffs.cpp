// What the tax-document list hands on: the marked or shown rows to the form
// printers and the A4 layout, issue lists, the e-tax window, the e-tax
// withdrawal, the help page and a partner's history; driven by keys with
// recording receivers registered.
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

#include "platform/xbase/Filter.h"
#include "TaxTestSupport.h"
#include "testsupport/TestHome.h"
#include "excel/tests/xls_readback.h"
#include "excel/uDBF2Excel.h"
#include "grids/uSearchGrid.h"
#include "receivers/xTaxBaroInputs.h"
#include "receivers/xTaxReceivers.h"
#include "settings/xIniFile.h"
#include "shell/xHandOff.h"
#include "tax/uKVStatGet.h"
#include "tax/uKVTaxDocument.h"
#include "tax/uKVTaxChange.h"
#include "tax/uKVTaxMain.h"
#include "tax/uKVTaxPri.h"
#include "tax/uKVTaxRecords.h"
#include "tax/xKVScope43.h"
#include "tables/xActionJournal.h"
#include "text/xClock.h"
#include "widgets/xEdit.h"
#include "testsupport/TestPaths.h"

namespace {

// Record numbers of the rows a data set shows, ascending.
QList<uint32_t> shownRows(xDataSet& ds) {
  // Sorted by record number, so the answer does not depend on the active order. The walk ends past
  // the last row. Called inside a receiver, it moves the table that was handed over, and the list
  // has to find its way back afterwards.
  QList<uint32_t> out;
  xbase::Table& t = ds.table();
  for (t.goTop(); !t.eof(); t.skip(1)) out << t.recNo();
  std::sort(out.begin(), out.end());
  return out;
}

// The rows a condition selects, ascending.
QList<uint32_t> selectedBy(const xbase::Condition& c) {
  // Runs the condition on tables opened here, apart from the window's own range and current row.
  taxtest::TaxTables t;
  xbase::setQuery(t.head.table(), c);
  return shownRows(t.head);
}

// Receivers that write down what they were handed, registered for the
// object's lifetime.
struct Receivers {
  // The rows are noted during the call because the list puts its range back afterwards, and the
  // job alone would no longer tell them.
  struct Print {
    QString receiver;
    QList<uint32_t> rows;  // what the header table showed during the call
    TTaxPrintJob job;
  };
  struct Quick {
    QList<uint32_t> rows;
    TTaxQuickJob job;
  };
  QList<Print> prints;
  QList<Quick> quick;
  QList<std::pair<QString, TTaxListJob>> lists;
  QStringList withdrawn;
  // Read at the time of the call, so a test can change the answer after the registration.
  bool withdrawAnswer = true;

  // A window sets its buttons by the registered receivers when it is shown, so tests create this
  // object first. The handlers keep a pointer to it, hence it must stay where it is, and the
  // destructor has to clear them.
  Receivers() {
    for (const QString& name : {QStringLiteral("TKVPrt3S"), QStringLiteral("TKVPrt3T")})
      xRegisterTaxPrinter(name, [this, name](const TTaxPrintJob& j) { prints << Print{name, shownRows(*j.Head), j}; });
    xRegisterTaxQuick("TFormKVPrt3SQuick", [this](const TTaxQuickJob& j) { quick << Quick{shownRows(*j.Head), j}; });
    for (const QString& name : {QStringLiteral("TKVPrt51"), QStringLiteral("TKVPrt52"), QStringLiteral("TKVPrt53")})
      xRegisterTaxList(name, [this, name](const TTaxListJob& j) { lists << std::make_pair(name, j); });
    // The text is filled in for both answers: the list stores it in the row on success and shows
    // it on failure.
    xRegisterTaxWithdraw([this](const QString& root, const QString& key, QString& text) {
      EXPECT_EQ(root, xServerPath());
      withdrawn << key;
      text = withdrawAnswer ? "2024.03.06 연동취소" : "바로빌 접속오류";
      return withdrawAnswer;
    });
  }
  ~Receivers() { xClearTaxReceivers(); }
};

// Five documents: 2024.02.29, then four in March; the third is "O'Neil 상사".
void addFive() {
  taxtest::TaxTables t;
  const char* dates[] = {"2024.02.29", "2024.03.01", "2024.03.15", "2024.03.20", "2024.03.31"};
  // Document n becomes record n, which the tests rely on when they compare record numbers. The
  // apostrophe in the third name is there for the conditions built from a company name.
  for (int i = 0; i < 5; ++i)
    taxtest::addDocument(t.head, QStringLiteral("1000-%1").arg(i + 1, 5, 10, QLatin1Char('0')),
                         QString::fromLatin1(dates[i]), QString::number(i + 1), "123-45-67891",
                         i == 2 ? QStringLiteral("O'Neil 상사") : QStringLiteral("상사%1").arg(i + 1));
}

// Covers the whole month, which is records 2 to 5 of addFive.
TTaxScope45 march() {
  TTaxScope45 s;
  s.DateMode = 2;
  s.Month = "2024.03";
  return s;
}

// Moving the table alone does not move the grid, so its model is synchronised and the next key
// acts on this row.
void goToRecord(TFormKVTaxMain& m, uint32_t recNo) {
  m.head().table().goTo(recNo);
  m.DBGrid1->model().syncCurrent();
}

}  // namespace

TEST(TaxListHandOffs, MarkedRowsGoToTheInvoicePrinterAndTheRangeComesBack) {
  addFive();
  Receivers r;
  TFormKVTaxMain m;
  m.show();
  m.ApplyRange(march());
  ASSERT_EQ(m.rangeCount(), 4);
  goToRecord(m, 2);
  // Space marks the row and steps down, so two presses from record 2 mark 2 and 3 and end on 4.
  QTest::keyClick(m.DBGrid1, Qt::Key_Space);
  QTest::keyClick(m.DBGrid1, Qt::Key_Space);
  ASSERT_EQ(m.markCount(), 2);
  ASSERT_EQ(m.head().table().recNo(), 4u);
  QTest::keyClick(m.DBGrid1, Qt::Key_F7);
  ASSERT_EQ(r.prints.size(), 1);
  EXPECT_EQ(r.prints[0].receiver, "TKVPrt3S");
  EXPECT_EQ(r.prints[0].rows, QList<uint32_t>({2, 3}));
  EXPECT_TRUE(r.prints[0].job.FromStart);
  EXPECT_TRUE(r.prints[0].job.KeepRange);
  EXPECT_EQ(r.prints[0].job.Title, "세금계산서 인쇄");
  EXPECT_EQ(r.prints[0].job.Owner, &m);
  EXPECT_EQ(r.prints[0].job.Lines, &m.lines());
  // Afterwards the range and the current row are back.
  EXPECT_EQ(m.head().table().recNo(), 4u);
  // Four rows again, although the printer was shown two.
  EXPECT_EQ(xbase::visibleCount(m.head().table()), 4u);
  EXPECT_EQ(m.LabelPosition->text(), "4");
  // Focus can be judged just while the window is active, which a test display does not grant in
  // each case.
  EXPECT_TRUE(m.DBGrid1->hasFocus() || !m.isActiveWindow());

  // Statements get the same rows under their own title.
  QTest::keyClick(m.DBGrid1, Qt::Key_F8);
  ASSERT_EQ(r.prints.size(), 2);
  EXPECT_EQ(r.prints[1].receiver, "TKVPrt3T");
  // Printing leaves the marks in place, so the second key still finds them.
  EXPECT_EQ(r.prints[1].rows, QList<uint32_t>({2, 3}));
  EXPECT_EQ(r.prints[1].job.Title, "거래명세서 인쇄");

  // After "전체자료[F12]" nothing counts as marked: the printer gets the
  // whole view and proposes no start from the top.
  QTest::keyClick(m.DBGrid1, Qt::Key_F12);
  goToRecord(m, 3);
  QTest::keyClick(m.DBGrid1, Qt::Key_F7);
  ASSERT_EQ(r.prints.size(), 3);
  // The range is gone as well, so record 1 from February is back among the rows.
  EXPECT_EQ(r.prints[2].rows, QList<uint32_t>({1, 2, 3, 4, 5}));
  EXPECT_FALSE(r.prints[2].job.FromStart);
  EXPECT_EQ(m.head().table().recNo(), 3u);
  m.close();
}

TEST(TaxListHandOffs, MarkedRowsOutsideTheRangeAreNotPrinted) {
  addFive();
  Receivers r;
  TFormKVTaxMain m;
  m.show();
  goToRecord(m, 1);
  QTest::keyClick(m.DBGrid1, Qt::Key_Space);  // 02.29
  QTest::keyClick(m.DBGrid1, Qt::Key_Space);  // 03.01
  // The marks outlive the new range, but it limits what is printed: of the marked records 1 and 2,
  // just 2 lies in March.
  m.ApplyRange(march());
  QTest::keyClick(m.DBGrid1, Qt::Key_F7);
  ASSERT_EQ(r.prints.size(), 1);
  EXPECT_EQ(r.prints[0].rows, QList<uint32_t>({2}));
  m.close();
}

TEST(TaxListHandOffs, A4LayoutGetsThePageCount) {
  addFive();
  // Written before the window is created, so the form setting is in place when the window reads
  // its settings.
  ftest::writeFile(xTaxTypeIniPath(), "[SGS]\r\nSGS_SFORM=5\r\n");
  Receivers r;
  TFormKVTaxMain m;
  m.show();
  goToRecord(m, 3);
  QTest::keyClick(m.DBGrid1, Qt::Key_F7);
  ASSERT_EQ(r.quick.size(), 1);
  EXPECT_TRUE(r.prints.isEmpty());
  EXPECT_EQ(r.quick[0].job.Mode, "TAX");
  EXPECT_FALSE(r.quick[0].job.Selection);
  // One page without marks, though the list shows five rows. The three marks set below make three
  // pages.
  EXPECT_EQ(r.quick[0].job.Pages, 1);
  EXPECT_EQ(r.quick[0].job.Settings.value("SGS_SFORM"), "5");
  EXPECT_EQ(m.head().table().recNo(), 3u);
  goToRecord(m, 1);
  for (int i = 0; i < 3; ++i) QTest::keyClick(m.DBGrid1, Qt::Key_Space);
  QTest::keyClick(m.DBGrid1, Qt::Key_F7);
  ASSERT_EQ(r.quick.size(), 2);
  EXPECT_TRUE(r.quick[1].job.Selection);
  EXPECT_EQ(r.quick[1].job.Pages, 3);
  EXPECT_EQ(r.quick[1].rows, QList<uint32_t>({1, 2, 3}));
  // Statements never go to the A4 layout.
  QTest::keyClick(m.DBGrid1, Qt::Key_F8);
  ASSERT_EQ(r.prints.size(), 1);
  EXPECT_EQ(r.prints[0].receiver, "TKVPrt3T");
  m.close();
}

TEST(TaxListHandOffs, ButtonsStayDisabledWithoutReceivers) {
  addFive();
  // The registrations are shared by the whole process, so any left over are removed before the
  // buttons are judged.
  xClearTaxReceivers();
  ftest::writeFile(xTaxTypeIniPath(), "[SGS]\r\nSGS_SFORM=5\r\n");
  TFormKVTaxMain m;
  m.show();
  for (QPushButton* b :
       {m.SpeedButtonPr1, m.SpeedButtonPr2, m.SpeedButtonLs1, m.SpeedButtonLs2, m.SpeedButtonTax, m.SpeedButtonPri})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_FALSE(m.PopUpCancel->isEnabled());
  EXPECT_FALSE(m.PopUpAbort->isEnabled());
  ftest::RecordingMessages messages;
  // The keys must be as dead as the buttons: no print job starts and no range dialog opens.
  for (Qt::Key k : {Qt::Key_F7, Qt::Key_F8, Qt::Key_F9, Qt::Key_F10}) QTest::keyClick(m.DBGrid1, k);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  m.close();
  // With SGS_SFORM "5" the invoice button waits for the A4 layout, not for
  // the form printer.
  xRegisterTaxPrinter("TKVPrt3S", [](const TTaxPrintJob&) {});
  // The same window is closed and shown again, which is enough because the buttons are set when it
  // is shown.
  m.show();
  EXPECT_FALSE(m.SpeedButtonPr1->isEnabled());
  m.close();
  xRegisterTaxQuick("TFormKVPrt3SQuick", [](const TTaxQuickJob&) {});
  m.show();
  EXPECT_TRUE(m.SpeedButtonPr1->isEnabled());
  m.close();
  ftest::signIn({true, true, true, true});  // every right but printing
  // Both receivers are still registered, so here it is the missing right that disables the button.
  m.show();
  EXPECT_FALSE(m.SpeedButtonPr1->isEnabled());
  m.close();
  // No Receivers object cleans up in this test, so it clears the registrations itself.
  xClearTaxReceivers();
}

TEST(TaxListHandOffs, IssueListsGetTitleConditionAndOrder) {
  addFive();
  Receivers r;
  // Pins today to the last day of March, so the month offered by the dialog and the dates in the
  // titles are known.
  xFixedClock clock(QDateTime(QDate(2024, 3, 31), QTime(10, 0)));
  TFormKVTaxMain m;
  m.show();
  m.head().setOrder(2);
  // The period list with details.
  ftest::whenModal<TFormKVScope43>([](TFormKVScope43* d) {
    EXPECT_TRUE(d->RadioButtonP[1]->isEnabled());
    EXPECT_EQ(d->EditCompany->text(), "");
    d->RadioButton[2]->click();
    d->RadioButtonP[1]->click();
    QTest::keyClick(d, Qt::Key_F12);
  });
  QTest::keyClick(m.DBGrid1, Qt::Key_F9);
  ASSERT_EQ(r.lists.size(), 1);
  EXPECT_EQ(r.lists[0].first, "TKVPrt53");
  EXPECT_EQ(r.lists[0].second.Title, "기간별 발행내역서 ( 기간: 2024.03.01 ~ 2024.03.31 )");
  EXPECT_EQ(r.lists[0].second.IndexOrder, 2);
  // The condition is judged by the rows it selects, not by how it is written: March without record
  // 1.
  EXPECT_EQ(selectedBy(r.lists[0].second.Filter), QList<uint32_t>({2, 3, 4, 5}));

  // The per-company list proposes the current row's company.
  goToRecord(m, 3);
  ftest::whenModal<TFormKVScope43>([](TFormKVScope43* d) {
    EXPECT_FALSE(d->RadioButtonP[1]->isEnabled());
    EXPECT_EQ(d->EditCompany->text(), "O'Neil 상사");
    d->RadioButton[2]->click();
    d->RadioButtonF[1]->click();
    QTest::keyClick(d, Qt::Key_F12);
  });
  QTest::keyClick(m.DBGrid1, Qt::Key_F10);
  ASSERT_EQ(r.lists.size(), 2);
  EXPECT_EQ(r.lists[1].first, "TKVPrt52");
  EXPECT_EQ(r.lists[1].second.CompanyMode, 2);
  EXPECT_EQ(r.lists[1].second.Title, "업체별 세금계산서 발행내역 ( 기간: 2024.03.01 ~ 2024.03.31 )");
  // This company's name contains an apostrophe, which the condition has to carry as part of the
  // text and not as the end of a string.
  EXPECT_EQ(selectedBy(r.lists[1].second.Filter), QList<uint32_t>({3}));

  // A cancelled range runs nothing.
  ftest::whenModal<TFormKVScope43>([](TFormKVScope43* d) { QTest::keyClick(d, Qt::Key_Escape); });
  QTest::keyClick(m.DBGrid1, Qt::Key_F9);
  EXPECT_EQ(r.lists.size(), 2);
  m.close();
}

namespace {

// The e-tax window as the list sees it.
class FakeBaro : public QWidget, public IxTaxBaroInputs {
 public:
  // Keeps a copy of the inputs with their refresh callback, so the test can call it later, even
  // when the list is gone.
  void setBaroInputs(const TTaxBaroInputs& in) override {
    inputs = in;
    ++calls;
  }
  TTaxBaroInputs inputs;
  int calls = 0;
};

}  // namespace

TEST(TaxListHandOffs, ETaxWindowGetsMarkRangeAndSettings) {
  addFive();
  TFormKVTaxMain m;
  m.show();
  // Without a registered window the button is off. After the registration the list has to be shown
  // again to notice it.
  EXPECT_FALSE(m.SpeedButtonTax->isEnabled());
  m.close();
  FakeBaro baro;
  xSetScreenInstance("FormKVTaxBaro", &baro);
  m.show();
  ASSERT_TRUE(m.SpeedButtonTax->isEnabled());
  m.ApplyRange(march());
  goToRecord(m, 2);
  QTest::keyClick(m.DBGrid1, Qt::Key_Space);
  m.SpeedButtonTax->click();
  EXPECT_EQ(baro.calls, 1);
  EXPECT_TRUE(baro.isVisible());
  EXPECT_EQ(baro.inputs.Mark, m.mark());
  EXPECT_EQ(baro.inputs.MarkCount, 1);
  EXPECT_EQ(baro.inputs.RangeCount, 4);
  // The range travels as an optional condition, set here because March was applied. Run on other
  // tables, it selects the same four rows.
  ASSERT_TRUE(baro.inputs.Range.has_value());
  EXPECT_EQ(selectedBy(*baro.inputs.Range), QList<uint32_t>({2, 3, 4, 5}));
  EXPECT_EQ(baro.inputs.Settings, m.settings());
  // The window's close refreshes the list: a row written meanwhile shows.
  {
    // A second set of tables plays the other writer. The block closes it again before the refresh.
    taxtest::TaxTables t;
    t.head.table().goTo(2);
    xLockedWrite(t.head.table(), [&] { t.head.setFieldText("KVTAX29", "연동완료"); });
  }
  ASSERT_TRUE(bool(baro.inputs.RefreshList));
  baro.inputs.RefreshList();
  goToRecord(m, 2);
  EXPECT_EQ(m.head().fieldText("KVTAX29"), "연동완료");
  m.close();
  xSetScreenInstance("FormKVTaxBaro", nullptr);
  // The list may be gone when the window closes.
  auto* gone = new TFormKVTaxMain;
  xSetScreenInstance("FormKVTaxBaro", &baro);
  gone->show();
  gone->SpeedButtonTax->click();
  gone->close();
  delete gone;
  // Has to do nothing, because the list it would refresh is deleted. Getting past this call is the
  // check.
  baro.inputs.RefreshList();
  // The registration points to a local object and has to go before that object does.
  xSetScreenInstance("FormKVTaxBaro", nullptr);
}

TEST(TaxListHandOffs, WithdrawalFromThePopUp) {
  {
    // The row carries the state 연동완료 and a key in KVTAX28. The key is what goes out when the row
    // is withdrawn.
    taxtest::TaxTables t;
    taxtest::addDocument(t.head, "1", "2024.03.01", "1", "", "가", false,
                         {{"KVTAX29", "연동완료"}, {"KVTAX28", "KEY-1"}});
  }
  Receivers r;
  ftest::RecordingMessages messages;
  TFormKVTaxMain m;
  m.show();
  ASSERT_TRUE(m.PopUpCancel->isEnabled());
  m.PopUpCancel->trigger();
  EXPECT_EQ(r.withdrawn, QStringList({"KEY-1"}));
  // The receiver said yes, so the row changes its state and keeps the answer's text in KVTAX27.
  EXPECT_EQ(m.head().fieldText("KVTAX29"), "연동취소");
  EXPECT_EQ(m.head().fieldText("KVTAX27"), "2024.03.06 연동취소");
  // By key: the typed key goes out, the failure is shown, no row changes.
  r.withdrawAnswer = false;
  // The whole file is kept for comparison, so a change in any row would show.
  const QByteArray before = ftest::readFile(xServerPath() + "/KVTAX.DBF");
  ftest::whenModal<TFormKVStatGet>([](TFormKVStatGet* d) {
    EXPECT_EQ(d->windowTitle(), "  전자세금계산서");
    EXPECT_EQ(d->LabelPrompt->text(), " 연동취소할 연동문서번호를 입력하세요");
    EXPECT_EQ(d->EditText->text(), "");
    // The blanks around the typed key are cut off: the receiver gets KEY-9.
    QTest::keyClicks(d->EditText, "  KEY-9 ");
    QTest::keyClick(d->EditText, Qt::Key_Return);
  });
  m.PopUpAbort->trigger();
  EXPECT_EQ(r.withdrawn, QStringList({"KEY-1", "KEY-9"}));
  EXPECT_EQ(messages.messages.last(), "연동취소 실패 : 바로빌 접속오류");
  EXPECT_EQ(ftest::readFile(xServerPath() + "/KVTAX.DBF"), before);
  // Cancelled: nothing goes out.
  ftest::whenModal<TFormKVStatGet>([](TFormKVStatGet* d) { QTest::keyClick(d, Qt::Key_Escape); });
  m.PopUpAbort->trigger();
  EXPECT_EQ(r.withdrawn.size(), 2);
  m.close();
}

// A row another PC holds: deleting or withdrawing it shows the engine's
// message, nothing goes to the e-tax service, and no file changes.
TEST(TaxListHandOffs, ARowHeldOnAnotherPC) {
  {
    taxtest::TaxTables t;
    TaxDocumentWriter w(t.head, t.lines);
    for (const char* number : {"1000-00001", "1000-00002"}) {
      TaxDocument d;
      d.ResetNew(number);
      d.row(1).Name = "품목";
      d.LeavePrice(1, "1000");
      ASSERT_EQ(w.Save(d, TaxDocumentWriter::Mode::New), TaxDocumentWriter::Outcome::Saved);
    }
    // Gives the second document the state that allows a withdrawal. The peer later holds this same
    // record.
    t.head.table().goTo(2);
    xLockedWrite(t.head.table(), [&] { t.head.setFieldText("KVTAX29", "연동완료"); });
  }
  // The saves' checkpoint (their logs flushed and emptied) is behind us:
  // what the files hold from here on is what the screen does to them.
  xCheckpointActions();
  Receivers r;
  ftest::RecordingMessages messages;
  QProcess peer;
  peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  peer.start(TAXDOCS_PEER, {"hold-tax", "2"});
  // The peer prints a line once it has the row. Waiting for that line keeps the window from
  // getting there before the lock.
  ASSERT_TRUE(peer.waitForReadyRead(30000));
  ASSERT_EQ(peer.readLine().trimmed(), "held");
  const QByteArray head = ftest::readFile(xServerPath() + "/KVTAX.DBF");
  const QByteArray lines = ftest::readFile(xServerPath() + "/KVTAXB.DBF");
  // This default is set before the window opens its tables, so that they give up after 300 ms. The
  // long wait is set again after the window has closed.
  xbase::Table::setDefaultLockTimeoutMs(300);
  TFormKVTaxMain m;
  m.show();
  goToRecord(m, 2);
  m.PopUpCancel->trigger();
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_TRUE(messages.messages.last().contains("KVTAX.DBF")) << messages.messages.last().toStdString();
  // The receiver would have said yes, so the row has to be locked before the service is called.
  // Otherwise the service could withdraw a document whose row cannot be updated.
  EXPECT_TRUE(r.withdrawn.isEmpty());
  goToRecord(m, 2);
  m.PopUpDele->trigger();
  ASSERT_EQ(messages.messages.size(), 2);
  EXPECT_TRUE(messages.messages.last().contains("KVTAX.DBF")) << messages.messages.last().toStdString();
  m.close();
  xbase::Table::setDefaultLockTimeoutMs(60000);
  EXPECT_EQ(ftest::readFile(xServerPath() + "/KVTAX.DBF"), head);
  EXPECT_EQ(ftest::readFile(xServerPath() + "/KVTAXB.DBF"), lines);
  // The line and the end of its input let the peer finish and give up the row.
  peer.write("\n");
  peer.closeWriteChannel();
  ASSERT_TRUE(peer.waitForFinished(30000));
  EXPECT_EQ(peer.exitCode(), 0);
}

TEST(TaxListHandOffs, HelpPagesOpenThroughTheSupportSite) {
  { taxtest::TaxTables tables; }
  ftest::RecordingMessages messages;
  xEnsureLogFolder();
  ASSERT_TRUE(xIniWrite(xLogFile("KVUSER.INI"), "SUPPORT", "SiteAddress", "http://help.example.com"));
  QStringList opened;
  // Takes the place of the browser, so nothing opens and the addresses can be compared.
  xSetUrlOpener([&](const QUrl& url) {
    opened << url.toString();
    return true;
  });
  TFormKVTaxMain m;
  m.show();
  m.PopUpHelp->trigger();
  m.close();
  // Data sets that were never opened are enough, since the dialog is just shown, asked for help
  // and closed.
  xDataSet head, lines;
  TFormKVTaxChange change(head, lines);
  change.show();
  QTest::keyClick(&change, Qt::Key_F1);
  change.reject();
  // The opener refers to the local list of addresses, so it is taken out before that list goes.
  xSetUrlOpener({});
  EXPECT_TRUE(messages.texts.isEmpty());
  EXPECT_EQ(opened, QStringList({"http://help.example.com/rozaVedu/upgrade/co/u_cow102.htm",
                                 "http://help.example.com/rozaVedu/upgrade/co/u_cow161.htm"}));
}

TEST(TaxPartnerHistory, TheEmptyRegistrationNumberListsEveryDocumentWithoutOne) {
  {
    taxtest::TaxTables t;
    // The registration number is an empty mask, dashes without digits. Records 1 and 3 share it
    // although they belong to different companies.
    taxtest::addDocument(t.head, "1", "2024.03.02", "1", "   -  -     ", "갑상사", false,
                         {{"KVTAX13", "-12345678901"}, {"KVTAX29", "발행완료"}});
    taxtest::addDocument(t.head, "2", "2024.03.01", "2", "123-45-67891", "을상사");
    taxtest::addDocument(t.head, "3", "2024.03.03", "3", "   -  -     ", "병상사");
  }
  TFormKVTaxPri history;
  xSetScreenInstance("FormKVTaxPri", &history);
  TFormKVTaxMain m;
  m.show();
  ASSERT_TRUE(m.SpeedButtonPri->isEnabled());
  goToRecord(m, 1);
  m.SpeedButtonPri->click();
  EXPECT_TRUE(history.isVisible());
  // The title names the company of the clicked row, even though the window also lists another
  // company's document.
  EXPECT_EQ(history.windowTitle(), " 개별발행이력 : 갑상사");
  EXPECT_EQ(history.LabelPosition->text(), "2");
  EXPECT_EQ(shownRows(history.head()), QList<uint32_t>({1, 3}));
  // In date order record 1 (03.02) comes before record 3 (03.03), which also decides the order of
  // the exported rows.
  EXPECT_EQ(history.head().orderName().toUpper(), "KVTAX02");

  // The Excel export of the rows shown, read back.
  const QString out = QString::fromStdString(odtest::artefactDir()) + "/kvtaxpri.xls";
  // A file from an earlier run must not be read back as the result of this one.
  QFile::remove(out);
  ftest::RecordingMessages messages(false);
  // ExportExcel waits for its dialog, so the handler is set up beforehand. It names the file,
  // saves and then closes the dialog.
  ftest::whenModal<TFormDBF2Excel>([&](TFormDBF2Excel* f) {
    f->OutputFile = out;
    f->Save();
    f->reject();
  });
  history.ExportExcel();
  QString error;
  const TxXlsRows back = xlstest::readFreeXL(out, &error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  // The heading row and the two documents shown.
  ASSERT_EQ(back.size(), 3);
  EXPECT_EQ(back[0], QStringList({"문서번호", "발행일자", "발행상태", "공급가", "부가세", "합계금액", "업체상호",
                                  "대표자명", "주소1", "주소2", "담당자명", "휴대폰", "이메일"}));
  EXPECT_EQ(back[1].mid(0, 3), QStringList({"1", "2024.03.02", "발행완료"}));
  // Eleven digits are more than 32 bits hold. Thousands separators are mere formatting and are
  // taken out before the comparison.
  EXPECT_EQ(QString(back[1][3]).remove(QLatin1Char(',')), "-12345678901");

  // Pressed again for another partner while the window is open.
  goToRecord(m, 2);
  // The window is already open and is used again: its title and rows change to the new partner.
  m.SpeedButtonPri->click();
  EXPECT_EQ(history.windowTitle(), " 개별발행이력 : 을상사");
  EXPECT_EQ(shownRows(history.head()), QList<uint32_t>({2}));
  QTest::keyClick(history.DBGrid1, Qt::Key_Escape);
  EXPECT_FALSE(history.isVisible());
  // Escape also closes the data set, so the hidden window keeps no table in use.
  EXPECT_FALSE(history.head().active());
  m.close();
  xSetScreenInstance("FormKVTaxPri", nullptr);
}
