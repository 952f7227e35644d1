#pragma once
// The frame the four SMS gateway windows share: the message with its byte
// counter, sender and recipient, the recipient lines and list, the photo,
// immediate or reserved sending, the symbol boxes, the exclusion toggle
// (F4), saved messages and spreadsheet recipients, and the auto flag.
//
// A gateway window is long-lived: it stays on top and hides when closed.
// Every information message goes through Inform, which stays silent while
// an automatic send runs; questions (Ask) are always asked.
#include <QColor>
#include <QDateTime>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

#include "IxSmsGatewayForm.h"
#include "shell/xSMS.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;
class QHBoxLayout;
class TxEdit;
class TxSmsMemo;

class QGroupBox;

// The " 전송정보 " box of a gateway window: balance, count and unit price.
struct SmsInfoBox {
  QGroupBox* box = nullptr;
  QLabel* cost = nullptr;
  QLabel* countCaption = nullptr;
  QLabel* count = nullptr;
  QLabel* priceCaption = nullptr;
  QLabel* price = nullptr;
};

class SmsGatewayWindow : public QWidget, public IxSmsGatewayForm {
  Q_OBJECT
 public:
  // `symbols`: the 24 symbol boxes in the window's own order.
  SmsGatewayWindow(const QStringList& symbols, QWidget* parent = nullptr);

  TxSmsMemo* MemoMessage = nullptr;
  QLabel* LabelMessage = nullptr;
  TxEdit* xEditFrom = nullptr;
  TxEdit* xEditTo = nullptr;
  TxEdit* xEditHead = nullptr;
  QListWidget* ListBoxNames = nullptr;
  QRadioButton* RadioButtonSMS = nullptr;
  QRadioButton* RadioButtonMMS = nullptr;
  QRadioButton* RadioButtonS0 = nullptr;  // "즉시전송"
  QRadioButton* RadioButtonS1 = nullptr;  // "예약전송"
  TxEdit* xEditDate = nullptr;
  TxEdit* xEditTime = nullptr;
  QLabel* StaticTextPic = nullptr;  // "사진첨부" / "사진첨부(1)"
  QStackedWidget* PageControl1 = nullptr;
  QLabel* Image1 = nullptr;
  std::array<TxEdit*, 24> Symbols{};
  QCheckBox* CheckBoxSave = nullptr;
  QCheckBox* CheckBoxDown = nullptr;
  QPushButton* SpeedButtonLoad = nullptr;    // "문장가져오기"
  QPushButton* SpeedButtonSave = nullptr;    // "문장저장하기"
  QPushButton* SpeedButtonExcel = nullptr;   // "엑셀불러오기"
  QPushButton* SpeedButtonSendOK = nullptr;  // "전송"
  QPushButton* SpeedButtonSaveNo = nullptr;  // "취소"
  QPushButton* SpeedButtonPack = nullptr;    // "PACK" (windows that have it)
  QPushButton* SpeedButtonClose = nullptr;   // "닫기[Esc]"

  // The info box (addInfoBox): its group, "잔액", "가능건수" and the price.
  QGroupBox* GroupBoxBase = nullptr;  // " 전송정보 " (with the id once signed in)
  QLabel* LabelCost = nullptr;
  QLabel* LabelCount = nullptr;
  QLabel* LabelDanga = nullptr;
  // The service buttons of the button row, made by each window with its
  // captions (addServiceButtons for the web-service windows).
  QPushButton* SpeedButtonLogin = nullptr;      // "로 그 인"
  QPushButton* SpeedButtonCashRefer = nullptr;  // "잔액조회"
  QPushButton* SpeedButtonPayMent = nullptr;    // "잔액충전"
  QPushButton* SpeedButtonResult = nullptr;     // "전송결과조회"
  QPushButton* SpeedButtonManage = nullptr;     // "예약취소 및 관리메뉴" (windows that have it)
  QPushButton* SpeedButtonHelp = nullptr;       // "도 움 말"
  QPushButton* SpeedButtonSystem = nullptr;     // "레지스터등록" (the component windows)

  // ---- IxSmsGatewayForm ----
  QWidget* gatewayWidget() override { return this; }
  QString message() const override;
  void setMessage(const QString& text) override;
  QString sender() const override;
  void setSender(const QString& number) override;
  QString recipient() const override;
  void setRecipient(const QString& text) override;
  QStringList recipientLines() const override;
  void clearRecipientLines() override;
  void addRecipientLine(const QString& line) override;
  void setRecipientLines(const QStringList& lines) override;
  aSMSList& recipientList() override { return m_list; }
  void AutoSend() override;
  void setAutoPending(bool on) override;
  void setGatewayWidth(int pixels) override;
  void showGateway() override;

  // The message as sent: its lines joined with CR LF.
  QString MessageText() const;
  // The byte count the counter shows (right-trimmed, a leading blank as ".").
  int MessageBytes() const;
  bool autoFlag() const { return m_auto; }

  // The photo: a chosen file (empty: the dialog was cancelled).
  void AttachPhoto(const QString& path);
  bool PhotoAttached() const;
  QString PhotoPath() const { return m_photo; }

  // F4 on a recipient line: "x" on, or back to " ".
  void ToggleExclusion(int row);
  // The reservation preset to now (through the clock seam).
  void PresetReservation();
  // "YYYYMMDDHHMM" + "00" from the date and time boxes.
  QString ReservationDigits() const;
  // A symbol box clicked.
  void AppendSymbol(int index);

  // An information message (silent while the auto flag is set).
  void Inform(const QString& text);
  // A yes/no question (always asked).
  bool Ask(const QString& text);

  // The account's sign-in (said when `showSuccess`).
  virtual bool Login(bool showSuccess) = 0;
  // Reads the balance and the prices into the info box.
  virtual void CheckBalance() {}
  // The "잔액조회" text: by default what the info box shows.
  virtual QString BalanceText() const;
  // Validates the boxes and sends to one number or to the group.
  virtual void CheckAndSend() = 0;

 public slots:
  // The send button's action: by default a sign-in, then CheckAndSend.
  virtual void SendClicked();

 protected:
  // The byte counter's rule: below `threshold` colour `below` and SMS,
  // from it on `above` and MMS.
  void setCounterRule(int threshold, const QColor& below, const QColor& above);
  virtual void updateCounter();
  // The info box, put in the extra area: "잔액" cost, "가능건수" count,
  // `priceCaption` price (showing `priceText`); kept in GroupBoxBase and
  // the labels too.
  SmsInfoBox addInfoBox(const QString& title, const QString& priceCaption, const QString& priceText = QString());
  // A push button appended to the button row.
  QPushButton* addButton(const QString& caption);
  // The buttons of a window that signs in to a web service, appended in
  // this order: "로 그 인" (Login), "잔액조회" (CheckBalance, then its
  // BalanceText said), "잔액충전", "전송결과조회", "예약취소 및 관리메뉴" and
  // "도 움 말"; the last four are wired by the window.
  void addServiceButtons();

  // The web-service buttons that need a signed-in account ("잔액조회",
  // "전송결과조회", "예약취소 및 관리메뉴", "잔액충전") and "전송", on or off.
  void enableServiceButtons(bool on);
  // What a web-service window shows before it signs in: the shop's colour,
  // the data root, the reservation preset to now, balance and count at "0"
  // and the photo caption "사진첨부".
  void resetServiceView();
  // Signing in at show: the service buttons off; silent while an automatic
  // send is on its way; the balance after a sign-in; the LOG folder made.
  void signInOnShow();
  // The account of KVUSER.INI [SMS] `idKey` / `passKey` with the "ANSW"
  // (confirm) and "DUPE" (skip duplicates) options; a missing id or
  // password is said and refuses.
  bool readAccount(const QString& idKey, const QString& passKey, QString& id, QString& password, bool& confirm,
                   bool& skipDupes);
  // The answer of a sign-in: the id in the info box's title; the service
  // buttons on for code 1 (with `showSuccess`, said), off otherwise.
  bool signedIn(const QString& id, int code, bool showSuccess);
  // "전송": off while the window signs in and, when it did, `checkAndSend` runs.
  void sendSignedIn(const std::function<void()>& checkAndSend);

  // The checks before a send, in the order the windows ask them. The kind
  // and the time: an SMS over 90 bytes is refused; a time ahead while
  // "즉시전송" is on asks to reserve (then `reserved` turns true and
  // "예약전송" on); a photo beside SMS asks to send without it.
  bool askKindAndTime(bool& reserved);
  // The cost: LMS/MMS of 90 bytes or fewer without a photo asks whether to
  // pay for it; otherwise, with `confirm`, "확실히 전송하겠습니까 ?".
  bool askCostOrConfirm(bool confirm);
  // A blank message is refused; then one recipient (a number of 10 digits
  // or more, else refused) through `sendOne`, or the list through `sendGroup`.
  void sendToRecipients(const QString& message, const std::function<void(const QString& to)>& sendOne,
                        const std::function<void()>& sendGroup);
  // The group send's count: the listed numbers less the excluded and, with
  // `skipDupes`, the duplicates.
  int groupCount(bool skipDupes) const;
  // The group send, one personalised copy of `message` per listed number,
  // under a progress window that can cancel: the excluded lines and, with
  // `skipDupes`, the duplicates left out. `send(item, copy)` says whether
  // the copy went; `sent` counts the copies tried, `errors` those that failed.
  struct GroupTally {
    int sent = 0;
    int errors = 0;
  };
  GroupTally sendToEach(bool skipDupes, const QString& message,
                        const std::function<bool(const aSMSItem& item, const QString& copy)>& send);
  // Whether the balance covers `number` messages of the kind; if not,
  // "단체발송 N건을 보내기에 잔액이 부족합니다" is said with the possible count
  // (`possibleText`, as the window writes it) and what to do.
  bool balanceCovers(int number, qint64 possible, bool lms, bool mms, const QString& possibleText);
  // After one message: the answer said; the window closes on a sent message
  // when "close after sending" is on, else the balance is read again.
  void sentOne(const QString& answerText, int code, const std::function<void()>& checkBalance);
  // KVSTRING.INI [section] UserSave / UserDown: the two check boxes.
  void readKeepOptions(const QString& section);
  void writeKeepOptions(const QString& section) const;
  // The kept message of KVSMSMSG.INI [SMS] (SENDMESS000.. and SENDHEAD):
  // restored when "keep" is on and the message is blank; written whole.
  void restoreKeptLines();
  void keepLines() const;
  // Adds a row of buttons to the frame's button area.
  QHBoxLayout* buttonRow() const { return m_buttons; }
  QVBoxLayout* extraArea() const { return m_extra; }
  // The data root of the saved messages (set at show).
  QString m_dataRoot;
  aSMSList m_list;
  // The account's options: "확실히 전송하겠습니까 ?" before a send (ANSW),
  // duplicates of the list sent once (DUPE).
  bool m_confirm = false;
  bool m_dupe = true;
  bool m_auto = false;
  // An automatic send follows the show: the show handler stays silent too.
  bool m_autoPending = false;
  QString m_photo;

  // At every show the recipient list is in front with its first line
  // current; a window's own show handler calls this last.
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The window's close handler (kept settings); called when it hides.
  virtual void onClose() {}
  // A saved message was chosen in "문장가져오기" (the whole text).
  virtual void savedMessageChosen(const QString& text);

 private:
  void loadSaved();
  void saveMessage();
  void loadExcel();
  void choosePhoto();
  int m_threshold = 91;
  QColor m_below = Qt::black;
  QColor m_above = Qt::red;
  QHBoxLayout* m_buttons = nullptr;
  QVBoxLayout* m_extra = nullptr;
};
