#pragma once
// The consultation log's five modal dialogs: the sort order
// (TFormKVFrontSort), the quick search (TFormKVFrontSeek), the
// multi-condition selection (TFormKVFrontScope), the bulk delete by
// consultation date (TFormKVFrontComp) and the report layout
// (TFormKVFrontSet). Each restores and saves its position under its own key.
#include <QDialog>

#include "front/FrontLog.h"
#include "grids/xTagSortDialog.h"
#include "tables/uLibKV.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TListGrid;
class TxEdit;

// "1. 상담일자+시간순" .. "5. 처리자+처리일자순" (item n is tag n).
const QStringList& xFrontSortItems();

// " 정렬순서": items 1-5 choose index tag 1-5 of the log's table at once;
// the keys 1-5 choose and close (6-9 and letters do nothing); Return, Enter
// and Esc close.
class TFormKVFrontSort : public TxTagSortDialog {
  Q_OBJECT
 public:
  explicit TFormKVFrontSort(xDataSet* table, QWidget* parent = nullptr);
};

// " 빠른검색": its own instance of KVFRONT.DBF; the handed filter (the
// log's stored one) is joined to every search. OK hands back the chosen
// row's record number.
class TFormKVFrontSeek : public QDialog {
  Q_OBJECT
 public:
  TFormKVFrontSeek(int storedCount, const FrontFilter& stored, QWidget* parent = nullptr);
  ~TFormKVFrontSeek() override;
  uint32_t ChosenRecNo = 0;

  // Enter or "▷": the search of the chosen scope (1-4).
  void RunFrontSeek();
  void Choose();
  int scope() const;
  void setScope(int s);

  TxEdit* EditSeek = nullptr;
  QLabel* LabelResult = nullptr;
  QButtonGroup* RadioGroupScope = nullptr;
  TListGrid* Grid = nullptr;
  QPushButton* ButtonRun = nullptr;     // "▷"
  QPushButton* BitBtnOK = nullptr;      // "자료선택[F12]"
  QPushButton* BitBtnCancel = nullptr;  // "작업취소[Esc]"
  xDataSet& table() { return m_table; }
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void resetPrompt();
  xDataSet m_table;
  int m_count;
  FrontFilter m_handed;
};

// " 다중선택 조건 ( ...이면서 ...인 )": nine conditions kept in
// KVFRONT.INI [KVFront], written at every close.
class TFormKVFrontScope : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVFrontScope(QWidget* parent = nullptr);
  TFrontScope Scope;  // the conditions as written at the close
  QCheckBox* Checks[TFrontScope::kCount] = {};
  TxEdit* From[TFrontScope::kCount] = {};
  TxEdit* To[TFrontScope::kCount] = {};
  QPushButton* BitBtnOK = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

// " 일괄삭제": rows of the log's current filter dated from..to.
class TFormKVFrontComp : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVFrontComp(xDataSet* table, QWidget* parent = nullptr);
  TxEdit* EditFrom = nullptr;
  TxEdit* EditTo = nullptr;
  QPushButton* BitBtnOK = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  int Deleted = 0;
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void run();
  xDataSet* m_table;
};

// " 환경설정": the report layout RFORM "1" or "2".
class TFormKVFrontSet : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVFrontSet(QWidget* parent = nullptr);
  QRadioButton* Radio1 = nullptr;
  QRadioButton* Radio2 = nullptr;
  QPushButton* BitBtnSave = nullptr;    // "저장[F12]"
  QPushButton* BitBtnCancel = nullptr;  // "취소[Esc]"
  void SaveFrontReportForm();
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};
