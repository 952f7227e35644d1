#pragma once
// Alt+M of the master screens: the caret goes into the memo box, either to
// the start of its first line (an empty line inserted on top when the
// first line holds text) or to the start of its last line (an empty line
// appended when the last line holds text), and the memo takes the focus.
class QPlainTextEdit;

void xMemoJump(QPlainTextEdit* memo, bool toFirstLine);
