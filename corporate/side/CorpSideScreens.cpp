/*
 * Opens the side dialogs for the company being edited and registers their classes by name. Each
 * opener reads the company number and name from the edits of the company form, puts them into a
 * dialog on the stack and runs it modally, so the dialog is gone when the function returns.
 */
#include "side/CorpSideScreens.h"

#include <QCheckBox>

#include "company/CorpEdits.h"
#include "shell/xHandOff.h"
#include "text/xText.h"
#include "company/uCorpMain.h"
#include "side/uKVCom.h"
#include "side/uKVCorpMember.h"
#include "transactions/uKVLstSet.h"
#include "serials/uKVModelMain.h"
#include "transactions/xKVScope01.h"
#include "serials/xKVScope44.h"
#include "transactions/uKVLstMain.h"
#include "widgets/xEdit.h"

namespace {
// A name already registered is skipped, so registering a second time changes nothing. The factory
// makes the screen as a child of the given owner.
template <typename Screen>
void corpSideScreensAdd(const char* name) {
  const QString className = QString::fromLatin1(name);
  if (!xScreenRegistered(className)) xRegisterScreen(className, [](QWidget* owner) { return new Screen(owner); });
}

// A field without an edit on the form gives an empty text instead of a null access.
QString value(TFormCorpMain& corp, const char* field) {
  TxEdit* e = corp.edit(QString::fromLatin1(field));
  return e ? xCorpEditValue(e) : QString();
}
}  // namespace

void xOpenCorpLedger(TFormCorpMain& corp) {
  TFormKVLstMain ledger(&corp);
  // The dialog's fields are filled before exec(), because it is shown from there.
  ledger.CompanyNo = value(corp, "KVM05");
  ledger.CompanyName = value(corp, "KVM01");
  ledger.OwnerKind = QStringLiteral("C");
  ledger.exec();
}

void xOpenCorpMembers(TFormCorpMain& corp) {
  TFormKVCorpMember members(&corp);
  CorpMemberCompany& c = members.Company;
  c.number = xPadLeft(xTrim(value(corp, "KVM05")), 10);
  c.name = value(corp, "KVM01");
  // A form without the box counts as unticked, so the KVM2x address fields are taken.
  const bool head = corp.CheckBoxDMHead && corp.CheckBoxDMHead->isChecked();
  c.zip = value(corp, head ? "KVM31" : "KVM21");
  c.address = value(corp, head ? "KVM32" : "KVM22");
  c.detail = value(corp, head ? "KVM33" : "KVM23");
  c.tel = value(corp, head ? "KVM34" : "KVM27");
  c.fax = value(corp, head ? "KVM35" : "KVM28");
  members.exec();
}

void xOpenCorpDetails(TFormCorpMain& corp) {
  TFormKVCom details(&corp);
  // The number is brought to width 10 and "C" follows it, so a number of up to ten characters
  // gives an 11 character key.
  details.OwnerKey = xPadLeft(xTrim(value(corp, "KVM05")), 10) + QStringLiteral("C");
  details.CompanyName = value(corp, "KVM01");
  details.exec();
}

void xOpenCorpSerials(TFormCorpMain& corp) {
  TFormKVModelMain serials(&corp);
  serials.CompanyNo = xPadLeft(xTrim(value(corp, "KVM05")), 10);
  serials.CompanyName = value(corp, "KVM01");
  serials.exec();
}

void xRegisterCorpSideScreens() {
  corpSideScreensAdd<TFormKVLstMain>("TFormKVLstMain");
  corpSideScreensAdd<TFormKVScope01>("TFormKVScope01");
  corpSideScreensAdd<TFormKVLstSet>("TFormKVLstSet");
  corpSideScreensAdd<TFormKVCorpMember>("TFormKVCorpMember");
  corpSideScreensAdd<TFormKVCom>("TFormKVCom");
  corpSideScreensAdd<TFormKVComSet>("TFormKVComSet");
  corpSideScreensAdd<TFormKVModelMain>("TFormKVModelMain");
  corpSideScreensAdd<TFormKVModelSet>("TFormKVModelSet");
  corpSideScreensAdd<TFormKVModelAll>("TFormKVModelAll");
  corpSideScreensAdd<TFormKVScope44>("TFormKVScope44");
}
