#pragma once
// Lines of the yearly planner's memos (TIME/KV<yyyy>.DBF MEMO1 and its
// one-line copy STR1), written by the customers' anniversaries and by the
// planner's own event registration. One set of routines for both, so a line
// is added, removed and found the same way whoever writes it.
#include <QString>

class xDataSet;

// The planner line of an anniversary or event: "(" + content + ("/" + note
// when the note is not blank) + ")" + name, each part trimmed.
QString xScheduleLine(const QString& content, const QString& note, const QString& name);

// MEMO1 without the lines that equal `line` as a whole (letter case
// ignored, blanks around a line ignored); other lines keep their order.
QString xRemoveScheduleLine(const QString& memo, const QString& line);

// The planner date a line goes under: the date itself, or for mark "음"
// its solar date. Empty when a lunar date has no solar date.
QString xScheduleDate(const QString& date, const QString& mark);

// Adds or removes one planner line in the year table of the solar date it
// is written under (a date that cannot be read counts as today for the
// year). An add takes out the lines equal to it first and appends it last,
// so it stands once; a date without a row gets one (never two, whatever
// other PCs do at the same moment). MEMO1 is read under the row's lock and
// written with STR1 (its first lines joined, cut to the field) in one
// bracket; a removal that empties the memo deletes the row. A lunar date
// without a solar date writes nothing. Returns false when nothing was
// written.
bool xUpdateScheduleLine(const QString& dataRoot, bool add, const QString& date, const QString& mark,
                         const QString& name, const QString& note, const QString& content);

// The same for a line as given, under a solar date "YYYY.MM.DD" (the year
// table is that of the date's year). The planner's own event lines.
bool xWriteScheduleLine(const QString& dataRoot, const QString& solarDate, const QString& line, bool add);
