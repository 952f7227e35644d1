#pragma once
// The clock every screen, key and log row reads. Tests set a fixed or
// stepping clock; the program uses the system clock.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

// The current local date and time (through the installed clock).
QDateTime xNow();
QDate xToday();
// "HH:MM" of now.
QString xNowHHMM();

// Installs a clock (an empty function restores the system clock).
void xSetClock(std::function<QDateTime()> clock);

// Sets a fixed clock for the lifetime of the object (tests).
class xFixedClock {
 public:
  explicit xFixedClock(const QDateTime& at);
  ~xFixedClock();
  void set(const QDateTime& at) { m_at = at; }
  void advanceMs(qint64 ms) { m_at = m_at.addMSecs(ms); }

 private:
  QDateTime m_at;
};
