#pragma once
// " 메일보내기-양식": the mail templates of KVMAIL.DBF, listed by group, then
// title. "선택[F12]" or a double click hands back the current template
// (ChosenTitle, ChosenText); "닫기[Esc]" hands back nothing.
#include "SavedTextList.h"

class TFormKVMailMessage : public TxSavedTextList {
  Q_OBJECT
 public:
  explicit TFormKVMailMessage(QWidget* parent = nullptr) : TxSavedTextList(xMailTextKind(), parent) {}
};
