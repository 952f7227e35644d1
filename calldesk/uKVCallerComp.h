#pragma once
// TFormKVCallerComp: " 일괄삭제", deleting the calls of a period from the
// current log ("T") or the older log (any other choice).
#include <QDialog>

class QPushButton;
class TxEdit;

class TFormKVCallerComp : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVCallerComp(QWidget* parent = nullptr);

  QString TableChoice = QStringLiteral("T");
  TxEdit* EditStart = nullptr;  // 시작일자, "9999.99.99"
  TxEdit* EditEnd = nullptr;    // 종료일자
  QPushButton* ButtonOk = nullptr;
  QPushButton* ButtonCancel = nullptr;

  // "확인[F12]": deletes the period and closes with OK. The rows deleted.
  int DeleteRange();
  int Deleted = 0;

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};
