#pragma once
// The shop's saved message texts in KVSMS.DBF (data root): SMSGRP the
// group, SMSMSG the one-line summary, SMSMEM the text as typed.
#include <QString>

class xDataSet;

// The summary: the lines trimmed, empty ones left out, joined with ",",
// cut to the 84 bytes of SMSMSG.
QString xSmsSummary(const QString& text);
// Memo text as stored: line breaks as CR LF.
QString xSmsStoredText(const QString& text);
// Memo text as shown: CR LF and CR become LF.
QString xSmsShownText(const QString& stored);

// The stored text of the current record's SMSMEM.
QString xSmsMemoOf(xDataSet& ds);
// Writes group, summary and text into the current record (locked, then
// committed). False when CP949 cannot hold a text.
bool xSmsWriteRecord(xDataSet& ds, const QString& group, const QString& text);

// "문장저장하기" of a gateway window: a row with an empty group appended to
// the data root's KVSMS.DBF. True when saved; else nothing is written and
// `refusal` says why for the window to show: "메시지창에 내용이 비워있으므로
// 저장이 안됩니다." for a blank message, the characters CP949 cannot hold,
// or the engine's message of a table that cannot be opened. Shows nothing.
bool xSmsSaveMessage(const QString& text, const QString& dataRoot, QString& refusal);
