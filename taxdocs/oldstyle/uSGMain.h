#pragma once
// TFormSGMain (" 세금계산서/거래명세서 (업체정보)"): the partners of the
// old-style tax documents in EJDOC.DBF, with the issue history of all
// partners (TFormSGList), the search and sort dialogs and the import of a
// corporate customer. Long-lived: the main window makes it at start; its
// property "CorpImport" ("1") allows the import.
#include <QWidget>

#include "finder/xRecordFindDialog.h"
#include "oldstyle/SGPartnerStore.h"
#include "grids/xTagSortDialog.h"
#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "tables/xTableModel.h"
#include "widgets/xEntryGroup.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TColumnColorDelegate;
class TxEdit;

QList<xGridColumn> xSGPartnerColumns();

class TFormSGMain : public QWidget {
  Q_OBJECT
 public:
  explicit TFormSGMain(QWidget* owner = nullptr);
  ~TFormSGMain() override;

  QTableView* DBGrid1 = nullptr;
  QLabel* LabelPos = nullptr;
  TxEntryGroup* GroupBoxEdit = nullptr;  // title: "자료조회", "신규입력", "자료수정"
  QLabel* StaticTextEJDOC12 = nullptr;
  QPlainTextEdit* Memo88 = nullptr;
  QPushButton* SpeedButtonAdd = nullptr;    // "신규업체[F2]"
  QPushButton* SpeedButtonRep = nullptr;    // "업체수정[F3]"
  QPushButton* SpeedButtonDel = nullptr;    // "업체삭제[F4]"
  QPushButton* SpeedButtonLimit = nullptr;  // "업체찾기[F5]"
  QPushButton* SpeedButtonSort = nullptr;   // "정렬순서[F6]"
  QPushButton* SpeedButtonList = nullptr;   // "전체발행내역[F7]"
  QPushButton* SpeedButtonPrt = nullptr;    // "세금계산서/거래명세서 발행[F8]"
  QPushButton* SpeedButtonCorp = nullptr;   // "업체관리에서 업체자료 가져오기[F9]"
  QPushButton* BitBtnSaveOk = nullptr;      // "자료저장[F12]"
  QPushButton* BitBtnSaveCancel = nullptr;  // "저장취소[Esc]"
  QPushButton* BitBtnExit = nullptr;        // "작업완료[Esc]"

  TxEdit* edit(const QString& field) const { return GroupBoxEdit->edit(field); }
  xDataSet& partners() { return m_partners; }
  xTableModel* model() const { return m_model; }
  QString state() const;

  void ShowPartner();
  void SavePartner();
  void DeletePartner();
  void ImportCorp();
  void ColorColumns();
  void TakeFocusBack();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void enterBrowse();
  void enterEdit(const QString& state);
  void closeTables();
  bool browsing() const;
  // Notes the current partner as a change starts from it.
  void loadPartner();
  // Fills the entry fields from the current partner.
  void showFields();

  xDataSet m_partners;
  // The partner a "자료수정" entry loaded.
  xLoadedRecord m_loaded;
  xTableModel* m_model = nullptr;
  TColumnColorDelegate* m_colors = nullptr;
};

class TFormSGSort : public TxTagSortDialog {
  Q_OBJECT
 public:
  explicit TFormSGSort(xDataSet& partners, QWidget* parent = nullptr);
};

class TFormSGListSort : public TxTagSortDialog {
  Q_OBJECT
 public:
  explicit TFormSGListSort(xDataSet& lines, QWidget* parent = nullptr);
};

class TFormSGFound : public TxRecordFindDialog {
  Q_OBJECT
 public:
  explicit TFormSGFound(xDataSet& partners, QWidget* parent = nullptr);

 private:
  SGPartnerStore m_store;
};
