#pragma once
// TFormCorpRep (" 업체자료 관리대장"): every company of KVC.DBF as a list
// for work on many at once: selecting by conditions (F11) or by hand
// (Space), renumbering (F2 one, F3 from here on) with every row and file
// that carries the number, deleting, cards, the roster, DM labels, SMS,
// e-mail, Excel export and import, and the memo search. A long-lived tool
// window that stays on top; each show draws a new selection mark.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "shell/xHandOff.h"
#include "tables/uLibKV.h"
#include "tables/xTableModel.h"

class QLabel;
class QPushButton;
class TListGrid;
#include "corporate/uKVMemoScan.h"

class TFormCorpRep : public QWidget, public IxTakesHandOffs {
  Q_OBJECT
 public:
  explicit TFormCorpRep(QWidget* owner = nullptr);
  ~TFormCorpRep() override;

  void takeHandOffs(const xMainHandOffs& handOffs) override { m_handOffs = handOffs; }

  QList<xGridColumn> Columns();
  const QString& mark() const { return m_mark; }
  int markedCount() const { return m_count; }
  const QString& condition() const { return m_condition; }
  xDataSet& companies() { return m_kvc; }

  void ApplyCorpRepRights();
  void ColourCorpRepColumns();
  void ShowCorpRepPosition();
  // Runs `work` over the marked rows (or the rows shown when none is).
  void OnMarkedRows(const std::function<void()>& work);

  void MultiSelect();    // F11
  void AllRows();        // F12
  void ToggleMark();     // Space
  void DeleteCurrent();  // F4
  void ChangeCorpNumber(bool all);  // F2 / F3
  void PrintCards();     // F8
  void PrintRoster();    // F9
  void ExportExcel();
  void ImportExcel();
  void SendSMS();
  void SendMail();
  void PrintDM();
  void ShowOnMaster();   // F7
  void MemoSearch();
  TFormKVMemoScan* memoScan() const { return m_memoScan.data(); }

  TListGrid* Grid = nullptr;
  QLabel* LabelPosition = nullptr;
  QPushButton* BitBtnSeq = nullptr;     // "관리번호변경[F2]"
  QPushButton* BitBtnAuto = nullptr;    // "관리번호자동[F3]"
  QPushButton* BitBtnDel = nullptr;     // " 자료삭제[F4]"
  QPushButton* BitBtnSeek = nullptr;    // "자료검색[F5]"
  QPushButton* BitBtnSort = nullptr;    // "정렬순서[F6]"
  QPushButton* BitBtnInfo = nullptr;    // "고객정보[F7]"
  QPushButton* BitBtnCard = nullptr;    // "업체카드[F8]"
  QPushButton* BitBtnRep = nullptr;     // "관리대장[F9]"
  QPushButton* BitBtnMulty = nullptr;   // "다중선택[F11]"
  QPushButton* BitBtnAll = nullptr;     // "전체자료[F12]"
  QPushButton* BitBtnPrtDM = nullptr;   // "우편라벨(D.M)인쇄"
  QPushButton* BitBtnSMS = nullptr;     // "문자메시지(S M S)"
  QPushButton* BitBtnMail = nullptr;    // " e-메일전송"
  QPushButton* BitBtnSet = nullptr;     // "환경설정"
  QPushButton* BitBtnClose = nullptr;   // "완료[Esc]"
  QPushButton* NavButtons[5] = {};

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void buildUi();
  void closeTables();
  void refresh();
  void seekClick();
  void sortClick();
  void settingsClick();
  void move(int how);

  xDataSet m_kvc;
  xDataSet m_events;
  QString m_root;
  QString m_mark;
  int m_count = 0;
  QString m_condition;
  int m_count2 = 0;
  xMainHandOffs m_handOffs;
  QPointer<TFormKVMemoScan> m_memoScan;
};
