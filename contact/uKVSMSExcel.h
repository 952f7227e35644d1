#pragma once
// " 문자메시지": loads telephone numbers (column A) and names (column B)
// from the first sheet of an .XLS file for a gateway window's list.
#include <QDialog>
#include <vector>

#include "SmsRecipients.h"

class QPushButton;

// Reads the sheet (it has no heading row): row n takes column A trimmed
// and column B as they stand; no row is skipped; at most 69,999 rows.
// False when the file cannot be read, or a row cannot be taken (a text
// CP949 cannot hold, a cell longer than 255 bytes): `rows` is then empty,
// no row of the sheet is taken, and `refusal` (when given) is the message
// naming the file and the reader's reason (xExcelOpenFailedMessage), or
// the rows.
bool xSmsReadSheet(const QString& path, std::vector<SmsSheetRow>& rows, QString* refusal = nullptr);

class TFormKVSMSExcel : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVSMSExcel(QWidget* parent = nullptr);

  // Set once a sheet was read; the rows then hold it.
  bool Loaded = false;
  std::vector<SmsSheetRow> Rows;

  QPushButton* ButtonLoad = nullptr;    // "엑셀불러오기[F12]"
  QPushButton* ButtonCancel = nullptr;  // "취소[Esc]"

  // The file dialog's filter ("Excel Files (*.XLS)", which matches ".xls" too).
  static QString FileFilter();
  // "엑셀불러오기[F12]" with a chosen file (empty: none chosen). True when
  // the sheet was read and the window closed.
  bool LoadFile(const QString& path);

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  void chooseAndLoad();
};

// "엑셀불러오기" of a gateway window: the loader modally; a loaded sheet
// becomes the window's list (xSmsHandOverRows). True when a list was handed over.
bool xSmsLoadExcelInto(IxSmsGatewayForm& form, QWidget* owner);
