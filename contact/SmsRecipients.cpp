/*
 * Turns a table or spreadsheet rows into the recipient list of a group send and the display lines
 * that go with it. The table path lays out each row's number, keeps those beginning with 01 and
 * marks repeats as it goes; the sheet path takes the numbers as they come. Both clear the list
 * first and add each item together with its line, so the number shown in a line is the item's
 * position in the list, counted from 1.
 */
#include "SmsRecipients.h"

#include <QHash>
#include <algorithm>
#include <unordered_map>

#include "platform/xbase/Filter.h"
#include "IxSmsGatewayForm.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"

QString xSmsRecipientLine(int position, QChar mark, const QString& phone, const QString& name) {
  return QString(mark) + xIntPadLeft(position, 5) + QStringLiteral(")  ") + xPadRight(phone, 16) + name;
}

// The fixed front of a line is mark 1, position 5, bracket and blanks 3, phone 16: 25 characters.
// A width changed in xSmsRecipientLine must change here and in xSmsBuildGroupList too.
QString xSmsLineName(const QString& line) { return line.mid(25); }

QString xSmsGroupText(int count) { return QStringLiteral("단체발송(%1)").arg(count); }

bool xSmsIsGroupText(const QString& recipientField) {
  // The four Korean letters take two bytes each in CP949, hence 8.
  return xCP949Left(recipientField, 8) == QStringLiteral("단체발송");
}

QString xSmsListFullText() {
  return QStringLiteral("단체발송 목록은 69,999명까지만 만들 수 있습니다.\r\r나머지 자료는 제외되었습니다.");
}


// The set does not grow for a number it already holds, so the first holder stays unmarked and
// later ones get the star.
void SmsDuplicateMarker::mark(aSMSList& list, int position) {
  aSMSItem& item = list.Item(position);
  const qsizetype before = m_seen.size();
  m_seen.insert(item.Phone);
  if (m_seen.size() == before) {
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

}  // namespace

namespace {

// A column's bytes without the blanks and control characters on both sides.
std::string_view trimmedBytes(std::string_view raw) {
  size_t from = 0, to = raw.size();
  while (from < to && static_cast<unsigned char>(raw[from]) <= ' ') ++from;
  while (to > from && static_cast<unsigned char>(raw[to - 1]) <= ' ') --to;
  return raw.substr(from, to - from);
}

bool plainAscii(std::string_view bytes) {
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Both bounds count from 1 and are inclusive; the end is cut to the string, so 6 to 10 of nine
// digits gives four. A start of 0 would wrap around.
std::string part(const std::string& d, size_t from, size_t to) {
  if (from > d.size()) return std::string();
  return d.substr(from - 1, to >= from ? std::min(to - from + 1, d.size() - from + 1) : 0);
}

// The telephone layout of a digit string, as xFormatTelNo lays it out.
std::string layOutDigits(const std::string& d) {
  // Up to eight digits stay bare. 01012345678 becomes 010-1234-5678; 0212345678 becomes 02, two
  // blanks, then -1234-5678, which lines up with a three-digit area code and its one blank.
  const size_t n = d.size();
  if (n <= 8) return d;
  const bool mobile = d.compare(0, 2, "01") == 0;
  const bool seoul = d.compare(0, 2, "02") == 0;
  auto tail = [&d](size_t from) { return from > d.size() ? std::string() : d.substr(from - 1); };
  if (n == 9 && mobile) return part(d, 1, 3) + "-" + part(d, 4, 6) + "-" + part(d, 7, 9);
  if (seoul && n < 10) return part(d, 1, 2) + "  -" + part(d, 3, 5) + "-" + part(d, 6, 9);
  if (seoul) return part(d, 1, 2) + "  -" + part(d, 3, 6) + "-" + part(d, 7, 10);
  if (mobile && n == 10) return part(d, 1, 3) + "-" + part(d, 4, 6) + "-" + part(d, 7, 10);
  if (mobile) return part(d, 1, 3) + "-" + part(d, 4, 7) + "-" + part(d, 8, 11);
  if (n <= 10) return part(d, 1, 3) + " -" + part(d, 4, 6) + "-" + tail(7);
  if (n == 11) return part(d, 1, 3) + " -" + part(d, 4, 7) + "-" + tail(8);
  return part(d, 1, 4) + " -" + part(d, 5, 8) + "-" + tail(9);
}

// One telephone column: its characters after trimming, and the laid-out number.
struct Number {
  // Separators count: 010-1234-5678 has length 13. The fallback to the second column goes by this,
  // not by the digits.
  int length = 0;
  QString laidOut;
};

Number numberOf(std::string_view raw) {
  Number out;
  const std::string_view t = trimmedBytes(raw);
  if (!plainAscii(t)) {
    // Korean or other two-byte text: the text rules on the decoded value.
    const QString text = xTrim(xFromCP949(QByteArray(t.data(), qsizetype(t.size()))));
    out.length = int(text.size());
    out.laidOut = xFormatTelNo(xDigitsOnly(text));
    return out;
  }
  out.length = int(t.size());
  std::string digits;
  digits.reserve(t.size());
  for (const char c : t)
    if (c >= '0' && c <= '9') digits += c;
  // A column without digits becomes a bare 0, too short to qualify as a recipient.
  if (digits.empty()) digits = "0";
  const std::string laid = layOutDigits(digits);
  out.laidOut = QString::fromLatin1(laid.data(), qsizetype(laid.size()));
  return out;
}

QString decoded(std::string_view raw) {
  // ASCII bytes read the same in CP949, so the conversion is needed only for other text.
  if (plainAscii(raw)) return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
  return xFromCP949(QByteArray(raw.data(), qsizetype(raw.size())));
}

}  // namespace

QString xSmsLaidOutNumber(const QByteArray& stored) {
  return numberOf(std::string_view(stored.constData(), size_t(stored.size()))).laidOut;
}

SmsGroupResult xSmsBuildGroupList(TxSMS& request, const xSmsWalkProgress& progress) {
  SmsGroupResult result;
  aSMSList& list = request.List;
  // Cleared before the table is tested, so a request without an active table leaves an empty list,
  // not the previous one.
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
  marker.reserve(maximum);
  list.Reserve(std::min(maximum, aSMSList::kCapacity));
  result.lines.reserve(std::min(maximum, aSMSList::kCapacity));
  const QString gap = QStringLiteral(")  ");
  int row = 0;
  t.goTop();
  while (!t.eof()) {
    ++row;
    // A cancel keeps the rows listed so far; only the cancelled flag tells the caller that the
    // list is partial.
    if (progress && !progress(row, maximum)) {
      result.cancelled = true;
      break;
    }
    const xbase::RecordView rec = t.current();
    Number number = numberOf(phone >= 0 ? rec.raw(size_t(phone)) : std::string_view());
    if (phone2 >= 0 && number.length < 10) number = numberOf(rec.raw(size_t(phone2)));
    // The dashes count: nine digits such as 011222333 become 011-222-333, 11 characters, and
    // qualify; eight or fewer stay bare and fail.
    bool qualifies = number.laidOut.size() >= 10 && number.laidOut.startsWith(QLatin1String("01"));
    if (qualifies && useExclude) {
      // Only a flag of exactly 0, after trailing blanks are cut, excludes the row; an empty flag
      // or a column not found lets it through.
      std::string_view flag = exclude >= 0 ? rec.raw(size_t(exclude)) : std::string_view();
      while (!flag.empty() && flag.back() == ' ') flag.remove_suffix(1);
      qualifies = flag != "0";
    }
    if (qualifies) {
      // Tested only for a qualifying row, so full means that at least one recipient was left out.
      if (list.Full()) {
        result.full = true;
        break;
      }
      aSMSItem item;
      if (key >= 0) item.Key = decoded(rec.raw(size_t(key)));
      item.Phone = number.laidOut;
      if (name >= 0) item.Name = decoded(rec.raw(size_t(name)));
      list.Add(item);
      const int position = list.Count();
      marker.mark(list, position);
      // Read back from the list because the marker sets the star there, not in the local item.
      const aSMSItem& added = list.Item(position);
      // The line of xSmsRecipientLine; the number is plain ASCII here.
      QString line;
      line.reserve(26 + added.Name.size());
      line += added.Mark;
      line += QString::number(position).rightJustified(5, QLatin1Char(' '), true);
      line += gap;
      line += added.Phone.leftJustified(16, QLatin1Char(' '), true);
      line += added.Name;
      result.lines << line;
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
    // Runs from the last row up, so for numbers A, B, A the first A is marked and the last is not,
    // the reverse of the table path. With no rows the loop ends at once.
    for (size_t i = n; i-- > 0;) {
      if (rows[i].phone.isEmpty()) continue;
      if (seen.contains(rows[i].phone))
        later[i] = true;
      else
        seen.insert(rows[i].phone, true);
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
  // Written even when no row had a number; the count is then 0.
  form.setRecipient(xSmsGroupText(list.Count()));
  return list.Count();
}
