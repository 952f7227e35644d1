#pragma once
// The date part of the range dialogs: the radio buttons "일  별", "월  별",
// "기간별" (and "전  체" where the dialog offers everything), an edit for the
// day, one for the month and two for the period. Only the chosen kind's
// edits show. The dialog keeps its captions, its other fields and what its
// confirmation makes of the choice. TxRangeDialog is the frame of such a
// dialog.
#include <QDialog>
#include <QString>
#include <functional>

class QEvent;
class QGridLayout;
class QKeyEvent;
class QGroupBox;
class QObject;
class QPushButton;
class QShowEvent;
class QRadioButton;
class QWidget;
class TxEdit;

struct TxDateRangeBox {
  QRadioButton* RadioDay = nullptr;
  QRadioButton* RadioMonth = nullptr;
  QRadioButton* RadioPeriod = nullptr;
  QRadioButton* RadioAll = nullptr;  // only with `withAll`
  TxEdit* EditDay = nullptr;
  TxEdit* EditMonth = nullptr;
  TxEdit* EditFrom = nullptr;
  TxEdit* EditTo = nullptr;

  // Lays the radios (row 0) and the edits (row 1) into `group`'s grid. The
  // edits belong to `dialog`, which watches them; Enter does not move on by
  // itself. They start at today, this month and the first of the month to
  // today, with the day chosen.
  void build(QWidget* dialog, QGroupBox* group, bool withAll);
  // Shows the chosen kind's edits; with `focus`, its first edit takes the
  // focus with its text selected (none for everything).
  void showKind(bool focus);
  // Enter in a date edit: the period's start moves to its end (selected
  // with `selectEnd`), the others to `next`. True when the key was used.
  bool enter(QObject* watched, QWidget* next, bool selectEnd);
  // The same from the dialog's event filter: true when `e` is Enter or
  // Return in a date edit and was used.
  bool dateEnter(QObject* watched, QEvent* e, QWidget* next, bool selectEnd);
  // The keys of a range dialog: F12 confirms, Esc rejects. True when taken.
  static bool dialogKey(QDialog* dialog, QKeyEvent* e, const std::function<void()>& confirm);
};

// The date part of the book and change-log range dialogs: the radios in a
// row over the four edits in a row, all `group`'s own, the edits typed in
// Latin letters and starting as TxDateRangeBox's do, with the day chosen.
// What a kind, Enter and the keys do is the dialog's.
struct TxDayMonthPeriod {
  QRadioButton* RadioDay = nullptr;     // "일  별"
  QRadioButton* RadioMonth = nullptr;   // "월  별"
  QRadioButton* RadioPeriod = nullptr;  // "기간별"
  TxEdit* EditDay = nullptr;
  TxEdit* EditMonth = nullptr;
  TxEdit* EditFirst = nullptr;
  TxEdit* EditLast = nullptr;

  void buildDates(QGroupBox* group);
  // Shows the chosen kind's edits; returns the first of them.
  TxEdit* showDates() const;
};

// A range dialog (" 범위설정") over the date part: its place kept under its
// key, the day's edit chosen at every show, F12 confirms, Esc cancels.
class TxRangeDialog : public QDialog, public TxDateRangeBox {
  Q_OBJECT
 public:
  QPushButton* BitBtnOK = nullptr;      // "설정[F12]"
  QPushButton* BitBtnCancel = nullptr;  // "취소[Esc]"

  virtual void Confirm() = 0;

 public slots:
  void done(int r) override;

 protected:
  TxRangeDialog(QWidget* parent, const char* name, const QString& placeKey);
  // The kind chosen: 1 a day, 2 a month, 3 a period, 4 everything, with
  // the day or month in `first` or the period in `first` and `second`.
  int chosenKind(QString& first, QString& second) const;

  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QString m_placeKey;
};
