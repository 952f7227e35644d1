#pragma once
// Memo text files kept beside the tables: one CP949 text file with CR LF
// lines per record (for example MEMO/DQM-<customer number>.TXT).
//
// A memo whose text CP949 cannot hold is never written with "?" in place of
// the characters: the save is refused with a message and the file stays as
// it was. Files are replaced in one step, so a failed save never leaves a
// half-written memo.
#include <QHash>
#include <QString>
#include <QStringList>

class QPlainTextEdit;

// Saves the memo's lines to the file: false (nothing written, an existing
// file unchanged) when the memo's text is empty, when CP949 cannot hold it
// (after a message naming the characters) or when the file cannot be
// written (after a message). Creates the file's folder when missing (one
// level).
bool xSaveMemo(QPlainTextEdit* memo, const QString& path);
// Loads the file into the memo when it exists, otherwise empties the memo;
// returns true. Bytes that are no CP949 text are shown as U+FFFD after a
// message (and such a memo cannot be saved back until they are removed).
bool xLoadMemo(QPlainTextEdit* memo, const QString& path);
// Loads the file's lines: true when it exists and has at least one line;
// otherwise the list is emptied and false returned.
bool xLoadList(QStringList& list, const QString& path);

// The same on plain lines (the core of the three above).
bool xSaveMemoLines(const QStringList& lines, const QString& path);
QStringList xReadMemoLines(const QString& path, bool* exists = nullptr, bool* clean = nullptr);

// File-name keys: a key text (customer or company number, sync key) may
// become part of a file name only when it holds no "/", "\", no ".." and no
// NUL; blank keys are refused too. Every check of a key that names a file
// goes through this one.
bool xIsSafeFileKey(const QString& key);
// <data root>/MEMO/DQM-<number>.TXT and <data root>/MEMO/KVC-<number>.TXT
// (number trimmed; folder and file found without regard to letter case);
// empty when the number is refused as a file-name key.
QString xCustomerMemoPath(const QString& customerNo);
QString xCorpMemoPath(const QString& corpNo);

// What a master record's writer refuses before it writes anything (the
// customer and the company writers): a number that cannot name its memo
// file gets `numberRefused`; a memo, then any text of `texts`, that CP949
// cannot hold gets a message naming the characters. Empty when the entry
// may be written.
QString xEntryRefusal(const QString& number, const QString& numberRefused, const QString& memo,
                      const QHash<QString, QString>& texts);
// A memo box's text (lines joined with "\n" or "\r\n") saved as the file
// `path` (xSaveMemoLines); nothing for an empty text or an empty path.
void xSaveMemoText(const QString& memo, const QString& path);
// <data root>/IMAGE/M<number>.OLE and <data root>/IMAGE/MC<number>.OLE.
QString xCustomerPicturePath(const QString& customerNo);
QString xCorpPicturePath(const QString& corpNo);
