// One durable step per action: an order's save (a known customer's and a
// new caller's), a delivery and a payment whose tables' commits wait for a
// checkpoint, stopped after each flush the program makes (the journal's,
// its folder's, a table's first commit, the checkpoint's), by a kill or by
// a power cut. Afterwards the next program settles what was left: a save
// that was acknowledged is there whole, one that was not is there whole or
// not at all, the books agree, and once a backup's moment has passed no
// journal is left.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "ActionTestSupport.h"
#include "OrderSaver.h"
#include "entry/OrderDraft.h"
#include "foundation/tests/ActionKillSupport.h"
#include "orders/peer/SampleOrder.h"
#include "platform/xbase/Checkpoint.h"
#include "platform/xbase/Flush.h"
#include "setup/uDQSet.h"
#include "tables/xActionJournal.h"

// Every flush of the program (the engine's, the journals', a folder's)
// passes the engine's flush seam: a round stops the program after the n-th,
// and the power cut keeps what each flush made durable.
namespace {
std::atomic<int> g_killAt{0}, g_seen{0};
std::function<void(const std::string&)> g_durable;
void flushed(const std::string& path) {
  if (g_durable) g_durable(path);
  if (++g_seen == g_killAt) ::raise(SIGKILL);
}
}  // namespace

using namespace atest;

namespace {

namespace fs = std::filesystem;

std::string rootPath() { return xServerPath().toStdString(); }

// What the disk holds of the data root when the power goes: each file as
// it was at its last flush (as it was before the round when it was not
// flushed in it, gone when it did not exist then), and the ACTION folder's
// names as they were at its last flush.
class Disk {
 public:
  explicit Disk(std::string store) : m_store(std::move(store)) {
    ::sync();
    fs::remove_all(m_store);
    for (const auto& e : fs::recursive_directory_iterator(rootPath())) {
      if (!e.is_regular_file()) continue;
      const std::string rel = fs::relative(e.path(), rootPath()).string();
      if (data(rel)) keep(rel);
    }
  }
  ~Disk() { fs::remove_all(m_store); }

  // In the program before the cut: what the flush of `path` (a file or
  // a folder) made durable.
  void flushed(const std::string& path) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(path, ec);
    if (ec) return;
    const std::string rel = fs::relative(p, fs::weakly_canonical(rootPath()), ec).string();
    if (ec || rel.empty() || rel.rfind("..", 0) == 0) return;
    if (fs::is_directory(p)) {
      if (rel != "ACTION") return;
      fs::remove_all(m_store + "/ACTION");
      for (const auto& e : fs::directory_iterator(p))
        if (e.is_regular_file()) keep("ACTION/" + e.path().filename().string());
    } else if (data(rel) && rel.rfind("ACTION/", 0) != 0) {
      keep(rel);
    }
  }

  // After the cut: the root as the disk holds it.
  void powerBack() {
    for (const auto& e : fs::recursive_directory_iterator(rootPath())) {
      if (!e.is_regular_file()) continue;
      const std::string rel = fs::relative(e.path(), rootPath()).string();
      if (data(rel)) fs::remove(e.path());
    }
    for (const auto& e : fs::recursive_directory_iterator(m_store)) {
      if (!e.is_regular_file()) continue;
      const fs::path to = fs::path(rootPath()) / fs::relative(e.path(), m_store);
      fs::create_directories(to.parent_path());
      fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing);
    }
  }

 private:
  // The shop's data: not the program's own folders.
  static bool data(const std::string& rel) {
    for (const char* own : {"LOG/", "keep/", "BackUp/"})
      if (rel.rfind(own, 0) == 0) return false;
    return true;
  }
  void keep(const std::string& rel) {
    const fs::path to = fs::path(m_store) / rel;
    fs::create_directories(to.parent_path());
    std::error_code ec;
    fs::copy_file(fs::path(rootPath()) / rel, to, fs::copy_options::overwrite_existing, ec);
  }
  std::string m_store;
};

enum class Stop { Kill, PowerCut };

// The flushes the last round's program made in all (when not stopped).
int g_lastFlushes = 0;

// Runs `action` in a child that takes one durable step per action and is
// stopped after its `at`-th flush (0: never); after the action returns it
// says so, and then makes its checkpoint. Returns whether the child was
// stopped, and in `acknowledged` whether the action had returned.
// g_lastFlushes: the flushes of a child that was not stopped.
bool runStopped(Stop how, int at, const std::function<void()>& action, bool& acknowledged) {
  std::unique_ptr<Disk> disk;
  // One store a test process: the tests of this file run side by side.
  if (how == Stop::PowerCut)
    disk = std::make_unique<Disk>(QDir::tempPath().toStdString() + "/one-flush-disk-" + std::to_string(::getpid()));
  int pipeFd[2];
  if (::pipe(pipeFd) != 0) return false;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFd[0]);
    xSetActionsFlushLater(true);
    if (disk) g_durable = [&](const std::string& path) { disk->flushed(path); };
    g_seen = 0;
    g_killAt = at;
    xbase::setFlushObserver(flushed);
    try {
      action();
    } catch (...) {
      _exit(3);
    }
    const char ack = 'A';
    (void)!::write(pipeFd[1], &ack, 1);
    xCheckpointActions();
    const unsigned char n = static_cast<unsigned char>(std::min(g_seen.load(), 255));
    (void)!::write(pipeFd[1], &n, 1);
    _exit(0);
  }
  ::close(pipeFd[1]);
  unsigned char got[2] = {};
  ssize_t n = 0;
  for (ssize_t r; n < 2 && (r = ::read(pipeFd[0], got + n, static_cast<size_t>(2 - n))) > 0;) n += r;
  ::close(pipeFd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  acknowledged = n >= 1;
  g_lastFlushes = n >= 2 ? got[1] : 0;
  const bool stopped = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  EXPECT_TRUE(stopped || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "the action failed";
  if (disk && stopped) disk->powerBack();
  return stopped;
}

// The next program: settles what the stopped one left (after a power cut
// in a boot of its own), then a backup's moment; no journal is left.
void settleAsTheNextProgram(Stop how) {
  if (how == Stop::PowerCut) ::setenv("ORDERDESK_BOOT_STAMP", "0badb007", 1);
  xFinishActions(xServerPath());
  { xActionMoment moment(xServerPath()); }
  ::unsetenv("ORDERDESK_BOOT_STAMP");
  const QStringList left =
      QDir(xActionFolder(xServerPath())).entryList({"*.ACT", "*.DONE", "*.ASIDE", "*.NEW"}, QDir::Files);
  EXPECT_TRUE(left.isEmpty()) << left.join(",").toStdString();
}

// The stop points of an action: after each flush it makes (the journal's,
// its folder's, a table's first commit, the checkpoint's), by kill and by
// power cut. Rounds that run it whole count them; a long run
// (ORDERDESK_KILL_POINTS=all) then visits every one, a plain run the first,
// the last and two between them (ftest::KillPoints). `round` runs the
// action stopped after flush `at` (0: not stopped), checks the books and
// says whether it was stopped.
void everyStop(const std::string& name, const std::function<bool(Stop, int at)>& round) {
  for (Stop how : {Stop::Kill, Stop::PowerCut}) {
    const std::string what = name + (how == Stop::Kill ? " killed" : " cut off");
    // The first program of a fresh root makes more (its tables' first
    // writes): the second counts what a program makes in turn.
    for (int whole = 0; whole < 2; ++whole) {
      SCOPED_TRACE(name + " run whole");
      EXPECT_FALSE(round(how, 0));
    }
    const int flushes = g_lastFlushes;
    if (::testing::Test::HasFailure()) return;
    EXPECT_GT(flushes, 2) << name << " made fewer flushes than its journal's two";
    const ftest::KillPoints points(what, 1, flushes);
    for (int at : points.steps()) {
      SCOPED_TRACE(what + " after flush " + std::to_string(at));
      const bool stopped = round(how, at);
      EXPECT_TRUE(stopped || at == flushes) << "it made fewer flushes than its whole run";
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// A known customer's new order, or a new caller's (`customer` "0",
// called `name`), saved by this program's order window.
void saveOrderHere(const QString& customer, const QString& name = QString()) {
  OrderDraft d;
  d.DataRoot = xServerPath();
  d.Set = LoadDQSet();
  d.OrderDate = QDateTime(kDay, QTime(12, 0));
  d.Open();
  d.NewOrder = true;
  d.NewCustomer = customer == "0";
  d.CustomerNo = customer;
  d.LoadOrder(false);
  if (d.NewCustomer) {
    d.Fields["KVM01"] = name;
    d.Fields["DQM07"] = "서울 중구 명동길 1";
  }
  fillSampleOrder(d, 1);
  ASSERT_EQ(OrderSaver(d).Save(), OrderSaver::Result::Saved);
}

// The customer numbers (trimmed) whose name is `name`.
QStringList customersNamed(const QString& name) {
  QStringList out;
  xDataSet dqm;
  OpenDQMTable(xServerPath(), dqm, false);
  dqm.setOrder(0);
  for (dqm.table().goTop(); !dqm.table().eof(); dqm.table().skip())
    if (dqm.fieldText("KVM01").trimmed() == name) out << dqm.fieldText("KVM05").trimmed();
  return out;
}

// A customer's live orders of the day, each with one history row per
// line, and its counters and repeat-order row as those orders make them.
int ordersOf(const QString& customer) {
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, dayName());
  day.setOrder(0);
  int orders = 0;
  qint64 total = 0;
  for (day.table().goTop(); !day.table().eof(); day.table().skip()) {
    if (day.fieldText("DQD01").trimmed() != customer) continue;
    ++orders;
    total += std::llround(day.table().number("DQD10") - day.table().number("DQD1B"));
    EXPECT_EQ(historyOf(day.fieldText("DQD1Q").trimmed()).size(), 1u) << day.fieldText("DQD1Q").toStdString();
  }
  EXPECT_EQ(std::llround(guestValue(customer, "DQM02")), orders) << "customer " << customer.toStdString();
  EXPECT_EQ(std::llround(guestValue(customer, "DQM03")), total) << "customer " << customer.toStdString();
  int repeats = 0;
  xDataSet dqa;
  OpenDQATable(xServerPath(), dqa, false);
  dqa.setOrder(0);
  for (dqa.table().goTop(); !dqa.table().eof(); dqa.table().skip())
    if (dqa.fieldText("DQA01").trimmed() == customer) ++repeats;
  EXPECT_EQ(repeats, orders > 0 ? 1 : 0) << "customer " << customer.toStdString();
  return orders;
}

// Whether the day's order at `recno` is delivered in every place a
// delivery writes (its row, its history rows, the receivable); a half
// one fails.
bool deliveredWhole(uint32_t recno, const QString& customer) {
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, dayName());
  day.table().goTo(recno);
  const bool row = !day.fieldText("DQD07").trimmed().isEmpty();
  int stamped = 0;
  const auto rows = historyOf(day.fieldText("DQD1Q").trimmed());
  for (const HistoryRow& h : rows) stamped += h.person.isEmpty() ? 0 : 1;
  const int receivables = ledgerOf(customer).receivables;
  EXPECT_EQ(stamped, row ? static_cast<int>(rows.size()) : 0);
  EXPECT_EQ(receivables, row ? 1 : 0);
  return row;
}

void layOutCustomers(int first, int count) {
  std::vector<Guest> guests;
  for (int i = first; i < first + count; ++i) guests.push_back({QString::number(i), "고객" + QString::number(i)});
  addGuests(guests);
}

}  // namespace

TEST(OneFlushActions, AKnownCustomersOrderStoppedAfterAnyFlushIsWholeOrAbsentAndThereOnceAcknowledged) {
  ftest::RecordingMessages msgs;
  layOutCustomers(1, 130);
  int next = 0;
  everyStop("a known customer's order", [&](Stop how, int at) {
    const QString customer = QString::number(++next);
    bool acknowledged = false;
    const bool stopped = runStopped(
        how, at, [&] { saveOrderHere(customer); }, acknowledged);
    settleAsTheNextProgram(how);
    const int orders = ordersOf(customer);
    EXPECT_LE(orders, 1);
    if (acknowledged) {
      EXPECT_EQ(orders, 1);
    }
    return stopped;
  });
}

TEST(OneFlushActions, ANewCallersOrderStoppedAfterAnyFlushIsWholeOrAbsentAndThereOnceAcknowledged) {
  ftest::RecordingMessages msgs;
  layOutCustomers(1, 3);
  int next = 0;
  everyStop("a new caller's order", [&](Stop how, int at) {
    const QString name = "새손님" + QString::number(++next);
    bool acknowledged = false;
    const bool stopped = runStopped(
        how, at, [&] { saveOrderHere("0", name); }, acknowledged);
    settleAsTheNextProgram(how);
    const QStringList made = customersNamed(name);
    EXPECT_LE(made.size(), 1);
    if (acknowledged) {
      EXPECT_EQ(made.size(), 1);
    }
    if (!made.isEmpty()) {
      EXPECT_EQ(ordersOf(made.front()), 1);
    }
    // No order of a customer that is not there.
    xDataSet day;
    OpenDayTable(xServerPath(), day, false, dayName());
    day.setOrder(0);
    for (day.table().goTop(); !day.table().eof(); day.table().skip())
      EXPECT_NE(day.fieldText("DQD1G").trimmed(), made.isEmpty() ? name : QString("-"));
    return stopped;
  });
}

TEST(OneFlushActions, ADeliveryOrAPaymentStoppedAfterAnyFlushIsWholeOrAbsentAndTheBooksAgree) {
  ftest::RecordingMessages msgs;
  const int rounds = 130;
  addCustomersWithAnOrder(rounds, 22000);
  int next = 0;
  everyStop("a delivery", [&](Stop how, int at) {
    const uint32_t order = static_cast<uint32_t>(++next);
    const QString customer = QString::number(order);
    bool acknowledged = false;
    const bool stopped = runStopped(
        how, at, [&] { deliverHere(order, "7000"); }, acknowledged);
    settleAsTheNextProgram(how);
    const bool delivered = deliveredWhole(order, customer);
    if (acknowledged) {
      EXPECT_TRUE(delivered);
    }
    EXPECT_EQ(std::llround(guestValue(customer, "DQM18")), ledgerOf(customer).balance);
    return stopped;
  });
  if (::testing::Test::HasFailure()) return;
  everyStop("a payment", [&](Stop how, int at) {
    const uint32_t order = static_cast<uint32_t>(++next);
    const QString customer = QString::number(order);
    deliverHere(order, "7000");
    const uint32_t row = ledgerRowOf(customer);
    EXPECT_GT(row, 0u);
    bool acknowledged = false;
    const bool stopped = runStopped(
        how, at, [&] { payHere(row, "3000"); }, acknowledged);
    settleAsTheNextProgram(how);
    const LedgerSum sum = ledgerOf(customer);
    EXPECT_TRUE(sum.balance == 7000 || sum.balance == 4000) << sum.balance;
    if (acknowledged) {
      EXPECT_EQ(sum.balance, 4000);
    }
    EXPECT_EQ(std::llround(guestValue(customer, "DQM18")), sum.balance);
    EXPECT_EQ(sum.receivables, 1);
    return stopped;
  });
}
