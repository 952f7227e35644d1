#pragma once
// Puts the waybill screens into the foundation's registries: the three
// destination-code screens by class name. OrderDesk and CallDesk call it
// once at start.
void RegisterWaybillScreens();
