#pragma once
// TFormKVTaxPri (" 개별 발행이력"): the tax documents of one partner, by
// its registration number as stored. A long-lived window of the main
// window; the tax-document list sets the partner, shows it and calls
// ApplyCompanyFilter, again for each partner while it stays open. Its
// pop-up saves the rows shown as an Excel workbook.
#include <QWidget>

#include "tables/uLibKV.h"

class QLabel;
class QMenu;
class QPushButton;
class xSearchGrid;

class TFormKVTaxPri : public QWidget {
  Q_OBJECT
 public:
  explicit TFormKVTaxPri(QWidget* parent = nullptr);
  ~TFormKVTaxPri() override;

  // The partner of the next ApplyCompanyFilter.
  void setPartner(const QString& company, const QString& bizNo);
  // Caption " 개별발행이력 : " + the company, and the rows whose KVTAX04
  // equals the registration number (padded to its 12 characters).
  void ApplyCompanyFilter();
  // "&1. 엑셀로 저장하기": the rows shown, 13 columns, settings key "KVTaxPri2".
  void ExportExcel();

  xDataSet& head() { return m_head; }

  xSearchGrid* DBGrid1 = nullptr;
  QLabel* LabelPosition = nullptr;
  QPushButton* BitBtnClose = nullptr;  // "확인[Esc]"
  QMenu* PopupMenu1 = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void closeTable();
  void showCount();

  xDataSet m_head;
  QString m_company, m_bizNo;
};
