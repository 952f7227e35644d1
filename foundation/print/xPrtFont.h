#pragma once
// The font of a print job's page (and of an inline code's piece).
#include <QString>

struct TxPrtFont {
  QString family;  // installed family (xFontFamily of the stored name)
  int pointSize = 7;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool operator==(const TxPrtFont&) const = default;
};
