#pragma once
// " 문자메시지 - 이모티콘": the saved messages of KVSMS.DBF with six
// previews. "자료선택[F12]" or a double click chooses the current text
// (ChosenText); "작업완료[Esc]" closes without a choice.
#include "SavedTextList.h"

class TFormKVSMSMessage : public TxSavedTextList {
  Q_OBJECT
 public:
  explicit TFormKVSMSMessage(QWidget* parent = nullptr) : TxSavedTextList(xSmsTextKind(), parent) {}
};
