#pragma once
// Registers the screens of order taking with the program's registry
// (xHandOff); OrderDesk and CallDesk call it before their main window.
void RegisterOrderScreens();
