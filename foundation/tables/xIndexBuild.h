#pragma once
// Making a table's missing (or unusable) index when an opener meets it: the
// one large load of a table that a screen's first open can bring, after a
// restore or a copied data folder. The making itself is the engine's; here
// is how the program shows it and what it gives back afterwards.
//
// Without a runner the making runs where the opener was called. OrderDesk and
// CallDesk install the window (xInstallIndexBuildWindow): the making runs on
// a thread of its own while a window says which table's index is being made,
// with a moving bar and the seconds gone, and the program keeps painting
// instead of freezing. Either way the freed memory of the making goes back to
// the system at its end.
#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

// Runs `build` (which makes the index of `table`, a file name such as
// "DQM.DBF", of `records` records) and returns when it is done; an exception
// of the making is raised here.
using xIndexBuildRunner =
    std::function<void(const QString& table, uint32_t records, const std::function<void()>& build)>;

// Replaces the runner; an empty one runs the making where it is asked for.
void xSetIndexBuildRunner(xIndexBuildRunner runner);

// What the openers call: the making through the runner, then the freed
// memory back to the system (also when the making failed).
void xRunIndexBuild(const QString& table, uint32_t records, const std::function<void()>& build);

// The window's texts for a table ("DQM.DBF 색인을 만들고 있습니다 (200,000건)";
// no count when `records` is 0, as before a rebuild at open) and for the time
// gone ("3초 지났습니다").
QString xIndexBuildTitle(const QString& table, uint32_t records);
QString xIndexBuildElapsed(qint64 ms);

// The runner with the window: the making on a thread of its own; the window
// shows after `quietMs` (a short making shows none) and stays until the
// making ends. Nothing but painting and timers runs meanwhile: keys and
// clicks wait, the other windows are blocked by it, and no socket is read.
void xInstallIndexBuildWindow(int quietMs = 300);
// What that runner does with one making (without a QApplication, or off its
// thread, the making runs where it is asked for, without a window).
void xRunIndexBuildWithWindow(int quietMs, const QString& table, uint32_t records, const std::function<void()>& build);
