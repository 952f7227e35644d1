#pragma once
// The customer screen's dialogs of one customer, opened on the shown
// customer: 0 the all-customers list (on the screen's own data set),
// 1 anniversaries, 2 business registration, 3 call history.
class QWidget;
class xDataSet;

void xOpenGuestDialog(QWidget* owner, xDataSet& guests, xDataSet& events, int which);

// Registers TFormDQGuestAll, TFormKVDays, TFormKVSaup and TFormKVTel by
// class name (the corporate screen and CallDesk create them so).
void RegisterGuestDialogs();
