#pragma once
// " 이메일 보내기": one HTML mail to the addresses of the grid, one SMTP
// conversation per address (MailBulk), or handed to the mail program. The
// caller sets Mode ("N", "P", "A"), Name, Address and DataSet, then shows
// it (IxMailRequest). Long-lived: closing hides it.
#include <QStandardItemModel>
#include <QWidget>
#include <vector>

#include "MailBulk.h"
#include "shell/xMailRequest.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TxEdit;

class TFormKVMailSend : public QWidget, public IxMailRequest {
  Q_OBJECT
  Q_PROPERTY(QString Mode MEMBER Mode)
 public:
  explicit TFormKVMailSend(QWidget* parent = nullptr);

  QString Mode = QStringLiteral("N");
  QString Name;
  QString Address;
  xDataSet* DataSet = nullptr;

  // IxMailRequest
  void setMailRequest(const QString& mode, const QString& name, const QString& address, xDataSet* dataset) override;
  void showMailWindow() override;

  QTableView* MyGrid = nullptr;
  QStandardItemModel* Model = nullptr;
  TxEdit* xEditTitle = nullptr;
  QPlainTextEdit* MemoMail = nullptr;
  QCheckBox* CheckBoxSave = nullptr;
  QCheckBox* CheckBoxDown = nullptr;
  QPushButton* SpeedButtonSend = nullptr;    // "SMTP 메일전송"
  QPushButton* SpeedButtonLook = nullptr;    // "아웃룩(OutLook) 방식"
  QPushButton* SpeedButtonHelp = nullptr;    // "환경설정"
  QPushButton* SpeedButtonLoad = nullptr;    // "메일양식 가져오기"
  QPushButton* SpeedButtonSave = nullptr;    // "메일양식 저장하기"
  QPushButton* SpeedButtonImport = nullptr;  // "엑셀에서 메일주소 가져오기"
  QPushButton* SpeedButtonExport = nullptr;  // "엑셀로 메일주소 저장하기"
  QPushButton* BitBtnExit = nullptr;         // "닫기[Esc]"

  // The grid's rows (address, name), rows 1..n.
  std::vector<MailRow> Rows() const;
  void SetRows(const std::vector<MailRow>& rows);
  // The SMTP send of every row; the summary.
  MailSendSummary SendAll();
  // The mail program (at most 90 addresses in bcc).
  void HandToMailProgram();
  bool ExportTo(const QString& path);
  bool ImportFrom(const QString& path);
  // "메일양식 가져오기": the template list; on OK its title and text.
  bool LoadTemplate();
  // "메일양식 저장하기": appends the title and text to KVMAIL.DBF.
  bool SaveTemplate();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void fill();
  void exportAsked();
  void importAsked();
  MailSettingsValues m_settings;
};
