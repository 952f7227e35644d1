#include "SmsRecipients.h"

#include <QHash>
#include <algorithm>
#include <unordered_map>

#include "Filter.h"
#include "IxSmsGatewayForm.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"

QString xSmsRecipientLine(int position, QChar mark, const QString& phone, const QString& name) {
  return QString(mark) + xIntPadLeft(position, 5) + QStringLiteral(")  ") + xPadRight(phone, 16) + name;
}

QString xSmsLineName(const QString& line) { return line.mid(25); }

QString xSmsGroupText(int count) { return QStringLiteral("단체발송(%1)").arg(count); }

bool xSmsIsGroupText(const QString& recipientField) {
  return xCP949Left(recipientField, 8) == QStringLiteral("단체발송");
}

QString xSmsListFullText() {
  return QStringLiteral("단체발송 목록은 69,999명까지만 만들 수 있습니다.\r\r나머지 자료는 제외되었습니다.");
}

size_t SmsDuplicateMarker::Hash::operator()(const QString& s) const noexcept { return qHash(s); }

void SmsDuplicateMarker::mark(aSMSList& list, int position) {
  aSMSItem& item = list.Item(position);
  if (!m_seen.insert(item.Phone).second) {
    item.Mark = QLatin1Char('*');
    ++list.DupCount;
  }
}

namespace {

// A column of the caller's table; -1 when not named or not there.
int columnOf(const xbase::Table& t, const QString& field) {
  if (xTrim(field).isEmpty()) return -1;
  return t.fieldIndex(xTrim(field).toUpper().toStdString());
}

QString rawText(const xbase::Table& t, int column) {
  if (column < 0) return QString();
  const std::string raw = t.rawField(column);
  return xFromCP949(QByteArray(raw.data(), qsizetype(raw.size())));
}

QString trimmedText(const xbase::Table& t, int column) {
  if (column < 0) return QString();
  const std::string text = t.text(column);
  return xTrim(xFromCP949(QByteArray(text.data(), qsizetype(text.size()))));
}

// The value without its padding blanks on the right.
QString storedText(const xbase::Table& t, int column) {
  if (column < 0) return QString();
  const std::string text = t.text(column);
  return xFromCP949(QByteArray(text.data(), qsizetype(text.size())));
}

QString laidOut(const QString& value) { return xFormatTelNo(xDigitsOnly(value)); }

}  // namespace

SmsGroupResult xSmsBuildGroupList(TxSMS& request, const xSmsWalkProgress& progress) {
  SmsGroupResult result;
  aSMSList& list = request.List;
  list.Clear();
  if (!request.Table || !request.Table->active()) return result;
  xbase::Table& t = request.Table->table();
  const int phone = columnOf(t, request.Phone);
  const int phone2 = columnOf(t, request.Phone2);
  const int name = columnOf(t, request.Name);
  const int key = columnOf(t, request.KeyField);
  const int exclude = columnOf(t, request.ExcludeField);
  const bool useExclude = !xTrim(request.ExcludeField).isEmpty();
  // The progress maximum: the rows of the active query, else every record.
  const int maximum = int(t.hasFilter() ? xbase::visibleCount(t) : t.recCount());

  SmsDuplicateMarker marker;
  int row = 0;
  t.goTop();
  while (!t.eof()) {
    ++row;
    if (progress && !progress(row, maximum)) {
      result.cancelled = true;
      break;
    }
    QString number = laidOut(trimmedText(t, phone));
    if (phone2 >= 0 && trimmedText(t, phone).size() < 10) number = laidOut(trimmedText(t, phone2));
    const bool qualifies = number.size() >= 10 && number.startsWith(QLatin1String("01")) &&
                           (!useExclude || storedText(t, exclude) != QLatin1String("0"));
    if (qualifies) {
      if (list.Full()) {
        result.full = true;
        break;
      }
      aSMSItem item;
      if (key >= 0) item.Key = rawText(t, key);
      item.Phone = number;
      item.Name = rawText(t, name);
      list.Add(item);
      marker.mark(list, list.Count());
      const aSMSItem& added = list.Item(list.Count());
      result.lines << xSmsRecipientLine(list.Count(), added.Mark, added.Phone, added.Name);
    }
    t.skip(1);
  }
  // The table stays on its last row.
  if (t.eof()) t.goBottom();
  return result;
}

int xSmsHandOverRows(IxSmsGatewayForm& form, const std::vector<SmsSheetRow>& rows) {
  aSMSList& list = form.recipientList();
  list.Clear();
  form.clearRecipientLines();
  const size_t n = std::min(rows.size(), size_t(aSMSList::kCapacity));
  // A number is a duplicate when a later row holds the same text.
  std::vector<bool> later(n, false);
  {
    QHash<QString, bool> seen;
    for (size_t i = n; i-- > 0;) {
      if (rows[i].phone.isEmpty()) continue;
      if (seen.contains(rows[i].phone)) later[i] = true;
      else seen.insert(rows[i].phone, true);
    }
  }
  list.Reserve(int(n));
  QStringList lines;
  for (size_t i = 0; i < n; ++i) {
    if (rows[i].phone.isEmpty()) continue;
    aSMSItem item;
    item.Phone = rows[i].phone;
    item.Name = rows[i].name;
    if (later[i]) {
      item.Mark = QLatin1Char('*');
      ++list.DupCount;
    }
    list.Add(item);
    lines << xSmsRecipientLine(list.Count(), item.Mark, item.Phone, item.Name);
  }
  form.setRecipientLines(lines);
  form.setRecipient(xSmsGroupText(list.Count()));
  return list.Count();
}
