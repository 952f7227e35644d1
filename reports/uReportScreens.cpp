#include "uReportScreens.h"

#include "uDQPrtClasses.h"

void RegisterReportScreens()
{
  // One line per print class or report window, added as each is built.
  RegisterDQPrtClasses();
}
