#pragma once
// The recipient lists of the SMS gateway windows: the line every window
// shows per recipient, the list gathered from a caller's table (mode "A")
// and the list handed over from a spreadsheet.
#include <QString>
#include <QStringList>
#include <functional>
#include <QSet>
#include <vector>

#include "shell/xSMS.h"

class IxSmsGatewayForm;

// The line of one recipient: the mark, the position right-aligned in 5,
// ")  ", the number padded or cut to 16 bytes, the name. The name starts
// at character 26.
QString xSmsRecipientLine(int position, QChar mark, const QString& phone, const QString& name);
// The name of a recipient line (from character 26 on).
QString xSmsLineName(const QString& line);
// "단체발송(" + count + ")".
QString xSmsGroupText(int count);
// True when the recipient field names a group (its first 8 bytes are "단체발송").
bool xSmsIsGroupText(const QString& recipientField);

// "단체발송 목록은 69,999명까지만 만들 수 있습니다.\r\r나머지 자료는 제외되었습니다."
QString xSmsListFullText();

// Marks duplicate numbers as a list grows: an added item is marked "*"
// (and DupCount counted) when an earlier item holds the same number. The
// same marks as comparing with every earlier item, in one hash look-up.
class SmsDuplicateMarker {
 public:
  // Marks item `position` of `list` against the items before it.
  void mark(aSMSList& list, int position);
  void clear() { m_seen.clear(); }
  void reserve(int n) { m_seen.reserve(n > 0 ? n : 0); }

 private:
  QSet<QString> m_seen;
};

// How a group walk ended.
struct SmsGroupResult {
  QStringList lines;       // one recipient line per item
  bool cancelled = false;  // the user stopped the walk (what was gathered is kept)
  bool full = false;       // a qualifying row beyond 69,999 was met; the walk stopped there
};

// Progress of the walk: (row count, maximum); false stops the walk.
using xSmsWalkProgress = std::function<bool(int row, int maximum)>;

// Gathers the recipients of a mode "A" request from request.Table in its
// current order and filter into request.List (emptied first). A row
// qualifies when its number, reduced to digits and laid out
// (xFormatTelNo), has at least 10 characters, starts with "01", and the
// exclusion column (when named) does not hold exactly "0". With Phone2 set,
// a first number shorter than 10 characters (trimmed) is taken from the
// second column. The table is left on its last row.
SmsGroupResult xSmsBuildGroupList(TxSMS& request, const xSmsWalkProgress& progress = {});

// The number of a stored telephone column as the walk lays it out
// (xFormatTelNo of its digits).
QString xSmsLaidOutNumber(const QByteArray& stored);

// One spreadsheet row: telephone (column A, trimmed) and name (column B).
struct SmsSheetRow {
  QString phone;
  QString name;
};

// Puts spreadsheet rows into a gateway window as its list: rows with an
// empty telephone are skipped, positions run without gaps, a number is
// marked "*" when a later row holds the same text (the last one stays
// unmarked); texts are taken as they stand. The window's recipient field
// becomes "단체발송(" + count + ")". Returns the count.
int xSmsHandOverRows(IxSmsGatewayForm& form, const std::vector<SmsSheetRow>& rows);
