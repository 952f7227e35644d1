/*
 * Turns an entry mode into its Korean word; a value outside the enum reads as browsing.
 */
#include "tables/xEntryMode.h"

QString xEntryModeCaption(xEntryMode mode) {
  switch (mode) {
    case xEntryMode::New:
      return QStringLiteral("입력");
    case xEntryMode::Change:
      return QStringLiteral("수정");
    case xEntryMode::Browse:
      break;
  }
  return QStringLiteral("조회");
}
