/*
 * Carries a list of address rows from a dataset or a sheet to the mail server, the mail program or
 * a new sheet. The functions keep no state between calls; the caller owns the rows and passes them
 * on. SendAll builds one MailMessage per usable row, counts the outcome and writes the failures to
 * a file. The two long loops let window events run, so handlers may be called in the middle of
 * them.
 */
#include "MailBulk.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include "MailMessage.h"
#include "SmtpSender.h"
#include "excel/uExcel2DBF.h"
#include "excel/xSheetCheck.h"
#include "excel/xXlsReader.h"
#include "excel/xXlsWriter.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"

std::vector<MailRow> MailBulk::WalkDataset(xDataSet& ds, const QString& nameField, const QString& addressField) {
  std::vector<MailRow> rows;
  if (!ds.active()) return rows;
  xbase::Table& t = ds.table();
  const int name = t.fieldIndex(xTrim(nameField).toUpper().toStdString());
  const int address = t.fieldIndex(xTrim(addressField).toUpper().toStdString());
  // Without the address column there is nothing to collect; a missing name column only leaves the
  // names empty.
  if (address < 0) return rows;
  int walked = 0;
  for (t.goTop(); !t.eof(); t.skip(1)) {
    const std::string a = t.text(address);
    // Searching the raw bytes is sound: the second byte of a CP949 character starts at 0x41, so
    // 0x40 ("@") cannot be half of one.
    if (a.find('@') != std::string::npos) {
      const std::string n = name >= 0 ? t.text(name) : std::string();
      rows.push_back(
          {xTrim(xFromCP949(QByteArray::fromStdString(a))), xTrim(xFromCP949(QByteArray::fromStdString(n)))});
    }
    // Counts every row passed, not just those taken, so a long run without addresses still lets
    // the window react.
    if (++walked % 256 == 0) QApplication::processEvents();
  }
  // The loop ends behind the last row; this puts the dataset back on a real record.
  if (t.eof()) t.goBottom();
  return rows;
}

QString MailBulk::FailureListPath() {
  return xJoinPath(xJoinPath(xProgramFolder(), QStringLiteral("DOC")), QStringLiteral("TVERR.TXT"));
}

MailSendSummary MailBulk::SendAll(const std::vector<MailRow>& rows, const MailSettingsValues& settings,
                                  const QString& title, const QString& html) {
  MailSendSummary s;
  QByteArray list;
  const SmtpSettings smtp = MailSettings::Smtp(settings);
  const QString own = xTrim(settings.Addr);
  // The rows are held by reference while events run below, so the caller must not change the
  // vector until this returns.
  for (size_t i = 0; i < rows.size(); ++i) {
    const QString address = xTrim(rows[i].address);
    const QString name = xTrim(rows[i].name);
    if (!address.contains(QLatin1Char('@'))) {
      ++s.blank;
      continue;
    }
    bool sent = false;
    // An unusable own address makes each row with "@" count as failed without a connection being
    // opened.
    if (MailMessage::AddressUsable(address) && MailMessage::AddressUsable(own)) {
      MailMessage m;
      m.FromAddress = own;
      m.ToAddress = address;
      m.ToName = name;
      m.Subject = xTrim(title);
      m.Html = html;
      sent = xSmtpSend(smtp, own, address, m.Build()).ok;
    }
    if (sent) {
      ++s.ok;
    } else {
      ++s.failed;
      // The number is the row's place in the whole list, blank rows included, as in Export.
      // HeaderSafe keeps a name with a line break from spreading over several lines.
      list += xToCP949(QStringLiteral("[실패] ") + xIntPadLeft(qint64(i + 1), 5) + QLatin1Char(' ') +
                       MailMessage::HeaderSafe(name) + QStringLiteral(" - ") + MailMessage::HeaderSafe(address)) +
              "\r\n\r\n";
    }
    QApplication::processEvents();
  }
  s.text = QStringLiteral("%1명에게 성공적으로 메일을 보냈습니다").arg(s.ok);
  if (s.failed > 0) s.text += QStringLiteral("\r\n실패 : %1").arg(s.failed);
  if (s.blank > 0) s.text += QStringLiteral("\r\n공백 : %1").arg(s.blank);
  list += xToCP949(s.text) + "\r\n\r\n";
  // The folder may not exist yet. If the file cannot be opened, the summary is still returned.
  QDir().mkpath(QFileInfo(FailureListPath()).absolutePath());
  QFile f(FailureListPath());
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(list);
  return s;
}

QString MailBulk::Mailto(const QString& own, const QString& title, const QString& html,
                         const std::vector<MailRow>& rows) {
  QStringList bcc;
  // The limit counts rows, not addresses, so a row with an empty address uses up one of the 90
  // places.
  for (size_t i = 0; i < rows.size() && i < 90; ++i) bcc << xTrim(rows[i].address);
  return xMailtoUrl(own, xTrim(title), html, bcc, true);
}

QString MailBulk::ExportPath() {
  // The prefix and the date pattern each bring a hyphen: 1 March 2026 gives "MAIL--26-03-01.XLS".
  // Exports of one day share this name.
  return xJoinPath(xJoinPath(xProgramFolder(), QStringLiteral("DOC")),
                   QStringLiteral("MAIL-") + xToday().toString(QStringLiteral("-yy-MM-dd")) + QStringLiteral(".XLS"));
}

bool MailBulk::Export(const QString& path, const std::vector<MailRow>& rows) {
  TxXlsRows sheet;
  sheet.reserve(qsizetype(rows.size()));
  // Import reads the address and name from these same columns and ignores the number.
  for (size_t i = 0; i < rows.size(); ++i)
    sheet.push_back({xIntPadLeft(qint64(i + 1), 5), rows[i].address, rows[i].name});
  TxXlsWriter w;
  return w.Write(path, sheet);
}

bool MailBulk::Import(const QString& path, std::vector<MailRow>& rows, QString* refusal) {
  if (refusal) refusal->clear();
  TxXlsReader r;
  // Makes the first sheet row arrive as data, which the row numbers in the refusal rely on.
  r.Headed = false;
  TxXlsRows sheet;
  if (!r.Read(path, sheet)) {
    if (refusal) *refusal = xExcelOpenFailedMessage(path, r.Error());
    return false;
  }
  // The sheet has no heading of its own: row n is sheet row n. The longest
  // address a mail server takes is 254 bytes.
  const QString addressCaption = QStringLiteral("이메일");
  const TxSheetCheck check({{1, addressCaption, QString(), TxCell::Mail, false, 254}});
  QList<std::pair<int, QString>> problems;
  for (qsizetype i = 0; i < sheet.size(); ++i) {
    // The heading is spared the check but still becomes a row below; having no "@", it is counted
    // as blank by SendAll.
    if (i == 0 && xTrim(sheet[i].value(1)) == addressCaption) continue;
    const QString why = check.Problem(sheet[i]);
    // Problems are gathered over the whole sheet, so one refusal names each bad row.
    if (!why.isEmpty()) problems.append({int(i + 1), why});
  }
  if (!problems.isEmpty()) {
    if (refusal) *refusal = xSheetRefusalText(problems);
    return false;
  }
  // Cleared only after the reading and the check have passed, so a refused sheet leaves the
  // caller's list intact.
  rows.clear();
  for (const QStringList& cells : sheet) rows.push_back({cells.value(1), cells.value(2)});
  return true;
}
