/*
 * Registers four waybill screens under their class names, each with a factory that creates a new
 * form for the parent it is given, then adds the waybill request handler.
 */
#include "uWaybillScreens.h"

#include "shell/xHandOff.h"
#include "uKVSongCodeForm.h"
#include "uKVSongScopeOne.h"
#include "uKVSongSet.h"

void RegisterWaybillScreens() {
  xRegisterScreen(QStringLiteral("TFormKVSongCJ"), [](QWidget* o) { return new TFormKVSongCJ(o); });
  xRegisterScreen(QStringLiteral("TFormKVSongHD"), [](QWidget* o) { return new TFormKVSongHD(o); });
  xRegisterScreen(QStringLiteral("TFormKVSongLG"), [](QWidget* o) { return new TFormKVSongLG(o); });
  xRegisterScreen(QStringLiteral("TFormKVSongSet"), [](QWidget* o) { return new TFormKVSongSet(o); });
  xRegisterWaybillRequests();
}
