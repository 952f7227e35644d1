#pragma once
// " 메일보내기-등록": one mail template (modes "ADD" and "REP").
#include "SavedTextEntry.h"

class TFormKVMailMsgGet : public TxSavedTextEntry {
  Q_OBJECT
 public:
  explicit TFormKVMailMsgGet(QWidget* parent = nullptr) : TxSavedTextEntry(xMailTextKind(), parent) {}
};
