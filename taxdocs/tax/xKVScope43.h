#pragma once
// TFormKVScope43 (" 범위설정"): the period, company, issue and detail
// choices of the tax-document issue lists. The company mode, the issue
// option and (when details are allowed) the detail option are remembered
// in [KVScope43] of KVSTRING.INI; the date mode is not.
#include <QDialog>

#include "tax/uKVTaxListOps.h"

class QRadioButton;
class QPushButton;
class TxEdit;

class TFormKVScope43 : public QDialog {
  Q_OBJECT
 public:
  // allowDetails: the period list; the per-company list prints no details
  // and hands the current document's company and registration number.
  TFormKVScope43(bool allowDetails, const QString& company, const QString& bizNo, QWidget* parent = nullptr);

  // The choice; DateMode 0 when the dialog was cancelled.
  TTaxScope43 scope() const;

  QRadioButton* RadioButton[3] = {};   // 일별, 월별, 기간별
  QRadioButton* RadioButtonF[3] = {};  // company mode
  QRadioButton* RadioButtonS[3] = {};  // issue option
  QRadioButton* RadioButtonP[2] = {};  // detail option
  TxEdit* EditDay = nullptr;
  TxEdit* EditMonth = nullptr;
  TxEdit* EditFrom = nullptr;
  TxEdit* EditTo = nullptr;
  TxEdit* EditCompany = nullptr;
  TxEdit* EditBizNo = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;

 public slots:
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  bool m_allowDetails;
  QString m_company, m_bizNo;
  bool m_closed = false;
};
