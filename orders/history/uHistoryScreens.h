#pragma once
// Registers the history screen "TFormDQHistScan" (long-lived), the staff
// screen "TFormDQBDMain" and the board's buttons "개별거래내역",
// "개별미수내역" and "고객주문예정" (actions "TFormDQDay.SpeedButtonHis",
// "TFormDQDay.SpeedButtonMisu" and "TFormDQDay.SpeedButtonAuto").
void RegisterHistoryScreens();
