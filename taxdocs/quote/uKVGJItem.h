#pragma once
// TFormKVGJItem (" 견적서 문서관리"): the entry dialog of one quote, in the
// modes "신규", "복사" and "수정". Header, 30 line rows typed by hand or
// picked from the products, totals kept up to date; the records are
// written by QuoteStore.
#include <QList>

#include "widgets/xOrderDialog.h"
#include "quote/QuoteStore.h"
#include "tables/xLoadedRecord.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TxEdit;

class TFormKVGJItem : public TxOrderDialog {
  Q_OBJECT
 public:
  // The quote list's tables: the quote table stands on the current quote.
  TFormKVGJItem(QuoteMode mode, xDataSet& quotes, xDataSet& lines, QWidget* parent = nullptr);

  struct Row {
    QLabel* Label = nullptr;  // row number, opens the product picker
    TxEdit* Name = nullptr;   // xEditName01..30
    TxEdit* Spec = nullptr;   // xEditSpec01..30
    TxEdit* Dans = nullptr;   // xEditDans01..30 (unit price)
    TxEdit* Suea = nullptr;   // xEditSuea01..30 (quantity)
    TxEdit* Cost = nullptr;   // xEditCost01..30 (amount, display only)
  };

  TxEdit* xEditKVGJ01 = nullptr;
  TxEdit* xEditKVGJ02 = nullptr;
  QLabel* LabelKVGJ02 = nullptr;  // "*견적일자": the calendar
  TxEdit* xEditKVGJ04 = nullptr;
  TxEdit* xEditKVGJ05 = nullptr;
  QComboBox* ComboBoxKVGJ12 = nullptr;
  TxEdit* xEditKVGJ07 = nullptr;
  TxEdit* xEditKVGJ10 = nullptr;
  TxEdit* xEditKVGJ11 = nullptr;
  QPlainTextEdit* MemoKVGJ88 = nullptr;
  QList<Row> Rows;
  QCheckBox* CheckBox_Name = nullptr;
  QCheckBox* CheckBox_Spec = nullptr;
  QPushButton* BitBtnSave = nullptr;    // "저장[F12]"
  QPushButton* BitBtnCancel = nullptr;  // "취소[Esc]"

  QuoteMode mode() const { return m_mode; }
  const TQuoteSlots& quoteSlots() const { return m_slots; }
  // Recomputes the totals from the quoteSlots and the VAT mode and shows them.
  void RecalcQuoteTotals();
  // "저장[F12]".
  void SaveQuote();
  // The product picker for row r (0-based) with the filter text; true when
  // a product was taken into the row.
  bool PickInto(int r, const QString& filter);

 protected:
  void firstShow() override;
  void lastClose() override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // The header and the lines by mode: "수정" and "복사" from the current
  // quote ("수정" noted as loaded), "신규" a new number.
  void loadQuote();
  void showRow(int r);
  void takeRow(int r);  // the five edits of the row into its slot
  void applyInputModes();
  int rowOf(QObject* o, int* column) const;

  QuoteMode m_mode;
  xDataSet& m_quotes;
  QuoteStore m_store;
  TQuoteSlots m_slots;
  xLoadedRecord m_loaded;
};
