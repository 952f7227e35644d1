#pragma once
// The text model behind TxEdit, without any widget.
//
// A TextFormat decides how an edit field behaves:
//  - empty: plain text;
//  - a text containing ",999": an amount field, formatted right to left
//    (xFormatNumericDisplay) whenever its text is set and when it is left;
//  - anything else: an edit mask in the masked-edit syntax:
//      0 required digit      9 optional digit    # optional digit, sign or blank
//      L required letter     l optional letter
//      A required letter/digit               a optional letter/digit
//      C required character  c optional character
//      \ the next character is a literal     _ a literal blank
//      ! blanks of a short value go in front  > upper case  < lower case  <> no case
//      every other character is a literal ("/" and ":" stay as they are);
//    an optional second field ";0" leaves the literals out of the value, an
//    optional third field names the blank character ("9999.99.99;1;_").
//
// Positions count CP949 bytes, as every width of this system does: an ASCII
// character takes one position, a Korean syllable (any other character)
// two. A two-byte character needs two neighbouring positions of the same
// class among L/l, A/a and C/c and is never split at the end of the mask.
// Positions are 0-based here.

#include <QChar>
#include <QString>
#include <QVector>

enum class TxTextFormatKind { Plain, Numeric, Masked };

// Which mode a TextFormat selects.
TxTextFormatKind xTextFormatKind(const QString& format);

// The amount rule of the edit field: the digits of the value placed right to
// left through the format ("9" takes a digit, "," "." "-" are copied, other
// characters skipped, the walk stops with the last digit), a "-" in front
// when the trimmed value starts with "-", padded on the left with blanks to
// the length of the untrimmed format (a longer result keeps its first
// characters). Unlike xFormatNumberMask a value without digits gives only
// blanks, so an emptied amount field stays blank.
QString xFormatNumericDisplay(const QString& value, const QString& format);

// The parsed edit mask.
class TxEditMask {
 public:
  enum class SlotKind : quint8 { Literal, Digit, DigitOrSign, Letter, LetterOrDigit, AnyChar };
  enum class CharCase : quint8 { Normal, Upper, Lower };

  struct Slot {
    SlotKind kind = SlotKind::Literal;
    bool required = false;
    CharCase charCase = CharCase::Normal;
    QChar maskChar;      // the mask character (lower case for L/A/C pairs)
    QChar literal;       // for literals: the character shown
    bool trail = false;  // second position of a two-byte literal
  };

  TxEditMask() = default;
  explicit TxEditMask(const QString& mask);

  const QString& source() const { return m_source; }
  bool isEmpty() const { return m_slots.isEmpty(); }
  int length() const { return int(m_slots.size()); }
  bool keepLiterals() const { return m_keepLiterals; }
  QChar blankChar() const { return m_blank; }
  bool blanksInFront() const { return m_blanksInFront; }

  const Slot& slot(int pos) const { return m_slots.at(pos); }
  bool isEditable(int pos) const { return pos >= 0 && pos < length() && m_slots.at(pos).kind != SlotKind::Literal; }

  // Whether the one-byte character c may stand at pos (case not applied).
  bool acceptsSingle(int pos, QChar c) const;
  // Whether a two-byte character may take pos and pos + 1.
  bool acceptsDouble(int pos) const;
  // c in the case the slot asks for.
  QChar applyCase(int pos, QChar c) const;

 private:
  QString m_source;
  QVector<Slot> m_slots;
  bool m_keepLiterals = true;
  QChar m_blank = QLatin1Char(' ');
  bool m_blanksInFront = false;
};

// The content of a masked field: one cell per position.
class TxMaskedText {
 public:
  enum class Input { Accepted, Jumped, Refused };

  TxMaskedText() = default;
  explicit TxMaskedText(const TxEditMask& mask);

  const TxEditMask& mask() const { return m_mask; }
  int length() const { return m_mask.length(); }

  // A new mask; the current value (as Text reads it) is fitted again.
  void setMask(const TxEditMask& mask);

  // Fits a value into the mask: literals placed (a value character equal
  // to the literal at that place is taken as that literal when literals
  // are kept), every other character put into the next editable position
  // as it is, missing positions blank. No validation: any value is taken.
  // With "!" the value is fitted from the right.
  void setText(const QString& value);

  // The value: blanks as spaces, literals left out unless they are kept.
  QString text() const;
  // What the field shows: blanks as the blank character, literals in place.
  QString displayText() const;
  // The shown characters of the positions [from, to).
  QString displayRange(int from, int to) const;

  // Position <-> index into displayText(). A two-byte character is one
  // QChar on two positions.
  int displayIndex(int pos) const;
  int positionAt(int index) const;

  // Caret positions are editable positions that do not hold the second
  // byte of a character, or length() (behind the last position).
  bool isCaretPosition(int pos) const;
  int caretAtOrAfter(int pos) const;  // length() when none
  int caretBefore(int pos) const;     // -1 when none
  int firstCaret() const { return caretAtOrAfter(0); }
  int lastCaret() const;  // the last editable one

  // The character typed at caret. Accepted: placed, caret moved to the next
  // caret position. Jumped: c is the literal that follows the caret's
  // group, the caret moves behind it (or c is the literal just passed and
  // nothing happens). Refused: nothing changes.
  Input typeChar(QChar c, int& caret);

  // Blanks the editable positions of [from, to), widened so that no
  // two-byte character is cut.
  void blank(int from, int to);
  // Backspace without a selection: blanks the editable position before the
  // caret and returns it (the caret itself when there is none).
  int backspace(int caret);
  // Delete without a selection: blanks the position at the caret.
  void deleteAt(int caret);

  // Pasting: fills positions one by one from caret; a pasted character
  // equal to a literal, or one that a literal's following position would
  // refuse, is taken by that literal; an editable position takes the next
  // character or, when the mask refuses it, a blank. Returns the caret
  // behind the last filled position.
  int paste(const QString& value, int caret);

  // First required position ("0", "L", "A", "C") that holds a blank (or a
  // space, except under "C"); -1 when the value is fine.
  int firstInvalid() const;
  bool validate(int* badPos = nullptr) const;

 private:
  enum CellKind : quint8 { Blank, Single, Lead, Trail };
  struct Cell {
    QChar ch;
    CellKind kind = Blank;
  };

  void reset();
  void clearCell(int pos);                 // blanks pos and the other half of its character
  bool put(int pos, QChar c, bool check);  // places c (and its second byte); false when it does not fit
  int charWidth(QChar c) const;

  TxEditMask m_mask;
  QVector<Cell> m_cells;
};
