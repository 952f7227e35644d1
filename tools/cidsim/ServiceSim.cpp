/*
 * Plays the telephone operator from a few lists and settings held in memory. Typed commands fill
 * them or produce an event to send, and requests from the program are answered out of them.
 * Answering changes nothing, so a caller passes each request to answer() and then to apply(),
 * which takes acknowledged entries off the lists. Sending and printing are left to the caller.
 */
#include "ServiceSim.h"

#include <QJsonArray>

QString ServiceSim::help() {
  return QStringLiteral(
      "commands:\n"
      "  code <n>                                  telecom log-in answer (200 = success)\n"
      "  call <caller> <callee> <result> <seq>     call event, e.g. call 0212345678 07011112222 200 1\n"
      "  sms <caller> <callee> <seq> <text...>     text message\n"
      "  ring <line> <text>                        ring, e.g. ring 03 ISDIAL:0|CALLERID:01012345678\n"
      "  missed <caller> <callee> <seq> <date> <time>\n"
      "  missedsms <caller> <callee> <seq> <date> <time> <text...>\n"
      "  entry <text>                              entry of the entry list\n"
      "  lines on|off                              line log-ins succeed or fail\n"
      "  quit");
}

QJsonValue ServiceSim::answer(const QJsonObject& r, QString* note) const {
  const QString op = r.value(QStringLiteral("op")).toString();
  QString what = op;
  if (r.contains(QStringLiteral("line"))) what += QStringLiteral(" line ") + r.value(QStringLiteral("line")).toString();
  // Only these fields are added to the note, so a password in another field of the request is not
  // printed. toVariant() lets a field be a number or a string.
  for (const char* key : {"user", "number", "seq", "kind", "extension"})
    if (r.contains(QLatin1String(key)))
      what += QStringLiteral(" %1=%2").arg(QLatin1String(key), r.value(QLatin1String(key)).toVariant().toString());
  if (note) *note = what;
  if (op == QLatin1String("login")) return loginCode;
  if (op == QLatin1String("signup")) return loginCode;
  if (op == QLatin1String("entries")) return QJsonArray::fromStringList(entries);
  if (op == QLatin1String("missedCallCount")) return int(missedCalls.size());
  if (op == QLatin1String("missedSmsCount")) return int(missedSms.size());
  // One page of a list: with from 2 and count 3, a list of 4 gives the entries at 2 and 3. A
  // request without a count gets an empty array, as toInt() then yields 0.
  auto list = [&r](const QList<QJsonObject>& all) {
    QJsonArray out;
    const int from = r.value(QStringLiteral("from")).toInt();
    const int count = r.value(QStringLiteral("count")).toInt();
    for (int i = from; i < all.size() && i < from + count; ++i) out.append(all.at(i));
    return out;
  };
  if (op == QLatin1String("missedCalls")) return list(missedCalls);
  if (op == QLatin1String("missedSms")) return list(missedSms);
  if (op == QLatin1String("ackCall") || op == QLatin1String("ackSms")) return true;
  if (op == QLatin1String("lineLogin")) return linesLogIn;
  // An unknown operation gets no answer at all; the caller must test for undefined before it
  // writes a line.
  return QJsonValue(QJsonValue::Undefined);
}

void ServiceSim::apply(const QJsonObject& r) {
  const QString op = r.value(QStringLiteral("op")).toString();
  const QString seq = r.value(QStringLiteral("seq")).toString();
  auto drop = [&seq](QList<QJsonObject>& all) {
    // Removes every entry with that number, since typed commands may have used one twice.
    all.removeIf([&seq](const QJsonObject& e) { return e.value(QStringLiteral("seq")).toString() == seq; });
  };
  if (op == QLatin1String("ackCall")) drop(missedCalls);
  if (op == QLatin1String("ackSms")) drop(missedSms);
}

ServiceSim::Reply ServiceSim::command(const QString& line) {
  Reply r;
  const QStringList w = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (w.isEmpty()) return r;
  const QString c = w[0].toLower();
  // The words are rejoined with single spaces, so runs of spaces inside a typed text are not kept.
  auto rest = [&w](int from) { return w.mid(from).join(QLatin1Char(' ')); };
  if (c == QLatin1String("quit")) {
    r.quit = true;
  } else if (c == QLatin1String("code") && w.size() == 2) {
    loginCode = w[1].toInt();
    r.message = QStringLiteral("log-in answer: %1").arg(loginCode);
  } else if (c == QLatin1String("call") && w.size() == 5) {
    r.event = {{"event", "call"}, {"caller", w[1]}, {"callee", w[2]}, {"result", w[3]}, {"clSeq", w[4]}, {"miSeq", ""}};
  } else if (c == QLatin1String("sms") && w.size() >= 5) {
    r.event = {{"event", "sms"}, {"caller", w[1]}, {"callee", w[2]}, {"slSeq", w[3]}, {"message", rest(4)}};
  } else if (c == QLatin1String("ring") && w.size() >= 3) {
    r.event = {{"event", "ring"}, {"line", w[1]}, {"text", rest(2)}};
  } else if (c == QLatin1String("missed") && w.size() == 6) {
    // Only stored, with no event: the program learns of it when it next asks. The last two words
    // become one date field with a space between them.
    missedCalls << QJsonObject{{"caller", w[1]}, {"callee", w[2]}, {"seq", w[3]}, {"date", w[4] + " " + w[5]}};
    r.message = QStringLiteral("missed calls: %1").arg(missedCalls.size());
  } else if (c == QLatin1String("missedsms") && w.size() >= 7) {
    missedSms << QJsonObject{
        {"caller", w[1]}, {"callee", w[2]}, {"seq", w[3]}, {"date", w[4] + " " + w[5]}, {"message", rest(6)}};
    r.message = QStringLiteral("missed messages: %1").arg(missedSms.size());
  } else if (c == QLatin1String("entry") && w.size() >= 2) {
    entries << rest(1);
  } else if (c == QLatin1String("lines") && w.size() == 2) {
    // Any word but a lower-case on means off.
    linesLogIn = w[1] == QLatin1String("on");
  } else {
    r.message = help();
  }
  return r;
}
