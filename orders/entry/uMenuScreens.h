#pragma once
// Registers the menu boards' neighbours that other subsystems open by class
// name: the memo window, the picture window, the calendar-kind picker, the
// frequent delivery places (xSideDialogs.h) and the product picker (the
// order library's PickProduct). Called by RegisterOrderScreens().
void RegisterMenuScreens();
