/*
 * Builds consultation entries, saves them into the KVFRONT fields and answers small questions
 * about stored ones. xNewFrontEntry fills an entry from the clock and the caller's data;
 * xSaveFrontEntry first checks that the texts can be encoded, then makes sure an existing record
 * is unchanged and locked, and writes last. A refused save returns false with the reason in
 * refusal and writes nothing.
 */
#include "front/FrontEntry.h"

#include "tables/xLoadedRecord.h"
#include "tables/xUniqueKeys.h"

#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xMessage.h"

namespace {
QString fieldName(int n) { return QStringLiteral("KVFRONT%1").arg(n, 2, 10, QLatin1Char('0')); }

std::string rawTrimmed(const xbase::RecordView& r, int field) {
  std::string_view v = r.raw(size_t(field));
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  return std::string(v);
}

int digitCount(const QString& s) {
  int n = 0;
  for (QChar c : s)
    if (c.isDigit()) ++n;
  return n;
}
}  // namespace

FrontEntry xNewFrontEntry(const QString& consultant, FrontCaller& caller) {
  FrontEntry e;
  const QDateTime now = xNow();
  e.set("KVFRONT01", xDateToStr(now.date()));
  e.set("KVFRONT02", now.toString(QStringLiteral("HH:mm")));
  e.set("KVFRONT03", xTrim(consultant));
  e.set("KVFRONT04", xTrim(caller.Info));
  e.set("KVFRONT05", QString());
  e.set("KVFRONT12", QStringLiteral("01"));
  // A number beginning with "01" goes to KVFRONT12 and leaves KVFRONT05 blank. Another number,
  // such as "021234567", goes to KVFRONT05, and KVFRONT12 keeps the preset "01".
  if (caller.Tel.left(2) == QLatin1String("01"))
    e.set("KVFRONT12", caller.Tel);
  else
    e.set("KVFRONT05", caller.Tel);
  e.set("KVFRONT10", caller.GuestNo);
  caller = FrontCaller();  // the caller's data serves this entry only
  return e;
}

// The comma keeps the two numbers from running together into a false match. The text is cut to 99
// bytes, not characters.
QString xFrontSearchText(const QString& info, const QString& subject, const QString& tel, const QString& mobile) {
  QString s = info + subject + tel + "," + mobile;
  s.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
  return xCopyBytes(s, 1, 99);
}

bool xSaveFrontEntry(xDataSet& front, const FrontEntry& entry, bool append, QString& refusal, xLoadedRecord* loaded) {
  refusal.clear();
  QStringList texts = entry.text.values();
  texts << entry.memo;
  for (const QString& v : texts)
    if (!xCanEncodeCP949(v)) {
      refusal = QStringLiteral("저장할 수 없는 문자가 있습니다 : ") + xCP949Unencodable(v);
      return false;
    }
  xbase::Table& t = front.table();
  xLoadedRelease release(append ? nullptr : loaded);
  if (!append && loaded && loaded->loaded()) {
    // The entry as the screen loaded it, live: its lock stays for the write.
    if (loaded->check(front) != xLoadedRecord::State::Same) {
      refusal = loaded->message();
      return false;
    }
  } else if (!append && !xLockIfUnchanged(front, {QStringLiteral("KVFRONT01"), QStringLiteral("KVFRONT02")})) {
    // Deleted (or its moment changed) on another PC since it was read.
    refusal = QStringLiteral("다른 컴퓨터에서 삭제되었거나 바뀐 상담내역입니다.\r\r저장하지 않았습니다.");
    return false;
  }
  const auto write = [&] {
    for (int n = 1; n <= 16; ++n) front.setFieldText(fieldName(n), entry.value(fieldName(n)));
    front.setFieldText(QStringLiteral("KVFRONT77"), entry.completed ? QStringLiteral("완료") : QString());
    front.setFieldText(QStringLiteral("KVFRONT99"), QStringLiteral("good"));
    // The search text is built from the values read back, so it agrees with what the fields hold.
    auto back = [&](const char* f) { return front.fieldText(QString::fromLatin1(f)); };
    front.setFieldText(QStringLiteral("KVFRONT65"),
                       xFrontSearchText(back("KVFRONT04"), back("KVFRONT06"), back("KVFRONT05"), back("KVFRONT12")));
    QString memo = entry.memo;
    // Going to plain line feeds first avoids doubled carriage returns: a memo mixing both kinds of
    // line end comes out with CR LF throughout.
    memo.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    front.setFieldText(QStringLiteral("KVFRONT88"), memo);
  };
  if (append)
    xLockedWrite(t, xWriteTo::NewRecord, write);
  else
    xCommitLocked(t, write);  // locked by the check above
  return true;
}

QString xFrontMemo(xDataSet& front) {
  if (!front.active() || front.table().eof()) return QString();
  return xFromCP949(QByteArray::fromStdString(front.table().memo("KVFRONT88")));
}

// Limits the stored width to 1022 to 1154: "1100" stays, "1300" gives 1154, and "900" or an
// unreadable text gives 1022.
int xFrontWindowWidth(const QString& stored) {
  bool ok = false;
  const int w = xTrim(stored).toInt(&ok);
  if (!ok || w < 1022) return 1022;
  return w > 1154 ? 1154 : w;
}

// A number takes part from seven digits on, so the preset "01" does not match every entry that
// holds it. If neither qualifies the result is an empty function, which the caller must test for,
// since calling it throws.
std::function<bool(const xbase::RecordView&)> xFrontSameTelephone(const QString& tel, const QString& mobile) {
  const bool useTel = digitCount(tel) >= 7, useMobile = digitCount(mobile) >= 7;
  if (!useTel && !useMobile) return {};
  // Converting once here lets the test compare raw record bytes without decoding each row. Hyphens
  // are kept, so a number must be written the same way to match.
  const QByteArray t = xToCP949(xTrim(tel)), m = xToCP949(xTrim(mobile));
  const std::string ts(t.constData(), size_t(t.size())), ms(m.constData(), size_t(m.size()));
  // Everything is captured by value, so the returned function can outlive the arguments.
  return [useTel, useMobile, ts, ms](const xbase::RecordView& r) {
    const int f05 = r.find("KVFRONT05"), f12 = r.find("KVFRONT12");
    return (useTel && f05 >= 0 && rawTrimmed(r, f05) == ts) || (useMobile && f12 >= 0 && rawTrimmed(r, f12) == ms);
  };
}
