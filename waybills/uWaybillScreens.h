#pragma once
// Puts the waybill screens into the foundation's registries: the three
// destination-code screens by class name and the handler of the order
// board's waybill request (TxDBSong). OrderDesk and CallDesk call it
// once at start.
void RegisterWaybillScreens();
