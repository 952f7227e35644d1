/*
 * Reads an edit for storing: a masked text without digits or Latin letters counts as empty,
 * otherwise its trailing blanks, "-" and "." are stripped.
 */
#include "company/CorpEdits.h"

#include <QRegularExpression>

#include "text/xText.h"
#include "widgets/xEdit.h"

QString xCorpEditValue(const TxEdit* edit) {
  QString text = edit->text();
  if (!edit->isMasked()) return text;
  if (!text.contains(QRegularExpression(QStringLiteral("[0-9A-Za-z]")))) return QString();
  text = xTrimRight(text);
  while (text.endsWith(QLatin1Char('-')) || text.endsWith(QLatin1Char('.'))) text = xTrimRight(text.chopped(1));
  return text;
}
