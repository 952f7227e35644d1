// The order library's dispatchers over recording print classes, serial
// list printer and pickers registered by class name: which class runs for
// which layout with which inputs and title, the deliverer's list narrowed
// on the board's live filter (and the filter put back), and the pickers'
// results.
#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <stdexcept>
#include <vector>

#include "platform/xbase/Filter.h"
#include "orderlib/tests/OrderLibFixture.h"
#include "orderlib/uDQPrtRegistry.h"
#include "orderlib/uLibDQPrt.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"

namespace {

using oltest::root;

// The thirteen class names that SetUp registers. A layout that selects none of them shows up as an
// empty list of runs.
const char* const kPrintClasses[] = {"TDQPrtC1", "TDQPrtC2", "TDQPrtC3", "TDQPrtC4", "TDQPrtD0", "TDQPrtD1", "TDQPrtD2",
                                     "TDQPrtD3", "TDQPrtD4", "TDQPrtE0", "TDQPrtE1", "TDQPrtG0", "TDQPrtG1"};

// One call of a print class as the recorder saw it. The order numbers are read during the call
// because the dispatcher puts the board's filter back afterwards; the tables in the inputs are
// only pointers to the fixture's members.
struct PrintRun {
  QString cls;
  TDQPrtInputs in;
  QString title;
  QStringList orders;  // DQD1Q of the rows the day table shows while it runs
};

// The dispatchers find their classes in a registry shared by the whole process. This fixture fills
// it with recorders that write into its members, so a test calls a dispatcher and then reads what
// ran, with which inputs and over which rows.
class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops registrations left from elsewhere, so that only the recorders below can answer.
    xClearOrderLibRegistry();
    for (const char* c : kPrintClasses) {
      const QString name = c;
      // The name is captured by value because the loop variable is gone by the time the class
      // runs.
      xRegisterDQPrt(name, [this, name](const TDQPrtInputs& in, const QString& title) {
        // The run is stored before the possible throw, so a test of a failing class can still see
        // what it was given. A customer card has no day table, and its order list stays empty.
        runs.push_back({name, in, title, in.DayTable ? ftest::columnOf(*in.DayTable, "DQD1Q") : QStringList{}});
        if (throwIn == name) throw std::runtime_error("printer on fire");
      });
    }
    // On a cancel the result is left untouched; otherwise the prepared answer is copied out.
    // Showings are counted before either, so a cancelled dialog counts too.
    xRegisterDQScope31([this](TDQScope31Result& out) {
      ++scopeShown;
      if (!scopeOk) return false;
      out = scope;
      return true;
    });
    // The rows are read here, inside the call, for the same reason as in the print recorder:
    // afterwards the narrowed filter is gone.
    xRegisterDQDayBill([this](const TDQDayBillJob& job) {
      bills.push_back(job);
      billOrders = ftest::columnOf(*job.DayTable, "DQD1Q");
    });
    // The folder of DQTYPE.INI has to exist before `set` can write a layout into it.
    ASSERT_TRUE(xEnsureLogFolder());
    oltest::openDay(day);
  }
  // The registered lambdas hold `this`, so they must leave the registry before the fixture is
  // destroyed.
  void TearDown() override { xClearOrderLibRegistry(); }

  // A failed assertion in here ends only this helper; the calling test carries on, with the
  // failure recorded.
  void set(const char* section, const char* key, const char* value) {
    ASSERT_TRUE(xIniWrite(xDQTypeIniPath(), section, key, value));
  }

  std::vector<PrintRun> runs;
  std::vector<TDQDayBillJob> bills;
  QStringList billOrders;
  // Name of the print class that is to throw after recording its run; empty when none should.
  QString throwIn;
  bool scopeOk = true;
  int scopeShown = 0;
  // The default answer has a blank deliverer, which the dispatcher takes as all deliverers, and
  // both flags on.
  TDQScope31Result scope{"", true, true};
  xDataSet guests;  // never opened: the classes only get its address
  xDataSet day;
  const QDate board{2024, 3, 5};
};

}  // namespace

TEST_F(Dispatch, TitlesCarryTheBoardDate) {
  EXPECT_EQ(xDeliveryListTitle(board), "금일 배달내역서 ( 2024.03.05 )");
  EXPECT_EQ(xOrderListTitle(board), "금일 주문내역서 ( 2024.03.05 )");
}

// Each case stores one layout value, calls the dispatcher for its kind and compares the single
// recorded run. Values without a class, such as "4" or "x" for DQS_CFORM, must run nothing;
// SGS_GFORM "0" and "1" share TDQPrtG0, so the class alone does not tell them apart.
TEST_F(Dispatch, LayoutsPickTheirClassesWithTheirInputs) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    int kind;         // 0 delivery list, 1 order list, 2 card, 3 statement
    const char* cls;  // nullptr: nothing runs
    bool guest;       // the customer table is handed over
    bool rangeFree;
    bool sumSpc;  // SUMOK and SPCOK handed over
  };
  const Case cases[] = {
      {"SET", "DQS_CFORM", "0", 0, "TDQPrtC1", true, true, false},
      {"SET", "DQS_CFORM", "1", 0, "TDQPrtC2", true, true, false},
      {"SET", "DQS_CFORM", "2", 0, "TDQPrtC3", true, true, false},
      {"SET", "DQS_CFORM", "3", 0, "TDQPrtC4", false, false, true},
      {"SET", "DQS_CFORM", "4", 0, nullptr, false, false, false},
      {"SET", "DQS_CFORM", "x", 0, nullptr, false, false, false},
      {"SET", "DQS_DFORM", "0", 1, "TDQPrtD0", false, false, false},
      {"SET", "DQS_DFORM", "1", 1, "TDQPrtD1", true, true, false},
      {"SET", "DQS_DFORM", "2", 1, "TDQPrtD2", true, true, false},
      {"SET", "DQS_DFORM", "3", 1, "TDQPrtD3", true, true, false},
      {"SET", "DQS_DFORM", "4", 1, "TDQPrtD4", false, false, false},
      {"SET", "DQS_DFORM", "5", 1, nullptr, false, false, false},
      {"FORM", "GFORM", "0", 2, "TDQPrtE0", true, true, false},
      {"FORM", "GFORM", "1", 2, "TDQPrtE1", true, true, false},
      {"FORM", "GFORM", "2", 2, nullptr, false, false, false},
      {"SGS", "SGS_GFORM", "0", 3, "TDQPrtG0", false, false, false},
      {"SGS", "SGS_GFORM", "1", 3, "TDQPrtG0", false, false, false},
      {"SGS", "SGS_GFORM", "2", 3, "TDQPrtG1", false, false, false},
      {"SGS", "SGS_GFORM", "3", 3, nullptr, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    // Only the runs are cleared per case. The bills must stay empty through the whole loop,
    // because both serial printer flags are false in each call.
    runs.clear();
    set(c.section, c.key, c.value);
    switch (c.kind) {
      case 0:
        PrintDeliveryList(guests, day, false, board, false);
        break;
      case 1:
        PrintOrderList(guests, day, false, board, false);
        break;
      case 2:
        EXPECT_TRUE(PrintGuestCard(true, true, guests));
        break;
      case 3:
        EXPECT_TRUE(PrintStatement(false, "거 래 명 세 표", "2024.03.05", day));
        break;
    }
    EXPECT_TRUE(bills.empty());
    if (!c.cls) {
      // An unknown layout is not an error: the card and statement calls above still have to return
      // true although nothing was printed.
      EXPECT_TRUE(runs.empty());
      continue;
    }
    ASSERT_EQ(runs.size(), 1u);
    const PrintRun& r = runs.front();
    EXPECT_EQ(r.cls, c.cls);
    // The table is compared by address, which is why it never has to be opened. A null pointer
    // tells the class that this layout does not use the customer master.
    EXPECT_EQ(r.in.GuestTable, c.guest ? &guests : nullptr);
    EXPECT_EQ(r.in.DayTable, c.kind == 2 ? nullptr : &day);
    EXPECT_EQ(r.in.RangeFree, c.rangeFree);
    // Only TDQPrtC4 gets the two flags from the scope answer; for the other layouts they must stay
    // false even though the dialog returned them set.
    EXPECT_EQ(r.in.SumOK, c.sumSpc);
    EXPECT_EQ(r.in.SpcOK, c.sumSpc);
    const char* titles[] = {"금일 배달내역서 ( 2024.03.05 )", "금일 주문내역서 ( 2024.03.05 )", "고객카드 인쇄",
                            "거 래 명 세 표"};
    EXPECT_EQ(r.title, QString::fromUtf8(titles[c.kind]));
    if (c.kind == 0) {
      EXPECT_TRUE(r.in.AllDeliverers);
    }
    if (c.kind == 2) {
      EXPECT_TRUE(r.in.FromStart);
    }
    if (c.kind == 3) {
      EXPECT_EQ(r.in.DateText, "2024.03.05");
      // The class receives the layout value as stored, so TDQPrtG0 can tell "0" from "1". SGS_FRNO
      // was not written and therefore arrives as its default.
      EXPECT_EQ(r.in.Settings.value("SGS_GFORM"), c.value);
      EXPECT_EQ(r.in.Settings.value("SGS_FRNO"), "000-00-00000");
    }
  }
}

// The first argument becomes RangeFree in both calls, and the card's second becomes FromStart.
// Giving the two card flags opposite values in turn would expose a swap. No layout is stored, so
// the card falls back to TDQPrtE0.
TEST_F(Dispatch, CardAndStatementPassTheirFlagsUnchanged) {
  EXPECT_TRUE(PrintGuestCard(false, true, guests));
  EXPECT_TRUE(PrintGuestCard(true, false, guests));
  EXPECT_TRUE(PrintStatement(true, "T", "2024.01.02", day));
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].cls, "TDQPrtE0");
  EXPECT_FALSE(runs[0].in.RangeFree);
  EXPECT_TRUE(runs[0].in.FromStart);
  EXPECT_TRUE(runs[1].in.RangeFree);
  EXPECT_FALSE(runs[1].in.FromStart);
  EXPECT_TRUE(runs[2].in.RangeFree);
}

TEST_F(Dispatch, StatementWithoutSGSSectionRunsG0WithTheDefaults) {
  // The expected inputs take their settings straight from ReadStatementSettings, so the first
  // comparison shows that the dispatcher passes them on whole. The two literal checks below then
  // pin actual defaults.
  const TDQPrtInputs want = [] {
    TDQPrtInputs in;
    in.Settings = ReadStatementSettings();
    return in;
  }();
  PrintStatement(false, "거 래 명 세 표", "2024.03.05", day);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].cls, "TDQPrtG0");
  EXPECT_EQ(runs[0].in.Settings, want.Settings);
  EXPECT_EQ(runs[0].in.Settings.value("SGS_FRCOMP"), "좋은회사(주)");
  EXPECT_EQ(runs[0].in.Settings.value("SGS_GMISMODE"), "0");
}

// A serial flag takes precedence over the layout: "4" has no print class and "0" has one, yet both
// lists go to the serial printers. Either flag is enough, and both reach the job unchanged.
TEST_F(Dispatch, EitherPrinterFlagSendsBothListsToTheSerialPrinters) {
  set("SET", "DQS_CFORM", "4");  // would print nothing
  set("SET", "DQS_DFORM", "0");
  const struct { bool p1, p2; } flags[] = {{true, false}, {false, true}, {true, true}};
  for (const auto& f : flags) {
    bills.clear();
    PrintDeliveryList(guests, day, f.p1, board, f.p2);
    PrintOrderList(guests, day, f.p1, board, f.p2);
    EXPECT_TRUE(runs.empty());
    ASSERT_EQ(bills.size(), 2u);
    // The delivery list is kind 2 and carries a title and the scope answer; the order list is kind
    // 3 and has an empty title.
    EXPECT_EQ(bills[0].Kind, 2);
    EXPECT_EQ(bills[0].Title, "금일 배달내역서 ( 2024.03.05 )");
    EXPECT_TRUE(bills[0].AllDeliverers);
    EXPECT_TRUE(bills[0].SumOK);
    EXPECT_TRUE(bills[0].SpcOK);
    EXPECT_EQ(bills[1].Kind, 3);
    EXPECT_EQ(bills[1].Title, "");
    for (const auto& b : bills) {
      EXPECT_EQ(b.DayTable, &day);
      EXPECT_EQ(b.Printer1, f.p1);
      EXPECT_EQ(b.Printer2, f.p2);
    }
  }
}

// The scope dialog comes before the choice of printer, so a cancel stops the serial list as well.
// With an empty registry the calls must do nothing and not fail, and the card and the statement
// still return true.
TEST_F(Dispatch, CancelledScopeOrMissingClassesPrintNothing) {
  scopeOk = false;
  PrintDeliveryList(guests, day, true, board, false);
  EXPECT_EQ(scopeShown, 1);
  EXPECT_TRUE(bills.empty());

  xClearOrderLibRegistry();
  PrintDeliveryList(guests, day, false, board, false);
  PrintOrderList(guests, day, true, board, false);
  PrintOrderList(guests, day, false, board, false);
  EXPECT_TRUE(PrintGuestCard(true, true, guests));
  EXPECT_TRUE(PrintStatement(true, "T", "2024.03.05", day));
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(bills.empty());
}

TEST_F(Dispatch, ButtonsAreEnabledWhenTheLayoutCanBePrinted) {
  EXPECT_TRUE(xDeliveryListPrintable(false, false));
  EXPECT_TRUE(xOrderListPrintable(true, false));
  EXPECT_TRUE(xGuestCardPrintable());
  EXPECT_TRUE(xStatementPrintable());

  set("SET", "DQS_CFORM", "4");
  // Layout "4" has no class, so the button is off for the ordinary printer. The next check turns a
  // serial flag on, and the layout no longer matters.
  EXPECT_FALSE(xDeliveryListPrintable(false, false));
  EXPECT_TRUE(xDeliveryListPrintable(false, true));

  // Starting again from an empty registry with two classes shows which registrations each button
  // depends on.
  xClearOrderLibRegistry();
  xRegisterDQPrt("TDQPrtD2", [](const TDQPrtInputs&, const QString&) {});
  xRegisterDQPrt("TDQPrtC3", [](const TDQPrtInputs&, const QString&) {});
  set("SET", "DQS_CFORM", "2");
  EXPECT_TRUE(xOrderListPrintable(false, false));      // layout "2" by default
  EXPECT_FALSE(xOrderListPrintable(false, true));      // no serial printer registered
  EXPECT_FALSE(xDeliveryListPrintable(false, false));  // no scope dialog
  // The delivery list needs its dialog as well as its class. Being registered is enough here: the
  // button asks whether the dialog exists, not what it would answer.
  xRegisterDQScope31([](TDQScope31Result&) { return false; });
  EXPECT_TRUE(xDeliveryListPrintable(false, false));
  EXPECT_FALSE(xGuestCardPrintable());
  EXPECT_FALSE(xStatementPrintable());
  EXPECT_TRUE(xOrderLibRegistered("TxDQScope31"));
  EXPECT_FALSE(xOrderLibRegistered("TFormDQDayBill"));
  // Registering an empty function takes the class out again, as opposed to leaving an entry that
  // could not be called.
  xRegisterDQPrt("TDQPrtD2", {});
  EXPECT_FALSE(xOrderLibRegistered("TDQPrtD2"));
}

// ---- one deliverer on the board's live filter ----------------------------------------

namespace {

// Six orders, of which 0002 and 0006 are cancelled by "D", so the board shows 0001, 0003, 0004 and
// 0005. One deliverer's name contains a double quote, the character that also delimits texts in
// the filter expression, so a narrowed filter has to handle it.
void fillDay(xDataSet& day) {
  const struct {
    const char* no;
    const char* who;
    const char* cancel;
  } rows[] = {
      {"240305-0001", "홍\"길동", ""}, {"240305-0002", "홍\"길동", "D"}, {"240305-0003", "김철수", ""},
      {"240305-0004", "홍\"길동", ""}, {"240305-0005", "", ""},          {"240305-0006", "김철수", "D"},
  };
  for (const auto& r : rows) ftest::appendRow(day, {{"DQD1Q", r.no}, {"DQD07", r.who}, {"DQDK3", r.cancel}});
  xbase::setQuery(day.table(), "DQDK3 = \" \"");  // the board's live orders
  day.setOrderByName("DQD1Q");
}

}  // namespace

// The deliverer's condition is added to the board's filter and does not replace it: 0001 and 0004
// are printed, while 0002 stays out because it is cancelled.
TEST_F(Dispatch, OneDeliverersListTakesTheLiveFilterAndPutsItBack) {
  fillDay(day);
  const QStringList before = ftest::columnOf(day, "DQD1Q");
  ASSERT_EQ(before, (QStringList{"240305-0001", "240305-0003", "240305-0004", "240305-0005"}));
  // Row 3 belongs to the other deliverer and is hidden while the list prints. The dispatcher
  // therefore has to return to it explicitly once the filter is back.
  day.table().goTo(3);  // the board's current order
  std::vector<bool> switched;

  scope = {"홍\"길동", false, true};
  set("SET", "DQS_CFORM", "1");
  PrintDeliveryList(guests, day, false, board, false, [&](bool on) { switched.push_back(on); });
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].orders, (QStringList{"240305-0001", "240305-0004"}));
  EXPECT_FALSE(runs[0].in.AllDeliverers);
  // The callback is told false before the rows are narrowed and true once they are restored, so a
  // board can stop following the table in between.
  EXPECT_EQ(switched, (std::vector<bool>{false, true}));
  EXPECT_EQ(day.table().recNo(), 3u);
  EXPECT_EQ(ftest::columnOf(day, "DQD1Q"), before);

  // The serial printers get the same rows.
  PrintDeliveryList(guests, day, true, board, false);
  // This call leaves out the callback, which is optional, and gets the same narrowed rows by the
  // serial path.
  EXPECT_EQ(billOrders, (QStringList{"240305-0001", "240305-0004"}));
  ASSERT_EQ(bills.size(), 1u);
  EXPECT_FALSE(bills[0].AllDeliverers);
  EXPECT_EQ(ftest::columnOf(day, "DQD1Q"), before);
}

TEST_F(Dispatch, AllDeliverersPrintEveryRowTheBoardShows) {
  fillDay(day);
  const QStringList before = ftest::columnOf(day, "DQD1Q");
  // A name of blanks alone counts as no name. Taken literally it would narrow the list to order
  // 0005, the one without a deliverer.
  scope = {"   ", false, false};
  PrintDeliveryList(guests, day, false, board, false);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].in.AllDeliverers);
  EXPECT_EQ(runs[0].orders, before);
}

// The filter, the current record and the callback must be restored on the way out of an exception
// too, and the exception must still reach the caller.
TEST_F(Dispatch, TheFilterComesBackAfterThePrintClassFails) {
  fillDay(day);
  const QStringList before = ftest::columnOf(day, "DQD1Q");
  day.table().goTo(4);
  scope = {"김철수", false, false};
  // No layout is stored, so the default "2" selects TDQPrtC3, the class made to fail.
  throwIn = "TDQPrtC3";
  std::vector<bool> switched;
  EXPECT_THROW(PrintDeliveryList(guests, day, false, board, false, [&](bool on) { switched.push_back(on); }),
               std::runtime_error);
  ASSERT_EQ(runs.size(), 1u);
  // Of the two orders of this deliverer 0006 is cancelled, which leaves 0003 as the one row seen
  // before the throw.
  EXPECT_EQ(runs[0].orders, QStringList{"240305-0003"});
  EXPECT_EQ(switched, (std::vector<bool>{false, true}));
  EXPECT_EQ(day.table().recNo(), 4u);
  EXPECT_EQ(ftest::columnOf(day, "DQD1Q"), before);
}

// The name cannot be turned into the table's code page, so no row can hold it. The class still
// runs, but over an empty table; dropping the condition instead would print the other deliverers'
// orders.
TEST_F(Dispatch, ANameCP949CannotHoldMatchesNoRow) {
  fillDay(day);
  scope = {QString::fromUtf8("\xF0\x9F\x9A\x9A"), false, false};
  PrintDeliveryList(guests, day, false, board, false);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].orders.isEmpty());
}

// ---- pickers ----------------------------------------------------------------------

namespace {

// A picker that answers at once. What it was told goes into static members because PickProduct
// destroys the dialog before the test can look, and the destructor reports that through `freed`.
class StandInItem : public QDialog, public IxDQDayItem {
 public:
  explicit StandInItem(QWidget* owner, bool accept, bool* freed) : QDialog(owner), m_accept(accept), m_freed(freed) {}
  ~StandInItem() override { *m_freed = true; }
  // Returns the prepared answer without entering an event loop, so no window waits for a user.
  int exec() override { return m_accept ? Accepted : Rejected; }
  void setFilterText(const QString& f) override { filter = f; }
  void setPriceHighlight(bool on) override { highlight = on; }
  // The leading blank here and the trailing blanks in the name show that the caller trims both.
  QString chosenCode() const override { return " 012"; }
  QString chosenName() const override { return "짬뽕  "; }
  int chosenPrice() const override { return 6500; }
  static inline QString filter;
  // Starts true so that the later check for false proves that the setter was called.
  static inline bool highlight = true;

 private:
  bool m_accept;
  // Points to a local of the test, which has to outlive the dialog.
  bool* m_freed;
};

// Works like the product picker above: a prepared answer, and static members that can still be
// read once the call is over.
class StandInSeek : public QDialog, public IxDQGuestSeek {
 public:
  StandInSeek(QWidget* owner, bool accept) : QDialog(owner), m_accept(accept) {}
  int exec() override { return m_accept ? Accepted : Rejected; }
  void setFilter(int m, const QString& c) override {
    mode = m;
    condition = c;
  }
  TGuestSeekResult chosenGuest() const override {
    TGuestSeekResult r;
    r.RecNo = 12;
    r.CustomerNo = "        12";
    r.Name = "박손님";
    // Filled on purpose: the test expects Spare to come out empty, so this text must not be passed
    // on.
    r.Spare = "x";
    r.Tel = "02-111-2222";
    r.Mobile = "010-2222-3333";
    r.Address = "부산";
    return r;
  }
  static inline int mode = -1;
  static inline QString condition;

 private:
  bool m_accept;
};

}  // namespace

TEST_F(Dispatch, PickProductConfirmedGivesQuantityOneAndTheUnitPrice) {
  bool freed = false;
  bool accept = true;
  // The factory refers to the test's locals, so changing `accept` later changes the answer of the
  // next dialog without registering again.
  xRegisterDQDayItem([&](QWidget* o) { return new StandInItem(o, accept, &freed); });
  TDQItemPick pick;
  ASSERT_TRUE(PickProduct("짬", pick));
  EXPECT_TRUE(freed);
  EXPECT_EQ(StandInItem::filter, "짬");
  EXPECT_FALSE(StandInItem::highlight);
  EXPECT_EQ(pick.Name, "짬뽕");
  EXPECT_EQ(pick.Code, "012");
  EXPECT_EQ(pick.Price, 6500);
  EXPECT_EQ(pick.Quantity, 1);
  // The amount is the unit price times the quantity of one, so 6500.
  EXPECT_EQ(pick.Amount, 6500);

  // Cancelled: the outputs stay.
  freed = false;
  accept = false;
  // Five distinguishable values, so that a partial overwrite on a cancel would be noticed.
  TDQItemPick kept{"a", "b", 1, 2, 3};
  EXPECT_FALSE(PickProduct("", kept));
  EXPECT_TRUE(freed);
  EXPECT_EQ(kept.Name, "a");
  EXPECT_EQ(kept.Amount, 3);

  // With no picker registered the result is the same as a cancel: false, and the outputs keep
  // their values.
  xRegisterDQDayItem({});
  EXPECT_FALSE(PickProduct("", kept));
  EXPECT_EQ(kept.Code, "b");
}

// A cancel resets only the record number, from 5 to 0, and leaves the name. Callers may thus test
// the number as well as the return value.
TEST_F(Dispatch, SeekGuestQuickCancelledGivesFalseAndRecordZero) {
  bool accept = false;
  xRegisterDQGuestSeek([&](QWidget* o) { return new StandInSeek(o, accept); });
  TGuestSeekResult out;
  out.RecNo = 5;
  out.Name = "그대로";
  EXPECT_FALSE(SeekGuestQuick(1, "(KVM16 = \"1\")", out));
  EXPECT_EQ(out.RecNo, 0);
  EXPECT_EQ(out.Name, "그대로");
  EXPECT_EQ(StandInSeek::mode, 1);
  EXPECT_EQ(StandInSeek::condition, "(KVM16 = \"1\")");

  accept = true;
  // Mode 0 takes no condition: the text "ignored" must reach the dialog as an empty one.
  ASSERT_TRUE(SeekGuestQuick(0, "ignored", out));
  EXPECT_EQ(StandInSeek::mode, 0);
  EXPECT_EQ(StandInSeek::condition, "");
  EXPECT_EQ(out.RecNo, 12);
  // Unlike the product's code, the customer number keeps its leading blanks, the form in which the
  // tables store it.
  EXPECT_EQ(out.CustomerNo, "        12");
  EXPECT_EQ(out.Name, "박손님");
  EXPECT_EQ(out.Spare, "");
  EXPECT_EQ(out.Mobile, "010-2222-3333");

  xClearOrderLibRegistry();
  // Set to a nonzero value again, so that the zero below comes from this call and not from an
  // earlier one.
  out.RecNo = 7;
  EXPECT_FALSE(SeekGuestQuick(0, "", out));
  EXPECT_EQ(out.RecNo, 0);
}
