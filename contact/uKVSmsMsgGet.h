#pragma once
// " 이모티콘-등록": one saved SMS message (modes "ADD" and "REP").
#include "SavedTextEntry.h"

class TFormKVSMSMsgGet : public TxSavedTextEntry {
  Q_OBJECT
 public:
  explicit TFormKVSMSMsgGet(QWidget* parent = nullptr) : TxSavedTextEntry(xSmsTextKind(), parent) {}
};
