// The call-log window, its grid and timer, the tray form's check and
// hand-offs, and the text rules beside them.
#include <QApplication>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "CallDeskFixture.h"
#include "CallGrid.h"
#include "CallerFrames.h"
#include "CallerText.h"
#include "testsupport/PtyDevice.h"
#include "testsupport/QtWait.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xText.h"
#include "settings/xPorts.h"
#include "shell/xHandOff.h"
#include "shell/xSMS.h"
#include "text/xClock.h"
#include "uKVCallerBig.h"
#include "uKVCallerMain.h"
#include "uKVCallerYN.h"
#include "uMainCallDesk.h"
#include "widgets/xActivation.h"
#include "widgets/xDesktopKeys.h"
#include "widgets/xMessageSeam.h"

using namespace cdtest;

namespace {

struct Messages : TxMessageHandler {
  QStringList texts;
  TxMessageHandler* before = xSetMessageHandler(this);
  ~Messages() override { xSetMessageHandler(before); }
  void message(const QString& t) override { texts << t; }
  bool messageYN(const QString& t) override {
    texts << t;
    return false;
  }
};


// Appends log rows (date, time, number, customer number, key) directly.
void addCalls(xDataSet& log, int count, const QString& date0 = QStringLiteral("2026.01.01")) {
  xbase::Table& t = log.table();
  for (int i = 0; i < count; ++i) {
    t.appendBlank();
    xCommitLocked(t, [&] {
      const QDate d = QDate::fromString(date0, QStringLiteral("yyyy.MM.dd")).addDays(i / 100);
      log.setFieldText(QStringLiteral("CIDDATE"), d.toString(QStringLiteral("yyyy.MM.dd")));
      log.setFieldText(
          QStringLiteral("CIDTIME"),
          QStringLiteral("%1:%2").arg(i / 60 % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')));
      log.setFieldText(QStringLiteral("CIDTELE"), QStringLiteral("02-%1").arg(i));
      log.setFieldText(QStringLiteral("CIDSNUM"), QStringLiteral("k%1").arg(i, 6, 10, QLatin1Char('0')));
      log.setFieldText(QStringLiteral("CIDMODE"), QStringLiteral("P"));
      log.setFieldText(QStringLiteral("CIDSTAT"), QStringLiteral("T"));
    });
  }
}

TEST(CallerText, SplitMobileNumber) {
  struct Case {
    const char* text;
    const char* rest;
    const char* mobile;
  };
  const Case cases[] = {
      {"02-123-4567 010-1234-5678", "02-123-4567", "010-1234-5678"},
      {"010-1234-5678", "", "010-1234-5678"},
      {"02-123-4567", "02-123-4567", ""},
      {"집 031-111-2222 011-333-4444", "031-111-2222", "011-333-4444"},
      // A later prefix of the list wins, wherever it stands.
      // At most 15 characters, blanks included.
      {"019-1111-2222 010-3333-4444", "10-3333-4444", "019-1111-2222 0"},
      {"010-1234-5678 9999", "999", "010-1234-5678 9"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const TMobileSplit s = SplitMobileNumber(QString::fromUtf8(c.text));
    EXPECT_EQ(s.Rest, QString::fromUtf8(c.rest)) << c.text;
    EXPECT_EQ(s.Mobile, QString::fromUtf8(c.mobile)) << c.text;
  }
}

TEST(CallerText, WindowNameDateAndLayout) {
  EXPECT_EQ(xCallWindowName(QStringLiteral(" c261213-101010123-00042 ")), QStringLiteral("Formc261213101010123"
                                                                                         "00042"));
  xFixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
  EXPECT_EQ(xCallOrderDate(QStringLiteral("2026.11.02")).date(), QDate(2026, 11, 2));
  EXPECT_EQ(xCallOrderDate(QStringLiteral("2000.01.01")).date(), QDate(2026, 12, 13));
  EXPECT_EQ(xCallOrderDate(QString()).date(), QDate(2026, 12, 13));

  struct Case {
    const char *scris, *linis, *memoff;
    int width, height, one, two, memo, grid;
  };
  const Case cases[] = {
      {"1", "11", "N", 922, 520, 34, 1, 225, 232}, {"1", "11", "Y", 922, 295, 34, 1, 1, 232},
      {"2", "11", "N", 477, 550, 1, 60, 225, 232}, {"2", "11", "Y", 477, 325, 1, 60, 1, 232},
      {"1", "06", "N", 922, 444, 34, 1, 225, 156}, {"2", "06", "Y", 477, 249, 1, 60, 1, 156},
      {"1", "08", "N", 922, 520, 34, 1, 225, 156},
  };
  for (const Case& c : cases) {
    CallerSettings s = CallerSettings::load(CallerReader::CallLog);
    s.set(QStringLiteral("SCRIS"), QString::fromLatin1(c.scris));
    s.set(QStringLiteral("LINIS"), QString::fromLatin1(c.linis));
    s.set(QStringLiteral("MEMOFF"), QString::fromLatin1(c.memoff));
    const CallerWindowLayout l = xCallerWindowLayout(s);
    EXPECT_EQ(l.width, c.width) << c.scris << c.linis << c.memoff;
    EXPECT_EQ(l.height, c.height) << c.scris << c.linis << c.memoff;
    EXPECT_EQ(l.oneRowBar, c.one);
    EXPECT_EQ(l.twoRowBar, c.two);
    EXPECT_EQ(l.memoPanel, c.memo);
    EXPECT_EQ(l.gridPanel, c.grid);
  }
  // The 5-byte cut never splits a character.
  EXPECT_EQ(xNewCallerCaption(true, QStringLiteral("가나다라"), QStringLiteral(" 신규A[F2]"), QStringLiteral("[F2]")),
            QStringLiteral(" 가나[F2]"));
  EXPECT_EQ(xNewCallerCaption(true, QStringLiteral("a가나다"), QStringLiteral(" 신규A[F2]"), QStringLiteral("[F2]")),
            QStringLiteral(" a가나[F2]"));
  EXPECT_EQ(xNewCallerCaption(false, QStringLiteral("가나"), QStringLiteral(" 신규A[F2]"), QStringLiteral("[F2]")),
            QStringLiteral(" 신규A[F2]"));
}

TEST(CallLogFollower, NewestRowsAndRowsOfOtherPcs) {
  prepareRoot();
  xDataSet log;
  OpenKVCIDT(root(), log, false);
  addCalls(log, 9500);
  CallLogFollower f;
  std::vector<CallGridRow> rows = f.load(log);
  ASSERT_EQ(rows.size(), 9000u);
  EXPECT_EQ(rows.front().row.key, QStringLiteral("k000500"));
  EXPECT_EQ(rows.back().row.key, QStringLiteral("k009499"));
  EXPECT_EQ(f.mark(), 9500u);

  // Another PC appends two rows, one of them with an older date; this
  // program appends one itself.
  xDataSet other;
  OpenKVCIDT(root(), other, false);
  addCalls(other, 1, QStringLiteral("2025.06.01"));
  addCalls(log, 1, QStringLiteral("2027.01.01"));
  f.noteOwn(9502);
  addCalls(other, 1, QStringLiteral("2027.02.01"));
  CallLogFollower::Tick t = f.tick(log);
  EXPECT_FALSE(t.reload);
  ASSERT_EQ(t.added.size(), 2u);
  EXPECT_EQ(t.added[0].recno, 9501u);
  EXPECT_EQ(t.added[0].row.date, QStringLiteral("2025.06.01"));
  EXPECT_EQ(t.added[1].recno, 9503u);
  EXPECT_TRUE(f.tick(log).added.empty());
  // Fewer records than the mark: the table was packed.
  log.close();
  other.close();
  {
    xbase::Table t0;
    xbase::OpenOptions o;
    o.exclusive = true;
    t0.open((root() + QStringLiteral("/KVCIDT.DBF")).toStdString(), o);
    t0.goTo(1);
    t0.deleteRecord();
    t0.commit();
    t0.pack();
    t0.close();
  }
  OpenKVCIDT(root(), log, false, true);
  EXPECT_TRUE(f.tick(log).reload);
}

// An order-window factory that records what it was asked for.
struct OrderWindows {
  std::vector<TOrderWindowArgs> made;
  OrderWindows() {
    xRegisterOrderWindow([this](QWidget* owner, const TOrderWindowArgs& a) {
      made.push_back(a);
      auto* w = new QWidget(owner, Qt::Window);
      w->setAttribute(Qt::WA_DeleteOnClose);
      return w;
    });
  }
  ~OrderWindows() {
    xRegisterOrderWindow({});
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName().startsWith(QLatin1String("Formc"))) delete w;
  }
};

// A corporate screen that takes new callers.
struct FakeCorp : QWidget, IxNewCorpForCaller, IxCorpForCall {
  QStringList calls;
  FakeCorp() : QWidget(nullptr, Qt::Window) { setObjectName(QStringLiteral("FormCorpMain")); }
  void NewCorpCustomerForCaller(const QString& tel, const QString& key) override { calls << "new " + tel + " " + key; }
  void ShowCorpForCall(QObject*, const QString& tel, const QString& no, const QString& key) override {
    calls << "show " + tel + " " + no + " " + key;
  }
};

// The tray program over the test's data root, with its ports off.
struct Tray {
  Tray(bool withCorp = false) {
    prepareRoot();
    setCaller("CIDP1", QStringLiteral("N"));
    if (withCorp) xSetScreenInstance(QStringLiteral("FormCorpMain"), &corp);
    form = std::make_unique<TFormMainCallDesk>();
    form->show();
    QTest::qWait(20);
  }
  ~Tray() {
    form.reset();
    xSetScreenInstance(QStringLiteral("FormCorpMain"), nullptr);
  }
  TFormKVCallerMain* log() { return form->callLog(); }
  FakeCorp corp;
  std::unique_ptr<TFormMainCallDesk> form;
};

TEST(CallLogWindow, HandOffsFromTheGrid) {
  addCustomer({{{"KVM05", "        77"}, {"KVM01", "단골손님"}, {"KVM65", "0212345678"}}});
  OrderWindows orders;
  Messages messages;
  Tray tray(true);
  TFormKVCallerMain* w = tray.log();
  ASSERT_TRUE(w->recorder());
  w->recorder()->RecordIncomingCall(1, 1, QString(), QStringLiteral("2026.12.13 10:00"), QStringLiteral("0212345678"),
                                    QString(), QString());
  ASSERT_EQ(w->Grid->rowCount(), 1);
  const QString key = w->Grid->at(0).row.key;
  QString name = key;
  name.remove(QLatin1Char('-'));

  // Information twice: one window, named by the key.
  w->Information();
  w->Information();
  ASSERT_EQ(orders.made.size(), 1u);
  EXPECT_EQ(orders.made[0].CustomerNo, QStringLiteral("        77"));
  EXPECT_TRUE(orders.made[0].ForCaller);
  EXPECT_FALSE(orders.made[0].NewCustomer);
  EXPECT_EQ(orders.made[0].CallerKey, key);
  int named = 0;
  for (QWidget* t : QApplication::topLevelWidgets()) named += t->objectName() == QStringLiteral("Form") + name;
  EXPECT_EQ(named, 1);

  // Enter with ENTON hands off.
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t->objectName() == QStringLiteral("Form") + name) delete t;
  QTest::keyClick(w->AdvStringGrid1, Qt::Key_Return);
  ASSERT_EQ(orders.made.size(), 2u);
  EXPECT_EQ(orders.made[1].CallerKey, key);

  // An unregistered caller: the double-click takes the new-customer path.
  w->recorder()->RecordIncomingCall(1, 2, QString(), QStringLiteral("2026.12.13 10:05"), QStringLiteral("0319998888"),
                                    QString(), QString());
  ASSERT_EQ(w->Grid->rowCount(), 2);
  const QRect cell = w->AdvStringGrid1->visualRect(w->Grid->index(1, 2));
  QTest::mouseClick(w->AdvStringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(w->AdvStringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_EQ(orders.made.size(), 3u);
  EXPECT_TRUE(orders.made[2].NewCustomer);
  EXPECT_EQ(orders.made[2].NewCallerTel, xFormatTelNo(QStringLiteral("0319998888")));
  // With COPON the corporate screen takes it.
  w->settings().set(QStringLiteral("COPON"), QStringLiteral("Y"));
  QTest::mouseDClick(w->AdvStringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(orders.made.size(), 3u);
  ASSERT_EQ(tray.corp.calls.size(), 1);
  EXPECT_TRUE(tray.corp.calls[0].startsWith(QStringLiteral("new ") + xFormatTelNo(QStringLiteral("0319998888"))));

  // Copy of a customer that is gone: the message, no row.
  w->AdvStringGrid1->setCurrentIndex(w->Grid->index(0, 1));
  {
    xDataSet dqm;
    OpenDQMTable(root(), dqm, false);
    dqm.table().goTo(1);
    xLockedWrite(dqm.table(), [&] { dqm.table().deleteRecord(); });
  }
  const uint32_t before = w->LogTable->table().recCount();
  ASSERT_FALSE(w->OnCustomerExists(QStringLiteral("        77"), QStringLiteral("P")));
  QTest::keyClick(w->AdvStringGrid1, Qt::Key_F6);
  ASSERT_EQ(messages.texts.size(), 1);
  EXPECT_EQ(messages.texts[0], QStringLiteral("고객번호( 77 )가 존재하지 않아 복사가 안됩니다"));
  w->LogTable->table().refresh();
  EXPECT_EQ(w->LogTable->table().recCount(), before);
}

// Every hand-off of a call reaches its screen; one whose screen is not
// there says so and opens nothing.
TEST(CallLogWindow, EveryHandOffReachesItsScreenOrSaysItCannot) {
  struct Case {
    const char* what;
    bool corp;
    bool orders;
    std::function<void(TFormMainCallDesk&)> call;
    QStringList corpCalls;
    int ordersMade;
    QStringList messages;
  };
  const QString unavailableCorp = QStringLiteral("업체자료 고객관리 화면을 사용할 수 없어 ");
  const std::vector<Case> cases = {
      {"a company caller opens the company",
       true,
       true,
       [](TFormMainCallDesk& f) { f.OpenOrderForCaller({}, "0212345678", "         5", "C", "1", "K-1"); },
       {"show 0212345678          5 K-1"},
       0,
       {}},
      {"a company caller without the company screen",
       false,
       true,
       [](TFormMainCallDesk& f) { f.OpenOrderForCaller({}, "0212345678", "         5", "C", "1", "K-1"); },
       {},
       0,
       {unavailableCorp + "업체( 5 )를 열 수 없습니다."}},
      {"a new caller taken as a company",
       true,
       true,
       [](TFormMainCallDesk& f) { f.OpenCorpForNewCaller("0212345678", "1", "K-2"); },
       {"new 0212345678 K-2"},
       0,
       {}},
      {"a new company without the company screen",
       false,
       true,
       [](TFormMainCallDesk& f) { f.OpenCorpForNewCaller("0212345678", "1", "K-2"); },
       {},
       0,
       {unavailableCorp + "신규업체로 입력할 수 없습니다."}},
      {"a customer caller opens the order window",
       true,
       true,
       [](TFormMainCallDesk& f) { f.OpenOrderForCaller({}, "0212345678", "        77", "P", "1", "K-3"); },
       {},
       1,
       {}},
      {"a customer caller without order entry",
       false,
       false,
       [](TFormMainCallDesk& f) { f.OpenOrderForNewCaller("0212345678", "1", "K-4"); },
       {},
       0,
       {"주문접수 화면을 사용할 수 없어 주문을 받을 수 없습니다."}},
      {"a consultation without its screen",
       false,
       true,
       [](TFormMainCallDesk& f) { f.OpenFrontForCaller("        77", "단골손님", "0212345678"); },
       {},
       0,
       {"상담일지 화면을 사용할 수 없어 상담내역을 입력할 수 없습니다."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<OrderWindows> orders;
    if (c.orders) orders = std::make_unique<OrderWindows>();
    Messages messages;
    Tray tray(c.corp);
    c.call(*tray.form);
    EXPECT_EQ(tray.corp.calls, c.corpCalls);
    EXPECT_EQ(orders ? int(orders->made.size()) : 0, c.ordersMade);
    EXPECT_EQ(messages.texts, c.messages);
  }
}

TEST(CallLogWindow, ButtonsOfMissingScreensAreOff) {
  Tray tray;
  TFormKVCallerMain* w = tray.log();
  for (const char* action : {"NewA", "NewB", "Front", "Info", "Copy", "Sms"})
    for (QPushButton* b : w->buttons(QString::fromLatin1(action))) EXPECT_FALSE(b->isEnabled()) << action;
  for (const char* action : {"Set", "Test", "Close"})
    for (QPushButton* b : w->buttons(QString::fromLatin1(action))) EXPECT_TRUE(b->isEnabled()) << action;
  OrderWindows orders;
  w->hide();
  w->show();
  for (const char* action : {"NewA", "Info", "Copy"})
    for (QPushButton* b : w->buttons(QString::fromLatin1(action))) EXPECT_TRUE(b->isEnabled()) << action;
  // " 닫기" hides the window and keeps its position.
  w->buttons(QStringLiteral("Close")).first()->click();
  EXPECT_FALSE(w->isVisible());
  QFile positions(xLogFile(QStringLiteral("KVPOSITION.INI")));
  ASSERT_TRUE(positions.open(QIODevice::ReadOnly));
  EXPECT_TRUE(positions.readAll().contains("KVCaller7"));
  tray.form->ShowCallLog();
  EXPECT_TRUE(w->isVisible());
}

// A sender registered by the test records the requests it is given.
struct SmsSender {
  std::vector<TxSMS> sent;
  SmsSender() {
    xRegisterSMSSender([this](TxSMS& r, QWidget*) {
      sent.push_back(r);
      return true;
    });
  }
  ~SmsSender() { xRegisterSMSSender({}); }
};

TEST(CallLogWindow, TextMessagesGoThroughTheRegisteredSender) {
  addCustomer({{{"KVM05", "        31"}, {"KVM01", "문자손님"}, {"KVM65", "01055556666"}}});
  setCaller("OKCALL", QStringLiteral("Y"));
  setCaller("MYCALL", QStringLiteral("010-9999-0000"));
  setCaller("SCRON", QStringLiteral("N"));
  {
    // No sender: the button and item 2 are off, and an away notice says
    // that no message went out.
    xRegisterSMSSender({});
    Tray tray;
    TFormKVCallerMain* w = tray.log();
    for (QPushButton* b : w->buttons(QStringLiteral("Sms"))) EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(w->PopupMenuGrid->actions().at(1)->isEnabled());
    w->recorder()->RecordIncomingCall(1, 1, QString(), QStringLiteral("2026.12.13 09:00"),
                                      QStringLiteral("01055556666"), QString(), QString());
    EXPECT_TRUE(w->MemoCID_L->toPlainText().contains(QStringLiteral("부재중 알림 문자를 보내지 못했습니다")));
  }
  SmsSender sender;
  Tray tray;
  TFormKVCallerMain* w = tray.log();
  for (QPushButton* b : w->buttons(QStringLiteral("Sms"))) EXPECT_TRUE(b->isEnabled());
  QAction* item2 = w->PopupMenuGrid->actions().at(1);
  EXPECT_TRUE(item2->isEnabled());
  EXPECT_EQ(item2->text(), QStringLiteral("&2. 알림중지 - 부재시 알림이 서비스가 실행 상태입니다"));

  // A live call sends the away notice on its own.
  w->recorder()->RecordIncomingCall(1, 1, QString(), QStringLiteral("2026.12.13 10:00"), QStringLiteral("01055556666"),
                                    QString(), QString());
  ASSERT_EQ(sender.sent.size(), 1u);
  EXPECT_EQ(sender.sent[0].Mode, QStringLiteral("P"));
  EXPECT_EQ(sender.sent[0].Name, QStringLiteral("알림이"));
  EXPECT_EQ(sender.sent[0].Phone, QStringLiteral("010-9999-0000"));
  EXPECT_EQ(sender.sent[0].Sender, QStringLiteral("010-5555-6666"));
  EXPECT_TRUE(sender.sent[0].Message.contains(QStringLiteral("문자손님")));
  EXPECT_TRUE(sender.sent[0].AutoSend);
  EXPECT_FALSE(w->MemoCID_L->toPlainText().contains(QStringLiteral("보내지 못했습니다")));
  // A missed call ("B") sends nothing.
  w->recorder()->RecordIncomingCall(1, 1, QString(), QStringLiteral("2026.12.13 10:01"), QStringLiteral("01055556666"),
                                    QStringLiteral("B"), QString());
  EXPECT_EQ(sender.sent.size(), 1u);

  // F10: one person, the mobile part of the shown number, nothing sent yet.
  w->AdvStringGrid1->setCurrentIndex(w->Grid->index(0, 1));
  QTest::keyClick(w->AdvStringGrid1, Qt::Key_F10);
  ASSERT_EQ(sender.sent.size(), 2u);
  EXPECT_EQ(sender.sent[1].Mode, QStringLiteral("P"));
  EXPECT_EQ(sender.sent[1].Name, QStringLiteral("문자손님"));
  EXPECT_EQ(sender.sent[1].Phone, QStringLiteral("010-5555-6666"));
  EXPECT_TRUE(sender.sent[1].Message.isEmpty());
  EXPECT_FALSE(sender.sent[1].AutoSend);

  // Item 2: the test message to the shop's own mobile.
  item2->trigger();
  ASSERT_EQ(sender.sent.size(), 3u);
  EXPECT_EQ(sender.sent[2].Name, QStringLiteral("외출중"));
  EXPECT_EQ(sender.sent[2].Phone, QStringLiteral("010-9999-0000"));
  EXPECT_EQ(sender.sent[2].Sender, QStringLiteral("010-9999-0000"));
  EXPECT_EQ(sender.sent[2].Message, QStringLiteral("알림이 테스트입니다"));
  EXPECT_TRUE(sender.sent[2].AutoSend);

  // OKCALL off: item 2 is off with the other caption.
  setCaller("OKCALL", QStringLiteral("N"));
  w->LoadCallerSettings();
  EXPECT_FALSE(item2->isEnabled());
  EXPECT_EQ(item2->text(), QStringLiteral("&2. 알림중지 - 부재시 알림이 서비스가 중지 상태입니다"));
}

// The windows that got the keys, in order.
struct KeysLog : QObject {
  KeysLog() { qApp->installEventFilter(this); }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::WindowActivate && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
      names << o->objectName();
    return false;
  }
  QStringList names;
};

// A call brings up the call log, the large display and the auto-close
// confirmation as set, and one of them takes the keys, the one the worker
// answers in: the keys do not pass from one window to the next.
TEST(CallLogWindow, ACallGivesTheKeysToOneWindow) {
  struct Case {
    const char* big;
    const char* autoClose;
    const char* keys;
  };
  const Case cases[] = {
      {"N", "N", "FormKVCallerMain"},
      {"Y", "N", "FormKVCallerBig"},
      {"Y", "Y", "FormKVCallerYN"},
  };
  addCustomer({{{"KVM05", "        79"}, {"KVM01", "큰글손님"}, {"KVM65", "0299990000"}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    setCaller("SCRON", QStringLiteral("Y"));
    setCaller("AUTGO", QString::fromLatin1(c.autoClose));
    setCaller("BIGON", QString::fromLatin1(c.big));
    Tray tray;
    TFormKVCallerMain* w = tray.log();
    // The call log and the large display are up from an earlier call; the
    // worker types in a work window, which the confirmation offers to close.
    w->show();
    w->Big->show();
    QWidget elsewhere;
    elsewhere.setObjectName(QStringLiteral("FormWork"));
    elsewhere.show();
    elsewhere.activateWindow();
    QTRY_VERIFY(elsewhere.isActiveWindow());
    KeysLog keys;
    w->recorder()->RecordIncomingCall(1, 1, QString(), QStringLiteral("2026.12.13 12:00"), QStringLiteral("0299990000"),
                                      QString(), QString());
    QTest::qWait(100);
    EXPECT_EQ(keys.names.join(QLatin1Char(',')).toStdString(), c.keys);
    if (w->YN) w->YN->hide();
    w->Big->hide();
  }
}

// Whichever window shows a call (every combination of the confirmation,
// the large display and the call log), once the worker has closed the
// call's windows by keys alone the window that had the keys before the call
// has them again; a call that shows no window leaves them where they are.
TEST(CallLogWindow, AfterACallTheKeysGoBackWhicheverWindowShowedIt) {
  addCustomer({{{"KVM05", "        80"}, {"KVM01", "돌아갈손님"}, {"KVM65", "0299990001"}}});
  // Where the keys go, as both programs have it (TxApplication installs it).
  const std::unique_ptr<QObject> guard(xInstallActivationGuard(qApp));
  for (const char* autoClose : {"N", "Y"})
    for (const char* big : {"N", "Y"})
      for (const char* restore : {"N", "Y"}) {
        SCOPED_TRACE(std::string("AUTGO=") + autoClose + " BIGON=" + big + " SCRON=" + restore);
        setCaller("AUTGO", QString::fromLatin1(autoClose));
        setCaller("BIGON", QString::fromLatin1(big));
        setCaller("SCRON", QString::fromLatin1(restore));
        Tray tray;
        TFormKVCallerMain* w = tray.log();
        w->hide();
        QWidget work;
        work.setObjectName(QStringLiteral("FormWork"));
        work.show();
        work.activateWindow();
        OD_WAIT_TRUE(work.isActiveWindow());
        w->recorder()->RecordIncomingCall(1, 1, QString(), QStringLiteral("2026.12.13 12:30"),
                                          QStringLiteral("0299990001"), QString(), QString());
        const bool confirm = *autoClose == 'Y', large = *big == 'Y', log = *restore == 'Y';
        QWidget* first = confirm ? static_cast<QWidget*>(w->YN)
                         : large ? static_cast<QWidget*>(w->Big)
                         : log   ? static_cast<QWidget*>(w)
                                 : &work;
        OD_WAIT_EQ(QApplication::activeWindow(), first);
        if (confirm) {
          QTest::keyClick(w->YN, Qt::Key_N);  // keep working
          if (large) OD_WAIT_EQ(QApplication::activeWindow(), static_cast<QWidget*>(w->Big));
        }
        if (large) QTest::keyClick(w->Big, Qt::Key_Escape);
        if (log && !confirm && !large) {
          QTest::keyClick(w->AdvStringGrid1, Qt::Key_Escape);
          EXPECT_FALSE(w->isVisible());
        }
        OD_WAIT_EQ(QApplication::activeWindow(), &work);
        QTest::qWait(50);  // nothing of the call takes them later
        EXPECT_EQ(QApplication::activeWindow(), &work);
        EXPECT_FALSE(xCallIsUp());
      }
}

TEST(CallLogWindow, CopyAppendsARowAndHandsItOff) {
  addCustomer({{{"KVM05", "        78"}, {"KVM01", "복사손님"}, {"KVM65", "0223334444"}}});
  OrderWindows orders;
  Tray tray;
  TFormKVCallerMain* w = tray.log();
  w->recorder()->RecordIncomingCall(1, 1, QString(), QStringLiteral("2026.12.13 11:00"), QStringLiteral("0223334444"),
                                    QString(), QString());
  QTest::keyClick(w->AdvStringGrid1, Qt::Key_F6);
  EXPECT_EQ(w->LogTable->table().recCount(), 2u);
  ASSERT_EQ(w->Grid->rowCount(), 2);
  ASSERT_EQ(orders.made.size(), 1u);
  EXPECT_EQ(orders.made[0].CallerKey, w->Grid->at(w->currentRow()).row.key);
  EXPECT_NE(orders.made[0].CallerKey, w->Grid->at(0).row.key);
  EXPECT_EQ(w->Grid->at(1).row.dateTime, QStringLiteral("2026.12.13 11:00"));
}

TEST(CallLogWindow, TimerShowsTheCallsOfAnotherPcOnce) {
  prepareRoot();
  setCaller("CIDP1", QStringLiteral("N"));
  TFormKVCallerMain a, b;
  xDataSet logA, logB;
  OpenKVCIDT(root(), logA, false);
  OpenKVCIDT(root(), logB, false);
  a.LogTable = &logA;
  b.LogTable = &logB;
  a.StartCallerSources(true);
  b.StartCallerSources(true);
  a.recorder()->RecordIncomingCall(1, 1, QString(), QStringLiteral("2026.12.13 12:00"), QStringLiteral("0245456767"),
                                   QString(), QString());
  // An older date from A, too.
  a.recorder()->RecordIncomingCall(1, 1, QString(), QStringLiteral("2026.01.01 08:00"), QStringLiteral("0245450000"),
                                   QStringLiteral("B"), QString());
  EXPECT_EQ(b.Grid->rowCount(), 0);
  b.TimerNetworkTimer();
  ASSERT_EQ(b.Grid->rowCount(), 2);
  EXPECT_EQ(b.Grid->at(1).row.dateTime, QStringLiteral("2026.01.01 08:00"));
  EXPECT_TRUE(b.MemoCID_R->toPlainText().contains(QStringLiteral("수신번호")));
  b.TimerNetworkTimer();
  EXPECT_EQ(b.Grid->rowCount(), 2);
  EXPECT_EQ(a.Grid->rowCount(), 2);
  a.TimerNetworkTimer();
  EXPECT_EQ(a.Grid->rowCount(), 2);
  // A customer written into the current row elsewhere shows at the next tick.
  {
    xDataSet third;
    OpenKVCIDT(root(), third, false);
    third.table().goTo(2);
    xLockedWrite(third.table(), [&] {
      third.setFieldText(QStringLiteral("CIDSERI"), QStringLiteral("       501"));
      third.setFieldText(QStringLiteral("CIDNAME"), QStringLiteral("새손님"));
    });
  }
  b.TimerNetworkTimer();
  EXPECT_EQ(b.Grid->at(1).row.name, QStringLiteral("새손님"));
  EXPECT_EQ(b.Grid->at(1).row.custNo, QStringLiteral("501"));
}

// The delegate of the grid, noting every row it is asked to measure.
struct MeasuredRows : QStyledItemDelegate {
  using QStyledItemDelegate::QStyledItemDelegate;
  mutable QSet<int> rows;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    rows.insert(index.row());
    return QStyledItemDelegate::sizeHint(option, index);
  }
};

// A call log of `rows` calls written beforehand (the serial ports off) and
// the call-log window shown on it.
struct LogWritten {
  explicit LogWritten(int rows) {
    prepareRoot();
    setCaller("CIDP1", QStringLiteral("N"));
    xDataSet log;
    OpenKVCIDT(root(), log, false);
    addCalls(log, rows);
  }
};
struct ShownLog : LogWritten {
  xDataSet log;
  TFormKVCallerMain w;
  explicit ShownLog(int rows) : LogWritten(rows) {
    OpenKVCIDT(root(), log, false);
    w.LogTable = &log;
    w.StartCallerSources(true);
    w.show();
  }
};

TEST(CallLogWindow, ACallMeasuresOnlyItsOwnRowAndWidensAColumnItNeeds) {
  ShownLog shown(300);
  TFormKVCallerMain& w = shown.w;
  QTest::qWait(20);
  ASSERT_EQ(w.Grid->rowCount(), 300);
  auto* measured = new MeasuredRows(w.AdvStringGrid1);
  w.AdvStringGrid1->setItemDelegate(measured);
  const int rowHeight = w.AdvStringGrid1->rowHeight(0);
  std::vector<int> widths;
  for (int c = 0; c < CallGridModel::ColumnCount; ++c) widths.push_back(w.AdvStringGrid1->columnWidth(c));

  // A number far longer than any in the log, and then a short one.
  const QString longNumber = QStringLiteral("0212345678901234567");
  struct Case {
    QString number;
    bool wider;
  };
  const Case cases[] = {{longNumber, true}, {QStringLiteral("021"), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number.toStdString());
    measured->rows.clear();
    w.recorder()->RecordIncomingCall(1, 1, QString(), QStringLiteral("2026.12.13 12:00"), c.number, QString(),
                                     QString());
    QTest::qWait(20);
    const int newRow = w.Grid->rowCount() - 1;
    EXPECT_EQ(w.currentRow(), newRow);
    EXPECT_EQ(measured->rows, QSet<int>{newRow});
    EXPECT_EQ(w.AdvStringGrid1->rowHeight(newRow), rowHeight);
    const int shownWidth = w.AdvStringGrid1->columnWidth(CallGridModel::ColShown);
    if (c.wider) {
      EXPECT_GT(shownWidth, widths[CallGridModel::ColShown]);
      EXPECT_GE(shownWidth,
                w.AdvStringGrid1->fontMetrics().horizontalAdvance(w.Grid->text(newRow, CallGridModel::ColShown)));
    } else {
      EXPECT_EQ(shownWidth, widths[CallGridModel::ColShown]);
    }
    // No column ever narrows for a call.
    for (int col = 0; col < CallGridModel::ColumnCount; ++col)
      EXPECT_GE(w.AdvStringGrid1->columnWidth(col), widths[size_t(col)]) << col;
    for (int col = 0; col < CallGridModel::ColumnCount; ++col) widths[size_t(col)] = w.AdvStringGrid1->columnWidth(col);
  }
}

// The grid's viewport as the screen holds it (the window's backing store)
// and as a whole paint of it draws it now.
QImage gridOnScreen(TFormKVCallerMain& w) {
  QWidget* vp = w.AdvStringGrid1->viewport();
  const QPoint at = vp->mapTo(&w, QPoint(0, 0));
  return w.screen()
      ->grabWindow(w.winId(), at.x(), at.y(), vp->width(), vp->height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}
QImage gridPaintedWhole(TFormKVCallerMain& w) {
  return w.AdvStringGrid1->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The area of the grid's viewport painted since the last clear.
struct PaintedArea : QObject {
  QRegion region;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
    return false;
  }
  long pixels() const {
    long n = 0;
    for (const QRect& r : region) n += long(r.width()) * r.height();
    return n;
  }
};

// A call paints the grid's rows it changes (the row it leaves, its own and
// what a scroll uncovers), not every row shown, and the screen then holds
// exactly what a whole paint of the grid shows: in a log that fills the
// grid, one that does not, after the worker scrolled to the first calls,
// with a number that widens its column, and with two calls one after the
// other.
TEST(CallLogWindow, ACallPaintsItsRowsAndTheScreenShowsTheWholeGrid) {
  struct Case {
    const char* name;
    int rows;
    bool scrolledUp;
    QStringList numbers;
    bool fewRowsPainted;
  };
  const QString wide = QStringLiteral("0212345678901234567");
  const Case cases[] = {
      {"a full grid", 300, false, {QStringLiteral("0245450001")}, true},
      {"a grid not full", 3, false, {QStringLiteral("0245450002")}, true},
      {"scrolled to the first calls", 300, true, {QStringLiteral("0245450003")}, false},
      {"a wider number", 300, false, {wide}, false},
      {"two calls in a row", 300, false, {QStringLiteral("0245450004"), QStringLiteral("0245450005")}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShownLog shown(c.rows);
    TFormKVCallerMain& w = shown.w;
    OD_WAIT_TRUE(QTest::qWaitForWindowExposed(&w));
    if (c.scrolledUp) w.AdvStringGrid1->scrollToTop();
    const int rowHeight = w.AdvStringGrid1->rowHeight(0);
    OD_WAIT_TRUE(gridOnScreen(w) == gridPaintedWhole(w));
    PaintedArea painted;
    w.AdvStringGrid1->viewport()->installEventFilter(&painted);
    for (int round = 0; round < 3; ++round) {
      std::vector<int> widths;
      for (int col = 0; col < CallGridModel::ColumnCount; ++col) widths.push_back(w.AdvStringGrid1->columnWidth(col));
      painted.region = QRegion();
      for (const QString& number : c.numbers)
        w.recorder()->RecordIncomingCall(1, 1, QString(), QStringLiteral("2026.12.13 12:00"), number, QString(),
                                         QString());
      OD_WAIT_TRUE(!painted.region.isEmpty());
      QCoreApplication::processEvents();
      const long paintedPixels = painted.pixels();
      const int newRow = w.Grid->rowCount() - 1;
      EXPECT_EQ(w.currentRow(), newRow);
      const QRect newRect = w.AdvStringGrid1->visualRect(w.Grid->index(newRow, 0));
      EXPECT_TRUE(w.AdvStringGrid1->viewport()->rect().contains(newRect.center())) << round;
      EXPECT_EQ(gridOnScreen(w), gridPaintedWhole(w)) << round;
      // The row left, the calls' rows and a focus frame: never every row,
      // unless a column widened and moved the columns right of it (the
      // first call's line name may).
      bool widened = false;
      for (int col = 0; col < CallGridModel::ColumnCount; ++col)
        widened = widened || w.AdvStringGrid1->columnWidth(col) != widths[size_t(col)];
      const long rowPixels = long(rowHeight) * w.AdvStringGrid1->viewport()->width();
      if (c.fewRowsPainted && round > 0) {
        EXPECT_FALSE(widened) << round;
        EXPECT_LE(paintedPixels, rowPixels * long(c.numbers.size() + 2)) << round;
      }
    }
  }
}

TEST(TrayForm, NumericCallerKeyTurnsCallerIdOff) {
  // A log whose CIDSNUM is numeric.
  std::vector<xbase::Field> fields;
  for (const xFieldDef& f : xSchema("KVCIDT").fields)
    fields.push_back({f.name, f.name == std::string("CIDSNUM") ? 'N' : f.type,
                      f.name == std::string("CIDSNUM") ? 10 : f.width, 0, 0});
  xbase::Table::create(odtest::home() + "/KVCIDT.DBF", fields);
  prepareRoot();
  odtest::PtyDevice dev;
  xSetPortDevice(QStringLiteral("COM1"), QString::fromStdString(dev.slavePath()));
  setCaller("CIDIS", QStringLiteral("7"));
  setCaller("CIDP1", QStringLiteral("Y"));
  Messages messages;
  TFormMainCallDesk form;
  form.show();
  QTest::qWait(100);
  ASSERT_EQ(messages.texts.size(), 1);
  EXPECT_EQ(messages.texts[0].split(QLatin1Char('\r')).size(), 3);
  EXPECT_TRUE(messages.texts[0].startsWith(QStringLiteral("프로그램 버전과 데이타베이스 버전이 일치하지 않아")));
  EXPECT_FALSE(form.SpeedButtonCaller->isEnabled());
  EXPECT_FALSE(form.callerIdRunning());
  EXPECT_FALSE(form.callLog()->serial().isOpen(1));
  EXPECT_TRUE(dev.read().empty());  // no "SME": the port was never opened
  EXPECT_EQ(form.callLog()->Grid->rowCount(), 0);
  EXPECT_TRUE(form.callLog()->isVisible());
}

// CallDesk started from OrderDesk's menu brings up its call log with the
// keys; the clerk goes back to the order being typed while CallDesk is
// still opening its caller-ID ports (a second or more on a busy machine).
// CallDesk's start asks for the keys for its call log once: asked again,
// the window manager gave them back to it, and the first call recorded the
// call log as the window to go back to.
TEST(TrayForm, CallDeskStartAsksForTheCallLogsKeysOnce) {
  prepareRoot();
  setCaller("CIDP1", QStringLiteral("N"));
  const std::unique_ptr<QObject> guard(xInstallActivationGuard(qApp));
  constexpr quintptr kMain = 0x100, kOrder = 0x200;  // OrderDesk's windows
  struct Desktop : xDesktopStandIn {
    Desktop() { xSetDesktopStandIn(this); }
    ~Desktop() override { xSetDesktopStandIn(nullptr); }
    quintptr active = kMain;
    QWidget* log = nullptr;
    int asked = 0;
    quintptr activeWindow() override { return active; }
    void requestKeys(QWidget* w) override {
      // The window manager gives the call log the keys, and the clerk goes
      // back to the order at once.
      if (w == log && ++asked == 1) active = kOrder;
    }
    bool activate(quintptr) override { return true; }
  } desktop;
  TFormMainCallDesk form;
  desktop.log = form.callLog();
  form.show();
  QTest::qWait(100);  // a later request of CallDesk's start would have come
  EXPECT_TRUE(form.callLog()->isVisible());
  EXPECT_EQ(desktop.asked, 1);
}

TEST(TrayForm, ACallFromTheDeviceWithScreenshot) {
  addCustomer({{{"KVM05", "        12"},
                {"KVM01", "홍길동"},
                {"KVM65", "01055556666"},
                {"KVM32", "서울시 중구"},
                {"KVM33", "세종대로 1"}}});
  odtest::PtyDevice dev;
  dev.pause = [](int ms) { QTest::qWait(ms); };
  xSetPortDevice(QStringLiteral("COM1"), QString::fromStdString(dev.slavePath()));
  setCaller("CIDIS", QStringLiteral("8"));
  setCaller("CIDP1", QStringLiteral("Y"));
  TFormMainCallDesk form;
  form.show();
  QTest::qWait(50);
  ASSERT_TRUE(form.callLog()->serial().isOpen(1));
  const QByteArray frame = callerframes::usbCallStarCall(2, "01055556666");
  dev.writeBytewise(std::string_view(frame.constData(), size_t(frame.size())));
  for (int i = 0; i < 100 && form.callLog()->Grid->rowCount() == 0; ++i) QTest::qWait(10);
  ASSERT_EQ(form.callLog()->Grid->rowCount(), 1);
  EXPECT_EQ(form.callLog()->Grid->at(0).row.name, QStringLiteral("홍길동"));
  // TOPON: the caller button shows the caller.
  EXPECT_TRUE(form.SpeedButtonCaller->text().contains(QStringLiteral("홍길동")));
  QTest::qWait(50);
  const QString dir = QString::fromStdString(odtest::artefactDir());
  EXPECT_TRUE(form.grab().save(dir + QStringLiteral("/calldesk-tray.png")));
  EXPECT_TRUE(form.callLog()->grab().save(dir + QStringLiteral("/calldesk-calllog.png")));
}

}  // namespace
