#pragma once
// The mail window's work without a window: the address rows of a dataset,
// the send loop with its failure list and summary, the hand-off to the mail
// program and the spreadsheet of the address grid.
#include <QString>
#include <vector>

#include "MailSettings.h"

class xDataSet;

struct MailRow {
  QString address;
  QString name;
};

struct MailSendSummary {
  int ok = 0;
  int failed = 0;
  int blank = 0;
  QString text;  // lines joined with CR LF
};

class MailBulk {
 public:
  // Mode "A": the visible rows of `ds` from its first row, in its order, whose
  // address column contains "@"; the dataset is left where the walk ended.
  static std::vector<MailRow> WalkDataset(xDataSet& ds, const QString& nameField, const QString& addressField);
  // The failure list: DOC/TVERR.TXT in the program folder.
  static QString FailureListPath();
  // One mail per row with "@" (one connection each); rows without "@" are
  // blanks. The failure list is rewritten (CP949, CR LF): a line and an
  // empty line per failed row, then the summary and an empty line.
  static MailSendSummary SendAll(const std::vector<MailRow>& rows, const MailSettingsValues& settings,
                                 const QString& title, const QString& html);
  // The mailto address: the own address as recipient, the title, the text
  // and the trimmed addresses of the first 90 rows in "bcc".
  static QString Mailto(const QString& own, const QString& title, const QString& html,
                        const std::vector<MailRow>& rows);
  // DOC/MAIL--YY-MM-DD.XLS in the program folder (clock seam).
  static QString ExportPath();
  // The grid as number, address, name rows; false when it cannot be written.
  static bool Export(const QString& path, const std::vector<MailRow>& rows);
  // Rows from a sheet (A number, B address, C name; cells named by their
  // column's letters). False when it cannot be read: `refusal` (when given)
  // names the file and the reader's reason (xExcelOpenFailedMessage).
  // Every row is checked before any is taken: an address cell that holds
  // no address (or one longer than 254 bytes) refuses the sheet, and
  // `refusal` names the rows; `rows` is then left as it was.
  // A heading "이메일" in row 1 is taken as it stands.
  static bool Import(const QString& path, std::vector<MailRow>& rows, QString* refusal = nullptr);
};
