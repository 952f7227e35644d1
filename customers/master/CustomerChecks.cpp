/*
 * Reads the customer and sales tables to answer questions about a customer being typed or shown.
 * For duplicates, a field name gives a kind, the kind reduces the typed text to a search text, and
 * a non-empty search text is looked up among the stored ones. The card and sales lookups switch
 * the table to the tag they walk, so each first makes an xDataSetState that puts the table's place
 * back on return.
 */
#include "master/CustomerChecks.h"

#include "platform/xbase/Filter.h"
#include "platform/xbase/Index.h"
#include "orderlib/xGuestRecord.h"
#include "tables/uLibKV.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"

xDupeKind xGuestDupeKind(const QString& f) {
  if (f == QLatin1String("KVM01")) return xDupeKind::Name;
  static const QStringList tels = {"KVM34", "KVM12", "KVM27", "KVM28", "KVM35"};
  if (tels.contains(f)) return xDupeKind::Telephone;
  if (f == QLatin1String("DQM07") || f == QLatin1String("DQM10")) return xDupeKind::Place;
  return xDupeKind::None;
}

// Hyphens leave names and telephones but stay in places. "02-123-4567" becomes "021234567" and is
// tested; "123-456" leaves six characters and gives an empty text, which the caller takes as no
// test.
QString xGuestDupeText(xDupeKind kind, const QString& typed) {
  if (xIsBlank(typed)) return QString();
  QString t = typed;
  t.remove(QLatin1Char(' '));
  switch (kind) {
    case xDupeKind::Name:
      t.remove(QLatin1Char('-'));
      return t;
    case xDupeKind::Telephone:
      t.remove(QLatin1Char('-'));
      return t.size() >= 7 ? t : QString();
    case xDupeKind::Place:
      return t;
    default:
      return QString();
  }
}

QList<uint32_t> xGuestDupeMatches(xDataSet& dqm, const QString& text) { return xSearchTextMatches(dqm, text); }

QString xGuestCardWarning(xDataSet& dqm, const QString& typedCard) {
  QString card = typedCard;
  card.remove(QLatin1Char(' '));
  if (card.isEmpty()) return QString();
  xDataSetState keep(dqm);
  if (!dqm.hasTag(QStringLiteral("DQM12"))) return QString();
  dqm.setOrderByName(QStringLiteral("DQM12"));
  xbase::Table& t = dqm.table();
  if (!dqm.seek(card)) return QString();
  // The walk stays among keys beginning with the card. A longer one is passed over, so typing 123
  // raises no warning for a stored 1234.
  for (; !t.eof() && xTrim(dqm.fieldText(QStringLiteral("DQM12"))).startsWith(card); t.skip(1)) {
    if (xTrim(dqm.fieldText(QStringLiteral("DQM12"))) != card) continue;
    auto raw = [&](const char* f) { return xFromCP949(QByteArray::fromStdString(t.rawField(t.fieldIndex(f)))); };
    auto trimmed = [&](const char* f) { return xTrim(dqm.fieldText(QString::fromLatin1(f))); };
    return QStringLiteral("이미 존재하는 카드번호입니다. ( ") + xTrim(typedCard) + QStringLiteral(" )") + "\r\r" +
           QStringLiteral("관리번호: ") + trimmed("KVM05") + "\r" + QStringLiteral("카드번호: ") + trimmed("DQM12") +
           "\r" + QStringLiteral("고객성명: ") + trimmed("KVM01") + "\r" + QStringLiteral("전화번호: ") +
           trimmed("KVM34") + "\r" + QStringLiteral("배달장소: ") + raw("DQM07") + "\r" + xSpaces(14) + raw("DQM10") +
           "\r\r";
  }
  return QString();
}

QString xGuestRecentSalesNote() { return QStringLiteral(" 이하생략 - 빠른 화면표시를 위해 최근 자료만 보여집니다"); }

QStringList xGuestRecentSales(xDataSet& dqh, const QString& customerNo) {
  QStringList lines;
  bool ok = false;
  // The number takes its stored form, ten wide, because raw field bytes are compared below: "7"
  // becomes nine blanks and "7". A number that cannot be encoded gives an empty list.
  const QByteArray number = xToCP949(xPadLeft(xTrim(customerNo), 10), &ok);
  if (!ok || xTrim(customerNo).isEmpty()) return lines;
  xDataSetState keep(dqh);
  if (!dqh.hasTag(QStringLiteral("DQH02"))) return lines;
  dqh.setOrderByName(QStringLiteral("DQH02"));
  xbase::Table& t = dqh.table();
  // The first key after every key of this customer; one step back is the
  // customer's newest row.
  std::string past(number.constData(), size_t(number.size()));
  past.push_back('\xff');
  dqh.index()->seek(past, true);
  // With no larger key in the table the seek runs off the end, and the newest row is then the last
  // one.
  if (t.eof())
    t.goBottom();
  else
    t.skip(-1);
  const int f02 = t.fieldIndex("DQH02");
  for (; !t.bof() && !t.eof() && t.rawField(f02) == number.toStdString(); t.skip(-1)) {
    // Reached on an eighth row, so exactly seven sales show no note.
    if (lines.size() == 7) {
      lines << xGuestRecentSalesNote();
      break;
    }
    lines << " " + dqh.fieldText(QStringLiteral("DQH01")) + " " + dqh.fieldText(QStringLiteral("DQH04")) + " / " +
                 dqh.fieldText(QStringLiteral("DQH05")) + " " +
                 xFormatIntMask(qint64(t.number("DQH06")), QStringLiteral("999,999")) + " " +
                 xFormatIntMask(qint64(t.number("DQH10")), QStringLiteral("99,999,999"));
  }
  return lines;
}
