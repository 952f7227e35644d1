/*
 * Lets the user start a backup, look through the history of earlier ones and choose a new archive
 * password. The constructor builds the window and its default callbacks; showEvent then opens the
 * history table and restores the stored choices. A click or F12 passes those choices and callbacks
 * to a BackupRun, shows its messages and closes the dialog. Accepting, rejecting and closing the
 * window all lead to saveState, which must detach the grid's model before it closes the table the
 * model reads.
 */
#include "backup/uKVBackDisk.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/xTableModel.h"
#include "widgets/uFontChange.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "widgets/xRowsApart.h"
#include "text/xYesNo.h"

namespace {
// Grid layout, window position and both check boxes are stored under this key; with another key
// the stored values would no longer be found.
const QString kKey = QStringLiteral("uBackDiskette");
}

// Asks again until the two entries agree and pass xIsValidBackupPassword, or the user cancels,
// which returns an empty string. Each round builds a new dialog, so both fields start empty after
// a refusal.
QString xAskNewBackupPassword(QWidget* parent) {
  for (;;) {
    QDialog d(parent);
    d.setWindowTitle(QStringLiteral(" 백업파일 암호"));
    auto* v = new QVBoxLayout(&d);
    auto* text = new QLabel(
        QStringLiteral("백업파일의 암호를 정하십시오.\n다른 컴퓨터에서 복구할 때 이 암호가 필요합니다."), &d);
    v->addWidget(text);
    auto* form = new QFormLayout;
    auto* first = new QLineEdit(&d);
    auto* second = new QLineEdit(&d);
    first->setEchoMode(QLineEdit::Password);
    second->setEchoMode(QLineEdit::Password);
    first->setObjectName(QStringLiteral("EditPassword1"));
    second->setObjectName(QStringLiteral("EditPassword2"));
    form->addRow(QStringLiteral("암호"), first);
    form->addRow(QStringLiteral("암호 확인"), second);
    v->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    v->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() != QDialog::Accepted) return QString();
    // Compared before the rule is checked, so two different entries get the mismatch message even
    // if both are also too short.
    if (first->text() != second->text()) {
      xMessage(QStringLiteral("두 번 입력한 암호가 서로 다릅니다."));
      continue;
    }
    if (!xIsValidBackupPassword(first->text())) {
      xMessage(QStringLiteral("암호는 영문, 숫자, 기호로 8자 이상 64자 이하로 정하십시오."));
      continue;
    }
    return first->text();
  }
}

TFormKVBackDisk::TFormKVBackDisk(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVBackDisk"));
  setWindowTitle(QStringLiteral(" 자료보관(백업)"));
  setModal(true);
  setFont(xFormFont());
  resize(620, 440);
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel(QStringLiteral("수시로 자료를 안전하게 보관하세요."), this));
  Label2 = new QLabel(QStringLiteral("자료를 ZIP 파일로 압축하여 보관합니다. 작업진행을 누르세요."), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  v->addWidget(Label2);
  AdvSmoothProgressBarBack = new QProgressBar(this);
  AdvSmoothProgressBarBack->setObjectName(QStringLiteral("AdvSmoothProgressBarBack"));
  AdvSmoothProgressBarBack->hide();
  v->addWidget(AdvSmoothProgressBarBack);
  Grid = new QTableView(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Makes the grid emit customContextMenuRequested, on which the popup menu below depends.
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  xRowsApart(Grid);
  m_model = new xTableModel(this);
  m_model->followView(Grid);
  v->addWidget(Grid, 1);
  CheckBoxSkip = new QCheckBox(QStringLiteral("마지막 저장위치에 백업을 합니다"), this);
  CheckBoxWeb = new QCheckBox(QStringLiteral("웹서버에 백업을 합니다"), this);
  v->addWidget(CheckBoxSkip);
  v->addWidget(CheckBoxWeb);
  auto* h = new QHBoxLayout;
  BitBtnOK = new QPushButton(QStringLiteral("작업진행[F12]"), this);
  BitBtnCancel = new QPushButton(QStringLiteral("작업완료[Esc]"), this);
  h->addStretch(1);
  h->addWidget(BitBtnOK);
  h->addWidget(BitBtnCancel);
  v->addLayout(h);

  PopupMenu = new QMenu(this);
  QAction* del = PopupMenu->addAction(QStringLiteral("&1. 자료삭제 - 현재위치의 자료를 삭제합니다"));
  QAction* font =
      PopupMenu->addAction(QStringLiteral("&2. 폰트지정 - 화면에 보이는  목록의 글씨체와 크기를 변경합니다"));
  QAction* reset = PopupMenu->addAction(
      QStringLiteral("&3. 셀순서 초기화 - 이 버튼을 누르고 다시 실행하면 설정한 셀순서가 무시됩니다"));
  connect(del, &QAction::triggered, this, &TFormKVBackDisk::PopUpDeleteClick);
  connect(font, &QAction::triggered, this, [this] { xChangeGridFont(Grid); });
  connect(reset, &QAction::triggered, this, [] { xResetGridLayout(kKey); });
  // For a scrolling view the signal's point is relative to the viewport. Mapping it through Grid
  // itself would shift the menu by the size of the headers.
  connect(Grid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu->popup(Grid->viewport()->mapToGlobal(p)); });
  connect(BitBtnOK, &QPushButton::clicked, this, &TFormKVBackDisk::BitBtnOKClick);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // These three callbacks are defaults. A caller may replace them after construction, as
  // BitBtnOKClick reads them only when the run starts.
  askPassword = [this] { return xAskNewBackupPassword(this); };
  saveDialog = [this](const QString& folder, const QString& name) {
    return QFileDialog::getSaveFileName(this, QString(), folder + QStringLiteral("/") + name,
                                        QStringLiteral("백업화일(*.zip)"));
  };
  clock = [] { return QDateTime::currentDateTime(); };
}

// The model is a child object and outlives the member m_history during destruction, so it must let
// go of the table here.
TFormKVBackDisk::~TFormKVBackDisk() { m_model->setTable(nullptr); }

// If the history cannot be opened, the error is shown and the rest still runs, so a backup can be
// made with an empty grid.
void TFormKVBackDisk::showEvent(QShowEvent* e) {
  xApplyFormColor(this);
  try {
    OpenKVBACK(xServerPath(), m_history, false);
    m_history.setOrderByName(QStringLiteral("KVBACK01"));
    QList<xGridColumn> cols = {{"KVBACK01", QStringLiteral("보관일자"), {}, 0},
                               {"KVBACK02", QStringLiteral("시간"), {}, 0},
                               {"KVBACK03", QStringLiteral("컴퓨터이름"), {}, 0},
                               {"KVBACK04", QStringLiteral("저장위치"), {}, 0},
                               {"KVBACK05", QStringLiteral("용량(MB)"), {}, int(Qt::AlignRight | Qt::AlignVCenter)},
                               {"KVBACK11", QStringLiteral(" 고객자료"), {}, 0}};
    m_model->setTable(&m_history.table(), cols);
    m_history.table().goTop();
    m_model->fetchAll();
    m_model->syncCurrent();
  } catch (const std::exception& err) {
    xEngineErrorMessage(err);
  }
  // Comes after setTable, which gives the grid the columns this layout applies to.
  xLoadGridLayout(kKey, Grid);
  xReadPosition(this, kKey, 200, 200);
  CheckBoxSkip->setChecked(xYes(xReadString(kKey, QStringLiteral("SKIP"), QStringLiteral("N"))));
  CheckBoxWeb->setChecked(xYes(xReadString(kKey, QStringLiteral("WEB"), QStringLiteral("N"))));
  // The web backup needs a backup server and an installation identifier
  // made of letters, digits, "-" and "_".
  const QString ini = xLogFile(QStringLiteral("KVUSER.INI"));
  const QString host = xIniRead(ini, QStringLiteral("BACKUP"), QStringLiteral("FtpHost"), QString()).trimmed();
  const QString id = xIniRead(ini, QStringLiteral("BACKUP"), QStringLiteral("InstallId"), QString()).trimmed();
  // The plus sign makes an empty identifier fail as well.
  static const QRegularExpression idRule(QStringLiteral("^[A-Za-z0-9_-]+$"));
  const bool webOk = !host.isEmpty() && idRule.match(id).hasMatch();
  CheckBoxWeb->setEnabled(webOk);
  // Overrules the stored choice restored above; saveState later writes the cleared state.
  if (!webOk) CheckBoxWeb->setChecked(false);
  QDialog::showEvent(e);
}

void TFormKVBackDisk::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    // The progress callback processes events, so a second F12 can arrive during a run; the
    // disabled button stops it from starting another.
    if (BitBtnOK->isEnabled()) BitBtnOKClick();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Runs the backup in this thread and returns when it has ended. The dialog closes with accept()
// whatever the outcome, so failures reach the user through the messages.
void TFormKVBackDisk::BitBtnOKClick() {
  BackupRun run;
  run.Skip = CheckBoxSkip->isChecked();
  run.Web = CheckBoxWeb->isEnabled() && CheckBoxWeb->isChecked();
  run.Pictures = true;
  run.setClock(clock);
  run.setAskPassword(askPassword);
  run.setSaveDialog(saveDialog);
  run.setProgress([this](int percent, const QString& format) {
    AdvSmoothProgressBarBack->setFormat(format);
    AdvSmoothProgressBarBack->setValue(percent);
    // Lets the window repaint while RunBackup holds this thread. It delivers key presses and
    // clicks too, hence the disabled button.
    QApplication::processEvents();
  });
  Label2->hide();
  AdvSmoothProgressBarBack->setRange(0, 100);
  AdvSmoothProgressBarBack->show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  BitBtnOK->setEnabled(false);
  const BackupOutcome done = run.RunBackup();
  // Restored before the messages, which would otherwise appear under the wait cursor.
  QApplication::restoreOverrideCursor();
  AdvSmoothProgressBarBack->hide();
  for (const QString& message : done.messages) xMessage(message);
  Label2->setText(done.label);
  Label2->show();
  accept();
}

// Removes the history record at the table's current position, after a confirmation. The archive
// that the record describes is not touched here.
void TFormKVBackDisk::PopUpDeleteClick() {
  if (!m_history.active()) return;
  xbase::Table& t = m_history.table();
  if (t.recCount() == 0 || t.eof()) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return;
  }
  if (!xMessageYN(QStringLiteral("확실히 삭제하겠습니까 ?"))) return;
  try {
    xLockedWrite(t, [&] { t.deleteRecord(); });
  } catch (const std::exception& err) {
    xEngineErrorMessage(err);
  }
  // Done after a failed deletion too, so the grid shows what the table really holds.
  m_model->refresh();
  m_model->syncCurrent();
}

// Closing the window gets here twice, from closeEvent and then from done(), because QDialog's
// closeEvent rejects a visible dialog. The flag lets only the first call save.
void TFormKVBackDisk::saveState() {
  if (m_saved) return;
  m_saved = true;
  if (m_history.active()) {
    // Saved while the model still has its table, and only if the history was opened, so a failed
    // opening does not overwrite the stored layout.
    xSaveGridLayout(kKey, Grid);
    m_model->setTable(nullptr);
    m_history.close();
  }
  // The vertical position goes first, then the horizontal one.
  xWritePosition(this, kKey, y(), x());
  xWriteString(kKey, QStringLiteral("SKIP"), xYN(CheckBoxSkip->isChecked()));
  xWriteString(kKey, QStringLiteral("WEB"), xYN(CheckBoxWeb->isChecked()));
}

void TFormKVBackDisk::closeEvent(QCloseEvent* e) {
  saveState();
  QDialog::closeEvent(e);
}

// accept() and reject() both end here, which covers F12, Esc and the two buttons.
void TFormKVBackDisk::done(int r) {
  saveState();
  QDialog::done(r);
}

#include "moc_uKVBackDisk.cpp"
