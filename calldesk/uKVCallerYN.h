#pragma once
// TFormKVCallerYN: " 자동닫기-확인", offered when a registered customer
// calls: close the work windows and go to the caller, or keep working.
#include <QWidget>
#include <functional>

class QPlainTextEdit;
class QPushButton;

class TFormKVCallerYN : public QWidget {
  Q_OBJECT
 public:
  explicit TFormKVCallerYN(QWidget* parent = nullptr);

  QString CustomerNo, CustomerKind, LineLabel, CallerKey;
  std::function<int(const QString& date, const QString& number, const QString& custNo, const QString& kind,
                    const QString& line, const QString& key)>
      OpenCustomer;
  QPlainTextEdit* MemoText = nullptr;
  QPushButton* ButtonYes = nullptr;
  QPushButton* ButtonNo = nullptr;

  void setNoticeText(const QString& text);
  // Centred, on top, usable while a modal dialog runs.
  void showConfirmation();
  // "( &Y )": the modal dialogs are closed from queued calls, one by one,
  // then the work windows, then the hand-off. `finished` runs at the end.
  void Yes();
  void No();
  std::function<void()> finished;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void closeModalsThenWork(int windows);
  void closeWorkWindows(int windows);
  bool m_running = false;
};

// The windows of the program that count as work: normal style (not always
// on top), named, and not the tray form ("FORMMAIN..."), visible or not.
int xCountWorkWindows();
