#pragma once
// TFormKVTaxItem (" 거래내역"): the modal window in which one tax document
// is written or changed: the partner's business data, up to 20 lines whose
// amounts and VAT are computed while typing, the totals and the balance.
// The list screen makes it for a new document or for the one under its
// cursor, hands it its two tables, the settings and the partner search,
// and frees it. The rules live in TaxDocument and TaxDocumentWriter
// (uKVTaxDocument.h); this window shows them.
#include <QDialog>
#include <QHash>

#include "shell/xHandOff.h"
#include "tables/xLoadedRecord.h"
#include "tax/uKVTaxDocument.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class TxEdit;

class TFormKVTaxItem : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVTaxItem(QWidget* parent = nullptr);

  // ---- set by the list screen before the show
  TaxDocumentWriter::Mode Mode = TaxDocumentWriter::Mode::New;
  xDataSet* HeadTable = nullptr;  // KVTAX.DBF, on the document to change
  xDataSet* LineTable = nullptr;  // KVTAXB.DBF
  TSeekPartnerEvent SeekPartner;  // may be empty
  TSGSet Settings;

  // Grid columns.
  enum Column { ColDate, ColName, ColSpec, ColUnit, ColPrice, ColQuantity, ColAmount, ColInclusive, ColVat, ColCount };

  TaxDocument& document() { return m_doc; }
  TxEdit* edit(const QString& field) const { return m_edits.value(field); }
  QTableWidget* GridLines = nullptr;
  QLabel* StaticTextKVTax03 = nullptr;  // "업체번호" / "관리번호"
  QLabel* LabelIssueDate = nullptr;     // "*발행일자", opens the calendar
  QLabel* LabelBizNoError = nullptr;
  QLabel* LabelSubNoError = nullptr;
  QComboBox* ComboBoxKVTax21 = nullptr;
  QComboBox* ComboBoxKVTax23 = nullptr;
  QComboBox* ComboBoxKVTax29 = nullptr;
  QPushButton* SpeedButtonGet2Tax = nullptr;  // "세금계산서 발행내역"
  QPushButton* SpeedButtonGet2Pri = nullptr;  // "사업자 정보"
  QPushButton* BitBtnSaveOk = nullptr;        // "자료저장[F12]"
  QPushButton* BitBtnCancel = nullptr;        // "저장취소[Esc]"

  // "자료저장[F12]": true when the document was saved and the window closed.
  bool SaveOk();
  void GetFromDocument();  // "세금계산서 발행내역"
  void GetFromPartner();   // "사업자 정보"
  void OpenCalendar();
  void CheckNumbers();
  // Types a cell's text as the user would and leaves it.
  void setCellText(int row, Column column, const QString& text);
  void setInclusive(int row, bool on);

 public slots:
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void loadDocument();  // change mode: the header table's current document -> model, noted as loaded
  void showDocument();  // model -> controls
  void showRow(int row);
  void showTotals();
  void readHeader();  // controls -> model header
  void cellChanged(QTableWidgetItem* item);
  void setPartnerLabel(bool registered);

  TaxDocument m_doc;
  QString m_oldNumber;
  uint32_t m_recNo = 0;
  xLoadedRecord m_loaded;
  xLoadedRecord::Titles m_titles;  // the header's fields and their captions
  QHash<QString, TxEdit*> m_edits;
  bool m_filling = false;
  bool m_closed = false;
};
