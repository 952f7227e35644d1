#pragma once
// TxEdit: the single-line edit field of every form.
//
// A QLineEdit with these additions:
//  - KeyEnter: Enter moves the focus to the next control (on by default);
//    KeyArrow: Up/Down move it to the previous/next control (on by default).
//  - TextFormat (see xEditMask.h): empty for plain text, a ",999" format for
//    a right-aligned amount field, anything else an edit mask whose
//    positions count CP949 bytes. In mask mode every edit goes through the
//    mask model; MaxLength stays the mask length.
//  - Yellow background while the field has the focus, its text selected
//    or not (when its colour is white or the window colour); white again
//    when the focus leaves.
//  - Esc in mask mode restores the value the field had when the focus
//    arrived (Reset) and is taken by the field while its text is modified.
//  - Text CP949 cannot hold (emoji, ...) is refused where it is typed,
//    pasted or committed by the input method, with a message; the text
//    stays as it was. MaxLength counts CP949 bytes.
//  - ImeMode becomes input-method hints (a Linux input method cannot be
//    forced into Hangul mode).
//
// text()/setText()/clear()/maxLength()/setMaxLength() follow the field's
// rules; call them on a TxEdit (QLineEdit's own versions of these names
// are not virtual). displayText() is what the field shows.

#include <QColor>
#include <QLineEdit>

#include "widgets/xEditMask.h"

class TxEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(bool keyEnter READ keyEnter WRITE setKeyEnter)
  Q_PROPERTY(bool keyArrow READ keyArrow WRITE setKeyArrow)
  Q_PROPERTY(bool autoSelect READ autoSelect WRITE setAutoSelect)
  Q_PROPERTY(QString textFormat READ textFormat WRITE setTextFormat)
  Q_PROPERTY(QString text READ text WRITE setText USER true)
  Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)
  Q_PROPERTY(QColor color READ color WRITE setColor)

 public:
  enum class CharCase { Normal, Upper, Lower };
  // Hangul: names and addresses (the input method is asked for Korean);
  // Alpha: codes and numbers (Latin preferred); Disable: no input method.
  enum class ImeMode { DontCare, Hangul, Alpha, Disable };

  explicit TxEdit(QWidget* parent = nullptr);
  ~TxEdit() override;

  // The message shown when a masked value does not validate.
  static QString validateErrorMessage();
  // The message shown when typed or pasted text holds characters CP949
  // cannot hold (those characters are named in it).
  static QString refusedTextMessage(const QString& characters);

  bool keyEnter() const { return m_keyEnter; }
  void setKeyEnter(bool on) { m_keyEnter = on; }
  bool keyArrow() const { return m_keyArrow; }
  void setKeyArrow(bool on) { m_keyArrow = on; }
  bool autoSelect() const { return m_autoSelect; }
  void setAutoSelect(bool on) { m_autoSelect = on; }

  QString textFormat() const { return m_format; }
  void setTextFormat(const QString& format);
  TxTextFormatKind formatKind() const { return m_kind; }
  bool isMasked() const { return m_kind == TxTextFormatKind::Masked; }
  const TxMaskedText& maskedText() const { return m_masked; }

  // Plain and amount fields: the shown text. Mask fields: blanks as
  // spaces, literals left out when the mask does not keep them (an empty
  // "9999.99.99" field reads "    .  .  ").
  QString text() const;

  // In bytes; 0 means no limit. Mask fields keep the mask length.
  int maxLength() const;
  void setMaxLength(int bytes);

  CharCase charCase() const { return m_charCase; }
  void setCharCase(CharCase c) { m_charCase = c; }
  ImeMode imeMode() const { return m_imeMode; }
  void setImeMode(ImeMode mode);
  // A non-null character hides the text.
  void setPasswordChar(QChar c);

  // The background colour (white after construction); yellow while
  // focused as described above.
  QColor color() const { return m_color; }
  void setColor(const QColor& c);

  // Whether the user may change the text now (mask mode asks before
  // every edit).
  virtual bool editCanModify() const { return true; }
  // When the text was modified: the saved value back, modified cleared.
  virtual void reset();
  // Mask fields: false and the first bad position when a required
  // position is blank. Other fields are always valid.
  virtual bool validate(int* badPos = nullptr) const;
  // A beep and the message.
  virtual void validateError();
  // Mask fields whose text was modified and does not validate: the focus
  // comes back, the caret goes to the bad position, validateError().
  virtual void validateEdit();

  // Clipboard operations that follow the field's rules.
  void copyToClipboard();
  void cutToClipboard();
  void pasteFromClipboard();
  void deleteSelection();

  // The preferred input language follows ImeMode.
  using QLineEdit::inputMethodQuery;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 public slots:
  // Plain: as given; amount: through xFormatNumericDisplay; mask: fitted
  // into the mask. Clears the modified flag; the value becomes the one
  // Esc restores. (Slots, so that connections by name reach these.)
  void setText(const QString& value);
  void clear();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  class Validator;

  // Text checks shared by typing, pasting and the input method. Returns
  // false (after the message) when CP949 cannot hold the text.
  bool checkEncodable(const QString& text);
  QString applyCharCase(const QString& text) const;
  // Plain and amount fields: inserts what fits of text at the caret.
  bool insertPlain(const QString& text, bool truncate);
  // Before `bytes` are inserted into a full field whose value stands
  // right-aligned behind leading blanks: as many of those blanks as the
  // insertion needs go (the caret stays on the value's side of them).
  void makeRoomInPadding(int bytes);

  // Mask mode.
  void maskedKey(QKeyEvent* e);
  void maskedType(const QString& text);
  void maskedPaste(const QString& text);
  void pasteText(const QString& text);
  int caretPosition() const;
  void selectionPositions(int& from, int& to) const;
  void showMasked(int caret, int anchor = -1);
  void commitMasked(int caret, const QString& shownBefore);
  void onTextChanged();
  void applyNumericFormat();

  void updateInputHints();
  void applyColor();

  QString m_format;
  TxTextFormatKind m_kind = TxTextFormatKind::Plain;
  TxMaskedText m_masked;
  QString m_saved;
  int m_maxLength = 0;
  bool m_keyEnter = true;
  bool m_keyArrow = true;
  bool m_autoSelect = true;
  bool m_reentry = false;
  bool m_entered = false;  // entered and not yet left (window switches aside)
  bool m_updating = false;
  CharCase m_charCase = CharCase::Normal;
  ImeMode m_imeMode = ImeMode::Hangul;
  QColor m_color = QColor(Qt::white);
  Validator* m_validator = nullptr;
};
