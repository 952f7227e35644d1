#pragma once
// TFormKVECashData (" 현금영수증 거래내역"): enters a new cash receipt or
// changes one of the list's table. The writing is ECashEntry's.
#include <QDialog>

#include "cash/ECashEntry.h"
#include "tables/xLoadedRecord.h"
#include "shell/xHandOff.h"

class QComboBox;
class QLabel;
class QPushButton;
class TxEdit;
class xDataSet;

class TFormKVECashData : public QDialog {
  Q_OBJECT
 public:
  // `table`: the list's KVECASH.DBF, on the row to change in mode "수정".
  TFormKVECashData(ECashMode mode, xDataSet& table, TSeekPartnerEvent seekPartner = {}, QWidget* parent = nullptr);

  ECashMode mode() const { return m_mode; }

  // "자료저장[F12]".
  void SaveData();
  // Leaving "공급가액" or "부가세": the total.
  void UpdateTotal();
  // Leaving "신분확인": the kind.
  void UpdateKind();
  // "현금영수증 발행내역": copy the buyer of an earlier receipt.
  void GetFromReceipts();
  // "사업자 정보": copy a business partner.
  void GetFromPartner();

  // The dialog the receipt search runs in (tests reach it); made per use.
  std::function<int(class TFormKVECashSeek&)> runSeek;

  TxEdit* xEditEC02 = nullptr;        // 해당년월
  TxEdit* xEditEC15 = nullptr;        // 고객명
  TxEdit* xEditEC04 = nullptr;        // 신분확인
  TxEdit* xEditEC06 = nullptr;        // 공급가액
  TxEdit* xEditEC07 = nullptr;        // 부가세
  QComboBox* ComboBoxEC03 = nullptr;  // 구분
  QLabel* LabelEC14 = nullptr;        // "고객번호" / "업체번호"
  TxEdit* xEditEC14 = nullptr;
  TxEdit* xEditEC09 = nullptr;                // 합계금액
  TxEdit* xEditEC17 = nullptr;                // 품목
  TxEdit* xEditEC18 = nullptr;                // 문서번호
  QPushButton* SpeedButtonGet2Tax = nullptr;  // "현금영수증 발행내역"
  QPushButton* SpeedButtonGet2Pri = nullptr;  // "사업자 정보"
  QPushButton* BitBtnSave = nullptr;          // "자료저장[F12]"
  QPushButton* BitBtnCancel = nullptr;        // "저장취소[Esc]"

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 public slots:
  void done(int r) override;

 private:
  void loadRow();
  void proposeNew();
  void selectNumber();
  ECashInput input() const;

  ECashMode m_mode;
  xDataSet& m_table;
  TSeekPartnerEvent m_seekPartner;
  uint32_t m_recno = 0;
  xLoadedRecord m_loaded;
  bool m_shown = false;
};
