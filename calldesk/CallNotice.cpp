/*
 * Decides from one log row and the settings what a call notice says and which actions go with it,
 * without carrying them out. Headline, text and panes are filled for a call or a message, live or
 * selected. The remaining options are reached by a live, unbuffered call alone; otherwise they
 * keep the defaults of CallNotice.
 */
#include "CallNotice.h"

#include "CallerSettings.h"
#include "text/xText.h"

CallNotice xBuildCallNotice(const QString& mode, const CallRow& row, const CallerSettings& settings) {
  CallNotice n;
  n.row = row;
  const QString& number = row.number;
  if (settings.flag(QStringLiteral("CLPON"))) {
    n.copyToClipboard = true;
    n.clipboardText = number;
  }
  // The text test covers numbers stored as wording such as "발신자표시제한". A message keeps its own
  // headline even when this is true.
  n.withheld = number.isEmpty() || number == QLatin1String("?") || number.startsWith(QStringLiteral("발신자"));
  const bool sms = row.stat == QLatin1String("S");
  if (sms)
    n.headline = QStringLiteral(" 문자수신 : ") + xFormatTelNo(number);
  else if (n.withheld)
    n.headline = QStringLiteral(" 발신자표시제한 : ---------");
  else
    n.headline = QStringLiteral(" 수신번호 : ") + xFormatTelNo(number);

  // Takes the time out of the combined text: "2024.03.07 14:25" gives "14:25".
  n.text = n.headline + QStringLiteral("  ( ") + row.dateTime.mid(11, 5) + QStringLiteral(" )\r\n\r\n") + row.info;
  if (row.info.isEmpty())
    n.text += sms ? QStringLiteral(" 등록 안된 곳에서 문자가 왔습니다.")
                  : QStringLiteral(" 등록 안된 곳에서 전화가 걸려왔습니다.");

  const bool narrow = settings.text(QStringLiteral("SCRIS")) == QLatin1String("2");
  n.currentPane = narrow ? NoticePane::Left : NoticePane::Right;
  n.otherPane = narrow ? NoticePane::Right : NoticePane::Left;
  const bool live = mode == QLatin1String("C");
  n.moveCurrentToOther = live;
  n.blackFont = mode == QLatin1String("D");

  // Selecting an old row, a text message or a row marked "B" ends here, so none of these can close
  // windows or request an away message.
  if (!live || sms || row.buff == QLatin1String("B")) return n;
  n.restoreWindow = settings.flag(QStringLiteral("SCRON"));
  n.alternateColour = settings.flag(QStringLiteral("COLON"));
  // Closing the user's windows is offered only for a registered caller: a
  // spam-marked short number carries an information text too.
  n.autoClose = settings.flag(QStringLiteral("AUTGO")) && !row.info.isEmpty() && !row.custNo.trimmed().isEmpty();
  n.bigDisplay = settings.flag(QStringLiteral("BIGON"));
  n.memoAtTop = settings.flag(QStringLiteral("MEMGO"));
  n.newCustomerIsCorp = settings.flag(QStringLiteral("COPON"));
  n.bigNumber = n.withheld ? QStringLiteral("발신자표시제한") : xFormatTelNo(number);
  if (settings.flag(QStringLiteral("OKCALL"))) {
    n.awaySms = true;
    n.smsName = QStringLiteral("알림이");
    n.smsTo = settings.text(QStringLiteral("MYCALL"));
    // The caller's information is sent when there is some, otherwise a fixed sentence.
    n.smsText = row.info.isEmpty() ? QStringLiteral("등록 안된 곳에서 전화가 걸려왔습니다 [알림이]") : row.info;
    n.smsFrom = row.shown;
  }
  if (settings.flag(QStringLiteral("TOPON"))) {
    n.topButton = true;
    n.topCaption = row.shown + QStringLiteral("\r\n") + row.name;
  }
  return n;
}
