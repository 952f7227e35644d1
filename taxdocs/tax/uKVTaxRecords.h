#pragma once
// The record rules of the tax documents: KVTAX.DBF (one header per tax
// invoice or statement) and KVTAXB.DBF (up to 20 lines per document), their
// coded values, the search text, the document numbers, and the settings
// record TSGSet as this subsystem fills it from LOG/KVTYPE.INI [SGS].
#include <QString>
#include <QStringList>
#include <vector>

#include "orderlib/uLibDQPrt.h"

class xDataSet;

// ---- coded values ------------------------------------------------------------------

// KVTAX21, the issue kind.
namespace TaxIssue {
inline constexpr const char* Receipt = "영수";
inline constexpr const char* Claim = "청구";  // a new document's kind
inline constexpr const char* Excluded = "제외";
}  // namespace TaxIssue

// KVTAX22, the kind of the partner number in KVTAX03.
namespace TaxPartnerKind {
inline constexpr const char* Registered = "C";  // from the business-registration data: "관리번호"
inline constexpr const char* Typed = "P";       // any other: "업체번호"
}  // namespace TaxPartnerKind

// KVTAX29, the state at the e-tax service.
namespace TaxEState {
inline constexpr const char* ToRegister = "연동예정";  // a new document's state
inline constexpr const char* ToUpdate = "수정예정";
inline constexpr const char* Registered = "연동완료";
inline constexpr const char* Issued = "발행완료";
inline constexpr const char* Withdrawn = "연동취소";
inline constexpr const char* NotIssued = "발행안함";
inline constexpr const char* Deleted = "삭제완료";
}  // namespace TaxEState

// The four states the entry screen offers, in its order.
const QStringList& xTaxEntryStates();

// ---- lines -------------------------------------------------------------------------

inline constexpr int kTaxLines = 20;
inline constexpr int kTaxNumberWidth = 10;

// The key of line n (1..20): "1".."9", then "A".."K"; "" outside.
QString xTaxLineKey(int line);
// The line of a key ("1" 1, "A" 10, "K" 20, letter case ignored); 0 for
// anything else.
int xTaxLineOfKey(const QString& key);

// The supply part of a line: amount - VAT when the amount includes the VAT
// (KVTAXB09 "Y"), else the amount.
qint64 xTaxLineSupply(const QString& inclusive, qint64 amount, qint64 vat);

// ---- numbers and the search text -------------------------------------------------

// A document number as the tables keep it: trailing blanks dropped, then
// left-aligned in 10 bytes ("15" and "15   " are one number).
QString xTaxNumberKey(const QString& number);

// KVTAX65: the number as stored (10 bytes), ",", the business number, ",",
// the company, every blank and "-" removed, cut to 48 bytes between
// characters.
QString xTaxSearchText(const QString& number, const QString& bizNo, const QString& company);

// The number a new document is proposed: after the highest KVTAX01 of any
// row (deleted ones too), "1000-00000" in an empty table; the base is the
// number padded back to its 10 bytes, so "ABC" gives "ABC1". KVTAX.DBF open
// with its tags; its order, row and filter stay. Empty when the proposal
// would not fit the 10 bytes of the field (see kTaxNumberTooLong).
QString NextDocumentNumber(xDataSet& kvtax);
// The text shown when NextDocumentNumber has no proposal.
QString kTaxNumberTooLong();

// ---- settings ---------------------------------------------------------------------

// LOG/KVTYPE.INI of the program folder.
QString xTaxTypeIniPath();

// The 36 [SGS] keys this subsystem loads, with their defaults.
struct TTaxSettingKey {
  const char* key;
  const char* def;
};
const std::vector<TTaxSettingKey>& xTaxSettingKeys();

// Every key of xTaxSettingKeys from KVTYPE.INI [SGS] (letter case of the
// keys ignored; missing keys take their defaults; values as stored) into a
// fresh TSGSet; other members stay blank. Makes the LOG folder when missing.
TSGSet LoadTaxSettings();

// SGS_BUGAOK: on unless exactly "N".
bool xTaxVatOn(const TSGSet& s);
// Every other flag: on only when exactly "Y".
bool xTaxFlagOn(const TSGSet& s, const QString& key);
// SGS_BUGAPER as a lenient integer ("abc" 0).
int xTaxVatRate(const TSGSet& s);
