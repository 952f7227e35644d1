#pragma once
// Puts the print classes and report windows of the order board's lists,
// cards, statements and the report menu into the foundation's registries.
// OrderDesk and CallDesk call it once at start.
void RegisterReportScreens();
