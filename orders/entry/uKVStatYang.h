#pragma once
// " 양력/음력구분": asks whether a date (a birthday, an anniversary) is solar,
// lunar or not known. The result fits the 2-byte calendar-kind fields.
#include <QDialog>

#include "shell/xSideDialogs.h"

class QButtonGroup;
class QPushButton;
class QRadioButton;

class TFormKVStatYang : public QDialog, public IxKVStatYang {
  Q_OBJECT
 public:
  explicit TFormKVStatYang(QWidget* parent = nullptr);

  // "양" (양력), "음" (음력) or two blanks (모름) for a button index 0..2.
  static QString KindOfChoice(int choice);

  // Set by "선택[F12]": the kind of the selected button; empty before.
  QString Result;
  QString calendarKind() const override { return Result; }

  QRadioButton* RadioSolar = nullptr;    // 양력
  QRadioButton* RadioLunar = nullptr;    // 음력
  QRadioButton* RadioUnknown = nullptr;  // 모름
  QButtonGroup* Choice = nullptr;
  QPushButton* ButtonOK = nullptr;      // 선택[F12]
  QPushButton* ButtonCancel = nullptr;  // 취소[Esc]

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  void choose();
};
