#pragma once
// TFormSGList (" 전체발행내역"): every line of every old-style partner, with
// the partner's number, company and representative looked up per line;
// deleting a line, sorting, and the re-padding of document numbers
// (TFormSGListChange, " 문서번호정리").
#include <QDialog>

#include "widgets/xOrderDialog.h"
#include "tables/uLibKV.h"
#include "tables/xTableModel.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class TColumnColorDelegate;

// The history's columns: the 14 the grid shows (LST01, Doc03, LST02 to
// LST20), then Doc01 and Doc04, which the grid keeps hidden. The
// calculated Doc01 (10 characters), Doc03 (26) and Doc04 (10) come from the
// partner of each line, sought by LST01 on tag EJDOC01 of `partners`
// (empty when there is none).
inline constexpr int kSGListGridColumns = 14;
inline constexpr int kSGDoc03Width = 26;
QList<xGridColumn> xSGListColumns(xDataSet& partners);
// Doc01, Doc03 or Doc04 of a line's partner key.
QString xSGPartnerText(xDataSet& partners, const QString& partnerKey, const char* field);

class TFormSGList : public TxOrderDialog {
  Q_OBJECT
 public:
  explicit TFormSGList(QWidget* parent = nullptr);
  ~TFormSGList() override;

  QTableView* DBGrid1 = nullptr;
  QLabel* LabelPos = nullptr;
  QPushButton* SpeedButtonDel = nullptr;   // "자료삭제[F4]"
  QPushButton* SpeedButtonSort = nullptr;  // "정렬순서[F6]"
  QPushButton* SpeedButtonDoc = nullptr;   // "문서번호정리[F7]"
  QPushButton* SpeedButtonList = nullptr;  // "기간별 발행내역서[F8]"
  QPushButton* SpeedButtonCorp = nullptr;  // "업체소계별 발행내역[F9]"
  QPushButton* BitBtnExit = nullptr;       // "확인[Esc]"

  xDataSet& lines() { return m_lines; }
  xDataSet& partners() { return m_partners; }
  xTableModel* model() const { return m_model; }

  void DeleteLine();
  void Repad();
  // "기간별 발행내역서[F8]" (false) and "업체소계별 발행내역[F9]" (true): the
  // range dialog, then the list over the lines it selects.
  void PrintList(bool perPartner);

 protected:
  void firstShow() override;
  void lastClose() override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void colorColumns();
  void showPosition();
  void hideLookups();
  // Lets the grid go and closes both tables, each on its own.
  void closeTables();

  xDataSet m_partners, m_lines;
  xTableModel* m_model = nullptr;
  TColumnColorDelegate* m_colors = nullptr;
};

class TFormSGListChange : public TxOrderDialog {
  Q_OBJECT
 public:
  explicit TFormSGListChange(xDataSet& lines, QWidget* parent = nullptr);

  QComboBox* ComboBoxDigit = nullptr;
  QPushButton* ButtonGo = nullptr;      // "진행[F12]"
  QPushButton* ButtonCancel = nullptr;  // "취소[Esc]"
  QPushButton* ButtonHelp = nullptr;    // "도움말[F1]"

  void Run();

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  xDataSet& m_lines;
};
