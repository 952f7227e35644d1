// The order window's save ("저장[F12]") beside SQLite's transaction of the
// same rows (an order row, a history row, the customer's balance; a new
// caller's also inserts the customer), SQLite in WAL mode with synchronous
// FULL. Printed in one run:
// - the flushes (fdatasync and fsync, counted in this process) of one
//   save of a known customer's order and of a new caller's, and of
//   SQLite's transactions (aim: at most 2 and 3), with the folders listed
//   (opendir) and the names looked at (access) in the same save;
// - the median of each save beside SQLite's (aim: at most 3 times), the
//   two saving in turns in the same folder, and the median processor time
//   of the saving thread (what the save costs besides its waits);
// - four order PCs (processes) saving at once on two cores, each its own
//   customer's orders into the same day table and history: p50, p99 and
//   the longest save of the engine and of SQLite side by side (aim: the
//   engine's p99 at most 3 times its p50).
// - the order window as the clerk uses it, opened for each call and closed
//   by its save while the board keeps its tables open: its flushes and time
//   from the open through the close, with calls one after the other and
//   with the program's checkpoint between them (calls minutes apart).
// Otherwise the window is opened once per PC, and only Save() is timed.
// XBASE_BENCH_SMALL=1 saves a few orders only (CI).
#define BENCH_WITH_SQLITE
#include "BenchMessages.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/xbase/Checkpoint.h"
#include "orders/OrderSaver.h"
#include "orders/entry/OrderDraft.h"
#include "orders/peer/SampleOrder.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/xActionJournal.h"
#include "tables/xFirstStart.h"
#include "text/xText.h"

// Every flush of this process, whoever asks for it (the engine, the
// foundation's journals, SQLite): these definitions stand in for the C
// library's and count before they go to the kernel.
// The saving thread's own flushes (those a save waits for) are counted
// apart from those of every thread (the engine's checkpoint runs on one of
// its own).
namespace {
std::atomic<long> g_flushes{0};
thread_local long t_flushes = 0;
}  // namespace
extern "C" int fdatasync(int fd) {
  g_flushes.fetch_add(1, std::memory_order_relaxed);
  ++t_flushes;
  return static_cast<int>(::syscall(SYS_fdatasync, fd));
}
extern "C" int fsync(int fd) {
  g_flushes.fetch_add(1, std::memory_order_relaxed);
  ++t_flushes;
  return static_cast<int>(::syscall(SYS_fsync, fd));
}
// Folder listings and looks at a name of the saving thread, the same way.
namespace {
thread_local long t_listings = 0, t_looks = 0;
}
extern "C" DIR* opendir(const char* name) {
  static const auto real = reinterpret_cast<DIR* (*)(const char*)>(::dlsym(RTLD_NEXT, "opendir"));
  ++t_listings;
  return real(name);
}
extern "C" int access(const char* name, int mode) {
  ++t_looks;
  return static_cast<int>(::syscall(SYS_faccessat, AT_FDCWD, name, mode));
}

namespace {

using benchsupport::small;

// The processor time of the calling thread (user and system), ns.
long threadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1000000000L + t.tv_nsec;
}

// What one save did besides its writes.
struct Counts {
  long flushes = 0, listings = 0, looks = 0;
  long all = 0;    // flushes of every thread
  long cpuNs = 0;  // the saving thread's processor time
  static Counts now() { return {t_flushes, t_listings, t_looks, g_flushes.load(), threadCpuNs()}; }
  Counts since(const Counts& b) const {
    return {flushes - b.flushes, listings - b.listings, looks - b.looks, all - b.all, cpuNs - b.cpuNs};
  }
};
using Clock = std::chrono::steady_clock;

// The run's folder: the data root, the program folder and SQLite's
// database; an order PC gets it from the run that started it.
std::string g_home;
const std::string& home() {
  if (g_home.empty()) g_home = benchsupport::dir("order-save-bench");
  return g_home;
}
QString dataRoot() { return QString::fromStdString(home()); }
// SQLite's files in a folder of their own: its connections make and remove
// files beside the database, which would change the data root's folder.
std::string sqlitePath() { return home() + "/SQLITE/orders.db"; }
const QDate kDay(2025, 3, 8);
const int kCustomers = 400;  // known customers of both sides
// The window per call: each row's calls are the first orders of 200
// customers of their own, as a shop's calls are mostly of customers whose
// row of repeat orders the order changes (a first order adds it).
const int kCallCustomers = 200;
long singleSaves() { return small() ? 5 : benchsupport::envLong("ORDER_SAVE_BENCH_SAVES", 200); }
long pcSaves() { return small() ? 4 : benchsupport::envLong("ORDER_SAVE_BENCH_PC_SAVES", 150); }

QString customerNo(int i) { return xPadLeft(QString::number(i), 10); }

// ---- the engine --------------------------------------------------------------------------------------

void layOutRoot() {
  xLayOutDataRoot(dataRoot());
  xDataSet dqm;
  OpenDQMTable(dataRoot(), dqm, false);
  for (int i = 1; i <= kCustomers; ++i) {
    dqm.table().appendBlank();
    dqm.setFieldText("KVM05", customerNo(i));
    dqm.setFieldText("KVM01", QStringLiteral("손님") + QString::number(i));
    dqm.setFieldText("DQM07", QStringLiteral("서울 중구 을지로 ") + QString::number(i));
    dqm.table().commit();
  }
  dqm.close();
  ::sync();
}

// A shop's data root was laid out long before its calls: its folders'
// times are set a minute back, so that the engine takes their names as
// settled (as it does in a shop) instead of listing a folder changed a
// moment ago at every look for a file that is not there.
void settleFolders() {
  const std::string root = home();
  timespec back[2];
  ::clock_gettime(CLOCK_REALTIME, &back[0]);
  back[0].tv_sec -= 60;
  back[1] = back[0];
  std::vector<std::string> folders{root};
  for (size_t i = 0; i < folders.size(); ++i) {
    if (DIR* d = ::opendir(folders[i].c_str())) {
      while (const dirent* e = ::readdir(d))
        if (e->d_type == DT_DIR && std::string(e->d_name) != "." && std::string(e->d_name) != "..")
          folders.push_back(folders[i] + "/" + e->d_name);
      ::closedir(d);
    }
    ::utimensat(AT_FDCWD, folders[i].c_str(), back, 0);
  }
}

// The order window's tables opened on the test day.
void openDraft(OrderDraft& d) {
  d.DataRoot = dataRoot();
  d.Set = LoadDQSet();
  d.OrderDate = QDateTime(kDay, QTime(12, 0));
  d.Open();
}

// One order of 1-3 dishes loaded into the window, of customer `customer`
// or of a new caller (0).
void loadOrder(OrderDraft& d, int customer, int n) {
  d.NewOrder = true;
  d.NewCustomer = customer == 0;
  d.CustomerNo = customer ? customerNo(customer) : QStringLiteral("0");
  d.LoadOrder(false);
  if (!customer) {
    d.Fields["KVM01"] = QStringLiteral("새손님") + QString::number(n);
    d.Fields["DQM07"] = QStringLiteral("서울 중구 명동길 ") + QString::number(n);
  }
  fillSampleOrder(d, n);
}

// An order window kept open: each order is loaded into it and saved.
class Window {
 public:
  Window() { openDraft(m_d); }
  // One order of 1-3 dishes, of customer `customer` or of a new caller
  // (0); the time of Save() alone, and what it did in `counts`.
  Clock::duration save(int customer, int n, Counts& counts) {
    OrderDraft& d = m_d;
    loadOrder(d, customer, n);
    OrderSaver saver(d);
    const Counts before = Counts::now();
    const auto start = Clock::now();
    const OrderSaver::Result r = saver.Save();
    const auto took = Clock::now() - start;
    counts = Counts::now().since(before);
    if (r != OrderSaver::Result::Saved) {
      std::fprintf(stderr, "the save was refused: %s\n", qUtf8Printable(saver.message()));
      std::exit(1);
    }
    return took;
  }

 private:
  OrderDraft m_d;
};

// The order window as the clerk uses it: opened for each call, closed
// after its save, while the board (the main screen) keeps the customers,
// the history and the day's orders open. The time and the flushes are
// those of the call from the window's open through its close.
class WindowPerCall {
 public:
  WindowPerCall() {
    OpenDQMTable(dataRoot(), m_guests, true);
    OpenDQHTable(dataRoot(), m_history, true);
    OpenDayTable(dataRoot(), m_day, true, xDayTableName(kDay.year(), kDay.month(), kDay.day()));
  }
  Clock::duration save(int customer, int n, Counts& counts) {
    const Counts before = Counts::now();
    const auto start = Clock::now();
    OrderSaver::Result r;
    QString message;
    {
      OrderDraft d;
      openDraft(d);
      loadOrder(d, customer, n);
      OrderSaver saver(d);
      r = saver.Save();
      message = saver.message();
      d.Close();
    }
    const auto took = Clock::now() - start;
    counts = Counts::now().since(before);
    if (r != OrderSaver::Result::Saved) {
      std::fprintf(stderr, "the save was refused: %s\n", qUtf8Printable(message));
      std::exit(1);
    }
    return took;
  }

 private:
  xDataSet m_guests, m_history, m_day;
};

// ---- SQLite ------------------------------------------------------------------------------------------

class Sqlite {
 public:
  explicit Sqlite(const std::string& path) {
    benchsupport::check(sqlite3_open(path.c_str(), &m_db), m_db);
    sqlite3_busy_timeout(m_db, 60000);
    benchsupport::exec(m_db, "PRAGMA journal_mode=WAL");
    benchsupport::exec(m_db, "PRAGMA synchronous=FULL");
    prepare(&m_order,
            "INSERT INTO orders(day, no, seq, customer, place, summary, sale, time) "
            "VALUES(?1, (SELECT COUNT(*) + 1 FROM orders WHERE day = ?1), 0, ?2, ?3, ?4, ?5, '12:00')");
    prepare(&m_history,
            "INSERT INTO history(day, customer, order_no, slot, code, name, quantity, price, amount) "
            "VALUES(?1, ?2, last_insert_rowid(), 'A', 'A1', '짜장면', ?3, 6000, ?4)");
    prepare(&m_balance, "UPDATE customers SET visits = visits + 1, total = total + ?2 WHERE no = ?1");
    prepare(&m_newCustomer,
            "INSERT INTO customers(no, name, place, visits, total) "
            "VALUES((SELECT IFNULL(MAX(no), 0) + 1 FROM customers), ?1, ?2, 0, 0)");
  }
  ~Sqlite() {
    for (sqlite3_stmt* s : {m_order, m_history, m_balance, m_newCustomer}) sqlite3_finalize(s);
    sqlite3_close(m_db);
  }
  static void create(const std::string& path) {
    sqlite3* db = nullptr;
    benchsupport::check(sqlite3_open(path.c_str(), &db), db);
    benchsupport::exec(db, "PRAGMA journal_mode=WAL");
    benchsupport::exec(db,
                       "CREATE TABLE customers(no INTEGER PRIMARY KEY, name TEXT, place TEXT, visits INTEGER, "
                       "total INTEGER)");
    benchsupport::exec(db,
                       "CREATE TABLE orders(day TEXT, no INTEGER, seq INTEGER, customer INTEGER, place TEXT, "
                       "summary TEXT, sale INTEGER, time TEXT)");
    benchsupport::exec(db, "CREATE UNIQUE INDEX orders_no ON orders(day, no)");
    benchsupport::exec(db,
                       "CREATE TABLE history(day TEXT, customer INTEGER, order_no INTEGER, slot TEXT, code TEXT, "
                       "name TEXT, quantity INTEGER, price INTEGER, amount INTEGER)");
    benchsupport::exec(db, "CREATE INDEX history_customer ON history(customer, day)");
    benchsupport::exec(db, "BEGIN");
    benchsupport::insertRows(db, "INSERT INTO customers VALUES(?, ?, '서울 중구 을지로', 0, 0)", kCustomers,
                             [](sqlite3_stmt* s, long i) {
                               sqlite3_bind_int64(s, 1, i + 1);
                               sqlite3_bind_text(s, 2, "손님", -1, SQLITE_STATIC);
                             });
    benchsupport::exec(db, "COMMIT");
    sqlite3_close(db);
  }
  // The same order as the engine's save, in one transaction: a new
  // caller's inserts the customer first.
  Clock::duration save(int customer, int n, Counts& counts) {
    const Counts before = Counts::now();
    const auto start = Clock::now();
    const int quantity = 1 + n % 3;
    benchsupport::exec(m_db, "BEGIN IMMEDIATE");
    sqlite3_int64 no = customer;
    if (!customer) {
      sqlite3_bind_text(m_newCustomer, 1, "새손님", -1, SQLITE_STATIC);
      sqlite3_bind_text(m_newCustomer, 2, "서울 중구 명동길", -1, SQLITE_STATIC);
      step(m_newCustomer);
      no = sqlite3_last_insert_rowid(m_db);
    }
    sqlite3_bind_text(m_order, 1, "2025.03.08", -1, SQLITE_STATIC);
    sqlite3_bind_int64(m_order, 2, no);
    sqlite3_bind_text(m_order, 3, "서울 중구 을지로", -1, SQLITE_STATIC);
    sqlite3_bind_text(m_order, 4, "짜장면", -1, SQLITE_STATIC);
    sqlite3_bind_int64(m_order, 5, 6000 * quantity);
    step(m_order);
    sqlite3_bind_text(m_history, 1, "2025.03.08", -1, SQLITE_STATIC);
    sqlite3_bind_int64(m_history, 2, no);
    sqlite3_bind_int(m_history, 3, quantity);
    sqlite3_bind_int64(m_history, 4, 6000 * quantity);
    step(m_history);
    sqlite3_bind_int64(m_balance, 1, no);
    sqlite3_bind_int64(m_balance, 2, 6000 * quantity);
    step(m_balance);
    benchsupport::exec(m_db, "COMMIT");
    const auto took = Clock::now() - start;
    counts = Counts::now().since(before);
    return took;
  }

 private:
  void prepare(sqlite3_stmt** s, const char* sql) {
    benchsupport::check(sqlite3_prepare_v2(m_db, sql, -1, s, nullptr), m_db);
  }
  void step(sqlite3_stmt* s) {
    benchsupport::check(sqlite3_step(s), m_db);
    sqlite3_reset(s);
  }
  sqlite3* m_db = nullptr;
  sqlite3_stmt *m_order = nullptr, *m_history = nullptr, *m_balance = nullptr, *m_newCustomer = nullptr;
};

// ---- figures -----------------------------------------------------------------------------------------

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The value below which `p` of the sorted `v` lie (nearest rank).
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size())));
  return v[std::min(v.size() - 1, rank == 0 ? 0 : rank - 1)];
}

// One kind of save, measured once per iteration.
struct Saves {
  std::vector<double> times;  // ms
  std::vector<double> cpu;    // ms of the saving thread's processor time
  std::vector<long> flushes;
  long listings = 0, looks = 0;  // summed
  long elsewhere = 0;            // flushes of other threads meanwhile (the checkpoint), summed
  double perSave(long n) const {
    return times.empty() ? 0 : static_cast<double>(n) / static_cast<double>(times.size());
  }
  double median() const { return percentile(times, 0.5); }
  long mostFlushes() const { return flushes.empty() ? 0 : *std::max_element(flushes.begin(), flushes.end()); }
  double meanFlushes() const {
    double sum = 0;
    for (long f : flushes) sum += static_cast<double>(f);
    return flushes.empty() ? 0 : sum / static_cast<double>(flushes.size());
  }
};
std::map<std::string, Saves> g_saves;

// One save of `side`, its time and what it did added to `name`'s figures.
template <class Side>
double saveOnce(Side& side, const std::string& name, bool known, int n, int first = 1, int among = kCustomers) {
  Saves& s = g_saves[name];
  Counts counts;
  const Clock::duration took = side.save(known ? first + n % among : 0, n, counts);
  s.times.push_back(ms(took));
  s.cpu.push_back(static_cast<double>(counts.cpuNs) / 1e6);
  s.flushes.push_back(counts.flushes);
  s.listings += counts.listings;
  s.looks += counts.looks;
  s.elsewhere += counts.all - counts.flushes;
  return ms(took);
}

Window& window() {
  static Window w;
  return w;
}
Sqlite& sqlite() {
  static Sqlite s(sqlitePath());
  return s;
}
WindowPerCall& windowPerCall() {
  static WindowPerCall w;
  return w;
}

// The engine's save and SQLite's of the same order in turns (each going
// first every other time), in the same folder, so that a slow spell of the
// shared disk or processors falls on both alike. The iteration's time is
// the engine's.
void inTurns(benchmark::State& state, bool known) {
  const std::string engine = known ? "engine known" : "engine new", other = known ? "sqlite known" : "sqlite new";
  int n = static_cast<int>(g_saves[engine].times.size());
  for (auto _ : state) {
    ++n;
    double took = 0;
    if (n % 2) {
      took = saveOnce(window(), engine, known, n);
      saveOnce(sqlite(), other, known, n);
    } else {
      saveOnce(sqlite(), other, known, n);
      took = saveOnce(window(), engine, known, n);
    }
    state.SetIterationTime(took / 1000);
  }
  state.counters["flushes"] = g_saves[engine].meanFlushes();
  state.counters["sqlite_ms"] = g_saves[other].median();
}

void BM_KnownCustomer(benchmark::State& state) { inTurns(state, true); }

// A known customer's order through the window opened for the call and
// closed after it (the engine alone).
void BM_KnownCustomerPerCall(benchmark::State& state) {
  int n = 0;
  for (auto _ : state)
    state.SetIterationTime(
        saveOnce(windowPerCall(), "engine known, per call", true, ++n, 1 + kCallCustomers, kCallCustomers) / 1000);
  state.counters["flushes"] = g_saves["engine known, per call"].meanFlushes();
}

// The same with the program's checkpoint between the calls, as when calls
// come minutes apart: it has flushed and emptied the logs the last call
// left (a table no other window holds has its log made live again by the
// next call) and made its spare journal files again.
void BM_KnownCustomerPerCallApart(benchmark::State& state) {
  const char* name = "engine known, per call, apart";
  xbase::setCheckpointDelay(std::chrono::milliseconds(1));
  int n = 0;
  for (auto _ : state) {
    for (int waited = 0; waited < 10000; ++waited) {
      if (xbase::owedFlushCount() == 0 && xbase::waitingTaskCount() == 0 && !xbase::checkpointUnderWay() &&
          xActionSparesHeld(dataRoot()) >= xActionSparesKept())
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    state.SetIterationTime(saveOnce(windowPerCall(), name, true, ++n, 1, kCallCustomers) / 1000);
  }
  xbase::setCheckpointDelay(std::chrono::seconds(1));
  state.counters["flushes"] = g_saves[name].meanFlushes();
}
void BM_NewCaller(benchmark::State& state) { inTurns(state, false); }

// ---- four PCs ----------------------------------------------------------------------------------------

// The first two processors this process may run on ("2,3").
std::string twoCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  sched_getaffinity(0, sizeof set, &set);
  std::string cores;
  int found = 0;
  for (int c = 0; c < CPU_SETSIZE && found < 2; ++c) {
    if (!CPU_ISSET(c, &set)) continue;
    cores += (found++ ? "," : "") + std::to_string(c);
  }
  return cores;
}

void pinTo(const std::string& cores) {
  cpu_set_t set;
  CPU_ZERO(&set);
  size_t at = 0;
  while (at < cores.size()) {
    CPU_SET(std::stoi(cores.substr(at)), &set);
    const size_t comma = cores.find(',', at);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  sched_setaffinity(0, sizeof set, &set);
}

// A PC of its own (this program started again): waits for its start line,
// saves `count` orders of its customer on side `side` and prints the time
// of each (ms), one a line.
int runPC(const std::string& side, int customer, long count, const std::string& cores) {
  pinTo(cores);
  std::string go;
  int c = 0;
  while ((c = std::getchar()) != EOF && c != '\n') go += static_cast<char>(c);
  auto each = [&](auto& pc) {
    for (long i = 1; i <= count; ++i) {
      Counts counts;
      std::printf("%.3f\n", ms(pc.save(customer, static_cast<int>(i), counts)));
    }
  };
  if (side == "engine") {
    Window w;
    each(w);
  } else {
    Sqlite s(sqlitePath());
    each(s);
  }
  return 0;
}

struct PCs {
  std::vector<double> times;
  double p50 = 0, p99 = 0, max = 0;
};
std::map<std::string, PCs> g_pcs;

// An order PC: this program started again (--pc) to save `count` orders
// of customer `customer` through one window once it reads a line; it
// prints each save's time.
struct PC {
  pid_t pid = -1;
  FILE* in = nullptr;
  FILE* out = nullptr;
};
bool startPC(const std::string& side, int customer, long count, const std::string& cores, PC& pc) {
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
    const std::string who = std::to_string(customer), n = std::to_string(count);
    execl("/proc/self/exe", "order_save_bench", "--pc", home().c_str(), side.c_str(), who.c_str(), n.c_str(),
          cores.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  pc = {pid, fdopen(toChild[1], "w"), fdopen(fromChild[0], "r")};
  return true;
}
void go(const PC& pc) {
  std::fputs("go\n", pc.in);
  std::fclose(pc.in);
}
// Its saves' times, read to its end; false when it ended early.
bool finish(const PC& pc, long count, std::vector<double>& times) {
  double t = 0;
  long got = 0;
  while (std::fscanf(pc.out, "%lf", &t) == 1) {
    times.push_back(t);
    ++got;
  }
  std::fclose(pc.out);
  int status = 0;
  waitpid(pc.pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == count;
}

// Four PCs of `side` started together on two cores; every save's time.
bool fourPCs(const std::string& side, std::vector<double>& times, std::string& error) {
  const std::string cores = twoCores();
  std::vector<PC> pcs(4);
  for (int pc = 1; pc <= 4; ++pc)
    if (!startPC(side, pc, pcSaves(), cores, pcs[static_cast<size_t>(pc - 1)])) return false;
  // All four open their windows, then start at once.
  for (const PC& pc : pcs) go(pc);
  bool ok = true;
  for (const PC& pc : pcs)
    if (!finish(pc, pcSaves(), times)) {
      error = "an order PC of " + side + " ended early";
      ok = false;
    }
  return ok;
}

// Yesterday's program: one order saved by another run of the program
// before this one starts, which made the logs of the tables a save writes
// (a shop's data root has had them since its first day).
bool yesterdaysOrder() {
  PC pc;
  std::vector<double> times;
  if (!startPC("engine", 1, 1, twoCores(), pc)) return false;
  go(pc);
  return finish(pc, 1, times);
}

void fourPCsOf(benchmark::State& state, const std::string& side) {
  for (auto _ : state) {
    PCs& r = g_pcs[side];
    std::string error;
    const auto start = Clock::now();
    if (!fourPCs(side, r.times, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    r.p50 = percentile(r.times, 0.5);
    r.p99 = percentile(r.times, 0.99);
    r.max = percentile(r.times, 1.0);
    state.counters["p50_ms"] = r.p50;
    state.counters["p99_ms"] = r.p99;
    state.counters["max_ms"] = r.max;
  }
}
void BM_FourPCsEngine(benchmark::State& state) { fourPCsOf(state, "engine"); }
void BM_FourPCsSqlite(benchmark::State& state) { fourPCsOf(state, "sqlite"); }

// The machine's load average over the last minute, as the kernel tells it.
double loadAverage() {
  double load = 0;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = 0;
    std::fclose(f);
  }
  return load;
}

void printFigures() {
  std::printf("\nOne order save (the window open; Save() alone; one durable step per action: %s):\n",
              xActionsFlushLater(dataRoot()) ? "on" : "off (ORDERDESK_ACTION_FLUSH=now, or the data root on a share)");
  std::printf("  %ld saves of each kind, the engine's and SQLite's in turns; cores %s, load %.1f\n", singleSaves(),
              twoCores().c_str(), loadAverage());
  std::printf("  %-34s %8s %8s %12s %9s %9s %9s %11s\n", "", "flushes", "(most)", "median ms", "cpu ms", "listings",
              "access", "checkpoint");
  for (const char* name : {"engine known", "engine new", "sqlite known", "sqlite new", "engine known, per call",
                           "engine known, per call, apart"}) {
    auto s = g_saves.find(name);
    if (s == g_saves.end() || s->second.times.empty()) continue;
    std::printf("  %-34s %8.2f %8ld %12.3f %9.3f %9.2f %9.2f %11.2f\n", name, s->second.meanFlushes(),
                s->second.mostFlushes(), s->second.median(), percentile(s->second.cpu, 0.5),
                s->second.perSave(s->second.listings), s->second.perSave(s->second.looks),
                s->second.perSave(s->second.elsewhere));
  }
  std::printf(
      "  (flushes: those the save waits for, the first save's included; cpu: the median processor time,\n"
      "   user and system, of the saving thread; checkpoint: flushes of the engine's checkpoint thread\n"
      "   during the saves, per save, which no save waits for; per call: the window's open, save and close)\n");
  auto ratio = [](const char* engine, const char* sqlite) {
    auto e = g_saves.find(engine), q = g_saves.find(sqlite);
    if (e == g_saves.end() || q == g_saves.end() || q->second.median() <= 0) return 0.0;
    return e->second.median() / q->second.median();
  };
  std::printf("  median engine / SQLite, a known customer's order: %6.2f (aim: at most 3)\n",
              ratio("engine known", "sqlite known"));
  std::printf("  median engine / SQLite, a new caller's order:     %6.2f (aim: at most 3)\n",
              ratio("engine new", "sqlite new"));
  std::printf("  flushes of a known customer's order at most 2, of a new caller's at most 3\n");
  if (g_pcs.empty()) return;
  std::printf("\nFour order PCs on two cores (%s), %ld orders each, ms:\n", twoCores().c_str(), pcSaves());
  std::printf("  %-10s %10s %10s %10s %10s\n", "", "p50", "p99", "max", "p99/p50");
  for (const char* side : {"engine", "sqlite"}) {
    auto r = g_pcs.find(side);
    if (r == g_pcs.end() || r->second.times.empty()) continue;
    std::printf("  %-10s %10.2f %10.2f %10.2f %10.2f\n", side, r->second.p50, r->second.p99, r->second.max,
                r->second.p50 > 0 ? r->second.p99 / r->second.p50 : 0.0);
  }
  std::printf("  (aim: the engine's p99 at most 3 times its p50)\n");
}

}  // namespace

int main(int argc, char** argv) {
  const bool pc = argc == 7 && std::string(argv[1]) == "--pc";
  if (pc) g_home = argv[2];
  setenv("ORDERDESK_HOME", home().c_str(), 1);
  QCoreApplication app(argc, argv);
  benchsupport::PrintMessages messages;
  xSetMessageHandler(&messages);
  if (pc) return runPC(argv[3], std::atoi(argv[4]), std::atol(argv[5]), argv[6]);
  layOutRoot();
  std::filesystem::create_directories(home() + "/SQLITE");
  Sqlite::create(sqlitePath());
  if (!yesterdaysOrder()) {
    std::fprintf(stderr, "the order saved before the run failed\n");
    return 1;
  }
  settleFolders();
  return benchsupport::runReported(
      argc, argv, home(),
      [] {
        using Run = void (*)(benchmark::State&);
        // The window per call first (calls apart, then one after the
        // other): the window kept open holds every table a save writes,
        // which the clerk's program does not.
        const std::pair<const char*, Run> saves[] = {{"BM_KnownCustomerPerCallApart", BM_KnownCustomerPerCallApart},
                                                     {"BM_KnownCustomerPerCall", BM_KnownCustomerPerCall},
                                                     {"BM_KnownCustomer", BM_KnownCustomer},
                                                     {"BM_NewCaller", BM_NewCaller}};
        for (const auto& [name, run] : saves)
          benchmark::RegisterBenchmark(name, run)
              ->UseManualTime()
              ->Iterations(singleSaves())
              ->Unit(benchmark::kMillisecond);
        const std::pair<const char*, Run> pcs[] = {{"BM_FourPCsEngine", BM_FourPCsEngine},
                                                   {"BM_FourPCsSqlite", BM_FourPCsSqlite}};
        for (const auto& [name, run] : pcs)
          benchmark::RegisterBenchmark(name, run)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
      },
      [](const benchsupport::RatioReporter&) { printFigures(); });
}
