/*
 * Reads telephone numbers and names from a sheet and hands them to a gateway window, as a whole or
 * not at all. xSmsLoadExcelInto runs the dialog; its LoadFile reads the chosen file through
 * xSmsReadSheet and closes the dialog on success. Loaded tells whether Rows may be used: it is
 * cleared before each try and whenever the dialog ends other than by accept.
 */
#include "uKVSMSExcel.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "IxSmsGatewayForm.h"
#include "excel/uExcel2DBF.h"
#include "excel/xSheetCheck.h"
#include "excel/xXlsReader.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"

namespace {
const QString kKvsmsExcelPosition = QStringLiteral("SMSExcel");
// The most a recipient's telephone or name holds.
constexpr int kSmsSheetCellBytes = 255;
}  // namespace

// Works in two passes: the first checks the rows and collects the problems, the second fills
// `rows` once there are none. As `rows` is emptied at the start, each refusal returns it empty.
bool xSmsReadSheet(const QString& path, std::vector<SmsSheetRow>& rows, QString* refusal) {
  rows.clear();
  if (refusal) refusal->clear();
  TxXlsReader reader;
  // The first sheet row is data too, which is why index i is reported below as sheet row i + 1.
  reader.Headed = false;
  TxXlsRows sheet;
  if (!reader.Read(path, sheet)) {
    if (refusal) *refusal = xExcelOpenFailedMessage(path, reader.Error());
    return false;
  }
  // Rows past the list's capacity are neither checked nor taken, so a bad cell down there does not
  // refuse the sheet.
  const int n = std::min<int>(int(sheet.size()), aSMSList::kCapacity);
  // Every row before any is taken (the sheet has no heading: row n is
  // sheet row n); a row without a telephone is passed over.
  const TxSheetCheck check({{0, QStringLiteral("휴대폰번호"), QString(), TxCell::Code, false, kSmsSheetCellBytes},
                            {1, QStringLiteral("고객명"), QString(), TxCell::Code, false, kSmsSheetCellBytes}},
                           nullptr, {0});
  QList<std::pair<int, QString>> problems;
  for (int i = 0; i < n; ++i) {
    const QStringList& cells = sheet[i];
    QString why = check.Problem(cells);
    // Looks for characters CP949 cannot hold when the general check found nothing and the row has
    // a telephone. The loop stops at the first bad cell, so a row gives one problem: with a bad
    // name at i = 4, the entry is row 5 with the name column's title.
    if (why.isEmpty() && !xIsBlank(cells.value(0)))
      for (int c : {0, 1}) {
        const QString bad = xCP949Unencodable(cells.value(c));
        if (bad.isEmpty()) continue;
        why = QStringLiteral("'%1' 칸: 저장할 수 없는 문자가 있습니다 ('%2')")
                  .arg(c == 0 ? QStringLiteral("휴대폰번호") : QStringLiteral("고객명"), bad);
        break;
      }
    if (!why.isEmpty()) problems.append({i + 1, why});
  }
  if (!problems.isEmpty()) {
    if (refusal) *refusal = xSheetRefusalText(problems);
    return false;
  }
  rows.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    const QStringList& cells = sheet[i];
    SmsSheetRow row;
    // A short row gives empty texts for the cells it lacks. The telephone is trimmed and the name
    // is not: " 123 " and "Kim " become "123" and "Kim ".
    row.phone = cells.size() > 0 ? xTrim(cells[0]) : QString();
    row.name = cells.size() > 1 ? cells[1] : QString();
    rows.push_back(row);
  }
  return true;
}

TFormKVSMSExcel::TFormKVSMSExcel(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVSMSExcel"));
  setWindowTitle(QStringLiteral(" 문자메시지"));
  setFont(xFormFont(12));
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel(QStringLiteral("엑셀형식은 셀 A에 휴대폰번호, 셀 B에 고객명이 있어야 합니다.")));
  v->addWidget(new QLabel(QStringLiteral("휴대폰번호는 반드시 있어야 하며 고객명은 생략해도 됩니다.")));
  v->addWidget(new QLabel(QStringLiteral("최대 69,999개의 자료로 한정됩니다.")));
  auto* buttons = new QHBoxLayout;
  ButtonLoad = new QPushButton(QStringLiteral("엑셀불러오기[F12]"));
  ButtonCancel = new QPushButton(QStringLiteral("취소[Esc]"));
  // Push buttons in a QDialog are auto-default, so Enter would press one of them without this.
  ButtonLoad->setAutoDefault(false);
  ButtonCancel->setAutoDefault(false);
  buttons->addWidget(ButtonLoad);
  buttons->addWidget(ButtonCancel);
  v->addLayout(buttons);
  connect(ButtonLoad, &QPushButton::clicked, this, [this] { chooseAndLoad(); });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFormKVSMSExcel::FileFilter() { return QStringLiteral("Excel Files (*.XLS *.xls)"); }

void TFormKVSMSExcel::chooseAndLoad() {
  QFileDialog dialog(this, windowTitle(), QString(), FileFilter());
  dialog.setDefaultSuffix(QStringLiteral("XLS"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  // Cleared before the file dialog opens, so backing out of it cannot leave an earlier load
  // standing. The window itself stays open.
  Loaded = false;
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  LoadFile(dialog.selectedFiles().first());
}

// A refused file shows its message and leaves the window open, so another can be chosen.
bool TFormKVSMSExcel::LoadFile(const QString& path) {
  Loaded = false;
  if (path.isEmpty()) return false;
  bool ok = false;
  QString refusal;
  {
    xWaitCursor wait;
    // Disabled buttons ignore clicks, including the click() that F12 makes, so a second load
    // cannot start during this one.
    ButtonLoad->setEnabled(false);
    ButtonCancel->setEnabled(false);
    ok = xSmsReadSheet(path, Rows, &refusal);
    ButtonLoad->setEnabled(true);
    ButtonCancel->setEnabled(true);
  }
  if (!ok) {
    xMessage(refusal);
    return false;
  }
  // Set before accept(), which ends in done(); that clears the flag for other results and keeps it
  // here.
  Loaded = true;
  accept();
  return true;
}

void TFormKVSMSExcel::showEvent(QShowEvent* e) {
  xApplyFormColor(this);
  // The present place is the default, so without a stored position the window stays where it is.
  xReadPosition(this, kKvsmsExcelPosition, y(), x());
  QDialog::showEvent(e);
}

void TFormKVSMSExcel::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    ButtonLoad->click();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    Loaded = false;
    reject();
    return;
  }
  QDialog::keyPressEvent(e);
}

// accept, reject and the title bar's close button all end here, so this one place saves the
// position and drops the load of a cancelled window.
void TFormKVSMSExcel::done(int r) {
  if (r != QDialog::Accepted) Loaded = false;
  xWritePosition(this, kKvsmsExcelPosition, y(), x());
  QDialog::done(r);
}

bool xSmsLoadExcelInto(IxSmsGatewayForm& form, QWidget* owner) {
  TFormKVSMSExcel loader(owner);
  loader.exec();
  // Judged by Loaded, not by the result of exec(). The rows belong to the loader, so they are
  // handed over before it goes out of scope.
  if (!loader.Loaded) return false;
  xWaitCursor wait;
  xSmsHandOverRows(form, loader.Rows);
  return true;
}

#include "moc_uKVSMSExcel.cpp"
