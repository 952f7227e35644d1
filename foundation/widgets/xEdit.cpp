/*
 * Extends QLineEdit with CP949 checks, byte limits, amount formatting and mask editing. Key
 * presses, input method commits and pastes are checked first; plain and amount fields then edit
 * QLineEdit's own text. In mask mode m_masked holds the value and the line edit merely shows it: a
 * handler turns the selection into mask positions, changes the model and calls commitMasked(),
 * which redraws and signals the edit. m_updating marks the field's own writes, so that
 * onTextChanged() does not read them back as foreign ones. m_saved is the value reset() restores;
 * setText(), focus entry and amount formatting on leaving refresh it.
 */
#include "widgets/xEdit.h"

#include <algorithm>
#include <QProxyStyle>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTimer>
#include <QValidator>

#include "text/xCodePage.h"
#include "widgets/xMessage.h"

namespace {

// Text a key press would type: printable, and not a Ctrl chord (AltGr,
// which arrives as Ctrl+Alt, still types).
bool typesText(const QKeyEvent* e) {
  const QString t = e->text();
  // Modifier and cursor keys carry no text.
  if (t.isEmpty()) return false;
  const ushort u = t.at(0).unicode();
  // Backspace, Tab, Enter and Esc arrive as control characters below 0x20 and Delete as 0x7F; they
  // must reach the key handling, not the text.
  if (u < 0x20 || u == 0x7F) return false;
  const auto mods = e->modifiers();
  return !(mods & Qt::ControlModifier) || (mods & Qt::AltModifier);
}

// A single-line field takes a pasted text up to its first line break.
QString firstLine(const QString& text) {
  // "ab\r\ncd" gives "ab". A text that starts with a break gives an empty string, which both paste
  // paths ignore.
  const qsizetype br = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
  return br < 0 ? text : text.left(br);
}

bool isWindowColour(const QColor& c) { return c == QGuiApplication::palette().color(QPalette::Base); }

}  // namespace

// Checks every change the line edit itself makes in plain and amount mode
// (drops, undo, anything not routed through the handlers below): text CP949
// cannot hold and text beyond MaxLength bytes never get in.
class TxEdit::Validator final : public QValidator {
 public:
  explicit Validator(TxEdit* edit) : QValidator(edit), m_edit(edit) {}

  State validate(QString& input, int&) const override {
    // The mask model has already decided what the field shows, so a second check here could only
    // disturb it.
    if (m_edit->isMasked()) return Acceptable;
    if (!xCanEncodeCP949(input)) return Invalid;
    const int limit = m_edit->maxLength();
    if (limit > 0) {
      const int n = xCP949Length(input);
      if (n > limit && n > xCP949Length(m_edit->QLineEdit::text())) return Invalid;
    }
    return Acceptable;
  }

 private:
  TxEdit* m_edit;
};

TxEdit::TxEdit(QWidget* parent) : QLineEdit(parent) {
  QFont f = font();
  f.setFamilies({QStringLiteral("굴림체"), QStringLiteral("NanumGothicCoding"), QStringLiteral("NanumGothic"),
                 QStringLiteral("monospace")});
  f.setPixelSize(15);
  f.setBold(false);
  f.setItalic(false);
  setFont(f);
  resize(62, sizeHint().height());

  // The field is the parent and so owns the validator.
  m_validator = new Validator(this);
  QLineEdit::setValidator(m_validator);
  // QLineEdit counts characters, not bytes, so its own limit stays at the default; insertPlain()
  // and inputMethodEvent() count the bytes of m_maxLength.
  QLineEdit::setMaxLength(32767);
  applyColor();
  updateInputHints();
  connect(this, &QLineEdit::textChanged, this, &TxEdit::onTextChanged);
}

TxEdit::~TxEdit() = default;

QString TxEdit::validateErrorMessage() {
  return QStringLiteral("Invalid input value.  Use escape key to abandon changes");
}

QString TxEdit::refusedTextMessage(const QString& characters) {
  return QStringLiteral("'%1' 문자는 사용할 수 없습니다.").arg(characters);
}

// ---- text and format -------------------------------------------------------

void TxEdit::setTextFormat(const QString& format) {
  if (format == m_format) return;
  // Value, caret and flag must be read before m_kind changes, because text() and isMasked() answer
  // by the current kind. The caret is a mask position in a mask field and a character index
  // otherwise.
  const QString value = text();
  const int caret = isMasked() ? caretPosition() : cursorPosition();
  const bool modified = isModified();

  m_format = format;
  m_kind = xTextFormatKind(format);
  // A new format drops an earlier MaxLength, so setMaxLength() has to be called after
  // setTextFormat(). A mask then sets the length itself.
  m_maxLength = 0;
  m_masked = isMasked() ? TxMaskedText(TxEditMask(format)) : TxMaskedText();
  if (isMasked()) m_maxLength = m_masked.length();
  setAlignment((m_kind == TxTextFormatKind::Numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  // A drop would write into the line edit past the mask model.
  setAcceptDrops(!isMasked());

  m_updating = true;
  if (isMasked()) {
    m_masked.setText(value);
    QLineEdit::setText(m_masked.displayText());
  } else if (m_kind == TxTextFormatKind::Numeric) {
    QLineEdit::setText(xFormatNumericDisplay(value, m_format));
  } else {
    QLineEdit::setText(value);
  }
  m_updating = false;
  // QLineEdit::setText() clears the modified flag, but a change of format is no reason to lose the
  // user's edit state.
  setModified(modified);
  if (hasFocus()) {
    if (isMasked())
      showMasked(m_masked.caretAtOrAfter(caret));
    else
      setCursorPosition(caret);
  }
  updateInputHints();
}

QString TxEdit::text() const { return isMasked() ? m_masked.text() : QLineEdit::text(); }

void TxEdit::setText(const QString& value) {
  m_updating = true;
  switch (m_kind) {
    case TxTextFormatKind::Plain:
      QLineEdit::setText(value);
      break;
    case TxTextFormatKind::Numeric:
      QLineEdit::setText(xFormatNumericDisplay(value, m_format));
      break;
    case TxTextFormatKind::Masked:
      m_masked.setText(value);
      QLineEdit::setText(m_masked.displayText());
      setCursorPosition(m_masked.displayIndex(m_masked.firstCaret()));
      break;
  }
  m_updating = false;
  setModified(false);
  // Read back through text() so that Esc restores what the field made of the value, such as the
  // formatted amount, and not the raw argument.
  m_saved = text();
}

void TxEdit::clear() { setText(QString()); }

int TxEdit::maxLength() const { return m_maxLength; }

void TxEdit::setMaxLength(int bytes) {
  if (isMasked()) return;  // a mask field always holds its mask length
  // A negative count becomes 0, no limit. A text that is already longer is not cut here.
  m_maxLength = qMax(0, bytes);
}

void TxEdit::setImeMode(ImeMode mode) {
  m_imeMode = mode;
  updateInputHints();
}

namespace {

// The character a password field shows for each typed one.
class xPasswordCharStyle : public QProxyStyle {
 public:
  explicit xPasswordCharStyle(QChar c) : m_char(c) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    // The line edit asks its style for the character to draw, so a proxy that answers this one
    // hint is enough; other hints go to the normal style.
    if (hint == QStyle::SH_LineEdit_PasswordCharacter) return m_char.unicode();
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }

 private:
  QChar m_char;
};

}  // namespace

void TxEdit::setPasswordChar(QChar c) {
  setEchoMode(c.isNull() ? Normal : Password);
  if (c.isNull()) return;
  auto* stars = new xPasswordCharStyle(c);
  // QWidget::setStyle() takes no ownership, so the field is made the parent to keep the style
  // alive as long as it is in use.
  stars->setParent(this);
  setStyle(stars);
}

void TxEdit::setColor(const QColor& c) {
  m_color = c;
  applyColor();
}

void TxEdit::applyColor() {
  QPalette p = palette();
  p.setColor(QPalette::Base, m_color);
  // The background is set regardless of the desktop theme, so the text colour is fixed with it; a
  // dark theme's light text would be unreadable on white or yellow.
  p.setColor(QPalette::Text, Qt::black);
  setPalette(p);
}

void TxEdit::updateInputHints() {
  // The hints are built from nothing each time, so this has to run after a change of ImeMode as
  // well as of format.
  Qt::InputMethodHints hints = Qt::ImhNone;
  switch (m_imeMode) {
    case ImeMode::Alpha:
      hints |= Qt::ImhPreferLatin | Qt::ImhNoPredictiveText;
      break;
    case ImeMode::Disable:
      hints |= Qt::ImhLatinOnly | Qt::ImhNoPredictiveText;
      break;
    case ImeMode::Hangul:
    case ImeMode::DontCare:
      break;
  }
  if (m_kind == TxTextFormatKind::Numeric) hints |= Qt::ImhFormattedNumbersOnly;
  if (isMasked()) {
    // Positions that are not editable do not count, so literals between digit positions keep the
    // hint. A single editable position of another kind removes it, or an on-screen keyboard could
    // not offer the needed characters.
    bool digitsOnly = m_masked.length() > 0;
    for (int p = 0; p < m_masked.length(); ++p)
      if (m_masked.mask().isEditable(p) && m_masked.mask().slot(p).kind != TxEditMask::SlotKind::Digit)
        digitsOnly = false;
    if (digitsOnly) hints |= Qt::ImhDigitsOnly;
  }
  setInputMethodHints(hints);
  // Hints are requests an input method may ignore; switching the attribute off is what keeps it
  // away from the field.
  setAttribute(Qt::WA_InputMethodEnabled, m_imeMode != ImeMode::Disable);
}

QVariant TxEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query == Qt::ImPreferredLanguage) {
    if (m_imeMode == ImeMode::Hangul) return QStringLiteral("ko_KR");
    if (m_imeMode == ImeMode::Alpha || m_imeMode == ImeMode::Disable) return QStringLiteral("en_US");
  }
  // DontCare names no language and gets the base class's answer.
  return QLineEdit::inputMethodQuery(query);
}

// ---- reset and validation --------------------------------------------------

void TxEdit::reset() {
  // setText() clears the flag, so a value set by the program counts as the starting point and
  // there is nothing to restore.
  if (!isModified()) return;
  m_updating = true;
  if (isMasked()) {
    m_masked.setText(m_saved);
    QLineEdit::setText(m_masked.displayText());
  } else {
    QLineEdit::setText(m_saved);
  }
  m_updating = false;
  if (isMasked()) showMasked(m_masked.firstCaret());
  setModified(false);
}

bool TxEdit::validate(int* badPos) const {
  if (!isMasked()) {
    if (badPos) *badPos = -1;
    return true;
  }
  return m_masked.validate(badPos);
}

void TxEdit::validateError() {
  QApplication::beep();
  xMessage(validateErrorMessage());
}

void TxEdit::validateEdit() {
  // This can run from a timer after the focus has left, so the state is checked again: the value
  // may have been replaced or completed meanwhile.
  if (!isMasked() || !isModified()) return;
  int bad = -1;
  if (validate(&bad)) return;
  // Set before setFocus(), because focusInEvent() would otherwise store the incomplete text in
  // m_saved and Esc could no longer bring back the earlier value.
  m_reentry = true;
  if (!hasFocus()) setFocus(Qt::OtherFocusReason);
  // Must follow setFocus(): entering the field puts the caret at the first position and may select
  // everything, which this replaces.
  showMasked(bad);
  validateError();
}

// ---- text entry ------------------------------------------------------------

bool TxEdit::checkEncodable(const QString& text) {
  // One unencodable character refuses the whole text; nothing of it is inserted.
  if (xCanEncodeCP949(text)) return true;
  QApplication::beep();
  xMessage(refusedTextMessage(xCP949Unencodable(text)));
  return false;
}

QString TxEdit::applyCharCase(const QString& text) const {
  QString r = text;
  for (QChar& c : r) {
    // Only ASCII letters change case, one character for one, so the byte length stays the same and
    // Hangul is left alone.
    if (c.unicode() >= 0x80) continue;
    if (m_charCase == CharCase::Upper)
      c = c.toUpper();
    else if (m_charCase == CharCase::Lower)
      c = c.toLower();
  }
  return r;
}

void TxEdit::makeRoomInPadding(int bytes) {
  // Text about to replace a selection gets its room from that selection.
  if (hasSelectedText()) return;
  const QString shown = QLineEdit::text();
  // With a limit of 10 and "     12345" shown, the field is full, so one typed byte gives need = 1
  // - (10 - 10) = 1. There are 5 leading blanks, so one is dropped. A caret at the end moves from
  // 10 to 9; a caret at 0 goes to max(0, 5) - 1 = 4, just before the first digit.
  const int need = bytes - (m_maxLength - xCP949Length(shown));
  if (need <= 0) return;
  int pad = 0;
  while (pad < shown.size() && shown.at(pad) == QLatin1Char(' ')) ++pad;
  if (pad == 0) return;
  // A value set right-aligned in the field's width (a number padded with
  // blanks, an amount formatted on leaving): its leading blanks are room,
  // as the empty field was on the first visit. The caret goes no further
  // left than the value's first character.
  const int drop = std::min(pad, need);
  const int caret = std::max(cursorPosition(), pad) - drop;
  // Deleting through a selection keeps the undo history, which QLineEdit::setText() would clear.
  setSelection(0, drop);
  QLineEdit::del();
  setCursorPosition(caret);
}

bool TxEdit::insertPlain(const QString& text, bool truncate) {
  if (text.isEmpty() || !checkEncodable(text)) return false;
  QString s = applyCharCase(text);
  if (m_maxLength > 0) {
    // Has to come before the room is computed, since it may shorten the text.
    makeRoomInPadding(xCP949Length(s));
    // Selected bytes are about to be replaced and count as free: with a limit of 10, a text of 8
    // bytes and 4 of them selected, room is 10 - (8 - 4) = 6. A Hangul syllable takes 2 bytes.
    const int room = m_maxLength - (xCP949Length(QLineEdit::text()) - xCP949Length(selectedText()));
    if (xCP949Length(s) > room) {
      // A paste is cut to the room and goes in without a beep; a typed text goes in whole or not
      // at all.
      if (truncate) s = xCP949Left(s, room);
      if (!truncate || s.isEmpty()) {
        QApplication::beep();
        return false;
      }
    }
  }
  // insert() replaces the selection, is recorded for undo and emits textEdited, as the user's own
  // typing would.
  QLineEdit::insert(s);
  return true;
}

void TxEdit::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  // The navigation keys come before the mask branch so that they work in mask fields too.
  if (m_keyArrow && (key == Qt::Key_Up || key == Qt::Key_Down)) {
    e->accept();
    if (key == Qt::Key_Up)
      focusPreviousChild();
    else
      focusNextChild();
    return;
  }
  // With KeyEnter on, maskedKey() does not see Enter; an incomplete mask value is then caught in
  // focusOutEvent().
  if (m_keyEnter && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
    e->accept();
    focusNextChild();
    return;
  }
  if (isMasked()) {
    maskedKey(e);
    return;
  }
  // Taken here because QLineEdit's own paste would skip the case rule, the message and the cut to
  // the byte limit.
  if (e->matches(QKeySequence::Paste)) {
    e->accept();
    pasteFromClipboard();
    return;
  }
  if (typesText(e)) {
    e->accept();
    // A read-only field still swallows the key, so that it does not act as a shortcut of the
    // parent.
    if (!isReadOnly()) insertPlain(e->text(), false);
    return;
  }
  // Cursor movement, deletion and the remaining shortcuts need no checks beyond QLineEdit's.
  QLineEdit::keyPressEvent(e);
}

void TxEdit::inputMethodEvent(QInputMethodEvent* e) {
  QString commit = e->commitString();
  if (isMasked()) {
    // Committed text goes into the mask model. The base class gets an event without it below, or
    // it would insert the text a second time.
    if (!commit.isEmpty() && !isReadOnly())
      maskedType(commit);
    else if (!e->preeditString().isEmpty() && hasSelectedText() && !isReadOnly() && editCanModify()) {
      // Composition replaces a selection: blank it first, as typing does.
      int from = 0, to = 0;
      selectionPositions(from, to);
      const QString before = m_masked.displayText();
      m_masked.blank(from, to);
      commitMasked(m_masked.caretAtOrAfter(from), before);
    }
    // Only the composition still in progress is passed on, so that it can be drawn at the caret.
    QInputMethodEvent rest(e->preeditString(), e->attributes());
    QLineEdit::inputMethodEvent(&rest);
    return;
  }
  if (!commit.isEmpty()) {
    if (!checkEncodable(commit)) {
      commit.clear();
    } else {
      commit = applyCharCase(commit);
      if (m_maxLength > 0) {
        // Same count as in insertPlain(): the selection is replaced, so its bytes are free.
        const int room = m_maxLength - (xCP949Length(QLineEdit::text()) - xCP949Length(selectedText()));
        if (xCP949Length(commit) > room) {
          QApplication::beep();
          // setText() does not cut, so the text may already exceed the limit and room be negative;
          // qMax() turns that into an empty commit.
          commit = xCP949Left(commit, qMax(0, room));
        }
      }
    }
  }
  // The event is sent even when nothing is left to commit, because the base class has to end the
  // composition it is showing.
  QInputMethodEvent ev(e->preeditString(), e->attributes());
  ev.setCommitString(commit, e->replacementStart(), e->replacementLength());
  QLineEdit::inputMethodEvent(&ev);
}

// ---- mask mode -------------------------------------------------------------

int TxEdit::caretPosition() const { return m_masked.caretAtOrAfter(m_masked.positionAt(cursorPosition())); }

void TxEdit::selectionPositions(int& from, int& to) const {
  if (!hasSelectedText()) {
    // Without a selection both ends are equal, which is what the callers test with to > from.
    from = to = caretPosition();
    return;
  }
  from = m_masked.positionAt(selectionStart());
  to = m_masked.positionAt(selectionStart() + selectionLength());
}

// Brings the line edit in line with the model and places the caret. Both arguments are mask
// positions; a negative anchor means no selection. The modified flag comes out as it went in.
void TxEdit::showMasked(int caret, int anchor) {
  const bool modified = isModified();
  m_updating = true;
  const QString shown = m_masked.displayText();
  // An unchanged text is not set again, so moving the caret causes no needless rewrite.
  if (QLineEdit::text() != shown) QLineEdit::setText(shown);
  m_updating = false;
  setModified(modified);
  caret = qBound(0, caret, m_masked.length());
  const int caretIndex = m_masked.displayIndex(caret);
  if (anchor >= 0 && anchor != caret) {
    const int anchorIndex = m_masked.displayIndex(anchor);
    // A negative length leaves the cursor at the left end: anchor index 6 and caret index 2 give
    // setSelection(6, -4), which selects 2 to 6 with the cursor at 2. Shift with the arrow keys
    // relies on this.
    setSelection(anchorIndex, caretIndex - anchorIndex);
  } else {
    setCursorPosition(caretIndex);
  }
}

// Callers take shownBefore before they touch the model. Typing over a character with the same one
// changes nothing shown, so the field does not become modified.
void TxEdit::commitMasked(int caret, const QString& shownBefore) {
  const bool changed = m_masked.displayText() != shownBefore;
  showMasked(caret);
  if (changed) {
    setModified(true);
    // QLineEdit::setText() emits textChanged but not textEdited, so the signal for a user edit has
    // to be sent by hand.
    emit textEdited(QLineEdit::text());
  }
}

void TxEdit::maskedType(const QString& text) {
  if (!checkEncodable(text) || isReadOnly() || !editCanModify()) return;
  const QString s = applyCharCase(text);
  int from = 0, to = 0;
  selectionPositions(from, to);
  const QString before = m_masked.displayText();
  int caret = from;
  // A selection wider than one position is blanked first; a single selected position is left to
  // typeChar().
  if (to - from > 1) m_masked.blank(from, to);
  bool refused = false;
  // Each character is tried even after one is refused, and the caret carries over from one to the
  // next. The beep sounds once for the whole text.
  for (QChar c : s)
    if (m_masked.typeChar(c, caret) == TxMaskedText::Input::Refused) refused = true;
  if (refused) QApplication::beep();
  commitMasked(caret, before);
}

void TxEdit::maskedPaste(const QString& text) {
  if (text.isEmpty() || !checkEncodable(text) || isReadOnly() || !editCanModify()) return;
  int from = 0, to = 0;
  selectionPositions(from, to);
  const QString before = m_masked.displayText();
  // Unlike typing, a paste blanks a selection of one position too.
  if (to > from) m_masked.blank(from, to);
  const int caret = m_masked.paste(applyCharCase(text), m_masked.caretAtOrAfter(from));
  commitMasked(caret, before);
}

void TxEdit::maskedKey(QKeyEvent* e) {
  const int key = e->key();
  const auto mods = e->modifiers();
  const bool shift = mods & Qt::ShiftModifier;
  const bool canModify = !isReadOnly() && editCanModify();
  // The key is taken by default; the paths that leave it to the parent call ignore() explicitly.
  e->accept();

  if (e->matches(QKeySequence::Copy)) {
    copyToClipboard();
    return;
  }
  if (e->matches(QKeySequence::Cut)) {
    cutToClipboard();
    return;
  }
  if (e->matches(QKeySequence::Paste)) {
    pasteFromClipboard();
    return;
  }
  if (e->matches(QKeySequence::SelectAll)) {
    // The anchor is at 0 and the caret at the end, so a following Shift+Left shrinks the selection
    // from the right.
    showMasked(m_masked.length(), 0);
    return;
  }
  if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo))
    return;  // a mask field has no edit history; Esc restores

  const int caret = caretPosition();
  int anchor = caret;
  if (hasSelectedText()) {
    int from = 0, to = 0;
    selectionPositions(from, to);
    // The anchor is the end of the selection away from the cursor. With positions 2 to 6 selected
    // and the cursor at 2, the anchor is 6, and Shift+Left extends to the left.
    anchor = m_masked.positionAt(cursorPosition()) == from ? to : from;
  }

  switch (key) {
    case Qt::Key_Left: {
      const int before = m_masked.caretBefore(caret);
      // A negative result means there is no caret position further left, so the caret stays.
      showMasked(before < 0 ? caret : before, shift ? anchor : -1);
      return;
    }
    case Qt::Key_Right:
      // Going through caretAtOrAfter() carries the caret over literals to the next place it may
      // stand.
      showMasked(caret >= m_masked.length() ? caret : m_masked.caretAtOrAfter(caret + 1), shift ? anchor : -1);
      return;
    case Qt::Key_Home:
      showMasked(m_masked.firstCaret(), shift ? anchor : -1);
      return;
    case Qt::Key_End:
      // End goes behind the last mask position, not behind the last filled one.
      showMasked(m_masked.length(), shift ? anchor : -1);
      return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace: {
      // Delete with Shift or Ctrl does nothing here; where Shift+Delete is the platform's cut key,
      // it was handled above.
      if (!canModify || (key == Qt::Key_Delete && (mods & (Qt::ShiftModifier | Qt::ControlModifier)))) return;
      int from = 0, to = 0;
      selectionPositions(from, to);
      const QString before = m_masked.displayText();
      int at = from;
      if (to > from)
        m_masked.blank(from, to);
      else if (key == Qt::Key_Backspace)
        at = m_masked.backspace(caret);
      else
        m_masked.deleteAt(caret);
      // Deleting forward or blanking a selection leaves the caret at its start, while backspace()
      // returns the new position.
      commitMasked(at, before);
      return;
    }
    case Qt::Key_Escape:
      if (isModified())
        reset();
      else
        e->ignore();  // the form's cancel button may have it
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Reached with KeyEnter off. An incomplete value keeps Enter from the form, whose default
      // button would otherwise act on it.
      if (isModified() && !validate()) {
        validateEdit();
        return;
      }
      QLineEdit::keyPressEvent(e);  // returnPressed; the form's default button
      return;
    default:
      break;
  }
  if (typesText(e)) {
    maskedType(e->text());
    return;
  }
  // Tab, function keys and the like go on to the parent widget.
  e->ignore();
}

// ---- clipboard -------------------------------------------------------------

void TxEdit::copyToClipboard() {
  // A password field must not give its text to the clipboard.
  if (echoMode() != Normal) return;
  if (!isMasked()) {
    QLineEdit::copy();
    return;
  }
  int from = 0, to = 0;
  selectionPositions(from, to);
  // An empty selection leaves the clipboard as it is.
  if (to > from) QGuiApplication::clipboard()->setText(m_masked.displayRange(from, to));
}

void TxEdit::cutToClipboard() {
  if (echoMode() != Normal || isReadOnly()) return;
  if (!isMasked()) {
    QLineEdit::cut();
    return;
  }
  if (!editCanModify()) return;
  int from = 0, to = 0;
  selectionPositions(from, to);
  if (to <= from) return;
  // Copying comes first, as blanking removes the characters from the model.
  copyToClipboard();
  const QString before = m_masked.displayText();
  m_masked.blank(from, to);
  commitMasked(m_masked.caretAtOrAfter(from), before);
}

void TxEdit::pasteFromClipboard() { pasteText(QGuiApplication::clipboard()->text()); }

// Shared by Ctrl+V, the menu and the X11 middle button, so the same rules hold for all three.
void TxEdit::pasteText(const QString& text) {
  if (isReadOnly()) return;
  if (isMasked())
    maskedPaste(firstLine(text));
  else
    insertPlain(firstLine(text), true);
}

void TxEdit::deleteSelection() {
  if (!hasSelectedText() || isReadOnly()) return;
  if (!isMasked()) {
    QLineEdit::del();
    return;
  }
  if (!editCanModify()) return;
  int from = 0, to = 0;
  selectionPositions(from, to);
  const QString before = m_masked.displayText();
  m_masked.blank(from, to);
  commitMasked(m_masked.caretAtOrAfter(from), before);
}

void TxEdit::onTextChanged() {
  // Someone set the text through QLineEdit's own setText: take it as a
  // value so the mask model and the field agree again.
  if (!isMasked() || m_updating || QLineEdit::text() == m_masked.displayText()) return;
  // The model may fit the text differently from how it was given, so showMasked() writes the
  // model's version back; m_updating keeps that write from arriving here again.
  m_masked.setText(QLineEdit::text());
  showMasked(m_masked.firstCaret());
}

// ---- focus and mouse -------------------------------------------------------

void TxEdit::focusInEvent(QFocusEvent* e) {
  const Qt::FocusReason reason = e->reason();
  // Coming back from a pop-up menu or another window is no new entry; the
  // first focus of a window that is being shown is one.
  const bool entry = !m_entered || (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason);
  // Taken before anything below touches the field. A return forced by validateEdit() keeps the
  // older value.
  if (entry && !m_reentry) m_saved = text();
  QLineEdit::focusInEvent(e);
  if (!entry) return;
  m_entered = true;
  // A click keeps the caret near the cursor; Tab and other ways in start at the first position.
  if (isMasked()) showMasked(reason == Qt::MouseFocusReason ? caretPosition() : m_masked.firstCaret());
  if (reason != Qt::MouseFocusReason) {
    if (m_autoSelect)
      selectAll();
    else if (hasSelectedText())
      deselect();
  }
  // Every field shows where the cursor is, also one whose text the entry
  // selected whole (an amount tabbed into): the selection alone is hard to
  // tell from a field that merely holds a value.
  if (m_color == QColor(Qt::white) || isWindowColour(m_color)) setColor(QColor(Qt::yellow));
  // The forced return is over, so the next entry stores its value again.
  m_reentry = false;
}

void TxEdit::applyNumericFormat() {
  // Formatting rewrites the text, which clears the flag, so it is kept here and set again at the
  // end.
  const bool modified = isModified();
  const QString formatted = xFormatNumericDisplay(QLineEdit::text(), m_format);
  // An amount already in its format is not rewritten, which also spares the undo history.
  if (formatted != QLineEdit::text()) {
    m_updating = true;
    QLineEdit::setText(formatted);
    m_updating = false;
  }
  m_saved = formatted;
  setModified(modified);
}

void TxEdit::focusOutEvent(QFocusEvent* e) {
  const Qt::FocusReason reason = e->reason();
  // Counterpart of the test in focusInEvent(): a pop-up or a window switch is not leaving, so
  // m_entered, the colour and the unformatted amount stay as they are.
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
    QLineEdit::focusOutEvent(e);
    return;
  }
  m_entered = false;
  // A field given any other colour was not turned yellow on entry and keeps its colour.
  if (m_color == QColor(Qt::yellow)) setColor(QColor(Qt::white));
  // Comes before the base class call, which emits editingFinished; its receivers then read the
  // formatted amount.
  if (m_kind == TxTextFormatKind::Numeric) applyNumericFormat();
  if (isMasked() && isModified() && !validate()) {
    // The focus is on its way elsewhere; bring it back once it arrived.
    QTimer::singleShot(0, this, &TxEdit::validateEdit);
  }
  QLineEdit::focusOutEvent(e);
}

void TxEdit::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
    // The X11 selection paste goes through the same checks as Ctrl+V.
    e->accept();
    if (!isReadOnly()) {
      // Moving the caret to the click drops the selection, so the text is inserted there and
      // replaces nothing.
      setCursorPosition(cursorPositionAt(e->position().toPoint()));
      pasteText(QGuiApplication::clipboard()->text(QClipboard::Selection));
    }
    return;
  }
  QLineEdit::mouseReleaseEvent(e);
  // A click may land on a literal; the caret moves on to the next position that can take it.
  if (isMasked() && !hasSelectedText()) showMasked(caretPosition());
}

void TxEdit::contextMenuEvent(QContextMenuEvent* e) {
  // QLineEdit's standard menu would call its own cut, paste and delete, which know nothing of the
  // mask model or the byte limit.
  QMenu menu(this);
  const bool normalEcho = echoMode() == Normal;
  const bool selected = hasSelectedText();
  const bool writable = !isReadOnly() && editCanModify();
  // Undo belongs to QLineEdit's history, which a mask field does not use.
  if (!isMasked()) {
    QAction* undoAction = menu.addAction(QStringLiteral("실행 취소(&U)"), this, &QLineEdit::undo);
    undoAction->setEnabled(writable && isUndoAvailable());
    menu.addSeparator();
  }
  menu.addAction(QStringLiteral("잘라내기(&T)"), this, &TxEdit::cutToClipboard)
      ->setEnabled(writable && selected && normalEcho);
  menu.addAction(QStringLiteral("복사(&C)"), this, &TxEdit::copyToClipboard)->setEnabled(selected && normalEcho);
  menu.addAction(QStringLiteral("붙여넣기(&P)"), this, &TxEdit::pasteFromClipboard)
      ->setEnabled(writable && !QGuiApplication::clipboard()->text().isEmpty());
  menu.addAction(QStringLiteral("삭제(&D)"), this, &TxEdit::deleteSelection)->setEnabled(writable && selected);
  menu.addSeparator();
  menu.addAction(QStringLiteral("모두 선택(&A)"), this, &QLineEdit::selectAll)
      ->setEnabled(!QLineEdit::text().isEmpty());
  // exec() returns when the menu closes, so a menu on the stack lives long enough.
  menu.exec(e->globalPos());
  e->accept();
}

void TxEdit::dropEvent(QDropEvent* e) {
  // The dropped text is checked here so that the user gets the message; the validator alone would
  // refuse it silently.
  if (isMasked() || !e->mimeData()->hasText() || !checkEncodable(e->mimeData()->text())) {
    e->ignore();
    return;
  }
  QLineEdit::dropEvent(e);
}

#include "moc_xEdit.cpp"
