#pragma once
// TFormSGItem (" 세금계산서/거래명세서" + " - " + company): the lines of one
// old-style partner: new, change and delete with supply amount and VAT
// worked out as they are typed, a tax invoice or a statement of one
// document number printed on the form of the settings, and the settings
// dialog. The partner screen creates it through the registry, sets the
// properties "PartnerKey" (EJDOC01 as stored), "PartnerName" and
// "PartnerRecNo" (its row in EJDOC.DBF), runs it and frees it.
#include "orderlib/uLibDQPrt.h"
#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "tables/xTableModel.h"
#include "widgets/xEntryGroup.h"
#include "widgets/xOrderDialog.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class TColumnColorDelegate;
class TxEdit;

class TFormSGItem : public TxOrderDialog {
  Q_OBJECT
 public:
  explicit TFormSGItem(QWidget* owner = nullptr);
  ~TFormSGItem() override;

  QTableView* DBGrid1 = nullptr;
  QLabel* LabelCount = nullptr;
  TxEntryGroup* GroupBoxEdit = nullptr;  // title: the state word
  QCheckBox* CheckBoxLST20 = nullptr;
  TxEdit* xEditLastDoc = nullptr;
  QPushButton* SpeedButtonAdd = nullptr;    // "신규[F2]"
  QPushButton* SpeedButtonRep = nullptr;    // "수정[F3]"
  QPushButton* SpeedButtonDel = nullptr;    // "삭제[F4]"
  QPushButton* SpeedButtonSek = nullptr;    // "세금계산서 인쇄[F7]"
  QPushButton* SpeedButtonGur = nullptr;    // "거래명세서 인쇄[F8]"
  QPushButton* SpeedButtonSet = nullptr;    // "환경설정"
  QPushButton* BitBtnSaveOk = nullptr;      // "자료저장[F12]"
  QPushButton* BitBtnSaveCancel = nullptr;  // "저장취소[Esc]"
  QPushButton* BitBtnExit = nullptr;        // "작업완료[Esc]"

  // xEditLST02 ... xEditLST19 by field name ("LST15").
  TxEdit* edit(const QString& field) const { return GroupBoxEdit->edit(field); }
  xDataSet& lines() { return m_lines; }
  xDataSet& partners() { return m_partners; }
  xTableModel* model() const { return m_model; }
  const TSGSet& settings() const { return m_settings; }
  QString state() const;

  void LoadSettings();
  void ShowLine();
  void SaveLine();
  void DeleteLine();
  // The handler xEditLST18Exit: the amounts of the line being typed.
  void xEditLST18Exit();
  // "세금계산서 인쇄[F7]" (false) and "거래명세서 인쇄[F8]" (true).
  void PrintDocument(bool statement);

 protected:
  void firstShow() override;
  void lastClose() override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void enterBrowse();
  void enterEdit(const QString& state);
  bool browsing() const;
  bool findPartner();
  void colorColumns();
  void closeTables();
  void takeFocusBack();

  // The line an entry of "자료수정" loaded (none in "신규입력").
  void loadLine();

  QString m_partnerKey;
  xDataSet m_lines, m_partners;
  xLoadedRecord m_loaded;
  xTableModel* m_model = nullptr;
  TColumnColorDelegate* m_colors = nullptr;
  TSGSet m_settings;
};
