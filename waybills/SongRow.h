#pragma once
// A waybill as a KVSONG.DBF row, and the one waybill-number look-up that
// every waybill screen and the printer use.
#include <QString>

#include "orderlib/uLibDQPrt.h"

class xDataSet;

// The KVSONG.DBF field of a record member (1-35); "" for the spare members
// 3 and 5. Member 32 (the quantity) is KVSONG44.
QString xSongField(int member);

// The record of the current row: every stored member (3 and 5 stay empty),
// the fee (member 4) as the whole number's text, the quantity as a number.
aSongRecord xSongRecordOfRow(const xDataSet& song);

// Writes every member of the record into the current row (which the caller
// holds locked): texts as they are (CP949 cut to the field width between
// characters), the waybill number trimmed, the fee through xStrToInt.
// False when a text cannot be held in CP949 (nothing is written then).
bool xWriteSongRow(xDataSet& song, const aSongRecord& record);

// Seeks the waybill number on tag KVSONG11 (selected here): true, on the
// row, only when a live row holds exactly the trimmed number. A blank
// number is never sought.
bool xSeekWaybill(xDataSet& song, const QString& number);
