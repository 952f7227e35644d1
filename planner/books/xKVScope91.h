#pragma once
// " 예금관리 범위설정": the period of the bank book's period list (a day, a
// month or a period) and a description, blank for all. After exec() the
// caller reads ScopeKind (0 when closed without "설정[F12]"), DateFrom,
// DateTo and Description.
#include <QDialog>
#include <QString>

class QPushButton;
class QRadioButton;
class TxEdit;

class TFormKVScope91 : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVScope91(QWidget* parent = nullptr);

  int ScopeKind = 0;
  QString DateFrom;
  QString DateTo;
  QString Description;

  QRadioButton* RadioDay = nullptr;     // "일  별"
  QRadioButton* RadioMonth = nullptr;   // "월  별"
  QRadioButton* RadioPeriod = nullptr;  // "기간별"
  TxEdit* EditDay = nullptr;
  TxEdit* EditMonth = nullptr;
  TxEdit* EditFirst = nullptr;
  TxEdit* EditLast = nullptr;
  TxEdit* EditDescription = nullptr;
  QPushButton* LabelDescription = nullptr;  // "*적   요"
  QPushButton* ButtonOK = nullptr;          // "설정[F12]"
  QPushButton* ButtonCancel = nullptr;      // "취소[Esc]"

  // The pick list "KVB022" into the description field.
  bool PickDescription();
  // "설정[F12]".
  void Confirm();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  void done(int r) override;

 private:
  void kindChanged();
};
