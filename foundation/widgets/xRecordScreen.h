#pragma once
// TxRecordScreen: the frame of a master screen that shows one row of a table
// at a time (the customer master, the company master). It keeps the field
// edits and their labels by field name, builds the head row (the number
// edit, the sort caption, the position and the navigator) and routes the
// keys, focus changes and label clicks of the fields to the screen. What
// the keys and fields do stays the screen's own.
#include <QHash>
#include <QString>
#include <QWidget>
#include <vector>
#include <functional>
#include <initializer_list>
#include <utility>

class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TxEdit;

class TxRecordScreen : public QWidget {
  Q_OBJECT
 public:
  TxEdit* edit(const QString& field) const { return m_edits.value(field); }
  QLabel* label(const QString& field) const { return m_labels.value(field); }

  QLabel* LabelSortCaption = nullptr;
  QLabel* LabelSortName = nullptr;
  QLabel* LabelPosition = nullptr;
  QPushButton* NavFirst = nullptr;
  QPushButton* NavPrior = nullptr;
  QPushButton* NavNext = nullptr;
  QPushButton* NavLast = nullptr;
  QPushButton* NavRefresh = nullptr;

 protected:
  // A long-lived tool window that stays on top, named `name`, with the
  // caption `caption` in the shop's font. Edits are named `editPrefix` +
  // field and are at least as wide as their bytes, up to `widestEdit`
  // characters.
  TxRecordScreen(QWidget* owner, const char* name, const char* caption, const QString& editPrefix, int widestEdit);

  TxEdit* makeEdit(const QString& field, int maxBytes, const QString& format = QString());
  QLabel* makeLabel(const QString& field, const QString& text, bool clickable = false);
  // Every labelled field with its caption as the clerk reads it ("*직    책"
  // gives "직책"), in field order: what a change made elsewhere is told by.
  std::vector<std::pair<QString, QString>> fieldCaptions() const;
  // The head row: "관리번호" with the number edit, the sort caption and name,
  // the position and the five navigator buttons (calling move 0..4).
  QHBoxLayout* makeHeadRow(const QString& numberField);
  QString fieldOf(QObject* o) const;
  // The screen's column: the head row of `numberField` over `body`, the row
  // that takes the groups of fields.
  QVBoxLayout* makeFrame(const QString& numberField, QHBoxLayout*& body);
  // Once every control is made: each control that takes the focus hands its
  // keys to the screen first; the screen's first size.
  void finishUi(int width, int height);

  // A button of the rows under the fields: where it is kept, its caption,
  // its tip, its object name and what a click does.
  struct RecordButton {
    QPushButton** button;
    const char* caption;
    const char* hint;
    const char* name;
    std::function<void()> click;
  };
  // One row of buttons, made and wired (those with a click) in the given
  // order, added to `top`.
  void addButtonRow(QVBoxLayout* top, std::initializer_list<RecordButton> buttons);
  // While an entry is typed: Alt+M goes to the memo (`memo`), F12 and Esc
  // press `save` and `cancel`. False for any other key.
  bool entryKey(const QKeyEvent* e, const std::function<void()>& memo, QPushButton* save, QPushButton* cancel);
  // While browsing: the function keys of `keys` press their buttons (a
  // disabled one does nothing). False for any other key.
  bool browseKey(const QKeyEvent* e, std::initializer_list<std::pair<int, QPushButton*>> keys);

  // True while the screen browses (no entry is typed).
  virtual bool browsing() const = 0;
  // A key of the screen or of a field; true when it was used up.
  virtual bool handleKey(QObject* watched, QKeyEvent* e) = 0;
  virtual void fieldLeft(const QString& field) = 0;
  virtual void fieldEntered(const QString& field) = 0;
  virtual void labelClicked(const QString& field) = 0;
  // 0 first, 1 prior, 2 next, 3 last, 4 refresh.
  virtual void move(int how) = 0;

  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

  QHash<QString, TxEdit*> m_edits;
  QHash<QString, QLabel*> m_labels;

 private:
  QString m_editPrefix;
  int m_widestEdit;

 protected:
  // The field of the head row's number edit.
  QString m_numberField;
};
