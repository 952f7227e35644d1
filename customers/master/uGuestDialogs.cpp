/*
 * Opens one of the customer dialogs for the record the caller's data set stands on, and registers
 * screen factories by class name. The list dialog works on the caller's data set itself, while the
 * others get copies of the customer's number or texts before they are shown. Each dialog lives on
 * the stack and runs modally, so the call returns when it has closed.
 */
#include "master/uGuestDialogs.h"

#include "shell/xHandOff.h"
#include "tables/uLibKV.h"
#include "text/xText.h"
#include "anniversaries/uDMMake.h"
#include "master/uDQGuestAll.h"
#include "ledger/uDQGuestRep.h"
#include "anniversaries/uKVDays.h"
#include "master/uKVSaup.h"
#include "master/uKVTel.h"

void xOpenGuestDialog(QWidget* owner, xDataSet& guests, xDataSet& events, int which) {
  if (!guests.active()) return;
  const bool onRecord = !guests.table().eof();
  const QString number = onRecord ? xPadLeft(guests.fieldText(QStringLiteral("KVM05")).trimmed(), 10) : QString();
  // The list needs no current customer, so it is handled before the onRecord test and also opens
  // at end of file.
  if (which == 0) {
    TFormDQGuestAll f(owner);
    f.setTable(&guests);
    f.setChangeLog(&events);
    f.exec();
    return;
  }
  if (!onRecord) return;
  if (which == 1) {
    TFormKVDays f(owner);
    f.setCustomerOwner(number, guests.fieldText(QStringLiteral("KVM01")));
    f.exec();
  } else if (which == 2) {
    TFormKVSaup f(owner);
    f.OwnerNo = number;
    f.OwnerKind = QStringLiteral("M");
    f.StartTradeName = guests.fieldText(QStringLiteral("DQM11"));
    f.StartRepresentative = guests.fieldText(QStringLiteral("KVM01"));
    f.StartAddress = guests.fieldText(QStringLiteral("KVM32"));
    f.StartAddress2 = guests.fieldText(QStringLiteral("KVM33"));
    f.exec();
  } else if (which == 3) {
    TFormKVTel f(owner);
    f.CustomerKind = QStringLiteral("P");
    f.CustomerNo = number;
    f.exec();
  }
}

void RegisterGuestDialogs() {
  // Each factory returns a new screen with the given widget as its parent; the names must match
  // the strings that callers ask for.
  xRegisterScreen(QStringLiteral("TFormDQGuestAll"), [](QWidget* o) { return new TFormDQGuestAll(o); });
  xRegisterScreen(QStringLiteral("TFormKVDays"), [](QWidget* o) { return new TFormKVDays(o); });
  xRegisterScreen(QStringLiteral("TFormKVSaup"), [](QWidget* o) { return new TFormKVSaup(o); });
  xRegisterScreen(QStringLiteral("TFormKVTel"), [](QWidget* o) { return new TFormKVTel(o); });
  xRegisterScreen(QStringLiteral("TFormDQGuestRep"), [](QWidget* o) { return new TFormDQGuestRep(o); });
  xRegisterScreen(QStringLiteral("TFormDMMake"), [](QWidget* o) { return new TFormDMMake(o); });
}
