/*
 * Turns typed commands into the byte frames of one caller-ID model and recognises that model's
 * test query. The frames themselves come from callerframes; this class parses the words, checks
 * them and picks the builder. Only the piece count set by split lasts from one command to the
 * next, and it is attached to later frames. The caller does all the writing and printing from the
 * Reply.
 */
#include "CidSim.h"

#include <QStringList>

#include "text/xClock.h"

#include "calldesk/CallerFrames.h"

CidSim::CidSim(const QString& cidis, const CallKeeperDecoder::Mask& mask) : m_cidis(cidis), m_mask(mask) {}

QString CidSim::help() {
  return QStringLiteral(
      "commands:\n"
      "  call <line> <number> [MMDDHHMM]    a live call, e.g. call 2 0212345678; model 7 stamps it\n"
      "                                     with the box's clock: now, or the stamp given\n"
      "  stored <line> <MMDDHHMM> <number>  a stored call (model 7), e.g. stored 1 12311230 01012345678\n"
      "  raw <hex> ...                      bytes as they are, e.g. raw 50 70 71 5f\n"
      "  split <n>                          write later frames in n pieces (1: whole)\n"
      "  test                               send the model's test answer\n"
      "  quit");
}

CidSim::Reply CidSim::command(const QString& line) {
  Reply r;
  const QStringList w = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // A blank line gives an empty Reply: nothing to send, nothing to print.
  if (w.isEmpty()) return r;
  const QString cmd = w.at(0).toLower();
  bool ok = true;
  // The optional stamp is accepted on model 7 only; on another model a fourth word falls through
  // to the error at the end.
  if (cmd == QLatin1String("call") && (w.size() == 3 || (w.size() == 4 && m_cidis == QLatin1String("7")))) {
    const int lineNo = w.at(1).toInt(&ok);
    // A box keeps its own clock, set to the PC's: a live call carries the
    // minute it rang.
    const QByteArray stamp =
        w.size() == 4 ? w.at(3).toLatin1() : xNow().toString(QStringLiteral("MMddHHmm")).toLatin1();
    if (ok) r.bytes = callerframes::callFrame(m_cidis, lineNo, w.at(2).toLatin1(), m_mask, stamp);
  } else if (cmd == QLatin1String("stored") && w.size() == 4) {
    const int lineNo = w.at(1).toInt(&ok);
    if (m_cidis != QLatin1String("7")) {
      r.message = QStringLiteral("stored calls exist only on model 7");
      return r;
    }
    if (ok) r.bytes = callerframes::callStarCall(lineNo, w.at(2).toLatin1(), w.at(3).toLatin1(), true);
  } else if (cmd == QLatin1String("raw") && w.size() >= 2) {
    // Stops at the first word that is not a hex byte: 5f gives 0x5F, while 100 is 256 and is
    // refused.
    for (qsizetype i = 1; i < w.size() && ok; ++i) {
      const uint v = w.at(i).toUInt(&ok, 16);
      ok = ok && v <= 0xFF;
      r.bytes += char(v);
    }
  } else if (cmd == QLatin1String("split") && w.size() == 2) {
    const int n = w.at(1).toInt(&ok);
    if (ok && n >= 1) {
      m_pieces = n;
      r.message = QStringLiteral("frames now go out in %1 piece(s)").arg(n);
      return r;
    }
    ok = false;
  } else if (cmd == QLatin1String("test") && w.size() == 1) {
    r.bytes = callerframes::testAnswer(m_cidis);
    if (r.bytes.isEmpty()) r.message = QStringLiteral("this model has no test answer");
    return r;
  } else if (cmd == QLatin1String("quit") || cmd == QLatin1String("exit")) {
    r.quit = true;
    return r;
  } else {
    ok = false;
  }
  // Also catches a builder that returned no bytes. Bytes gathered by raw before a bad word are
  // dropped, so nothing of a faulty command is sent.
  if (!ok || r.bytes.isEmpty()) {
    r.bytes.clear();
    r.message = QStringLiteral("not understood: ") + line.trimmed() + QLatin1Char('\n') + help();
    return r;
  }
  r.pieces = m_pieces;
  return r;
}

QByteArray CidSim::answer(const QByteArray& fromHost) const {
  return callerframes::isTestQuery(m_cidis, fromHost) ? callerframes::testAnswer(m_cidis) : QByteArray();
}
