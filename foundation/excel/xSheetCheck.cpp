/*
 * Judges whether a sheet's cells can be stored in the fields they go into, and words the Korean
 * messages about those that cannot. TxSheetCheck takes a column's width from the column or from
 * the open table and passes it with the cell to xSheetCellProblem, which judges by the kind of
 * value; an empty string means there is no problem. A Text value is not refused for its length:
 * Cuts reports it instead. The notes that name rows end in xNamedRowsNote, which bounds their
 * length.
 */
#include "excel/xSheetCheck.h"

#include <QDate>

#include <algorithm>

#include "text/xCodePage.h"
#include "text/xText.h"
#include "platform/xbase/Table.h"

namespace {

// Lines a note spells out; those after them are only counted.
constexpr int kNamedRows = 10;

QString shortCell(const QString& cell) {
  const QString t = xTrim(cell);
  // The mark comes on top of the 20 characters, so a cut value is 21 long.
  return t.size() > 20 ? t.left(20) + QStringLiteral("…") : t;
}

}  // namespace

// Works on the text and not on a number, so a value of any length passes and its size is left to
// the caller. "-1,234.50" gives digits "1234" and negative true. Both outputs may be null and stay
// untouched when the result is false.
bool xSheetWholeNumber(const QString& cell, QString* digits, bool* negative) {
  QString t = cell;
  t.remove(QLatin1Char(' ')).remove(QLatin1Char(','));
  bool minus = false;
  if (t.startsWith(QLatin1Char('-'))) {
    minus = true;
    t.remove(0, 1);
  }
  // Split at the first point; a second one stays in the fraction and fails the digit test, so
  // "1.2.3" is refused.
  const qsizetype dot = t.indexOf(QLatin1Char('.'));
  QString whole = dot < 0 ? t : t.left(dot);
  const QString fraction = dot < 0 ? QString() : t.mid(dot + 1);
  // "-" and "." have no digit on either side; ".5" passes.
  if (whole.isEmpty() && fraction.isEmpty()) return false;
  for (const QString& part : {whole, fraction})
    for (const QChar c : part)
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) whole.remove(0, 1);
  // ".5" has no whole part and counts as 0.
  if (whole.isEmpty()) whole = QStringLiteral("0");
  if (digits) *digits = whole;
  // "-0.7" becomes plain 0, so no place is counted for a sign that will not be stored.
  if (negative) *negative = minus && whole != QLatin1String("0");
  return true;
}

// Blank cells are settled first, so the kinds below see trimmed text with something in it.
QString xSheetCellProblem(const TxSheetColumn& column, const QString& cell, int width) {
  const QString value = xTrim(cell);
  if (value.isEmpty()) return column.required ? QStringLiteral("비어 있습니다") : QString();
  switch (column.kind) {
    case TxCell::Text:
      return QString();
    case TxCell::Code:
      // Width counts CP949 bytes and not characters: a Hangul syllable takes two, so six of them
      // overflow a field of 10.
      if (width > 0 && xCP949Length(value) > width)
        return QStringLiteral("%1바이트를 넘습니다 (%2)").arg(width).arg(shortCell(value));
      return QString();
    // Two limits apply: the field's width and the 32-bit range. The range test looks at the digit
    // count first, so toLongLong gets ten digits at most and cannot overflow; 2147483648 passes
    // only with a minus.
    case TxCell::Number: {
      QString digits;
      bool negative = false;
      if (!xSheetWholeNumber(value, &digits, &negative))
        return QStringLiteral("숫자가 아닙니다 (%1)").arg(shortCell(value));
      // The sign takes a place of its own: "-12345" needs 6, so a width of 5 refuses it with the
      // message about the sign, since its digits alone would fit.
      const int needed = int(digits.size()) + (negative ? 1 : 0);
      if (width > 0 && needed > width) {
        if (negative && int(digits.size()) <= width)
          return QStringLiteral("부호를 포함하여 %1자리를 넘는 숫자입니다 (%2)").arg(width).arg(shortCell(value));
        return QStringLiteral("%1자리를 넘는 숫자입니다 (%2)").arg(width).arg(shortCell(value));
      }
      // The importers read numbers into 32 bits.
      if (digits.size() > 10 || digits.toLongLong() > (negative ? 2147483648LL : 2147483647LL))
        return QStringLiteral("숫자가 너무 큽니다 (%1)").arg(shortCell(value));
      return QString();
    }
    case TxCell::Date: {
      const QString d = xNormalizeDate(value);
      const QDate date = QDate::fromString(d, QStringLiteral("yyyy.MM.dd"));
      // Both tests must pass: the full ten characters, and a day that exists, which refuses
      // 2023.02.30.
      if (d.size() != 10 || !date.isValid())
        return QStringLiteral("날짜가 올바르지 않습니다 (%1)").arg(shortCell(value));
      return QString();
    }
    case TxCell::Mail: {
      const qsizetype at = value.indexOf(QLatin1Char('@'));
      const bool separated = std::any_of(value.begin(), value.end(), [](QChar c) {
        return c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('<') ||
               c == QLatin1Char('>') || c == QLatin1Char('"');
      });
      // The first test covers a missing "@" (-1) as well as a leading one (0).
      if (at <= 0 || at == value.size() - 1 || value.indexOf(QLatin1Char('@'), at + 1) >= 0 || separated)
        return QStringLiteral("전자우편 주소가 아닙니다 (%1)").arg(shortCell(value));
      if (width > 0 && xCP949Length(value) > width)
        return QStringLiteral("%1바이트를 넘습니다 (%2)").arg(width).arg(shortCell(value));
      return QString();
    }
    case TxCell::Day: {
      bool ok = false;
      const int day = value.toInt(&ok);
      // The length test refuses padded forms such as "007", while "07" passes.
      if (!ok || day < 1 || day > 31 || value.size() > 2)
        return QStringLiteral("1부터 31까지의 날이 아닙니다 (%1)").arg(shortCell(value));
      return QString();
    }
  }
  return QString();
}

TxSheetCheck::TxSheetCheck(QList<TxSheetColumn> columns, const xbase::Table* table, QList<int> keyCells)
    : m_columns(std::move(columns)), m_table(table), m_keyCells(std::move(keyCells)) {}

// The column's own width wins over the table's. 0 means no limit, which is also the answer while
// the table is closed or lacks the field. The table is asked at each call, so it must outlive the
// check.
int TxSheetCheck::widthOf(const TxSheetColumn& c) const {
  if (c.width > 0 || c.field.isEmpty() || !m_table || !m_table->isOpen()) return c.width;
  const int i = m_table->fieldIndex(c.field.toStdString());
  if (i < 0) return 0;
  // A numeric field of width 10 with 2 decimals leaves 7 places for sign and whole digits: 10 - 2
  // - 1 for the point.
  const xbase::Field& f = m_table->fields()[size_t(i)];
  if (f.type == 'M') return 0;
  // A number field with decimals keeps whole digits left of its point.
  if ((f.type == 'N' || f.type == 'F') && f.decimals > 0) return f.width - f.decimals - 1;
  return f.width;
}

// Stops at the first failing column in the order they were described. A row with all key cells
// blank passes even when a required column is blank.
QString TxSheetCheck::Problem(const QStringList& cells) const {
  if (!m_keyCells.isEmpty()) {
    bool blank = true;
    // value() gives an empty string past the row's end, so a short row counts as blank there.
    for (int k : m_keyCells) blank = blank && xIsBlank(cells.value(k));
    if (blank) return QString();
  }
  for (const TxSheetColumn& c : m_columns) {
    const QString why = xSheetCellProblem(c, cells.value(c.cell), widthOf(c));
    if (!why.isEmpty()) return QStringLiteral("'%1' 칸: ").arg(c.caption.trimmed()) + why;
  }
  return QString();
}

QStringList TxSheetCheck::Cuts(const QStringList& cells) const {
  QStringList out;
  // all_of is true for an empty list; without the isEmpty test a check that has no key cells would
  // skip each row.
  if (!m_keyCells.isEmpty() &&
      std::all_of(m_keyCells.begin(), m_keyCells.end(), [&](int k) { return xIsBlank(cells.value(k)); }))
    return out;
  for (const TxSheetColumn& c : m_columns) {
    if (c.kind != TxCell::Text) continue;
    const int width = widthOf(c);
    const QString value = xTrim(cells.value(c.cell));
    if (width > 0 && xCP949Length(value) > width)
      out << QStringLiteral("'%1' 칸: %2바이트까지만 저장합니다 (%3)")
                 .arg(c.caption.trimmed())
                 .arg(width)
                 .arg(shortCell(value));
  }
  return out;
}

bool TxSheetCheck::CutsField(const QString& field) const {
  return std::any_of(m_columns.begin(), m_columns.end(), [&](const TxSheetColumn& c) {
    return c.kind == TxCell::Text && c.field.compare(field, Qt::CaseInsensitive) == 0;
  });
}

QString xSheetShortCell(const QString& cell) { return shortCell(cell); }

// Columns without a field are left out, as there is no field name to map to a caption.
QList<std::pair<QString, QString>> TxSheetCheck::Captions() const {
  QList<std::pair<QString, QString>> out;
  for (const TxSheetColumn& c : m_columns)
    if (!c.field.isEmpty()) out.append({c.field, c.caption.trimmed()});
  return out;
}

QString xSheetRefusalText(const QList<std::pair<int, QString>>& rows) {
  QStringList lines;
  for (const auto& [row, why] : rows) lines << QStringLiteral("%1행 ").arg(row) + why;
  return xNamedRowsNote(QStringLiteral("저장할 수 없는 자료가 있어 아무 자료도 저장하지 않았습니다.\r"
                                       "다음 행을 고친 뒤 다시 저장하십시오."),
                        lines);
}

// With 13 lines, ten are shown, followed by "외 3건". Without lines the heading is dropped too, so
// the result can be appended unconditionally.
QString xNamedRowsNote(const QString& heading, const QStringList& lines) {
  if (lines.isEmpty()) return QString();
  QString text = heading + QStringLiteral("\r\r") + lines.mid(0, kNamedRows).join(QStringLiteral("\r"));
  if (lines.size() > kNamedRows) text += QStringLiteral("\r외 %1건").arg(lines.size() - kNamedRows);
  return text;
}
