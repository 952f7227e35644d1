/*
 * Holds the rules that sort receipt rows by state and result, and derives search text, receipt
 * numbers and dates. The state tests trim their input, so padded field text can be passed in.
 * Failed rows fall into two groups that do not overlap: IsNetworkCancelDue takes those with the
 * result kAutoCancel, IsSendTarget the others.
 */
#include "cash/ECashRecord.h"

#include "tables/uLibKV.h"
#include "tables/xUniqueKeys.h"
#include "text/xText.h"

namespace ecash {

bool IsSendTarget(const QString& state, const QString& result) {
  const QString s = xTrim(state);
  if (s.isEmpty()) return true;
  return s == kFailed && xTrim(result) != kAutoCancel;
}

bool IsNetworkCancelDue(const QString& state, const QString& result) {
  return xTrim(state) == kFailed && xTrim(result) == kAutoCancel;
}

bool CanBeCancelled(const QString& state) {
  const QString s = xTrim(state);
  return s == kApproved || s == kCancelDue;
}

// An ordinary failed row is not locked and can be corrected before it is sent again.
bool IsSentLocked(const QString& state, const QString& result) {
  const QString s = xTrim(state);
  return s == kApproved || s == kCancelled || s == kCancelDue || IsNetworkCancelDue(s, result);
}

// "1000-00001", "010-1234-5678", "A12" and "Kim Lee" give "100000001,01012345678,A12,KimLee". The
// commas stay even when a part is empty.
QString SearchText(const QString& number, const QString& identity, const QString& approval, const QString& name) {
  QString s = xTrim(number) + QLatin1Char(',') + xTrim(identity) + QLatin1Char(',') + xTrim(approval) +
              QLatin1Char(',') + xTrim(name);
  s.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
  return xCopyBytes(s, 1, kSearchWidth);
}

QString NumberKey(const QString& number) { return xPadRight(xTrim(number), kNumberWidth); }

// Stores no receipt itself: two calls with no row added between them start from the same highest
// key.
QString NextReceiptNumber(xDataSet& kvecash) {
  const QString last = xHighestKeyText(kvecash, QStringLiteral("KVEC18"), QStringLiteral("KVEC18"));
  // fieldText drops trailing blanks; the stored width comes back first so
  // that a number without digits at its end grows instead of shifting.
  const QString base = last.isEmpty() ? kFirstBase : xPadRight(last, kNumberWidth);
  const QString next = xTrim(xNextCode(base));
  if (xStrLength(next) > kNumberWidth) return QString();
  return next;
}

QString NumberTooLongMessage() {
  return QStringLiteral("자동으로 부여할 문서번호가 10자리를 넘습니다.\r문서번호를 직접 입력하세요");
}

// "20240315093000" gives "2024.03.15". The stamp is not checked: an empty one gives "..".
QString DateOfStamp(const QString& stamp) {
  return stamp.mid(0, 4) + QLatin1Char('.') + stamp.mid(4, 2) + QLatin1Char('.') + stamp.mid(6, 2);
}

}  // namespace ecash
