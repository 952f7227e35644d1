#pragma once
// TFormKVScope45 (" 범위설정"): the issue-date range and the e-tax option of
// the tax-document list. The date mode is not remembered; the e-tax option
// is ([KVScope45] SCOPE of KVSTRING.INI).
#include <QDialog>

#include "tax/uKVTaxListOps.h"

class QRadioButton;
class QPushButton;
class TxEdit;

class TFormKVScope45 : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVScope45(QWidget* parent = nullptr);

  // The choice as typed (valid after an OK close).
  TTaxScope45 scope() const;

  QRadioButton* RadioButton[4] = {};   // 일별, 월별, 기간별, 지정안함
  QRadioButton* RadioButtonS[3] = {};  // the e-tax options
  TxEdit* EditDay = nullptr;
  TxEdit* EditMonth = nullptr;
  TxEdit* EditFrom = nullptr;
  TxEdit* EditTo = nullptr;
  QPushButton* BitBtnOk = nullptr;      // "설정[F12]"
  QPushButton* BitBtnCancel = nullptr;  // "취소[Esc]"

 public slots:
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void showMode(int mode);
  bool m_closed = false;
};
