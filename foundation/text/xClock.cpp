/*
 * Answers each time query from one replaceable function, or from the system clock while that
 * function is empty.
 */
#include "text/xClock.h"

namespace {
std::function<QDateTime()>& installedClock() {
  static std::function<QDateTime()> c;
  return c;
}
}  // namespace

QDateTime xNow() { return installedClock() ? installedClock()() : QDateTime::currentDateTime(); }
QDate xToday() { return xNow().date(); }
QString xNowHHMM() { return xNow().toString("HH:mm"); }

void xSetClock(std::function<QDateTime()> c) { installedClock() = std::move(c); }

xFixedClock::xFixedClock(const QDateTime& at) : m_at(at) {
  // Captures this, not the time, so set and advanceMs show at once.
  xSetClock([this] { return m_at; });
}
xFixedClock::~xFixedClock() { xSetClock({}); }
