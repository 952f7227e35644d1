/*
 * Brings SMS texts into their stored and shown forms and saves a typed text as a new record, with
 * the layout taken from xSmsTextKind and the writing left to the shared xSaved functions. Saving
 * tests for a blank text, then for CP949, and opens the table after both have passed.
 */
#include "SmsSavedMessages.h"

#include "SavedTextKind.h"

#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xMessage.h"

QString xSmsSummary(const QString& text) { return xCP949Left(xMemoText(text, 0), 84); }

QString xSmsStoredText(const QString& text) {
  QString t = text;
  // CR LF is folded to LF before lone CRs are, so the last step cannot make CR CR LF: "a\r\nb\rc"
  // becomes "a\r\nb\r\nc".
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  t.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  return t;
}

QString xSmsShownText(const QString& stored) {
  QString t = stored;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

QString xSmsMemoOf(xDataSet& ds) { return xSavedMemoOf(ds, xSmsTextKind().memoField); }

bool xSmsWriteRecord(xDataSet& ds, const QString& group, const QString& text) {
  return xSavedWriteRecord(ds, xSmsTextKind(), group, QString(), text);
}

bool xSmsSaveMessage(const QString& text, const QString& dataRoot, QString& refusal) {
  refusal.clear();
  if (xIsBlank(text)) {
    refusal = QStringLiteral("메시지창에 내용이 비워있으므로 저장이 안됩니다.");
    return false;
  }
  if (!xCanEncodeCP949(text)) {
    refusal = QStringLiteral("저장할 수 없는 문자가 있습니다 : ") + xCP949Unencodable(text);
    return false;
  }
  xDataSet ds;
  try {
    OpenKVSMS(dataRoot, ds, true);
    const bool ok = xSavedWriteRecord(ds, xSmsTextKind(), QString(), QString(), text, xWriteTo::NewRecord);
    ds.close();
    return ok;
  } catch (const std::exception& e) {
    refusal = xEngineErrorText(e);
    return false;
  }
}
