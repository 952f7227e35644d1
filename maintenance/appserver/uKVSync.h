#pragma once
// " 앱서버 연동작업": the app-server sync console. Pages: " 1.전송완료(n) "
// (sent queue rows, resend), " 2.전송대기(n) " (waiting rows, send),
// " 3.메모수신(n) " (memos from the phone), " 4.로그인 및 회원가입 "
// (account), " 5. 환경설정 " (memo options) and " 6.닫기[Esc] ". Created at
// start, it stays on top and is shown from the main menu after the main
// window has handed it its routines (IxTakesHandOffs). The work is
// SyncConsole's; the form shows and ticks rows.
#include <QAbstractTableModel>
#include <QString>
#include <QWidget>
#include <array>
#include <vector>

#include "appserver/SyncConsole.h"
#include "shell/xHandOff.h"

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class TxEdit;

// The rows of one console grid: the ten cells, the check-box column
// (3 in the queue grids, 2 in the memo grid) the only one to edit.
class SyncGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  SyncGridModel(SyncPage page, QObject* parent = nullptr);

  SyncPage page() const { return m_page; }
  int checkColumn() const { return m_page == SyncPage::Memo ? 2 : 3; }
  void setRows(std::vector<SyncRow> rows);
  const std::vector<SyncRow>& rows() const { return m_rows; }
  std::vector<SyncRow>& rows() { return m_rows; }
  void toggle(int row);
  void sortOn(int column, bool descending);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  SyncPage m_page;
  std::vector<SyncRow> m_rows;
};

class TFormKVSync : public QWidget, public IxTakesHandOffs {
  Q_OBJECT
 public:
  explicit TFormKVSync(QWidget* parent = nullptr);

  void takeHandOffs(const xMainHandOffs& handOffs) override;

  TSyncComm Comm;
  SyncConsole Console;

  // ---- what the pages do
  void ShowCounts();
  void FillSentGrid();
  void FillWaitGrid();
  void FillMemoGrid();
  // Settings into the members (and the controls); with `sharedCopy` the
  // data root's copy, whose absence is told in Label4Velota.
  void LoadSyncSet(bool controls, bool sharedCopy);
  // Search of the page (1..3) from its first row or after the current one.
  void SeekGrid(int page, bool fromStart);

  // ---- pages and controls (page index 0..5)
  QTabWidget* PageControl1 = nullptr;
  QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr;
  QWidget *TabSheetLogin = nullptr, *TabSheetSetUp = nullptr, *TabSheetExit = nullptr;
  std::array<QTableView*, 3> Grid{};  // AdvStringGrid1..3
  std::array<SyncGridModel*, 3> Model{};
  std::array<TxEdit*, 3> EditSeek{};   // EditSeek1..3
  std::array<QLabel*, 3> LabelSeek{};  // "찾을 자료는[F10]"
  std::array<QPushButton*, 3> SpeedButtonSeek{};
  std::array<QPushButton*, 3> ButtonInfo{};  // AdvSmoothButtonInfo1..3 " 고객정보[F2]"
  std::array<QPushButton*, 3> ButtonSync{};  // AdvSmoothButtonSync1..3
  std::array<QPushButton*, 2> ButtonSpec{};  // AdvSmoothButtonSpec1..2 " 상세정보[F3]"
  std::array<QMenu*, 3> Popup{};
  std::array<QAction*, 3> PopupExcel{};
  std::array<QAction*, 3> PopupAction{};  // "삭제하기" (pages 1, 2), "반영하기" (page 3)

  TxEdit* xEditVelotaID = nullptr;
  TxEdit* xEditVelotaPW = nullptr;
  TxEdit* xEditVelotaBZ = nullptr;
  QRadioButton *RadioButtonVelotaS1 = nullptr, *RadioButtonVelotaS2 = nullptr, *RadioButtonVelotaS3 = nullptr;
  QLabel* Label4Velota = nullptr;
  QLabel* Label4Member = nullptr;
  QPushButton* SpeedButton4Member = nullptr;  // "회원가입"
  QPushButton* SpeedButton4Login = nullptr;   // "가입확인"
  QPushButton* SpeedButton4Server = nullptr;  // "서버에서 가져오기"
  QPushButton* SpeedButton4Save = nullptr;    // "저장[F12]"
  QPushButton* SpeedButton4Cancel = nullptr;  // "저장 취소"
  QCheckBox* CheckBoxMemoA1 = nullptr;
  QCheckBox* CheckBoxMemoA2 = nullptr;
  QPushButton* SpeedButton5Save = nullptr;
  QLabel* Label5SetUp = nullptr;

  // Per grid: remembered row (1-based data row, 0 none), sort column, order.
  std::array<int, 3> RememberedRow{};
  std::array<int, 3> SortColumn{1, 1, 1};
  std::array<bool, 3> SortDescending{};

  // The page's data rows as the grid shows them.
  const std::vector<SyncRow>& Rows(int page) const { return Model[size_t(page - 1)]->rows(); }
  // The grid's current data row (0-based), -1 when none.
  int CurrentRow(int page) const;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildQueuePage(int page, QWidget* sheet);
  void buildLoginPage();
  void buildSetUpPage();
  void pageChanged(int index);
  void fillGrid(int page);
  void showRows(int page, std::vector<SyncRow> rows);
  void setCaptions(const SyncCounts& c, int memoCaption = -1);
  void infoClick(int page);
  void specClick(int page);
  void syncClick(int page);
  void deleteOrApply(int page);
  void exportGrid(int page);
  void saveAccount();
  void cancelAccount();
  void checkMember();
  void fromServer();
  void saveOptions();
  void updateRights();
  int activePage() const;  // 1..3 for the grid pages, 0 otherwise

  xMainHandOffs m_handOffs;
  int m_lastIndex = 1;
};
