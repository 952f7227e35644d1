#pragma once
// What a master screen does with its record: shows it (browse), takes a new
// one or changes the shown one. The writers of the master records take it
// too, and log its word.
#include <QString>

enum class xEntryMode { Browse, New, Change };

// The mode words of a master screen's group caption and of the change log:
// "조회", "입력", "수정".
QString xEntryModeCaption(xEntryMode mode);
