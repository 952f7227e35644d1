#pragma once
// TFormKVGJMain (" 견적서 문서관리"): the quote list. Every quote of
// KVGJ.DBF in one grid, the lines of the current quote in a second; the
// buttons add, copy, change, delete, find, sort and print quotes and open
// the quote settings. Long-lived: the main window makes it at start and
// shows it from its menu. TFormKVGJSort and TFormKVGJFound belong to it.
#include <QDialog>
#include <QWidget>
#include <functional>

#include "finder/xRecordFindDialog.h"
#include "grids/xTagSortDialog.h"
#include "quote/QuoteStore.h"
#include "tables/uLibKV.h"
#include "tables/xTableModel.h"

class QLabel;
class QPushButton;
class QTableView;
class TColumnColorDelegate;
class TxEdit;
class xTableModel;

// Limits the line table (tag KVGJS01) to the lines of one quote and goes to
// its first line.
void xScopeQuoteLines(xDataSet& lines, const QString& number);

// The grid columns of the quotes and of the lines.
QList<xGridColumn> xQuoteColumns();
QList<xGridColumn> xQuoteLineColumns();

class TFormKVGJMain : public QWidget {
  Q_OBJECT
 public:
  explicit TFormKVGJMain(QWidget* owner = nullptr);
  ~TFormKVGJMain() override;

  QTableView* DBGrid1 = nullptr;
  QTableView* DBGrid2 = nullptr;
  QLabel* LabelPos = nullptr;
  QPushButton* SpeedButtonAdd = nullptr;   // "신규입력[F2]"
  QPushButton* SpeedButtonRep = nullptr;   // "자료수정[F3]"
  QPushButton* SpeedButtonDel = nullptr;   // "자료삭제[F4]"
  QPushButton* SpeedButtonFind = nullptr;  // "자료찾기[F5]"
  QPushButton* SpeedButtonSort = nullptr;  // "정렬순서[F6]"
  QPushButton* SpeedButtonCopy = nullptr;  // "복사신규[F7]"
  QPushButton* SpeedButtonPrt = nullptr;   // "견적서출력[F9]"
  QPushButton* SpeedButtonSet = nullptr;   // "환경설정"
  QPushButton* SpeedButtonExit = nullptr;  // "완료[Esc]"

  xDataSet& quotes() { return m_quotes; }
  xDataSet& lines() { return m_lines; }
  xTableModel* quoteModel() const { return m_model1; }
  xTableModel* lineModel() const { return m_model2; }

  // The entry dialog in a mode; true when it saved.
  bool OpenItem(QuoteMode mode);
  void DeleteClick();
  void ColorColumns();
  // The current quote changed: position label, lines of that quote.
  void QuoteChanged();
  void TakeFocusBack();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void closeTables();
  void setButtons();

  xDataSet m_quotes, m_lines;
  xTableModel* m_model1 = nullptr;
  xTableModel* m_model2 = nullptr;
  TColumnColorDelegate* m_colors = nullptr;
};

class TFormKVGJSort : public TxTagSortDialog {
  Q_OBJECT
 public:
  explicit TFormKVGJSort(xDataSet& quotes, QWidget* parent = nullptr);
};

class TFormKVGJFound : public TxRecordFindDialog {
  Q_OBJECT
 public:
  TFormKVGJFound(xDataSet& quotes, xDataSet& lines, QWidget* parent = nullptr);

 private:
  QuoteStore m_store;
};
