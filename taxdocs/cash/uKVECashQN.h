#pragma once
// TFormKVECashQN (" 현금영수증"): sends the waiting cash receipts to the
// approval server, checks the shop's merchant registration and keeps its
// business number. Made by the list screen with its mark (or filter), and
// by the main menu with the property "InfoMode" "1" (the registration tab,
// no sending). The work is ECashSender's and ECashAuthorization's.
#include <QDialog>
#include <memory>
#include <optional>

#include "platform/xbase/Expression.h"
#include "cash/CashReceiptAuthorizer.h"
#include "cash/ECashAuthorization.h"
#include "tables/uLibKV.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class TColumnColorDelegate;
class TxEdit;
class xTableModel;

class TFormKVECashQN : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVECashQN(QWidget* parent = nullptr,
                          std::unique_ptr<CashReceiptAuthorizer> library = xRcptAuthLibrary());
  ~TFormKVECashQN() override;

  // The list screen's selection: its mark and the number of marked rows, its
  // extra filter and whether that filter is on.
  void setTargets(const QString& mark, int markCount, const std::optional<xbase::Condition>& extra, bool extraOn);

  // "QN로 전송[F5]".
  void SendClick();
  // "가맹점등록 확인".
  void CheckECashMerchant();
  // "회원정보저장".
  void SaveMerchantNo();
  bool sending() const { return m_busy; }
  ECashAuthorization& authorization() { return m_auth; }
  xDataSet& table() { return m_kvecash; }

  QTabWidget* PageControl1 = nullptr;
  QTableView* DBGrid1 = nullptr;
  QLabel* LabelQuery = nullptr;
  QLabel* LabelCount = nullptr;
  QPushButton* SpeedButtonSend = nullptr;  // "QN로 전송[F5]"
  TxEdit* xEditECashNo = nullptr;
  QPushButton* SpeedButtonCheck = nullptr;     // "가맹점등록 확인"
  QPushButton* SpeedButtonLoginRep = nullptr;  // "회원정보저장"
  QLabel* LabelMsg = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 public slots:
  void done(int r) override;
  void reject() override;

 private:
  void filterTargets();
  void paintIndexColumn();
  bool infoMode() const;

  std::unique_ptr<CashReceiptAuthorizer> m_library;
  ECashAuthorization m_auth;
  xDataSet m_kvecash;
  xTableModel* m_model = nullptr;
  TColumnColorDelegate* m_colors = nullptr;
  QString m_mark;
  int m_markCount = 0;
  std::optional<xbase::Condition> m_extra;
  bool m_extraOn = false;
  bool m_busy = false;
  bool m_shown = false;
};
