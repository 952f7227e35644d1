/*
 * Builds the dialog in code and turns its buttons into runs of SystemCheck. The constructor
 * creates the widgets, fills m_registry and connects the signals; callers may then adjust the
 * root, registry and restore callback before showing it. The general check and delete-all each
 * create a short-lived SystemCheck over that registry and effectiveRoot(), run it on the GUI
 * thread and pump events from its progress callback. Both then show the check's message and accept
 * the dialog. The history button instead opens a nested modal viewer and leaves this dialog open.
 */
#include "check/uKVSystem.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "settings/xSettings.h"
#include "tables/uKVEvent.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"

namespace {

QLabel* note(QWidget* parent, const QString& text) {
  auto* l = new QLabel(text, parent);
  // Fixes the format so Qt does not guess from the content whether a text is rich text.
  l->setTextFormat(Qt::PlainText);
  return l;
}

// Makes an empty page and appends it as a tab, so the order of the calls in the constructor is the
// order of the tabs. The caller puts its own layout on the page.
QWidget* page(QTabWidget* tabs, const QString& title, const char* name) {
  auto* p = new QWidget(tabs);
  p->setObjectName(QLatin1String(name));
  tabs->addTab(p, title);
  return p;
}

}  // namespace

TFormKVSystem::TFormKVSystem(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVSystem"));
  setWindowTitle(QStringLiteral(" 시스템점검"));
  setModal(true);
  setFont(xFormFont());
  resize(560, 420);

  auto* v = new QVBoxLayout(this);
  for (const char* t :
       {"작업 전에 다음사항을 확인하십시오.", "1. 클라이언트에서 프로그램을 종료하십시오.",
        "2. 시스템점검 창 이외에 모두 닫혀있어야 합니다.", "3. 문제가 발생하여 이 작업을 하는 경우라면 프로그램을 ",
        "   완전히 종료하고 다시 시작하신 후 이 작업을 하십시오."})
    v->addWidget(note(this, QString::fromUtf8(t)));

  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  v->addWidget(PageControl, 1);

  TabSheet1 = page(PageControl, QStringLiteral(" 일반검사     "), "TabSheet1");
  {
    auto* g = new QVBoxLayout(TabSheet1);
    for (const char* t :
         {"정전 등으로 인하여 비정상적으로 프로그램을 종료한 경우에 일반검사를 하십시오. ",
          "작업전 확인내용을 무시한 상태에서 일반검사를 하면 정상적으로 검사를 완료하지 ",
          "못합니다. 정상적으로 검사를 완료하지 못한 상태에서  자료를 추가하거나 변경하", "여서는 안됩니다."})
      g->addWidget(note(TabSheet1, QString::fromUtf8(t)));
    LabelTable = note(TabSheet1, QString());
    LabelTable->setObjectName(QStringLiteral("LabelTable"));
    LabelShow = note(TabSheet1, QStringLiteral("00:00"));
    LabelShow->setObjectName(QStringLiteral("LabelShow"));
    AdvSmoothProgressBarCheck = new QProgressBar(TabSheet1);
    AdvSmoothProgressBarCheck->setObjectName(QStringLiteral("AdvSmoothProgressBarCheck"));
    g->addStretch(1);
    auto* h = new QHBoxLayout;
    h->addWidget(LabelTable, 1);
    h->addWidget(LabelShow);
    g->addLayout(h);
    g->addWidget(AdvSmoothProgressBarCheck);
    BitBtnNormal = new QPushButton(QStringLiteral("일반검사진행"), TabSheet1);
    BitBtnNormal->setObjectName(QStringLiteral("BitBtnNormal"));
    g->addWidget(BitBtnNormal, 0, Qt::AlignRight);
  }

  TabSheet3 = page(PageControl, QStringLiteral(" 작업이력+삭제자료복구    "), "TabSheet3");
  {
    auto* g = new QVBoxLayout(TabSheet3);
    for (const char* t :
         {"아래의 버튼을 클릭하면 신규입력, 자료변경, 자료삭제 이력이 보입니다.", "삭제한 자료는 복구가 가능합니다.",
          "고객번호 1004을 삭제하고 1004번으로 신규고객을 입력한 경우",
          "고객번호 중복으로 복구가 안되므로 고객관리대장에서 고객번호 1004를",
          "1005로 변경하고 나서 복구하면 됩니다."})
      g->addWidget(note(TabSheet3, QString::fromUtf8(t)));
    g->addStretch(1);
    BitBtnEvents = new QPushButton(QStringLiteral("작업이력 / 삭제자료복구"), TabSheet3);
    BitBtnEvents->setObjectName(QStringLiteral("BitBtnEvents"));
    g->addWidget(BitBtnEvents, 0, Qt::AlignRight);
  }

  TabSheetClear = page(PageControl, QStringLiteral(" 모든자료삭제  "), "TabSheetClear");
  {
    auto* g = new QVBoxLayout(TabSheetClear);
    g->addWidget(note(TabSheetClear, QStringLiteral("입력된 모든 자료를 삭제하여 초기상태로 만듭니다.")));
    EditPassWord = new QLineEdit(TabSheetClear);
    EditPassWord->setObjectName(QStringLiteral("EditPassWord"));
    EditPassWord->setEchoMode(QLineEdit::Password);
    g->addWidget(EditPassWord);
    AdvSmoothProgressBarCls = new QProgressBar(TabSheetClear);
    AdvSmoothProgressBarCls->setObjectName(QStringLiteral("AdvSmoothProgressBarCls"));
    AdvSmoothProgressBarCls->hide();
    g->addWidget(AdvSmoothProgressBarCls);
    g->addStretch(1);
    BitBtnClearOk = new QPushButton(QStringLiteral("모든자료삭제"), TabSheetClear);
    BitBtnClearOk->setObjectName(QStringLiteral("BitBtnClearOk"));
    // Starts disabled; EditPassWordChange is the one place that enables it.
    BitBtnClearOk->setEnabled(false);
    g->addWidget(BitBtnClearOk, 0, Qt::AlignRight);
  }

  BitBtnCancel = new QPushButton(QStringLiteral("닫기[Esc]"), this);
  BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
  v->addWidget(BitBtnCancel, 0, Qt::AlignRight);

  TimerShow = new QTimer(this);
  TimerShow->setInterval(1000);

  // Filled once per dialog, before a caller can reach it through tableRegistry(), so tables added
  // there join the ones registered here.
  RegisterSystemTables(m_registry);

  connect(BitBtnNormal, &QPushButton::clicked, this, &TFormKVSystem::BitBtnNormalClick);
  connect(BitBtnEvents, &QPushButton::clicked, this, &TFormKVSystem::BitBtnEventsClick);
  connect(BitBtnClearOk, &QPushButton::clicked, this, &TFormKVSystem::BitBtnClearOkClick);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(EditPassWord, &QLineEdit::textChanged, this, &TFormKVSystem::EditPassWordChange);
  connect(TimerShow, &QTimer::timeout, this, &TFormKVSystem::TimerShowTimer);
}

// Read at each click rather than stored, so setDataRoot takes effect up to the moment a run
// starts. An empty root falls back to xServerPath().
QString TFormKVSystem::effectiveRoot() const { return m_dataRoot.isEmpty() ? xServerPath() : m_dataRoot; }

// Runs at every show, not just the first, so the dialog comes up on the general check page with
// its clock, table label and progress bar hidden.
void TFormKVSystem::showEvent(QShowEvent* e) {
  xApplyFormColor(this);
  LabelShow->hide();
  LabelTable->hide();
  AdvSmoothProgressBarCheck->hide();
  PageControl->setCurrentWidget(TabSheet1);
  QDialog::showEvent(e);
}

void TFormKVSystem::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    // Escape follows the state of the close button. BitBtnNormalClick disables that button, so the
    // key cannot close the dialog while the check is pumping events. The key is consumed either
    // way, since QDialog's own handling would reject without asking.
    if (BitBtnCancel->isEnabled()) reject();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TFormKVSystem::TimerShowTimer() {
  const int secs = m_started.secsTo(QTime::currentTime());
  // QTime carries no date, so a run across midnight gives a negative difference. Started at
  // 23:59:50 and read at 00:00:10, secsTo gives -86380, and adding 86400 yields 20, shown as
  // "00:20".
  const int s = secs < 0 ? secs + 86400 : secs;
  // Minutes are not folded into hours: 3725 seconds shows as "62:05". The remainder by 100 keeps
  // two digits, so the display returns to "00:00" after 100 minutes.
  LabelShow->setText(
      QStringLiteral("%1:%2").arg(s / 60 % 100, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0')));
}

void TFormKVSystem::BitBtnNormalClick() {
  SystemCheck check(m_registry, effectiveRoot());
  check.setProgress([this](int pos, int max, const QString& label) {
    // The maximum is set first because QProgressBar ignores a value outside its current range.
    AdvSmoothProgressBarCheck->setMaximum(max);
    AdvSmoothProgressBarCheck->setValue(pos);
    LabelTable->setText(label);
    // The check occupies the GUI thread, so the bar, the label and the TimerShow ticks get their
    // turn only here.
    QApplication::processEvents();
  });
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_started = QTime::currentTime();
  // Disabled before the run because the progress callback delivers clicks too; a second click on
  // this button would otherwise start a nested check.
  BitBtnNormal->setEnabled(false);
  BitBtnEvents->setEnabled(false);
  BitBtnCancel->setEnabled(false);
  TimerShow->start();
  LabelShow->show();
  LabelTable->show();
  AdvSmoothProgressBarCheck->show();
  // The refusal on a client PC is RunGeneralCheck's message too.
  struct Restore {
    TFormKVSystem* f;
    ~Restore() {
      f->TimerShow->stop();
      f->AdvSmoothProgressBarCheck->hide();
      QApplication::restoreOverrideCursor();
    }
  };
  {
    // The inner block ends the guard before the message appears, so the box opens with the normal
    // cursor and the clock stopped. Being a destructor, the cleanup also runs if the check throws.
    Restore r{this};
    check.RunGeneralCheck();
  }
  xMessage(check.message());
  accept();
}

void TFormKVSystem::BitBtnEventsClick() {
  TFormKVEvent viewer(this);
  // Handed over before exec(), which blocks until the viewer closes. An undelete in the viewer
  // thus reaches the callback given to setRestoreDeletedRecord.
  viewer.OnRestore = m_restore;
  m_viewer = &viewer;
  viewer.exec();
  // The viewer lives on this function's stack, so the pointer is cleared before it would dangle.
  m_viewer = nullptr;
}

void TFormKVSystem::EditPassWordChange() {
  // Once enabled, nothing disables it again while the dialog is open.
  if (!BitBtnClearOk->isEnabled() && xCheckClearCode(EditPassWord->text())) BitBtnClearOk->setEnabled(true);
}

void TFormKVSystem::BitBtnClearOkClick() {
  SystemCheck check(m_registry, effectiveRoot());
  check.setProgress([this](int pos, int max, const QString& label) {
    AdvSmoothProgressBarCls->setMaximum(max);
    AdvSmoothProgressBarCls->setValue(pos);
    // This page has no table label, so the label text is drawn in the bar itself in place of the
    // percentage.
    AdvSmoothProgressBarCls->setFormat(label);
    QApplication::processEvents();
  });
  QApplication::setOverrideCursor(Qt::WaitCursor);
  AdvSmoothProgressBarCls->show();
  check.RunDeleteAll();
  AdvSmoothProgressBarCls->hide();
  // Restores the cursor set before the run; override cursors stack, so each set needs its own
  // restore, here ahead of the message box.
  QApplication::restoreOverrideCursor();
  xMessage(check.message());
  raise();
  accept();
}

void TFormKVSystem::DeleteIndexFiles() {
  SystemCheck check(m_registry, xServerPath());
  check.DeleteIndexFiles();
}

#include "moc_uKVSystem.cpp"
