#pragma once
// TFormKVCallerBig: the large caller display, readable from across the
// shop: the clock, the caller's number, name, information and address, and
// on the right the customer's memo and picture.
#include <QPrinter>
#include <QWidget>
#include <functional>
#include <memory>

#include "BigDisplay.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TPictureView;

class TFormKVCallerBig : public QWidget {
  Q_OBJECT
 public:
  explicit TFormKVCallerBig(QWidget* parent = nullptr);
  ~TFormKVCallerBig() override;

  // ---- caller fields, set by the opener before ShowCaller
  QString CallerNumber, CallerAddress, CustomerNo, CustomerKind, LineLabel, CallerKey;
  bool MemoAtTop = false;
  std::function<int(const QString& date, const QString& number, const QString& custNo, const QString& kind,
                    const QString& line, const QString& key)>
      OpenCustomer;
  std::function<int(const QString& number, const QString& line, const QString& key)> NewCustomer;
  std::function<void(QPlainTextEdit* memo, const QString& custNo, const QString& kind)> LoadMemo;
  std::function<void(QPlainTextEdit* memo, const QString& custNo, const QString& kind)> SaveMemo;
  // The saved memo goes into the call-log window's memo too.
  std::function<void(const QString& text)> CopyMemo;

  void ShowCaller(const QString& numberText, const QString& infoText);
  void ShowCallerText();
  void ShowPicture();
  void ShowClock();
  void CustomerAction();  // F3
  void SaveMemoEdit();    // F11
  void CancelMemoEdit();
  void EditPicture();  // F9
  void SavePicture();  // F10
  void CancelPicture();
  bool PrintWindowImage();  // F7
  bool memoPending() const { return m_memoPending; }
  const TBigSettings& bigSettings() const { return m_big; }

  QString HeadText, InfoText, PicturePath;
  QLabel* LabelClock = nullptr;
  QLabel* LabelCenter = nullptr;
  QCheckBox* CheckInfo = nullptr;       // 고객정보
  QCheckBox* CheckAddress = nullptr;    // 고객주소
  QCheckBox* CheckClock = nullptr;      // 현재시간
  QCheckBox* CheckPicture = nullptr;    // 그림보여주기
  QCheckBox* CheckHideRight = nullptr;  // 우측화면감추기
  QCheckBox* CheckFit = nullptr;        // 화면크기에 맞춤
  QPlainTextEdit* Memo = nullptr;
  QPushButton* ButtonMemoSave = nullptr;    // 메모저장[F11]
  QPushButton* ButtonMemoCancel = nullptr;  // 메모취소
  QPushButton* ButtonCustomer = nullptr;    // 고객정보[F3] / 신규고객[F3]
  QPushButton* ButtonPrint = nullptr;       // 출력[F7]
  QPushButton* ButtonEdit = nullptr;        // 그림편집[F9]
  QPushButton* ButtonPicSave = nullptr;     // 그림저장[F10]
  QPushButton* ButtonPicCancel = nullptr;   // 저장취소
  QPushButton* ButtonClose = nullptr;       // 닫기[Esc]
  QWidget* PanelRight = nullptr;
  TPictureView* Picture = nullptr;
  QTimer* TIM = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void startMemoEdit(bool insertLine);
  void chooseFont(QLabel* target, bool top);
  void applyFonts();
  TBigSettings m_big;
  bool m_memoPending = false;
  QString m_memoCustNo, m_memoKind;
};

// Shows a long-lived window that must stay usable while an application-
// modal dialog runs: as a window of that dialog while one is active, as a
// top-level window otherwise. It is handed back to the top level before the
// dialog goes away. It takes the keys unless `takeKeys` is false (another
// window takes them right after it).
void xShowAboveModal(QWidget* w, bool takeKeys = true);

// Shows `w` (restored when minimised) and raises it without asking the
// window manager for the keys: a window that comes up beside the one that
// takes them.
void xShowWithoutKeys(QWidget* w);
