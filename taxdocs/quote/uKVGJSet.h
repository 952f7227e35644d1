#pragma once
// TFormKVGJSet (" 견적서 환경설정"): the quote settings of this PC,
// LOG/KVGJ.INI [KVGJ]. Page " 1.기본설정  " chooses the layout quotes print
// in; page " 2.공급자정보 " holds the supplier block printed on them.
// "저장[F12]" writes all eleven keys and closes; "취소[Esc]" closes without
// writing. A missing key shows the dialog's own default ("업체명", ...).
#include <array>

#include "widgets/xSettingsDialog.h"

#include "quote/QuoteSettings.h"

class QListWidget;
class TxEdit;

class TFormKVGJSet : public TxSettingsDialog {
  Q_OBJECT
 public:
  explicit TFormKVGJSet(QWidget* parent = nullptr);

  // Fills the controls from KVGJ.INI (called when shown).
  void LoadFromFile();
  // The settings the controls stand for (SGS_GFORM = the list's index),
  // as "저장[F12]" (Save()) writes them; the file not written, the dialog
  // stays, with a message.
  TQuoteSettings shownSettings() const;

  QListWidget* ListBoxForm = nullptr;
  TxEdit* xEditFrNo = nullptr;     // "등록번호"
  TxEdit* xEditFrComp = nullptr;   // "업 체 명"
  TxEdit* xEditFrName = nullptr;   // "대표자명"
  TxEdit* xEditFrAddr1 = nullptr;  // "사업장주소1"
  TxEdit* xEditFrAddr2 = nullptr;  // "주소2"
  TxEdit* xEditFrUp = nullptr;     // "업    태"
  TxEdit* xEditFrJong = nullptr;   // "종    목"
  TxEdit* xEditFrTel = nullptr;    // "전화번호"
  TxEdit* xEditFrFax = nullptr;    // "팩스번호"
  TxEdit* xEditFrDam = nullptr;    // "견적담당"

 protected:
  void load() override { LoadFromFile(); }
  bool save() override;

 private:
  // The edits in key order after SGS_GFORM.
  std::array<TxEdit*, kQuoteSettingCount - 1> m_edits{};
  QString m_storedForm;
};
