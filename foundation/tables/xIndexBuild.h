#pragma once
// Making a table's missing (or unusable) index when an opener meets it: the
// one large load of a table that a screen's first open can bring, after a
// restore or a copied data folder. The making itself is the engine's; here
// is how the program shows it and what it gives back afterwards.
//
// Without a runner the making runs where the opener was called. OrderDesk and
// CallDesk install the window (xInstallIndexBuildWindow): the making runs on
// a thread of its own while a window says which table's index is being made,
// how far it has come (the records read, then the index pages written, as a
// percentage weighed by their cost and a bar) and the seconds gone, and the program keeps painting
// instead of freezing. Either way the freed memory of the making goes back to
// the system at its end.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

// How far a making has come: `done` of `total` steps, first the table's
// records read, then the index pages written (the engine's BuildProgress).
// Called on the making's thread, one call at a time.
using xIndexBuildProgress = std::function<void(uint64_t done, uint64_t total)>;

// The making itself, told where to report how far it has come (an empty
// progress when nobody shows it).
using xIndexBuildWork = std::function<void(const xIndexBuildProgress& progress)>;

// Runs `build` (which makes the index of `table`, a file name such as
// "DQM.DBF", of `records` records) and returns when it is done; an exception
// of the making is raised here.
using xIndexBuildRunner = std::function<void(const QString& table, uint32_t records, const xIndexBuildWork& build)>;

// Whether this thread is waiting for a making behind the window: its timers
// and posted calls run meanwhile, and what they would start (a screen made
// on its first use) waits until the making has ended.
bool xIndexBuildWindowUp();

// What an opener raises when it is asked on that thread meanwhile to open
// the table whose index is being made: it is refused at once instead of
// waiting for a making that cannot end before the opener returns.
QString xTableUnderBuildMessage(const QString& table);

// Replaces the runner; an empty one runs the making where it is asked for.
void xSetIndexBuildRunner(xIndexBuildRunner runner);

// What the openers call: the making through the runner, then the freed
// memory back to the system (also when the making failed).
void xRunIndexBuild(const QString& table, uint32_t records, const xIndexBuildWork& build);

// The window's texts for a table ("DQM.DBF 색인을 만들고 있습니다 (200,000건)";
// no count when `records` is 0, as before a rebuild at open), with the
// percentage when `percent` is 0 to 100 ("... (200,000건) 45%"), and for the
// time gone ("3초 지났습니다").
QString xIndexBuildTitle(const QString& table, uint32_t records, int percent = -1);
QString xIndexBuildElapsed(qint64 ms);
// The percentage of a progress report of a making of `records` records (0
// before the first). The two steps are weighed by what they cost, so that the
// bar moves with the time: an index page sorted and written counts as much
// as fourteen records read. When the records are not counted (0), or a report cannot
// hold them, every step counts alike.
int xIndexBuildPercent(uint32_t records, uint64_t done, uint64_t total);
// The step a making of `records` records is at: "1단계 자료 읽기: 120,000 /
// 200,000건" while records are read, "2단계 색인 쓰기: 1,234 / 5,678쪽" while
// pages are written; empty when the records are not counted (0).
QString xIndexBuildStep(uint32_t records, uint64_t done, uint64_t total);

// The runner with the window: the making on a thread of its own; the window
// shows after `quietMs` (a short making shows none) and stays until the
// making ends. Nothing but painting and timers runs meanwhile: keys and
// clicks wait, the other windows are blocked by it, and no socket is read.
void xInstallIndexBuildWindow(int quietMs = 300);
// What that runner does with one making (without a QApplication, or off its
// thread, the making runs where it is asked for, without a window). The
// window shows the last report every `tickMs`; the making's end closes it
// at once.
void xRunIndexBuildWithWindow(int quietMs, const QString& table, uint32_t records, const xIndexBuildWork& build,
                              int tickMs = 100);

// A making behind a screen: the screen opened its table without the index
// (held exclusively, so no other user meets the index half made) and shows
// what it could read without it; the making runs on a thread of its own
// while the program goes on, and whoever needs the index waits for it.
class xIndexBuildBehind {
 public:
  // What runs on the making's thread: the making (through xRunIndexBuild,
  // so the installed runner sees it), telling `progress` how far it has
  // come, and what the table needs afterwards.
  using Job = std::function<void(const xIndexBuildProgress& progress)>;
  // `table` is the file name the window shows, `path` the table's path
  // (what an opener of the table waits for: xWaitForIndexBuildBehind).
  xIndexBuildBehind(const QString& table, const QString& path, uint32_t records, Job job);
  // Waits for the making's thread (without a window).
  ~xIndexBuildBehind();
  xIndexBuildBehind(const xIndexBuildBehind&) = delete;
  xIndexBuildBehind& operator=(const xIndexBuildBehind&) = delete;

  // What to call on this thread once the making has ended.
  void onEnd(std::function<void()> ended);
  // Starts the making (once); wait() starts it too.
  void start();
  bool started() const;
  bool ended() const;
  // Whether a wait() is under way on this thread (one within a report or a
  // timer of another wait included): the object must outlive it.
  bool waiting() const;
  // Returns once the making has ended, raising its exception. On the GUI
  // thread the index window shows after the quiet time of
  // xInstallIndexBuildWindow (300 ms without it) and stays until the end;
  // keys and clicks wait meanwhile, as for a making at open.
  void wait();

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

// Waits (as xIndexBuildBehind::wait) for a making behind a screen of the
// table at `path` when this program has one, starting it when it has not
// started yet; its failure is left to its screen. An opener calls it before
// it opens the table.
void xWaitForIndexBuildBehind(const QString& path);
