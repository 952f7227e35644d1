#pragma once
// " 주문내역입력": the window in which one telephone order is typed or
// changed. A thin view over OrderDraft: the customer block, the 14 order
// lines, the order fields, the memo and the sales history. Opened by the
// board, the main window's caller hand-off and CallDesk through
// xCreateOrderWindow (RegisterOrderEntryScreens).
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "entry/OrderDraft.h"
#include "orders/OrderSaver.h"
#include "shell/xHandOff.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TxEdit;

class TFormDQDayMenu : public QWidget {
  Q_OBJECT
 public:
  explicit TFormDQDayMenu(QWidget* owner = nullptr);
  ~TFormDQDayMenu() override;

  // The hand-off fields (before the show).
  void setArgs(const TOrderWindowArgs& args);
  OrderDraft& draft() { return *m_draft; }

  // ---- the window's named steps ------------------------------------------------------
  void LoadOrder(bool addPrefillToPhone);
  void ShowOrderLines();
  // The product picker for a line; returns its modal result.
  int PickProductForLine(int row, const QString& text);
  void PickDeliveryPlace();
  void ShowBirthdayLunar();
  // The duplicate check of one text (the caller decided it is checked).
  // True when the user moved the order to an existing customer.
  bool CheckDuplicate(const QString& text);

  // "저장[F12]": saves the order; the window closes when it is saved and
  // stays open with its content when the save was refused or failed.
  void SaveOrder();
  OrderSaver& saver();

  // ---- controls, by field name -----------------------------------------------------------
  TxEdit* edit(const QString& field) const { return m_edits.value(field); }
  QLabel* label(const QString& field) const { return m_labels.value(field); }
  TxEdit* codeCell(int row) const { return m_code[row - 1]; }
  TxEdit* nameCell(int row) const { return m_name[row - 1]; }
  TxEdit* priceCell(int row) const { return m_price[row - 1]; }
  TxEdit* quantityCell(int row) const { return m_qty[row - 1]; }
  TxEdit* amountCell(int row) const { return m_amount[row - 1]; }
  QPushButton* rowButton(int row) const { return m_rowButton[row - 1]; }
  QLabel* letterCell(int row) const { return m_letter[row - 1]; }
  QGroupBox* GroupCustomer = nullptr;
  QCheckBox* CheckBoxRoad = nullptr;
  QPlainTextEdit* MemoGuest = nullptr;
  QListWidget* ListHistory = nullptr;
  QRadioButton* RadioCash = nullptr;
  QRadioButton* RadioCard = nullptr;
  QRadioButton* RadioCredit = nullptr;
  QLabel* LabelOtherCalendar = nullptr;
  TxEdit* EditOtherCalendar = nullptr;
  QPushButton* ButtonMenu = nullptr;     // 메뉴판[F5]
  QPushButton* ButtonMemo = nullptr;     // 메모장[F6]
  QPushButton* ButtonPicture = nullptr;  // 약도[F7]
  QPushButton* ButtonPlace = nullptr;    // 배달장소[F9]
  QPushButton* ButtonSave = nullptr;     // 저장[F12]
  QPushButton* ButtonCancel = nullptr;   // 취소[F4]

  // Colours the window uses.
  static QColor NewCustomerGrey();  // RGB 235, 235, 235
  static QColor MatchedBlue();      // RGB 216, 228, 248

  // Copies the edits into the draft and shows the draft again.
  void readScreen();
  void showScreen();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  TxEdit* makeEdit(const QString& field, int bytes, const QString& format = QString());
  QLabel* makeLabel(const QString& field, const QString& text, bool clickable = false);
  void buildUi();
  void applyLook();
  void focusTarget();
  void readLines();
  void showTotals();
  bool handleKey(QWidget* w, QKeyEvent* k);
  bool handleEnter(QWidget* w);
  void handleFocusOut(QWidget* w);
  void handleFocusIn(QWidget* w);
  void captionClicked(QLabel* l);
  void codeEnter(int row);
  void clearRow(int row);
  void rowButtonClicked(int row);
  void menuBoard();
  void memoWindow();
  void pictureWindow();
  void cancelClicked();
  void altM();
  void addressEnter();
  void postCodeEnter();
  void roadNameToggled(bool on);
  void pickCalendarKind();
  void pickRegistrationDate();
  void handFocusOn();
  int rowOf(QWidget* w, const std::array<TxEdit*, kMenuLines>& cells) const;

  std::unique_ptr<OrderDraft> m_draft;
  std::unique_ptr<OrderSaver> m_saver;
  QHash<QString, TxEdit*> m_edits;
  QHash<QString, QLabel*> m_labels;
  std::array<TxEdit*, kMenuLines> m_code{}, m_name{}, m_price{}, m_qty{}, m_amount{};
  std::array<QPushButton*, kMenuLines> m_rowButton{};
  std::array<QLabel*, kMenuLines> m_letter{};
  bool m_shown = false;
  bool m_filterInstalled = false;
  bool m_loading = false;
  bool m_closing = false;
};

// Registers TFormDQDayMenu as the order window (xRegisterOrderWindow) and
// the duplicate list "TFormDQGuestDupe".
void RegisterOrderEntryScreens();
