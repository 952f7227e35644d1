/*
 * Collects recipients, a title and a text in one window and passes them to MailBulk, which sends
 * them by SMTP, builds the link for the mail program, or writes and reads the address sheet.
 * setMailRequest stores the caller's request, and fill turns it into grid rows once the window is
 * shown. The grid model then holds the recipients: sending, hand-off and export read them back
 * through Rows. The mail settings are a copy, reloaded at a show and after the settings dialog is
 * accepted. closeEvent writes the position, the check boxes and, when ticked, the title and text,
 * which showEvent reads back.
 */
#include "uKVMailSend.h"

#include <QCheckBox>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include "MailMessage.h"
#include "uKVMailHelp.h"
#include "uKVMailMessage.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xRowsApart.h"

namespace {
const QString kKvMailSendSection = QStringLiteral("KVMailSend");
const QString kPosition = QStringLiteral("KVMailSend");
// The least number of grid rows; SetRows tops a shorter list up with blank rows that can be typed
// into.
constexpr int kMinRows = 998;

// Written by closeEvent and read by showEvent, so both must take the path from here.
QString keptTextPath() { return xLogFile(QStringLiteral("KVMAIL.TXT")); }
}  // namespace

TFormKVMailSend::TFormKVMailSend(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("FormKVMailSend"));
  setWindowTitle(QStringLiteral(" 이메일 보내기"));
  setFont(xFormFont(12));
  auto* top = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  MyGrid = new QTableView;
  MyGrid->setObjectName(QStringLiteral("MyGrid"));
  Model = new QStandardItemModel(0, 3, this);
  Model->setHorizontalHeaderLabels({QStringLiteral(" 순번"), QStringLiteral("이메일"), QStringLiteral("이름")});
  MyGrid->setModel(Model);
  MyGrid->verticalHeader()->hide();
  xRowsApart(MyGrid, 18);
  MyGrid->setColumnWidth(0, 40);
  MyGrid->setColumnWidth(1, 270);
  MyGrid->setColumnWidth(2, 140);
  left->addWidget(MyGrid);
  top->addLayout(left, 3);
  auto* right = new QVBoxLayout;
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(new QLabel(QStringLiteral("제목")));
  xEditTitle = new TxEdit;
  xEditTitle->setObjectName(QStringLiteral("xEditTitle"));
  xEditTitle->setCharCase(TxEdit::CharCase::Lower);
  titleRow->addWidget(xEditTitle);
  right->addLayout(titleRow);
  MemoMail = new QPlainTextEdit;
  MemoMail->setObjectName(QStringLiteral("MemoMail"));
  right->addWidget(MemoMail);
  CheckBoxSave = new QCheckBox(QStringLiteral("창을 닫더라도 보낼 내용을 남겨둡니다"));
  CheckBoxDown = new QCheckBox(QStringLiteral("전송을 성공하면 창을 자동으로 닫습니다"));
  right->addWidget(CheckBoxSave);
  right->addWidget(CheckBoxDown);
  auto* buttons = new QVBoxLayout;
  SpeedButtonSend = new QPushButton(QStringLiteral("SMTP 메일전송"));
  SpeedButtonLook = new QPushButton(QStringLiteral("아웃룩(OutLook) 방식"));
  SpeedButtonHelp = new QPushButton(QStringLiteral("환경설정"));
  SpeedButtonLoad = new QPushButton(QStringLiteral("메일양식 가져오기"));
  SpeedButtonSave = new QPushButton(QStringLiteral("메일양식 저장하기"));
  SpeedButtonImport = new QPushButton(QStringLiteral("엑셀에서 메일주소 가져오기"));
  SpeedButtonExport = new QPushButton(QStringLiteral("엑셀로 메일주소 저장하기"));
  BitBtnExit = new QPushButton(QStringLiteral("닫기[Esc]"));
  for (QPushButton* b : {SpeedButtonSend, SpeedButtonLook, SpeedButtonHelp, SpeedButtonLoad, SpeedButtonSave,
                         SpeedButtonImport, SpeedButtonExport, BitBtnExit}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  right->addLayout(buttons);
  top->addLayout(right, 2);

  connect(SpeedButtonSend, &QPushButton::clicked, this, [this] { SendAll(); });
  connect(SpeedButtonLook, &QPushButton::clicked, this, [this] { HandToMailProgram(); });
  connect(SpeedButtonHelp, &QPushButton::clicked, this, [this] {
    TFormKVMailHelp help(this);
    // The dialog saves the settings itself; without this reload the window would go on sending
    // with its old copy until the next show.
    if (help.exec() == QDialog::Accepted) m_settings = MailSettings::Load();
  });
  connect(SpeedButtonLoad, &QPushButton::clicked, this, [this] { LoadTemplate(); });
  connect(SpeedButtonSave, &QPushButton::clicked, this, [this] { SaveTemplate(); });
  connect(SpeedButtonImport, &QPushButton::clicked, this, [this] { importAsked(); });
  connect(SpeedButtonExport, &QPushButton::clicked, this, [this] { exportAsked(); });
  connect(BitBtnExit, &QPushButton::clicked, this, &QWidget::close);
  // setModel gives the view a new selection model, so this connection has to come after it.
  connect(MyGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
    // Names are typed in Korean, addresses in Latin letters.
    MyGrid->setInputMethodHints(i.column() == 2 ? Qt::ImhNone : Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
  });
  resize(900, 600);
}

// Stores the request without touching the grid. The data set is kept as a bare pointer and is read
// later, in fill, so with mode "A" it must still be alive when the window is shown.
void TFormKVMailSend::setMailRequest(const QString& mode, const QString& name, const QString& address,
                                     xDataSet* dataset) {
  Mode = mode;
  Name = name;
  Address = address;
  DataSet = dataset;
}

// A window already on screen gets no show event from show(), so the new request is filled in here;
// a hidden one is filled by showEvent. In the first case only the grid changes, while title, text
// and settings stay as they are.
void TFormKVMailSend::showMailWindow() {
  if (isVisible()) fill();
  show();
  raise();
  activateWindow();
}

// Returns the model's rows in grid order, blank ones included: three recipients in a grid of 998
// rows give 998 entries, so whatever takes the list has to expect empty addresses. A cell without
// an item counts as an empty text.
std::vector<MailRow> TFormKVMailSend::Rows() const {
  std::vector<MailRow> rows;
  rows.reserve(size_t(Model->rowCount()));
  for (int r = 0; r < Model->rowCount(); ++r) {
    const QStandardItem* a = Model->item(r, 1);
    const QStandardItem* n = Model->item(r, 2);
    rows.push_back({a ? a->text() : QString(), n ? n->text() : QString()});
  }
  return rows;
}

// Replaces the whole list and pads it with blanks. Three rows give max(998, 3) = 998 grid rows,
// 995 of them blank; 1200 rows give 1200 and no padding.
void TFormKVMailSend::SetRows(const std::vector<MailRow>& rows) {
  const int count = std::max<int>(kMinRows, int(rows.size()));
  // The model deletes the items of the rows it removes and owns the ones set below, so nothing is
  // deleted by hand.
  Model->removeRows(0, Model->rowCount());
  Model->setRowCount(count);
  for (int r = 0; r < count; ++r) {
    auto* number = new QStandardItem(xIntPadLeft(r + 1, 5));
    number->setEditable(false);
    number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Model->setItem(r, 0, number);
    Model->setItem(r, 1, new QStandardItem(size_t(r) < rows.size() ? rows[size_t(r)].address : QString()));
    Model->setItem(r, 2, new QStandardItem(size_t(r) < rows.size() ? rows[size_t(r)].name : QString()));
  }
}

// Mode "P" gives one row from Address and Name; mode "A" walks the data set, with Name and Address
// passed on to the walk. Another mode, or "A" without a data set, leaves the list empty and so
// blanks the grid. The cursor and focus move to the first address when there is a row to show.
void TFormKVMailSend::fill() {
  std::vector<MailRow> rows;
  if (Mode == QLatin1String("P")) {
    rows.push_back({Address, Name});
  } else if (Mode == QLatin1String("A") && DataSet) {
    xWaitCursor wait;
    rows = MailBulk::WalkDataset(*DataSet, Name, Address);
  }
  SetRows(rows);
  if (!rows.empty()) {
    MyGrid->setCurrentIndex(Model->index(0, 1));
    MyGrid->setFocus();
  }
}

// The order matters: the check boxes are set first because CheckBoxSave decides whether the kept
// title and text are read at all. The grid is filled last from the pending request.
void TFormKVMailSend::showEvent(QShowEvent* e) {
  xApplyFormColor(this);
  m_settings = MailSettings::Load();
  CheckBoxSave->setChecked(xYes(xReadString(kKvMailSendSection, QStringLiteral("MailSave"), QStringLiteral("N"))));
  CheckBoxDown->setChecked(xYes(xReadString(kKvMailSendSection, QStringLiteral("MailDown"), QStringLiteral("N"))));
  if (CheckBoxSave->isChecked()) {
    QFile kept(keptTextPath());
    if (kept.open(QIODevice::ReadOnly)) {
      QString text = xFromCP949(kept.readAll());
      text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
      // closeEvent ends the file with one extra line break, which is taken off again here. "a\nb"
      // is stored as "a\r\nb\r\n", reads back as "a\nb\n" and ends as "a\nb".
      if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
      MemoMail->setPlainText(text);
    }
    xEditTitle->setText(xReadString(kKvMailSendSection, QStringLiteral("Title"), QStringLiteral("제목은?")));
  }
  xReadPosition(this, kPosition, 60, 100);
  // The rights are asked again at every show, so the buttons follow the rights in force at that
  // moment.
  SpeedButtonSend->setEnabled(xCanPrt());
  SpeedButtonHelp->setEnabled(xCanSup());
  SpeedButtonSave->setEnabled(xCanRep());
  fill();
  QWidget::showEvent(e);
}

// Sends with the settings copy and the present boxes. Without failures the summary is shown; with
// at least one, the failure list is opened instead and the window stays open for another try.
MailSendSummary TFormKVMailSend::SendAll() {
  MailSendSummary s;
  {
    // The inner block ends the wait cursor before a message or the failure list comes up.
    xWaitCursor wait;
    s = MailBulk::SendAll(Rows(), m_settings, xEditTitle->text(), MemoMail->toPlainText());
  }
  if (s.failed == 0) {
    QString shown = s.text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    xMessage(shown);
    // Needs at least one mail sent: a run with nothing sent and nothing failed leaves the window
    // open even when the box is ticked.
    if (CheckBoxDown->isChecked() && s.ok > 0) close();
  } else {
    xOpenUrl(QUrl::fromLocalFile(MailBulk::FailureListPath()));
  }
  return s;
}

void TFormKVMailSend::HandToMailProgram() {
  xWaitCursor wait;
  // fromEncoded takes the link as already percent-encoded, and toLatin1 cannot carry Korean
  // letters, so Mailto has to have encoded title, text and addresses itself.
  xOpenUrl(QUrl::fromEncoded(
      MailBulk::Mailto(m_settings.Addr, xEditTitle->text(), MemoMail->toPlainText(), Rows()).toLatin1()));
}

bool TFormKVMailSend::ExportTo(const QString& path) {
  xWaitCursor wait;
  return MailBulk::Export(path, Rows());
}

// Reads into a local list first, so a refused file leaves the grid untouched. A good one replaces
// the grid's rows; it does not add to them.
bool TFormKVMailSend::ImportFrom(const QString& path) {
  std::vector<MailRow> rows;
  QString refusal;
  if (!MailBulk::Import(path, rows, &refusal)) {
    xMessage(refusal);
    return false;
  }
  SetRows(rows);
  return true;
}

void TFormKVMailSend::exportAsked() {
  const QString proposed = MailBulk::ExportPath();
  // The proposed folder may not exist yet, so it is made before the dialog starts in it.
  QDir().mkpath(QFileInfo(proposed).absolutePath());
  QFileDialog dialog(this, windowTitle(), proposed, QStringLiteral("Excel Files (*.XLS *.xls)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("XLS"));
  dialog.selectFile(proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString file = dialog.selectedFiles().first();
  if (!ExportTo(file)) {
    QApplication::beep();
    xMessage(QStringLiteral("문제가 발생하여 자료를 저장할 수 없습니다."));
    return;
  }
  if (xMessageYN(QStringLiteral("작업을 정상적으로 완료하였습니다.\r\r") + file +
                 QStringLiteral(" 엑셀파일을 지금 열어보겠습니끼 ?")))
    xOpenUrl(QUrl::fromLocalFile(file));
}

void TFormKVMailSend::importAsked() {
  const QString file =
      QFileDialog::getOpenFileName(this, windowTitle(), QString(), QStringLiteral("Excel Files (*.XLS *.xls)"));
  if (!file.isEmpty()) ImportFrom(file);
}

// On OK the template replaces title and text outright; after a cancel both stay as they were.
bool TFormKVMailSend::LoadTemplate() {
  TFormKVMailMessage list(this);
  if (list.exec() != QDialog::Accepted) return false;
  xEditTitle->setText(list.ChosenTitle);
  MemoMail->setPlainText(list.ChosenText);
  return true;
}

// Both refusals come before the table is opened, so a blank or unencodable text adds no record.
// False also covers a failure while opening, writing or closing, which is reported here.
bool TFormKVMailSend::SaveTemplate() {
  const QString text = MemoMail->toPlainText();
  if (xIsBlank(text)) {
    xMessage(QStringLiteral("메모창의 내용이 비워있으므로 저장이 안됩니다."));
    return false;
  }
  if (!xCanEncodeCP949(text) || !xCanEncodeCP949(xEditTitle->text())) {
    // Title and text are joined so that the message can name the offending characters of either.
    xMessage(TxEdit::refusedTextMessage(xCP949Unencodable(text + xEditTitle->text())));
    return false;
  }
  xDataSet ds;
  try {
    OpenKVMAIL(xServerPath(), ds, true);
    xbase::Table& t = ds.table();
    xLockedWrite(t, xWriteTo::NewRecord, [&] {
      // The group is left blank, as the window has no box for it.
      ds.setFieldText(QStringLiteral("MAILGRP"), QString());
      ds.setFieldText(QStringLiteral("MAILMSG"), xCP949Left(xEditTitle->text(), 50));
      QString stored = text;
      // toPlainText separates lines with a bare "\n", so this replacement cannot double an
      // existing "\r".
      stored.replace(QLatin1String("\n"), QLatin1String("\r\n"));
      ds.setFieldText(QStringLiteral("MAILMEM"), stored);
    });
    // Closed inside the try, so that an error at closing is reported and returned as false too.
    ds.close();
  } catch (const std::exception& e) {
    xEngineErrorMessage(e);
    return false;
  }
  return true;
}

void TFormKVMailSend::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    // Goes through closeEvent, so Esc saves the position and check boxes just as the close button
    // does.
    close();
    return;
  }
  QWidget::keyPressEvent(e);
}

// Without CheckBoxSave the kept file and title are left as they are, not deleted; the stored
// "MailSave" answer keeps showEvent from reading them.
void TFormKVMailSend::closeEvent(QCloseEvent* e) {
  xWritePosition(this, kPosition, y(), x());
  xWriteString(kKvMailSendSection, QStringLiteral("MailSave"), xYN(CheckBoxSave->isChecked()));
  xWriteString(kKvMailSendSection, QStringLiteral("MailDown"), xYN(CheckBoxDown->isChecked()));
  if (CheckBoxSave->isChecked()) {
    QFile kept(keptTextPath());
    if (kept.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      QString text = MemoMail->toPlainText();
      text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
      QByteArray bytes = xToCP949(text);
      // The closing line break is added to a text with content; an empty text leaves an empty
      // file, which reads back as empty.
      if (!bytes.isEmpty()) bytes += "\r\n";
      kept.write(bytes);
    }
    xWriteString(kKvMailSendSection, QStringLiteral("Title"), MailMessage::HeaderSafe(xEditTitle->text()));
  }
  // Long-lived: closing hides the window.
  e->ignore();
  // An ignored close event leaves the widget on screen, so hide() has to take it off;
  // showMailWindow can then show the same object again.
  hide();
}

#include "moc_uKVMailSend.cpp"
