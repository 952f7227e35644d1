/*
 * Lets the clerk pick a backup archive, lists its entries and runs the restore from it. Choosing a
 * file fills m_archive, and that path is what BitBtnOKClick later hands to RestoreRun. The run
 * works inside that call and reports back through callbacks, which move the progress bar and ask
 * for the password. The result leaves as the dialog code: accept after a completed run, reject
 * after a failed one. Both pass through done, which stores the window position.
 */
#include "restore/uKVBackHard.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "backup/BackupRun.h"
#include "restore/RestoreArchive.h"
#include "restore/RestoreRun.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "widgets/xRowsApart.h"

namespace {
const QString kKvBackHardKey = QStringLiteral("uBackHard");
}

QString xBackHardListLine(const QString& entryName, const QDateTime& time, long long compressedSize) {
  // Splits at the last slash: "A/B/C.DBF" gives file "C.DBF" and folder "A/B". Without a slash the
  // whole name is the file and the folder stays empty.
  const int cut = entryName.lastIndexOf('/');
  const QString file = cut < 0 ? entryName : entryName.mid(cut + 1);
  const QString folder = cut < 0 ? QString() : entryName.left(cut);
  // An invalid time gives an empty text, which is still padded to 17, so the size and folder keep
  // their columns.
  const QString when = time.isValid() ? time.toString(QStringLiteral("yyyy.MM.dd  HH:mm")) : QString();
  return xPadRight(file, 18) + xPadRight(when, 17) +
         xPadLeft(xFormatMask(QString::number(compressedSize), QStringLiteral("999,999,999")), 11) +
         QStringLiteral("  ") + xPadRight(folder, 10);
}

TFormKVBackHard::TFormKVBackHard(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVBackHard"));
  setWindowTitle(QStringLiteral(" 자료복구"));
  setModal(true);
  setFont(xFormFont());
  resize(640, 520);
  auto* v = new QVBoxLayout(this);
  auto* notes = new QGroupBox(QStringLiteral(" 주의사항 "), this);
  auto* nv = new QVBoxLayout(notes);
  for (const char* line :
       {"1. 고객자료와 관련된 데이타베이스를 백업파일로부터 복구합니다.",
        "2. 손실된 자료만 복구되는것이 아니라 백업된 자료전체가 복구되므로", "    작업시 유의하셔야 합니다.",
        "3. 네트워크버전 사용자는 서버(Server)에서만 복구 작업이 가능합니다.",
        "4. 이 작업을 하려면 모든 창이 닫혀있어야만 하며 네트워크(LAN)상의 ", "    다른 사용자가 있어서는 안됩니다.",
        "5. 복구작업이  정상적으로 완료되면 시스템점검을 반드시 실행하십시요.",
        "6. 보관작업시 여러장의 플로피 디스켓을 사용한 경우 마지막 번호의 ", "    디스켓을 넣고 작업하셔야 합니다."})
    nv->addWidget(new QLabel(QString::fromUtf8(line), notes));
  v->addWidget(notes);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // The titles start over their columns, however wide the font draws Hangul.
  const QFontMetrics fm(fixed);
  // The columns follow the widths in xBackHardListLine: the date starts at 18, the time 12 later
  // at 30 (ten characters and two blanks), and the folder at 18 + 17 + 11 + 2 = 48. Change both
  // together.
  QString titles;
  const int cell = fm.horizontalAdvance(QLatin1Char('0'));
  for (const auto& [title, column] :
       {std::pair{"화일명", 0}, {"작성일자", 18}, {"시간", 30}, {"화일크기", 38}, {"경로", 48}}) {
    while (fm.horizontalAdvance(titles) < column * cell) titles += QLatin1Char(' ');
    titles += QString::fromUtf8(title);
  }
  LabelTitles = new QLabel(titles, this);
  LabelTitles->setObjectName(QStringLiteral("LabelTitles"));
  LabelTitles->setFont(fixed);
  v->addWidget(LabelTitles);
  ListBoxZIP = new QListWidget(this);
  ListBoxZIP->setObjectName(QStringLiteral("ListBoxZIP"));
  ListBoxZIP->setFont(fixed);
  xRowsApart(ListBoxZIP);
  v->addWidget(ListBoxZIP, 1);
  LabelTable = new QLabel(this);
  LabelTable->setObjectName(QStringLiteral("LabelTable"));
  v->addWidget(LabelTable);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  v->addWidget(ProgressBar);
  auto* h = new QHBoxLayout;
  BitBtnFile = new QPushButton(QStringLiteral("백업파일 열기[F5]"), this);
  BitBtnOK = new QPushButton(QStringLiteral("복구하기[F12]"), this);
  BitBtnCancel = new QPushButton(QStringLiteral("작업완료[Esc]"), this);
  h->addWidget(BitBtnFile);
  h->addStretch(1);
  h->addWidget(BitBtnOK);
  h->addWidget(BitBtnCancel);
  v->addLayout(h);
  connect(BitBtnFile, &QPushButton::clicked, this, &TFormKVBackHard::BitBtnFileClick);
  connect(BitBtnOK, &QPushButton::clicked, this, &TFormKVBackHard::BitBtnOKClick);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  openDialog = [this](const QString& folder) {
    return QFileDialog::getOpenFileName(this, QString(), folder, QStringLiteral("백업화일 (*.[zZ][iI][pP])"));
  };
  askPassword = [this] {
    // Over the middle of this dialog, where the clerk looks.
    QInputDialog box(this);
    box.setWindowTitle(QStringLiteral(" 자료복구"));
    box.setLabelText(QStringLiteral("백업파일의 암호를 입력하십시오."));
    box.setTextEchoMode(QLineEdit::Password);
    box.adjustSize();
    box.move(frameGeometry().center() - QPoint(box.width() / 2, box.height() / 2));
    // A cancelled question and an empty entry both come back as an empty string.
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
  };
}

// Each showing starts with an empty list and the restore button off, so a file must be chosen
// again before F12 works.
void TFormKVBackHard::showEvent(QShowEvent* e) {
  xApplyFormColor(this);
  m_startFolder = xBackupFolder(xServerPath());
  ListBoxZIP->clear();
  BitBtnOK->setEnabled(false);
  LabelTable->clear();
  xReadPosition(this, kKvBackHardKey, 200, 200);
  QDialog::showEvent(e);
}

void TFormKVBackHard::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F5:
      BitBtnFile->click();
      return;
    case Qt::Key_F12:
      if (BitBtnOK->isEnabled()) BitBtnOK->click();
      return;
    case Qt::Key_Escape:
      reject();
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

void TFormKVBackHard::BitBtnFileClick() {
  const QString chosen = openDialog ? openDialog(m_startFolder) : QString();
  // A cancelled choice leaves the earlier archive, its list and the button as they were.
  if (chosen.isEmpty()) return;
  m_archive = chosen;
  LabelTable->setText(chosen);
  // Without the right the entries can still be listed, but the restore button stays off.
  BitBtnOK->setEnabled(xCanSup());
  ListBoxZIP->clear();
  for (const RestoreArchive::Listed& l : RestoreArchive::list(chosen))
    ListBoxZIP->addItem(xBackHardListLine(l.name, l.time, l.compressedSize));
}

void TFormKVBackHard::BitBtnOKClick() {
  // Checked here too, because this method is public and can be called without the button.
  if (m_archive.isEmpty() || !xCanSup()) return;
  RestoreRun run(m_archive);
  run.setAskPassword([this] {
    // Override cursors stack, so the wait cursor is taken off for the question and put back after
    // it, leaving one for the restore after Run to remove.
    QApplication::restoreOverrideCursor();
    const QString pw = askPassword ? askPassword() : QString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return pw;
  });
  run.setProgress([this](int percent, const QString& format) {
    ProgressBar->setFormat(format);
    ProgressBar->setValue(percent);
    // Repaints the dialog during the run but holds back keys and clicks, so Esc cannot close it
    // while the restore is still working.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  if (stepHook) run.setStepHook(stepHook);
  if (freeSpace) run.setFreeSpace(freeSpace);
  BitBtnOK->setEnabled(false);
  BitBtnFile->setEnabled(false);
  ProgressBar->setValue(0);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool done = run.Run();
  // Comes before either message, so that the clerk does not answer it under a wait cursor.
  QApplication::restoreOverrideCursor();
  BitBtnFile->setEnabled(true);
  if (!done) {
    xMessage(run.message());
    reject();
    return;
  }
  LabelTable->setText(run.labelText());
  xMessage(run.closingText());
  ListBoxZIP->setFocus();
  accept();
}

// accept and reject both end here, so the position is saved however the dialog closes. The top
// goes before the left.
void TFormKVBackHard::done(int r) {
  xWritePosition(this, kKvBackHardKey, y(), x());
  QDialog::done(r);
}

#include "moc_uKVBackHard.cpp"
