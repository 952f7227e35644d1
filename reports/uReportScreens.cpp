/*
 * Fills the registries at program start: first the print classes, then one factory for each report
 * window. A window is later created by its text name, with the owner handed through to its
 * constructor.
 */
#include "uReportScreens.h"

#include "shell/xHandOff.h"
#include "menu/uDQRep31.h"
#include "menu/uDQRep32.h"
#include "menu/uDQRep33.h"
#include "menu/uDQRep34.h"
#include "menu/uDQRep35.h"
#include "menu/uDQRep36.h"
#include "menu/uDQRep39.h"
#include "menu/uDQRep41.h"
#include "menu/uDQRep43.h"
#include "uDQPrtClasses.h"

void RegisterReportScreens() {
  // One line per print class or report window, added as each is built.
  RegisterDQPrtClasses();
  // The text is the lookup key and the compiler does not check it against the class, so a renamed
  // class needs its key and the callers' texts looked at too. The lambda captures nothing and
  // builds a new window on each call.
  xRegisterScreen(QStringLiteral("TFormDQRep31"), [](QWidget* o) { return new TFormDQRep31(o); });
  xRegisterScreen(QStringLiteral("TFormDQRep32"), [](QWidget* o) { return new TFormDQRep32(o); });
  xRegisterScreen(QStringLiteral("TFormDQRep33"), [](QWidget* o) { return new TFormDQRep33(o); });
  xRegisterScreen(QStringLiteral("TFormDQRep34"), [](QWidget* o) { return new TFormDQRep34(o); });
  xRegisterScreen(QStringLiteral("TFormDQRep35"), [](QWidget* o) { return new TFormDQRep35(o); });
  xRegisterScreen(QStringLiteral("TFormDQRep36"), [](QWidget* o) { return new TFormDQRep36(o); });
  xRegisterScreen(QStringLiteral("TFormDQRep37"), [](QWidget* o) { return new TFormDQRep37(o); });
  xRegisterScreen(QStringLiteral("TFormDQRep39"), [](QWidget* o) { return new TFormDQRep39(o); });
  xRegisterScreen(QStringLiteral("TFormDQRep41"), [](QWidget* o) { return new TFormDQRep41(o); });
  xRegisterScreen(QStringLiteral("TFormDQRep43"), [](QWidget* o) { return new TFormDQRep43(o); });
}
