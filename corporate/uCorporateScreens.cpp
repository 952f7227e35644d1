#include "uCorporateScreens.h"

#include "shell/xHandOff.h"
#include "uCorpAll.h"
#include "uCorpDupe.h"
#include "uCorpMain.h"
#include "uCorpMainSet.h"
#include "uCorpSeek.h"
#include "uCorpSort.h"
#include "uKVCom.h"
#include "uKVCorpMember.h"
#include "uKVModelMain.h"
#include "xKVScope44.h"
#include "uKVDoc.h"
#include "uKVFront.h"
#include "uCorpRep.h"
#include "uKVMemoScan.h"
#include "uKVLstMain.h"
#include "uKVLstSet.h"
#include "xKVScope01.h"
#include "uKVRelMain.h"

namespace {
template <typename Screen>
void add(const char* name) {
  const QString className = QString::fromLatin1(name);
  if (!xScreenRegistered(className))
    xRegisterScreen(className, [](QWidget* owner) { return new Screen(owner); });
}
}  // namespace

void RegisterCorporateScreens() {
  add<TFormCorpMain>("TFormCorpMain");
  add<TFormCorpSort>("TFormCorpSort");
  add<TFormCorpDupe>("TFormCorpDupe");
  add<TFormCorpMainSet>("TFormCorpMainSet");
  add<TFormCorpSeek>("TFormCorpSeek");
  add<TFormCorpAll>("TFormCorpAll");
  add<TFormKVRelMain>("TFormKVRelMain");
  add<TFormKVDoc>("TFormKVDoc");
  add<TFormKVDocPath>("TFormKVDocPath");
  add<TFormKVFront>("TFormKVFront");
  add<TFormCorpRep>("TFormCorpRep");
  add<TFormKVMemoScan>("TFormKVMemoScan");
  xRegisterMemoScan();
  add<TFormKVLstMain>("TFormKVLstMain");
  add<TFormKVScope01>("TFormKVScope01");
  add<TFormKVLstSet>("TFormKVLstSet");
  add<TFormKVCorpMember>("TFormKVCorpMember");
  add<TFormKVCom>("TFormKVCom");
  add<TFormKVComSet>("TFormKVComSet");
  add<TFormKVModelMain>("TFormKVModelMain");
  add<TFormKVModelSet>("TFormKVModelSet");
  add<TFormKVModelAll>("TFormKVModelAll");
  add<TFormKVScope44>("TFormKVScope44");
}
