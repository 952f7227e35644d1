/*
 * Connects the print classes with the registry, through which the dispatchers start a list by its
 * class name. RegisterDQPrtClasses has to run before the first such print. Each registered
 * function builds a new print object, copies the inputs into it and calls Execute, so no state
 * passes from one print to the next.
 */
#include "uDQPrtClasses.h"

#include <QApplication>

#include "orderlib/uDQPrtRegistry.h"
#include "daylists/uDQPrtC1.h"
#include "daylists/uDQPrtD0.h"
#include "daylists/uDQPrtD1.h"
#include "cards/uDQPrtE0.h"
#include "cards/uDQPrtG0.h"
#include "daylists/uDQPrtText.h"
#include "daylists/uDQPrtWide.h"
#include "daylists/uDQScope31.h"

namespace {

// A class that takes the inputs the list dispatchers set.
template <typename Class>
void registerList(const char* name) {
  // The name is the lookup key, while the template argument decides what is built; the two must be
  // kept in step in the calls below.
  xRegisterDQPrt(QString::fromLatin1(name), [](const TDQPrtInputs& in, const QString& title) {
    Class p;
    p.DayTable = in.DayTable;
    p.GuestTable = in.GuestTable;
    p.AllMen = in.AllDeliverers;
    p.RangeChoice = in.RangeFree;
    p.FromStart = in.FromStart;
    p.SumOK = in.SumOK;
    p.SpcOK = in.SpcOK;
    p.Execute(title);
  });
}

template <typename Class>
void registerStatement(const char* name) {
  xRegisterDQPrt(QString::fromLatin1(name), [](const TDQPrtInputs& in, const QString& title) {
    // The setting SGS_GFORM picks the template: "1" takes G4, and any other value or a missing one
    // takes G0.
    const bool g4 = in.Settings.value(QStringLiteral("SGS_GFORM")) == QLatin1String("1");
    Class p(g4 ? QStringLiteral("DQPRT#G4.TXT") : QStringLiteral("DQPRT#G0.TXT"));
    p.DayTable = in.DayTable;
    p.RangeChoice = in.RangeFree;
    p.StatementDate = in.DateText;
    p.Settings = in.Settings;
    p.Execute(title);
  });
}

}  // namespace

void RegisterDQPrtClasses() {
  xRegisterDQScope31([](TDQScope31Result& out) {
    TxDQScope31 scope;
    // On cancel, false is returned before out is touched, so the caller's values stay as they
    // were.
    if (!scope.Execute(QApplication::activeWindow())) return false;
    out.Deliverer = scope.ManName;
    out.SumOK = scope.SumOK;
    out.SpcOK = scope.SpcOK;
    return true;
  });
  registerList<TDQPrtC1>("TDQPrtC1");
  registerList<TDQPrtC2>("TDQPrtC2");
  registerList<TDQPrtC3>("TDQPrtC3");
  registerList<TDQPrtC4>("TDQPrtC4");
  registerList<TDQPrtD0>("TDQPrtD0");
  registerList<TDQPrtD1>("TDQPrtD1");
  registerList<TDQPrtD2>("TDQPrtD2");
  registerList<TDQPrtD3>("TDQPrtD3");
  registerList<TDQPrtD4>("TDQPrtD4");
  registerList<TDQPrtE0>("TDQPrtE0");
  registerList<TDQPrtE1>("TDQPrtE1");
  registerStatement<TDQPrtG0>("TDQPrtG0");
  // Registered by hand because TDQPrtG1 is built without a template name, which registerStatement
  // would pass to it.
  xRegisterDQPrt(QStringLiteral("TDQPrtG1"), [](const TDQPrtInputs& in, const QString& title) {
    TDQPrtG1 p;
    p.DayTable = in.DayTable;
    p.RangeChoice = in.RangeFree;
    p.StatementDate = in.DateText;
    p.Settings = in.Settings;
    p.Execute(title);
  });
}
