#pragma once
// " 일정계획관리": the schedule of one year. The grid lists the dates of the
// year table; beside it the 30 appointment slots and the memo of the
// current date. The rules live in YearPlanner; the form reads the boxes
// into it and shows the result.
#include <QDialog>
#include <QWidget>
#include <array>
#include <functional>

#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "tables/xTableModel.h"
#include "yearplan/YearPlanner.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TxEdit;

class TYearGridModel : public xTableModel {
  Q_OBJECT
 public:
  using xTableModel::xTableModel;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

class TFormYearMain : public QWidget {
  Q_OBJECT
 public:
  explicit TFormYearMain(QWidget* parent = nullptr);
  ~TFormYearMain() override;

  int Year = 0;
  xDataSet Table;
  QTableView* Grid = nullptr;
  TYearGridModel* Model = nullptr;
  QLabel* LabelYear = nullptr;
  QLabel* LabelDay = nullptr;
  QLabel* StaticTextRec = nullptr;
  std::array<TxEdit*, 30> xEditH{};
  std::array<TxEdit*, 30> xEditT{};
  QPlainTextEdit* MemoYear = nullptr;
  QPushButton* ButtonPriorYear = nullptr;
  QPushButton* ButtonNextYear = nullptr;
  QPushButton* ButtonThisYear = nullptr;
  QPushButton* ButtonCalendar = nullptr;
  QPushButton* ButtonAdd = nullptr;         // "일자추가[F2]"
  QPushButton* ButtonDelete = nullptr;      // "일자삭제[F4]"
  QPushButton* ButtonYearly = nullptr;      // "행사등록"
  QPushButton* ButtonMonthly = nullptr;     // "월간행사"
  QPushButton* ButtonExcel = nullptr;       // "엑셀저장"
  QPushButton* ButtonMemoSave = nullptr;    // "메모저장"
  QPushButton* ButtonMemoCancel = nullptr;  // "저장취소"
  QPushButton* ButtonClose = nullptr;       // "완료[Esc]"

  void OpenYear(const QString& date = QString());
  void ShowDay();
  void SetBrowseMode();
  void SetMemoMode();
  void AddDate();
  void DeleteDate();
  void RegisterYearly();
  void RegisterMonthly();
  void RecalcLunar();
  void SaveMemo();
  void ExportExcel();
  // Leaving time box i (0-based): sort, write, focus.
  void LeaveTime(int i);
  // Leaving a text box: the 30 texts written.
  void LeaveText();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  template <typename Work>
  bool guarded(Work work);
  void refresh();
  TPlannerSlots boxes() const;
  // One of the day's writes against the day as shown (`loaded`): another
  // PC's deletion or change is answered as at any save; a day gone can be
  // added again with what was typed. False: nothing written.
  bool storeDay(xLoadedRecord& loaded, const std::function<bool()>& write);
  bool m_open = false;
  bool m_memoMode = false;
  // The shown day as the slots and the memo were loaded, and its date.
  xLoadedRecord m_slotsLoaded, m_memoLoaded;
  QString m_day;
  // A question of storeDay is on screen: the focus moves it causes write
  // nothing.
  bool m_answering = false;
};

// " 날짜추가": month and day of a date to add to the shown year.
class TFormDateAdd : public QDialog {
  Q_OBJECT
 public:
  explicit TFormDateAdd(QWidget* parent = nullptr);
  int Year = 0;
  QString Result;  // "MM.DD" after "확인[F12]"
  TxEdit* xEditMM = nullptr;
  TxEdit* xEditDD = nullptr;
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonCancel = nullptr;
  // Takes the boxes; a month or day that does not exist is refused with a
  // message (false).
  bool Confirm();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};

// " 월간행사등록": a content for one day of every month of the shown year.
class TFormYearMonth : public QDialog {
  Q_OBJECT
 public:
  explicit TFormYearMonth(QWidget* parent = nullptr);
  int Year = 0;
  TxEdit* xEditDay = nullptr;
  TxEdit* xEditCont = nullptr;
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonCancel = nullptr;
  void Confirm();
  void done(int r) override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};
