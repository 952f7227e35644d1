/*
 * Parses an edit mask into slots, one per CP949 byte position, and keeps a parallel row of cells
 * with what each position holds. Literals sit in the cells like typed characters, so display code
 * reads the cells alone, while editing asks the mask which positions may change. Typing and
 * pasting check a character against its slot; setting a value does not. The cells must match the
 * mask's length, and a two-byte character is a Lead cell followed by its Trail, so changes to
 * editable cells go through clearCell and put, which keep the two halves together.
 */
#include "widgets/xEditMask.h"

#include "text/xCodePage.h"
#include "text/xText.h"

namespace {

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool isAsciiLetter(QChar c) {
  return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

}  // namespace

TxTextFormatKind xTextFormatKind(const QString& format) {
  // The order matters: an amount format would also parse as a mask, so ",999" is looked for before
  // falling back to Masked.
  if (format.isEmpty()) return TxTextFormatKind::Plain;
  if (format.contains(QLatin1String(",999"))) return TxTextFormatKind::Numeric;
  return TxTextFormatKind::Masked;
}

QString xFormatNumericDisplay(const QString& value, const QString& format) {
  // An amount field without digits stays blank; the text rules would
  // show a 0.
  for (QChar c : value)
    if (isAsciiDigit(c)) return xFormatNumberMask(value, format);
  // A value such as "-" has no digit either and gives blanks. The width is that of the format, so
  // the field keeps its length.
  return xSpaces(xStrLength(format));
}

// ---------------------------------------------------------------------------

TxEditMask::TxEditMask(const QString& mask) : m_source(mask) {
  // Fields are separated by ";" that no "\" escapes.
  QVector<int> seps;
  for (int i = 0; i < mask.size(); ++i) {
    if (mask.at(i) == QLatin1Char('\\')) {
      // Steps over the escaped character, so "\;" stays in the body as a literal semicolon.
      ++i;
      continue;
    }
    if (mask.at(i) == QLatin1Char(';')) seps.append(i);
  }
  // For "9999.99.99;1;_" the separators are at 10 and 12: the body is the first ten characters,
  // the second field "1" and the blank "_".
  const QString body = seps.isEmpty() ? mask : mask.left(seps.at(0));
  if (!seps.isEmpty()) {
    const int end = seps.size() > 1 ? seps.at(1) : int(mask.size());
    const QString save = mask.mid(seps.at(0) + 1, end - seps.at(0) - 1).trimmed();
    // Only an exact "0" drops the literals; an empty or other second field keeps them.
    m_keepLiterals = save != QLatin1String("0");
  }
  if (seps.size() > 1) {
    // Not trimmed, unlike the second field, because a space is itself a possible blank character.
    const QString blank = mask.mid(seps.at(1) + 1);
    if (!blank.isEmpty() && !blank.at(0).isSurrogate()) m_blank = blank.at(0);
  }

  CharCase charCase = CharCase::Normal;
  auto addLiteral = [this](QChar c) {
    if (c.isSurrogate()) return;  // a mask never holds characters beyond CP949
    Slot s;
    s.literal = c;
    s.maskChar = c;
    m_slots.append(s);
    // The slot was appended by copy, so setting trail now marks only the second position. Both
    // carry the same literal.
    if (xCP949CharWidth(c.unicode()) == 2) {
      s.trail = true;
      m_slots.append(s);
    }
  };
  for (int i = 0; i < body.size(); ++i) {
    const QChar c = body.at(i);
    Slot s;
    // A case switch holds for the slots after it until the next switch; it takes no position
    // itself.
    s.charCase = charCase;
    s.maskChar = c;
    switch (c.unicode()) {
      case '!':
        m_blanksInFront = true;
        continue;
      case '>':
        // "><" ends the case conversion just as "<>" does, so the pair must be consumed together.
        if (i + 1 < body.size() && body.at(i + 1) == QLatin1Char('<')) {
          charCase = CharCase::Normal;
          ++i;
        } else {
          charCase = CharCase::Upper;
        }
        continue;
      case '<':
        if (i + 1 < body.size() && body.at(i + 1) == QLatin1Char('>')) {
          charCase = CharCase::Normal;
          ++i;
        } else {
          charCase = CharCase::Lower;
        }
        continue;
      case '\\':
        // A backslash at the very end has nothing to escape and adds no slot.
        if (i + 1 < body.size()) addLiteral(body.at(++i));
        continue;
      case '_':
        addLiteral(QLatin1Char(' '));
        continue;
      case '0':
        s.kind = SlotKind::Digit;
        s.required = true;
        break;
      case '9':
        s.kind = SlotKind::Digit;
        break;
      case '#':
        s.kind = SlotKind::DigitOrSign;
        break;
      case 'L':
        s.kind = SlotKind::Letter;
        s.required = true;
        break;
      case 'l':
        s.kind = SlotKind::Letter;
        break;
      case 'A':
        s.kind = SlotKind::LetterOrDigit;
        s.required = true;
        break;
      case 'a':
        s.kind = SlotKind::LetterOrDigit;
        break;
      case 'C':
        s.kind = SlotKind::AnyChar;
        s.required = true;
        break;
      case 'c':
        s.kind = SlotKind::AnyChar;
        break;
      default:
        addLiteral(c);
        continue;
    }
    m_slots.append(s);
  }
}

bool TxEditMask::acceptsSingle(int pos, QChar c) const {
  if (!isEditable(pos) || c.isSurrogate() || xCP949CharWidth(c.unicode()) != 1) return false;
  switch (m_slots.at(pos).kind) {
    case SlotKind::Digit:
      return isAsciiDigit(c);
    case SlotKind::DigitOrSign:
      return isAsciiDigit(c) || c == QLatin1Char(' ') || c == QLatin1Char('+') || c == QLatin1Char('-');
    case SlotKind::Letter:
      return isAsciiLetter(c);
    case SlotKind::LetterOrDigit:
      return isAsciiLetter(c) || isAsciiDigit(c);
    case SlotKind::AnyChar:
      return c.unicode() >= 0x20 && c.unicode() != 0x7F;
    case SlotKind::Literal:
      break;
  }
  return false;
}

// The mask characters are compared without case, so "Cc" can hold a syllable though only one of
// its positions is required, while "LA" cannot.
bool TxEditMask::acceptsDouble(int pos) const {
  if (!isEditable(pos) || !isEditable(pos + 1)) return false;
  const Slot& a = m_slots.at(pos);
  const Slot& b = m_slots.at(pos + 1);
  if (a.kind != SlotKind::Letter && a.kind != SlotKind::LetterOrDigit && a.kind != SlotKind::AnyChar) return false;
  return a.maskChar.toLower() == b.maskChar.toLower();
}

QChar TxEditMask::applyCase(int pos, QChar c) const {
  if (!isEditable(pos) || !isAsciiLetter(c)) return c;
  switch (m_slots.at(pos).charCase) {
    case CharCase::Upper:
      return c.toUpper();
    case CharCase::Lower:
      return c.toLower();
    case CharCase::Normal:
      break;
  }
  return c;
}

// ---------------------------------------------------------------------------

TxMaskedText::TxMaskedText(const TxEditMask& mask) : m_mask(mask) { reset(); }

void TxMaskedText::setMask(const TxEditMask& mask) {
  // The value has to be read before the mask changes: text() walks the cells by the length and
  // literals of the current mask, which would no longer match them.
  const QString value = text();
  m_mask = mask;
  setText(value);
}

int TxMaskedText::charWidth(QChar c) const { return xCP949CharWidth(c.unicode()); }

void TxMaskedText::reset() {
  // Resizes the cells to the mask as well as blanking them, which keeps one cell per slot.
  m_cells.fill(Cell(), m_mask.length());
  for (int p = 0; p < m_mask.length(); ++p) {
    const TxEditMask::Slot& s = m_mask.slot(p);
    if (s.kind != TxEditMask::SlotKind::Literal) continue;
    m_cells[p].ch = s.literal;
    if (s.trail)
      m_cells[p].kind = Trail;
    else
      m_cells[p].kind = (p + 1 < m_mask.length() && m_mask.slot(p + 1).trail) ? Lead : Single;
  }
}

void TxMaskedText::clearCell(int pos) {
  if (!m_mask.isEditable(pos)) return;
  Cell& c = m_cells[pos];
  // Half a character must not remain: clearing a Lead also blanks the Trail behind it, and
  // clearing a Trail the Lead before it.
  if (c.kind == Lead && pos + 1 < length()) m_cells[pos + 1] = Cell();
  if (c.kind == Trail && pos > 0) m_cells[pos - 1] = Cell();
  c = Cell();
}

// With check the slot's class and case apply, as for typing. Without it any character of fitting
// width goes in unchanged. A refusal comes before any cell is touched.
bool TxMaskedText::put(int pos, QChar c, bool check) {
  if (!m_mask.isEditable(pos) || c.isSurrogate()) return false;
  if (charWidth(c) == 1) {
    if (check && !m_mask.acceptsSingle(pos, c)) return false;
    clearCell(pos);
    m_cells[pos] = Cell{check ? m_mask.applyCase(pos, c) : c, Single};
    return true;
  }
  // Unchecked, a two-byte character needs only two editable neighbours; their classes may differ.
  if (check ? !m_mask.acceptsDouble(pos) : !m_mask.isEditable(pos + 1)) return false;
  clearCell(pos);
  // The second position may hold the Lead of another character, whose Trail at pos + 2 would
  // otherwise be orphaned.
  clearCell(pos + 1);
  m_cells[pos] = Cell{c, Lead};
  m_cells[pos + 1] = Cell{c, Trail};
  return true;
}

void TxMaskedText::setText(const QString& value) {
  reset();
  const int len = length();
  const bool keep = m_mask.keepLiterals();
  const QChar blankChar = m_mask.blankChar();
  auto isBlank = [&](QChar c) { return c == QLatin1Char(' ') || c == blankChar; };

  if (!m_mask.blanksInFront()) {
    int vi = 0;
    int pos = 0;
    while (pos < len && vi < value.size()) {
      const TxEditMask::Slot& s = m_mask.slot(pos);
      if (s.kind == TxEditMask::SlotKind::Literal) {
        // Both "2024.01.02" and "20240102" fill "9999.99.99" alike: a literal missing from the
        // value is passed without using up a character.
        if (keep && !s.trail && value.at(vi) == s.literal) ++vi;
        ++pos;
        continue;
      }
      const QChar c = value.at(vi++);
      if (c.isHighSurrogate() && vi < value.size() && value.at(vi).isLowSurrogate())
        ++vi;  // cannot be held: the position stays blank
      if (c.isSurrogate() || isBlank(c)) {
        ++pos;
        continue;
      }
      // A two-byte character with a literal right behind pos does not fit; it is dropped and one
      // position stays blank.
      pos += put(pos, c, false) ? charWidth(c) : 1;
    }
    return;
  }

  // "!": the value is fitted from its end, so short values leave the
  // blanks in front.
  int vi = int(value.size()) - 1;
  int pos = len - 1;
  while (pos >= 0 && vi >= 0) {
    const TxEditMask::Slot& s = m_mask.slot(pos);
    if (s.kind == TxEditMask::SlotKind::Literal) {
      if (keep && value.at(vi) == s.literal) --vi;
      // Walking backwards, a two-byte literal is met at its trail first, so both positions are
      // passed at once.
      pos -= s.trail ? 2 : 1;
      continue;
    }
    const QChar c = value.at(vi--);
    if (c.isLowSurrogate() && vi >= 0 && value.at(vi).isHighSurrogate()) --vi;
    if (c.isSurrogate() || isBlank(c)) {
      --pos;
      continue;
    }
    if (charWidth(c) == 1) {
      put(pos, c, false);
      --pos;
    } else if (m_mask.isEditable(pos - 1)) {
      // Here pos is where the second byte goes, so the character starts one position earlier.
      put(pos - 1, c, false);
      pos -= 2;
    } else {
      --pos;
    }
  }
}

QString TxMaskedText::text() const {
  QString r;
  r.reserve(length());
  for (int p = 0; p < length(); ++p) {
    const Cell& c = m_cells.at(p);
    if (c.kind == Trail) continue;
    if (!m_mask.isEditable(p)) {
      if (m_mask.keepLiterals()) r.append(c.ch);
    } else {
      // Blanks are written out rather than skipped, so later characters find their positions again
      // when the value is set anew.
      r.append(c.kind == Blank ? QChar(QLatin1Char(' ')) : c.ch);
    }
  }
  return r;
}

QString TxMaskedText::displayRange(int from, int to) const {
  QString r;
  for (int p = qMax(from, 0); p < qMin(to, length()); ++p) {
    const Cell& c = m_cells.at(p);
    if (c.kind == Trail) continue;
    r.append(c.kind == Blank ? m_mask.blankChar() : c.ch);
  }
  return r;
}

QString TxMaskedText::displayText() const { return displayRange(0, length()); }

// Counts the characters before pos, skipping Trail cells. With a syllable on positions 0 and 1,
// position 2 has index 1, and positionAt(1) leads back to 2.
int TxMaskedText::displayIndex(int pos) const {
  int index = 0;
  for (int p = 0; p < qMin(pos, length()); ++p)
    if (m_cells.at(p).kind != Trail) ++index;
  return index;
}

int TxMaskedText::positionAt(int index) const {
  int counted = 0;
  for (int p = 0; p < length(); ++p) {
    if (m_cells.at(p).kind == Trail) continue;
    if (counted == index) return p;
    ++counted;
  }
  // An index behind the last character, or a negative one, ends here.
  return length();
}

bool TxMaskedText::isCaretPosition(int pos) const {
  if (pos == length()) return true;
  return m_mask.isEditable(pos) && m_cells.at(pos).kind != Trail;
}

int TxMaskedText::caretAtOrAfter(int pos) const {
  for (int p = qMax(pos, 0); p < length(); ++p)
    if (isCaretPosition(p)) return p;
  return length();
}

int TxMaskedText::caretBefore(int pos) const {
  for (int p = qMin(pos, length()) - 1; p >= 0; --p)
    if (isCaretPosition(p)) return p;
  return -1;
}

int TxMaskedText::lastCaret() const {
  const int p = caretBefore(length());
  return p < 0 ? length() : p;
}

// Tries the slot first, then the literals just passed, then the next literal group. In "9999.99" a
// "." typed at position 2 moves the caret to 5 and leaves positions 2 and 3 as they were.
TxMaskedText::Input TxMaskedText::typeChar(QChar c, int& caret) {
  const int at = caretAtOrAfter(caret);
  if (at >= length() || c.isSurrogate()) return Input::Refused;
  const int w = charWidth(c);
  // The slot has the first say, so a "-" goes into a "#" position even when a "-" literal is near.
  if (w == 1 ? m_mask.acceptsSingle(at, c) : m_mask.acceptsDouble(at)) {
    put(at, c, true);
    caret = caretAtOrAfter(at + w);
    return Input::Accepted;
  }
  if (w != 1) return Input::Refused;
  // The literal the caret has just passed: typing it again changes nothing.
  for (int p = at - 1; p >= 0 && !m_mask.isEditable(p); --p) {
    if (!m_mask.slot(p).trail && m_mask.slot(p).literal == c) {
      caret = at;
      return Input::Jumped;
    }
  }
  // A literal of the next group of literals: the caret goes behind it.
  int p = at + 1;
  while (p < length() && m_mask.isEditable(p)) ++p;
  for (; p < length() && !m_mask.isEditable(p); ++p) {
    if (!m_mask.slot(p).trail && m_mask.slot(p).literal == c) {
      // Any literals left in the group are skipped too, as the caret only rests on editable
      // positions.
      caret = caretAtOrAfter(p + 1);
      return Input::Jumped;
    }
  }
  return Input::Refused;
}

void TxMaskedText::blank(int from, int to) {
  for (int p = qMax(from, 0); p < qMin(to, length()); ++p) clearCell(p);
}

int TxMaskedText::backspace(int caret) {
  // Literals and second bytes are stepped over: from position 5 of "9999.99" position 3 is blanked
  // and returned.
  const int p = caretBefore(caret);
  if (p < 0) return caret;
  clearCell(p);
  return p;
}

void TxMaskedText::deleteAt(int caret) {
  // Nothing moves up to close the gap; the characters behind keep their positions.
  if (caret < length() && m_mask.isEditable(caret)) clearCell(caret);
}

int TxMaskedText::paste(const QString& value, int caret) {
  auto acceptsAt = [this](int pos, QChar c) {
    return charWidth(c) == 1 ? m_mask.acceptsSingle(pos, c) : m_mask.acceptsDouble(pos);
  };
  int pos = caret;
  int vi = 0;
  while (pos < length() && vi < value.size()) {
    const TxEditMask::Slot& s = m_mask.slot(pos);
    const QChar c = value.at(vi);
    if (s.kind == TxEditMask::SlotKind::Literal) {
      if (!s.trail) {
        int next = pos + 1;
        while (next < length() && !m_mask.isEditable(next)) ++next;
        // Pasting "2024-01-02" into "9999.99.99" drops each "-" at a "." because the digit behind
        // would refuse it. In "20240102" the "0" is kept for that digit.
        if (c == s.literal || next >= length() || !acceptsAt(next, c)) ++vi;
      }
      ++pos;
      continue;
    }
    ++vi;
    if (c.isHighSurrogate() && vi < value.size() && value.at(vi).isLowSurrogate()) ++vi;
    if (!c.isSurrogate() && acceptsAt(pos, c)) {
      put(pos, c, true);
      pos += charWidth(c);
    } else {
      // A refused character still uses up its position and wipes what stood there, so the
      // following characters stay aligned.
      clearCell(pos);
      ++pos;
    }
  }
  return caretAtOrAfter(pos);
}

int TxMaskedText::firstInvalid() const {
  for (int p = 0; p < length(); ++p) {
    if (!m_mask.isEditable(p) || !m_mask.slot(p).required) continue;
    const Cell& c = m_cells.at(p);
    // The Lead cell before it was already looked at, and one two-byte character fills both
    // required positions.
    if (c.kind == Trail) continue;
    const QChar shown = c.kind == Blank ? m_mask.blankChar() : c.ch;
    // A typed character equal to the blank character counts as missing too, even under "C".
    if (shown == m_mask.blankChar()) return p;
    if (shown == QLatin1Char(' ') && m_mask.slot(p).kind != TxEditMask::SlotKind::AnyChar) return p;
  }
  return -1;
}

bool TxMaskedText::validate(int* badPos) const {
  const int bad = firstInvalid();
  // Written on success as well, as -1.
  if (badPos) *badPos = bad;
  return bad < 0;
}
