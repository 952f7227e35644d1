#pragma once
// " 금전관리": the cash book of one month on screen. The grid shows the
// month table of the shown year and month; the entry group below takes a
// new or changed entry; the buttons and function keys run the find, sort,
// balance, reports, previous-month copy and the month steps. The rules
// live in CoinBook; the form reads the boxes into it and shows the result.
#include <QDialog>
#include <QWidget>

#include "tables/xLoadedRecord.h"
#include "cashbook/CoinBook.h"
#include "tables/xTableModel.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TxEdit;

// The grid model of the cash-book grids: amounts in their display formats
// and the column colours of MarkSortColumn.
class TCoinGridModel : public xTableModel {
  Q_OBJECT
 public:
  using xTableModel::xTableModel;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // Tints the columns: the current tag's column yellow, the sixth $FAEDDA.
  void MarkSortColumn(const QString& tagName);

 private:
  QList<QColor> m_colours;
};

// The grid columns of the cash book.
QList<xGridColumn> xCoinGridColumns();

class TFormCoinMain : public QWidget {
  Q_OBJECT
 public:
  explicit TFormCoinMain(QWidget* parent = nullptr);
  ~TFormCoinMain() override;

  CoinBook Book;
  // The row a "자료수정" entry loaded.
  xLoadedRecord m_loaded;
  QTableView* Grid = nullptr;
  TCoinGridModel* Model = nullptr;
  QLabel* LabelYear = nullptr;
  QLabel* LabelMonth = nullptr;
  QGroupBox* GroupBoxItem = nullptr;
  TxEdit* xEditKVB01 = nullptr;
  TxEdit* xEditKVB02 = nullptr;
  TxEdit* xEditKVB12 = nullptr;
  TxEdit* xEditKVB11 = nullptr;
  QCheckBox* CheckBoxKVB05 = nullptr;
  TxEdit* xEditKVB14 = nullptr;
  TxEdit* xEditKVB03 = nullptr;
  TxEdit* xEditKVB04 = nullptr;
  TxEdit* xEditGubun = nullptr;
  QPlainTextEdit* Memo09 = nullptr;
  QLabel* StaticTextRec = nullptr;
  QPushButton* LabelKVB01 = nullptr;  // " 적요일자"
  QPushButton* LabelKVB02 = nullptr;  // "*적    요"
  QPushButton* ButtonNew = nullptr;
  QPushButton* ButtonEdit = nullptr;
  QPushButton* ButtonDelete = nullptr;
  QPushButton* ButtonFind = nullptr;
  QPushButton* ButtonSort = nullptr;
  QPushButton* ButtonBalance = nullptr;
  QPushButton* ButtonPrint91 = nullptr;
  QPushButton* ButtonPrint92 = nullptr;
  QPushButton* ButtonPrint97 = nullptr;
  QPushButton* ButtonBefore = nullptr;
  QPushButton* ButtonSave = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QPushButton* ButtonClose = nullptr;
  QPushButton* ButtonPrior = nullptr;
  QPushButton* ButtonNext = nullptr;
  QPushButton* ButtonToday = nullptr;
  QPushButton* ButtonCalendar = nullptr;

  QString Mode() const;
  void OpenCoinMonth();
  void SetBrowseMode();
  void SetEntryMode(const QString& caption);
  void ClearEntry();
  void ShowCurrentRow();
  void ShowRecordPosition();
  void MarkSortColumn();
  void StoreEntry();
  void DeleteEntry();
  void FindEntry();
  void SortEntries();
  void RecalcAll();
  void CopyFromBefore();
  void PrintPeriod();
  void PrintSummary();
  void PrintDetail();
  void StepMonth(int delta);
  void ThisMonth();
  void PickDescription();
  void UpdateVat();
  void ExportExcel();
  void ImportExcel();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  template <typename Work>
  bool guarded(Work work);
  void refreshGrid();
  bool m_open = false;
};

// " 이전달 자료에서 가져오기": one row of the month before the shown one,
// copied into the cash book's boxes.
class TFormCoinBefore : public QDialog {
  Q_OBJECT
 public:
  explicit TFormCoinBefore(QWidget* parent = nullptr);
  ~TFormCoinBefore() override;
  TCoinMonth Shown;
  QString Day;
  // The chosen row after "자료선택[F12]".
  TCoinEntry Chosen;
  QString Kind;

  CoinBook Book;
  QTableView* Grid = nullptr;
  TCoinGridModel* Model = nullptr;
  QPushButton* ButtonChoose = nullptr;  // "자료선택[F12]"
  QPushButton* ButtonCancel = nullptr;  // "선택취소[Esc]"
  void Choose();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;
};
