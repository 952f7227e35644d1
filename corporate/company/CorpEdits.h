#pragma once
// The value of an edit as the corporate screens store it.
#include <QString>

class TxEdit;

// The edit's text; for a masked edit an emptied mask ("    .  .  ",
// "   -   ") gives nothing, and the mask's literal left dangling after a
// short value ("01 -") is dropped, so a mobile shown as "01" is stored "01".
QString xCorpEditValue(const TxEdit* edit);
