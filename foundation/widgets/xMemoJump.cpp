/*
 * Moves the memo's caret to an empty first line or to the last line, adding a line break where
 * text is in the way.
 */
#include "widgets/xMemoJump.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include "text/xText.h"

void xMemoJump(QPlainTextEdit* memo, bool toFirstLine) {
  QTextCursor c = memo->textCursor();
  const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
  if (toFirstLine) {
    c.movePosition(QTextCursor::Start);
    if (!xTrim(lines.first()).isEmpty()) {
      c.insertText(QStringLiteral("\n"));
      // The insertion left the cursor behind the new break, on the old text.
      c.movePosition(QTextCursor::Start);
    }
  } else {
    c.movePosition(QTextCursor::End);
    if (!xTrim(lines.last()).isEmpty()) c.insertText(QStringLiteral("\n"));
    c.movePosition(QTextCursor::StartOfBlock);
  }
  memo->setTextCursor(c);
  memo->setFocus();
}
