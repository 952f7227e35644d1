#pragma once
// The daily order board " 주문접수" (TFormDQDay): the day's orders in a grid
// that follows every PC, the current order with its customer in the upper
// panel, and the buttons of an order's life. The main window creates it
// once; closing hides it. The logic is BoardModel's; this window maps it to
// its controls, keys and timer.
#include <QHash>
#include <QWidget>

#include "board/uDQDayBoard.h"
#include "board/xOrderBoardLink.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;

class TFormDQDay : public QWidget, public IxOrderBoard {
  Q_OBJECT
 public:
  explicit TFormDQDay(QWidget* parent = nullptr);
  ~TFormDQDay() override;

  BoardModel& board() { return m_board; }

  // Fills `set` from DQTYPE.INI; with `controls` also the F10 caption, the
  // customer-information caption and the remark button.
  void LoadSettings(bool controls, TDQSet& set);
  void ApplyRights();
  // The rows and panel after the table moved in code.
  void ShowCurrentOrder();
  // An order window of this PC saved an order of the board's day.
  void OrderSaved(bool newOrder, uint32_t dayRecordCount) override;
  // One timer tick (the timer calls it every 3 seconds).
  void TimerTick();
  // The clock button: pause or resume.
  void TogglePause();

  QTableView* DBGrid1 = nullptr;
  QTimer* TimerDQD = nullptr;
  QPushButton* SpeedButtonClock = nullptr;
  QPushButton* SpeedButtonDagi = nullptr;  // "전체" / "대기"
  QMenu* PopupMenu1 = nullptr;
  QLabel* LabelPosition = nullptr;
  QLabel* LabelInfo = nullptr;  // "고객정보" or FLDM11
  QPushButton* button(const QString& name) const { return m_buttons.value(name); }
  QLineEdit* field(const QString& name) const { return m_fields.value(name); }
  QList<QAction*> popupItems() const { return m_popup; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QPushButton* addButton(const QString& name, const QString& caption);
  void buildPanel(class QGridLayout* g);
  void buildPopup();
  void press(const QString& name);
  void onNew();
  void onFound();
  void onSettings();
  void onDayTotal();
  void onExcel();
  void onFont();
  void onCalendar();
  void afterDayChange();
  void updateClock();

  BoardModel m_board;
  QHash<QString, QPushButton*> m_buttons;
  QHash<QString, QLineEdit*> m_fields;
  QList<QAction*> m_popup;
  int m_fittedRows = -1;  // rows the grid's columns were last fitted to
  bool m_filterInstalled = false;
};

// Registers the board and the three search windows.
void RegisterBoardScreens();
