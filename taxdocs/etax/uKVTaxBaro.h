#pragma once
// TFormKVTaxBaro (" 전자세금계산서"): sends the tax documents waiting for
// the e-tax service, checks which were issued, keeps the shop's membership
// at the service, shows the balance, unit costs and certificate expiry and
// opens the service's pages.
//
// Three uses: the main window's long-lived instance, which the tax-document
// list fills through IxTaxBaroInputs and shows without waiting; the sign-up
// instance of the main menu, run with exec() after its property "InfoMode"
// is set to "1" (it opens on the membership page, sending and the state
// check off, F5 does nothing); and DeleteBaroInvoice (etax/ETaxSender.h),
// which the list reaches without a window.
//
// The work is ETaxSender's and ETaxAccount's; the form reads its boxes and
// shows what they give. Every call to the service runs under the wait cursor.
#include <QDialog>
#include <QStringList>

#include "etax/ETaxAccount.h"
#include "etax/ETaxSettings.h"
#include "receivers/xTaxBaroInputs.h"
#include "tables/uLibKV.h"

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class TColumnColorDelegate;
class TxEdit;
class xTableModel;

class TFormKVTaxBaro : public QDialog, public IxTaxBaroInputs {
  Q_OBJECT
 public:
  explicit TFormKVTaxBaro(QWidget* parent = nullptr);
  ~TFormKVTaxBaro() override;

  void setBaroInputs(const TTaxBaroInputs& inputs) override;

  // The buttons' and menu's work (also reached by tests).
  void SendClick();          // "바로빌로 전송[F5]"
  void StateCheckClick();    // "상태확인[F8]"
  void NotIssuedClick();     // grid menu "&1. 발행안함 ..."
  void MemberCheckClick();   // "가입여부확인"
  void SignUpClick();        // "신규회원가입"
  void MemberChangeClick();  // "회원정보수정"
  void BalanceClick();       // "여기를 클릭하면 현재 잔액을 보여줍니다"
  void CertificateClick();   // "여기를 클릭하면 만료일을 보여줍니다"
  void OpenPage(TBaroPage page);

  bool infoMode() const;
  xDataSet& table() { return m_head; }
  const QStringList& statementTemplate() const { return m_template; }

  QTabWidget* PageControl1 = nullptr;
  QTableView* DBGrid1 = nullptr;
  QLabel* LabelQuery = nullptr;
  QLabel* LabelCount = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QPushButton* SpeedButtonSend = nullptr;   // "바로빌로 전송[F5]"
  QPushButton* SpeedButtonLink = nullptr;   // "연동문서함[F6]"
  QPushButton* SpeedButtonSales = nullptr;  // "매출보관함[F7]"
  QPushButton* SpeedButtonState = nullptr;  // "상태확인[F8]"
  QPushButton* SpeedButtonClose = nullptr;  // "닫기[Esc]"

  TxEdit* xEditETaxNo = nullptr;
  TxEdit* xEditETaxComp = nullptr;
  TxEdit* xEditETaxName = nullptr;
  TxEdit* xEditETaxPost = nullptr;
  TxEdit* xEditETaxAddr1 = nullptr;
  TxEdit* xEditETaxAddr2 = nullptr;
  TxEdit* xEditETaxUp = nullptr;
  TxEdit* xEditETaxJong = nullptr;
  TxEdit* xEditETaxTel1 = nullptr;
  TxEdit* xEditETaxTel2 = nullptr;
  TxEdit* xEditETaxContact = nullptr;
  TxEdit* xEditETaxJumin = nullptr;
  TxEdit* xEditETaxMobile = nullptr;
  TxEdit* xEditETaxEMail = nullptr;
  TxEdit* xEditETaxID = nullptr;
  TxEdit* xEditETaxPW = nullptr;
  QPushButton* SpeedButtonMember = nullptr;  // "가입여부확인"
  QPushButton* SpeedButtonSignUp = nullptr;  // "신규회원가입"
  QPushButton* SpeedButtonChange = nullptr;  // "회원정보수정"
  QCheckBox* CheckBoxPW = nullptr;           // "패스워드 변경"

  QPushButton* SpeedButtonBalance = nullptr;
  QPushButton* SpeedButtonCharge = nullptr;
  QPushButton* SpeedButtonHome = nullptr;
  QLabel* LabelBalance = nullptr;
  QLabel* LabelCost1 = nullptr;
  QLabel* LabelCost2 = nullptr;
  QLabel* LabelCount1 = nullptr;
  QLabel* LabelCount2 = nullptr;
  QLabel* LabelCount3 = nullptr;

  QPushButton* SpeedButtonExpire = nullptr;
  QPushButton* SpeedButtonCert = nullptr;
  QPushButton* SpeedButtonSeal = nullptr;
  QLabel* LabelExpire = nullptr;

  QCheckBox* CheckBoxEtc1 = nullptr;
  QCheckBox* CheckBoxEtc2 = nullptr;
  QCheckBox* CheckBoxFile = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 public slots:
  void done(int r) override;
  void reject() override;

 private:
  void buildSendPage();
  void buildMemberPage();
  void buildBalancePage();
  void buildCertificatePage();
  void buildOptionsPage();
  void loadBoxes();
  ETaxSettings boxes() const;
  void setAccountBoxesOpen(bool open);
  void setPasswordBoxOpen(bool open);
  void applyTargets();
  void paintIndexColumn();
  void applyRights();
  void refreshGrid();
  void closeTables();

  QString m_root;
  ETaxSettings m_loaded;
  TTaxBaroInputs m_inputs;
  QStringList m_template;
  xDataSet m_head;
  xDataSet m_lines;
  xTableModel* m_model = nullptr;
  TColumnColorDelegate* m_colors = nullptr;
  bool m_busy = false;
  bool m_shown = false;
  bool m_closing = false;
};
