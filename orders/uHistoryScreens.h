#pragma once
// Registers the history screen "TFormDQHistScan" (long-lived) and the
// board's buttons "개별거래내역" and "개별미수내역" (actions
// "TFormDQDay.SpeedButtonHis" and "TFormDQDay.SpeedButtonMisu").
void RegisterHistoryScreens();
