#pragma once
// The courier forms a waybill prints on: the layout number the settings
// keep ("03", "21", ...) gives the form's code ("RWPRT#D5") and how it is
// printed: from a template of the data root's sys folder, by a drawing
// routine of its own, or neither (a template the shop adds itself).
#include <QString>

enum class TWaybillKind { Unknown, Template, Coded, None };

struct TWaybillLayout {
  QString number;  // "03"
  QString code;    // "RWPRT#D5"; "" for a number not in the table
  TWaybillKind kind = TWaybillKind::Unknown;
};

// The layout of a number (compared exactly as text); code "" and kind
// Unknown when the number is not in the table ("01", "04", "0", "").
TWaybillLayout xWaybillLayout(const QString& number);
// The layout of a code ("RWPRT#Di"; letters compared exactly).
TWaybillLayout xWaybillLayoutOfCode(const QString& code);

// A telephone number laid out in 12 characters: area (3), exchange (4) and
// line (5), each right-aligned: "02-1234-5678" gives " 021234 5678".
QString FormatPhoneParts(const QString& number);
// Characters 1, 2, 3 of a postcode, each followed by three blanks, five
// blanks more, then characters 5, 6, 7 separated by three blanks (26
// characters for "123-456").
QString SpreadPostcode(const QString& postcode);
