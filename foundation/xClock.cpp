/*
 * Supplies the current time from a replaceable source, or the system clock while none is set; a
 * xFixedClock holds it at one moment until destroyed.
 */
#include "xClock.h"

namespace {
std::function<QDateTime()>& clock() {
  static std::function<QDateTime()> c;
  return c;
}
}  // namespace

QDateTime xNow() { return clock() ? clock()() : QDateTime::currentDateTime(); }
QDate xToday() { return xNow().date(); }
QString xNowHHMM() { return xNow().toString("HH:mm"); }

void xSetClock(std::function<QDateTime()> c) { clock() = std::move(c); }

xFixedClock::xFixedClock(const QDateTime& at) : m_at(at) {
  xSetClock([this] { return m_at; });
}
xFixedClock::~xFixedClock() { xSetClock({}); }
