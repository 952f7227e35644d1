#pragma once
// " 택배운송장/현재위치 한건만": the courier waybill of the caller's current
// order, filled, saved and printed in one window. The work is WaybillEditor;
// the window shows its record and reads it back.
#include <QDialog>
#include <array>

#include "WaybillEditor.h"
#include "tables/uLibKV.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TxEdit;

class TFormKVSongScopeOne : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVSongScopeOne(QWidget* parent = nullptr);
  ~TFormKVSongScopeOne() override;

  // The request's procedures and table (before the show).
  void setRequest(TSongFillProc recordProc, TSongWriteBack writeBack, xDataSet* sourceTable);

  WaybillEditor Editor;
  QGroupBox* GroupBasic = nullptr;  // " 기본사항 " (caption: the courier name)
  TxEdit* EditNumber = nullptr;     // "송장번호(필수)"
  TxEdit* EditFee = nullptr;        // "택배요금"
  TxEdit* EditDate = nullptr;       // "*배송일자"
  QLabel* LabelDate = nullptr;
  QPushButton* ButtonDelivered = nullptr;   // "배송완료"
  std::array<QRadioButton*, 4> RadioPay{};  // "현불(선불)", "착불", "신용(월불)", "특급"
  TxEdit* EditOrderName = nullptr;          // "주문자/성명"
  TxEdit* EditOrderTel = nullptr;           // "☏"
  QCheckBox* CheckDirect = nullptr;         // "수취인 정보를 직접 입력합니다"
  QCheckBox* CheckReload = nullptr;         // "수취인 정보를 다시 가져옵니다"
  TxEdit* EditName = nullptr;               // "수취인/성명"
  TxEdit* EditInfo = nullptr;               // "정보"
  TxEdit* EditClass = nullptr;              // "분류"
  TxEdit* EditTel1 = nullptr;               // "연락처1"
  TxEdit* EditTel2 = nullptr;               // "연락처2"
  TxEdit* EditPost = nullptr;               // "우편번호/주소"
  TxEdit* EditAddr1 = nullptr;
  TxEdit* EditAddr2 = nullptr;
  QPushButton* ButtonDest = nullptr;  // "도착지 가져오기"
  std::array<TxEdit*, 5> EditDest{};  // "도착지명/코드", "도착지약명", "도착지영업소명", "도착지정보" x2
  TxEdit* EditGoods = nullptr;  // "상품정보"
  TxEdit* EditSpec = nullptr;   // "규격"
  TxEdit* EditQty = nullptr;    // "수량"
  std::array<TxEdit*, 8> EditGoodsNames{};
  TxEdit* EditMsg1 = nullptr;             // "배송메시지1"
  TxEdit* EditMsg2 = nullptr;             // "배송메시지2"
  QPushButton* ButtonSave = nullptr;      // "자료저장만[F8]"
  QPushButton* ButtonPrint = nullptr;     // "인쇄+저장[F12]"
  QPushButton* ButtonClose = nullptr;     // "닫기[Esc]"
  QPushButton* ButtonHelp = nullptr;      // " 도  움  말 "
  QPushButton* ButtonSettings = nullptr;  // "환 경 설 정 "

  // Shows Editor.Record in the fields / reads the fields into it.
  void ShowRecord();
  void ReadRecord();
  // The buttons' work; true when the window closed.
  bool SaveOnly();
  bool SaveAndPrint();
  void Destination();
  void DirectInput();
  void Reload();
  void OpenSettings();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void done(int r) override;

 private:
  bool save();
  void chooseDate();
  TxEdit* field(const QString& objectName, int limit, const QString& mask = QString());
  xDataSet m_song;
  bool m_shown = false;
  bool m_closed = false;
};

// Puts the handler of the waybill request (TxDBSong) into the foundation.
void xRegisterWaybillRequests();
