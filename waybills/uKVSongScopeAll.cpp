/*
 * Prints the waybills of the caller's selected rows in one job, or on confirmation hands those
 * rows to the caller's own procedures. The caller fills in RecordProc, SourceTable and the two
 * optional procedures before exec(); the window opens the song table m_song itself at its first
 * show. PrintAll and Confirm both end in accept(), which leads to done(), where m_song is closed
 * and the choices are stored for the next time.
 */
#include "uKVSongScopeAll.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "WaybillUi.h"
#include "uRWPrt04.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "widgets/xHelpButton.h"

namespace {
const QString kSongScopeAllSection = QStringLiteral("DBSongScopeAll");
}

TFormKVSongScopeAll::TFormKVSongScopeAll(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVSongScopeAll"));
  setWindowTitle(QStringLiteral(" 택배운송장 / 선택된 자료들만"));
  setFont(xFormFont(12));
  GroupMode = new QGroupBox(QStringLiteral(" 인쇄구분 "), this);
  auto* g1 = new QVBoxLayout(GroupMode);
  const char* modes[3] = {"인쇄구분안함", "송장번호가 있는 자료만 인쇄", "택배요금이 있는 자료만 인쇄"};
  for (int i = 0; i < 3; ++i) {
    RadioMode[static_cast<size_t>(i)] = new QRadioButton(QString::fromUtf8(modes[i]), GroupMode);
    g1->addWidget(RadioMode[static_cast<size_t>(i)]);
  }
  RadioMode[0]->setChecked(true);
  auto* group2 = new QGroupBox(QStringLiteral(" 확인버튼을 누르면 "), this);
  auto* g2 = new QVBoxLayout(group2);
  CheckDelivered = new QCheckBox(QStringLiteral("배송완료처리"), group2);
  CheckExcel = new QCheckBox(QStringLiteral("엑셀파일로 저장"), group2);
  g2->addWidget(CheckDelivered);
  g2->addWidget(CheckExcel);
  ButtonPrint = new QPushButton(QStringLiteral("인쇄시작[F12]"), this);
  ButtonOK = new QPushButton(QStringLiteral("확인[Esc]"), this);
  ButtonHelp = new QPushButton(QStringLiteral("도움말[F1]"), this);
  ButtonSettings = new QPushButton(QStringLiteral("환경설정[F2]"), this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {ButtonHelp, ButtonSettings}) buttons->addWidget(b);
  buttons->addStretch();
  for (QPushButton* b : {ButtonPrint, ButtonOK}) buttons->addWidget(b);
  for (QPushButton* b : {ButtonPrint, ButtonOK, ButtonHelp, ButtonSettings}) {
    // Without this, Enter could press a button as the dialog's automatic default; no focus means a
    // click leaves the keyboard where it was.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }
  auto* groups = new QHBoxLayout;
  groups->addWidget(GroupMode);
  groups->addWidget(group2);
  auto* box = new QVBoxLayout(this);
  box->addLayout(groups);
  box->addLayout(buttons);
  connect(ButtonPrint, &QPushButton::clicked, this, [this] { PrintAll(); });
  connect(ButtonOK, &QPushButton::clicked, this, [this] { Confirm(); });
  xHelpButton(ButtonHelp, [] { xOpenWebPage(QStringLiteral("u_cow105"), QStringLiteral("u")); });
  connect(ButtonSettings, &QPushButton::clicked, this, [this] {
    // The screen is a child of this window, but the unique_ptr deletes it when the click is done.
    // Left to the parent, one more would pile up with each click.
    std::unique_ptr<QWidget> w(xCreateScreen(QStringLiteral("TFormKVSongSet"), this));
    auto* d = qobject_cast<QDialog*>(w.get());
    if (d && d->exec() == QDialog::Accepted) LoadSettings();
  });
}

TFormKVSongScopeAll::~TFormKVSongScopeAll() { m_song.close(); }

void TFormKVSongScopeAll::LoadSettings() {
  const WaybillSettings s = WaybillSettings::Read(WaybillSettings::Reader::Selection);
  // SGS_SONGNAME is stored by TFormKVSongSet::Store together with the chosen layout, so an
  // accepted settings window can change this title.
  GroupMode->setTitle(QStringLiteral(" ") + xTrim(s.value("SGS_SONGNAME")) + QStringLiteral(" "));
}

QString TFormKVSongScopeAll::PrintMode() const {
  return RadioMode[0]->isChecked()   ? QStringLiteral("P1")
         : RadioMode[1]->isChecked() ? QStringLiteral("P2")
                                     : QStringLiteral("P3");
}

void TFormKVSongScopeAll::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A later show must not open the table again or put the stored choices over the present ones.
  if (m_shown) return;
  m_shown = true;
  xApplyFormColor(this);
  LoadSettings();
  if (!xOpenSongTableOrClose(this, m_song, false)) return;
  const QString mode = xReadString(kSongScopeAllSection, QStringLiteral("SongPrnt"), QStringLiteral("1"));
  // "1" selects the first button and "2" the second; whatever else is stored, "3" included,
  // selects the third.
  RadioMode[mode == QLatin1String("1") ? 0 : mode == QLatin1String("2") ? 1 : 2]->setChecked(true);
  CheckDelivered->setChecked(xYes(xReadString(kSongScopeAllSection, QStringLiteral("SongProc"), QStringLiteral("N"))));
  CheckExcel->setChecked(xYes(xReadString(kSongScopeAllSection, QStringLiteral("SongExcel"), QStringLiteral("N"))));
  xReadPosition(this, kSongScopeAllSection, 330, 360);
}

void TFormKVSongScopeAll::PrintAll() {
  QApplication::processEvents();
  {
    // The block ends prt before accept(), because prt points to m_song and done() closes that
    // table.
    TRWPrt04 prt;
    prt.RecordProc = RecordProc;
    prt.SourceTable = SourceTable;
    prt.SongTable = &m_song;
    prt.RangeAll = true;
    prt.FilterOn = true;
    prt.PrintMode = PrintMode();
    prt.Print(QStringLiteral("택배운송장"));
  }
  accept();
}

void TFormKVSongScopeAll::Confirm() {
  // Marking comes before the export, so the export works on the table as DeliveredProc left it. A
  // missing procedure or table skips the step even when its box is ticked.
  if (CheckDelivered->isChecked() && DeliveredProc && SourceTable) DeliveredProc(*SourceTable);
  if (CheckExcel->isChecked() && ExportProc && SourceTable) ExportProc(*SourceTable);
  accept();
}

void TFormKVSongScopeAll::done(int r) {
  // The first call closes the table and stores the choices; a repeated call goes straight to
  // QDialog.
  if (!m_closed) {
    m_closed = true;
    m_song.close();
    // The letter is dropped: "P2" is stored as "2", the form showEvent compares with.
    xWriteString(kSongScopeAllSection, QStringLiteral("SongPrnt"), PrintMode().mid(1));
    xWriteString(kSongScopeAllSection, QStringLiteral("SongProc"), xYN(CheckDelivered->isChecked()));
    xWriteString(kSongScopeAllSection, QStringLiteral("SongExcel"), xYN(CheckExcel->isChecked()));
    xWritePosition(this, kSongScopeAllSection, y(), x());
  }
  QDialog::done(r);
}

void TFormKVSongScopeAll::keyPressEvent(QKeyEvent* e) {
  // Esc presses the confirming button, so it runs the ticked procedures. Closing from the title
  // bar goes through reject() and skips them, while done() still stores the choices.
  if (!xPressKeyButton(e, {{Qt::Key_F12, ButtonPrint},
                           {Qt::Key_Escape, ButtonOK},
                           {Qt::Key_F1, ButtonHelp},
                           {Qt::Key_F2, ButtonSettings}}))
    QDialog::keyPressEvent(e);
}

#include "moc_uKVSongScopeAll.cpp"
