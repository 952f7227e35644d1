#include "uCorporateScreens.h"

#include "CorpSideScreens.h"
#include "shell/xHandOff.h"
#include "uCorpAll.h"
#include "uCorpDupe.h"
#include "uCorpMain.h"
#include "uCorpMainSet.h"
#include "uCorpSeek.h"
#include "uCorpSort.h"
#include "uKVDoc.h"
#include "uKVFront.h"
#include "uCorpRep.h"
#include "uKVMemoScan.h"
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
  xRegisterCorpSideScreens();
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
}
