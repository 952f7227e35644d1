#pragma once
// The cash-receipt record (KVECASH.DBF): its state words, the rules that
// read them, the search text and the numbering of receipts.
#include <QString>

class xDataSet;

namespace ecash {

// States (KVEC10).
inline const QString kApproved = QStringLiteral("승인완료");
inline const QString kFailed = QStringLiteral("승인실패");
inline const QString kCancelled = QStringLiteral("승인취소");
inline const QString kCancelDue = QStringLiteral("취소예정");

// Result words of this system (KVEC13) for an outcome without an answer.
inline const QString kSendError = QStringLiteral("송신에러");
inline const QString kBuildError = QStringLiteral("전문생성오류");
inline const QString kAutoCancel = QStringLiteral("자동취소");
inline const QString kNetCancelled = QStringLiteral("망취소성공");

// Field widths that numbering and search depend on.
constexpr int kNumberWidth = 10;    // KVEC18
constexpr int kSearchWidth = 70;    // KVEC65
constexpr int kCustomerWidth = 10;  // KVEC14

// The base of the first receipt number of an empty table.
inline const QString kFirstBase = QStringLiteral("1000-00000");

// A row waiting for the batch send: blank, or failed for any reason but a
// lost answer.
bool IsSendTarget(const QString& state, const QString& result);
// A lost approval that the next send cancels on the network first.
bool IsNetworkCancelDue(const QString& state, const QString& result);
// A row that can be cancelled (interactively, or by the batch send when the
// cancel is scheduled).
bool CanBeCancelled(const QString& state);
// A row whose identity, kind and amounts the approval server already holds:
// they can no longer be changed.
bool IsSentLocked(const QString& state, const QString& result);

// KVEC65: number, identity, approval number and name joined with ",", every
// blank and "-" removed, cut to 70 bytes between characters.
QString SearchText(const QString& number, const QString& identity, const QString& approval, const QString& name);

// The number after the highest KVEC18 of any row (deleted rows included, so
// a number never comes back), "1000-00000" standing for an empty table.
// Empty when the next number no longer fits the field's 10 bytes.
QString NextReceiptNumber(xDataSet& kvecash);

// The key of a receipt number on tag KVEC18: trimmed, left-aligned, padded
// with blanks to 10.
QString NumberKey(const QString& number);

// The message when the proposal outgrows the field.
QString NumberTooLongMessage();

// "YYYY.MM.DD" of a request's date-time "YYYYMMDDHHMMSS".
QString DateOfStamp(const QString& stamp);

}  // namespace ecash
