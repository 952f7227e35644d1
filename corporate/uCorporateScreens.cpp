/*
 * Makes the corporate screens known by class name, each with a factory that builds the screen for
 * a given owner. The side screens register first, and the memo scan adds its action last.
 */
#include "uCorporateScreens.h"

#include "side/CorpSideScreens.h"
#include "shell/xHandOff.h"
#include "company/uCorpAll.h"
#include "company/uCorpDupe.h"
#include "company/uCorpMain.h"
#include "company/uCorpMainSet.h"
#include "company/uCorpSeek.h"
#include "company/uCorpSort.h"
#include "side/uKVDoc.h"
#include "front/uKVFront.h"
#include "roster/uCorpRep.h"
#include "uKVMemoScan.h"
#include "side/uKVRelMain.h"

namespace {
// A name already registered keeps its earlier factory, so a repeated call changes nothing here.
// The name must be passed as text because the lookup goes by string, not by type.
template <typename Screen>
void add(const char* name) {
  const QString className = QString::fromLatin1(name);
  if (!xScreenRegistered(className)) xRegisterScreen(className, [](QWidget* owner) { return new Screen(owner); });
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
