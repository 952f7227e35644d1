#pragma once

// What the book screen and its dialogs (master editor, picker, find, sort,
// settings) share: the colours and texts of their windows, and the helpers
// that build and read their entry boxes.

#include <QColor>
#include <QString>

#include "books/uBookMain.h"

class QWidget;
class TxEdit;

namespace bookparts {

inline const QColor kBrowseBox(235, 235, 235);
inline const QString kDateMask = QStringLiteral("9999.99.99");
inline const QString kNoRows = QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다.");
inline const QString kFontItem = QStringLiteral("폰트지정 - 화면에 보이는  목록의 글씨체와 크기를 변경합니다");
inline const QString kResetItem =
    QStringLiteral("셀순서 초기화 - 이 버튼을 누르고 다시 실행하면 설정한 셀순서가 무시됩니다");

// The text stored in a field at its full width (trailing blanks kept).
QString rawText(xDataSet& ds, const char* field);
// The digits of an amount box, without its thousands separators.
QString amountDigits(const TxEdit* e);
// An entry box for one field of the book or its master.
TxEdit* makeBox(const TBookBox& b, QWidget* parent);
// The master's account field (KVG01, KVL01, KVD01).
const char* masterName(TBookKind kind);
// The planner's form colour behind a window.
void paintForm(QWidget* w);
// The boxes' fields with the captions a change elsewhere is told by (the
// labels without their picker mark and blanks; the memo as "메모").
xLoadedRecord::Titles titlesOf(const QList<TBookBox>& boxes);

}  // namespace bookparts
