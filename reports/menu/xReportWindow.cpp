/*
 * Builds the common frame of a report window and runs its life from first show to close. The
 * constructor creates the controls that the Scopes value calls for and leaves body() to the
 * derived window. The first showEvent() opens the tables, fills in the dates and then selects the
 * scope, which brings up the matching edits through RadioButton1Click(). Key presses of child
 * widgets arrive in eventFilter() and share handleKey() with the dialog's own. Closing goes
 * through done(), which lets closeOnce() call the derived hooks and store the place.
 */
#include "menu/xReportWindow.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "orderlib/uLibDQPrt.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

namespace {
// The box is created without a parent, so the caller must put it into a layout or own it. Only the
// clear button is connected here; what "?" does is left to the caller. Labels go below the edit
// from row 1 on, each across three columns.
TRepPickGroup makePickGroup(const QString& caption, const QString& editName, const QStringList& labels, int width) {
  TRepPickGroup g;
  g.box = new QGroupBox(caption);
  auto* grid = new QGridLayout(g.box);
  g.edit = new TxEdit;
  g.edit->setObjectName(editName);
  g.edit->setKeyEnter(false);
  g.edit->setFixedWidth(width);
  g.pick = new QPushButton(QStringLiteral("?"));
  g.pick->setFixedWidth(30);
  g.clear = new QPushButton(QStringLiteral("지정안함(&Z)"));
  for (QPushButton* b : {g.pick, g.clear}) {
    // Without auto-default and focus the buttons cannot catch an Enter meant for the edit, and Tab
    // passes them by.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }
  grid->addWidget(g.edit, 0, 0);
  grid->addWidget(g.pick, 0, 1);
  grid->addWidget(g.clear, 0, 2);
  grid->setColumnStretch(3, 1);
  int row = 0;
  for (const QString& l : labels) grid->addWidget(new QLabel(l), ++row, 0, 1, 3);
  TxEdit* edit = g.edit;
  QObject::connect(g.clear, &QPushButton::clicked, edit, [edit] { edit->clear(); });
  return g;
}

const QString kDayMask = QStringLiteral("!9999.99.99;1; ");
const QString kMonthMask = QStringLiteral("!9999.99;1; ");
}  // namespace

TRepPickGroup xMakeCodeGroup(const QString& caption, const QString& editName, const QStringList& labels) {
  TRepPickGroup g = makePickGroup(caption, editName, labels, 70);
  g.edit->setMaxLength(4);
  g.edit->setCharCase(TxEdit::CharCase::Upper);
  g.edit->setImeMode(TxEdit::ImeMode::Alpha);
  return g;
}

TRepPickGroup xMakeNameGroup(const QString& caption, const QString& editName, const QStringList& labels) {
  TRepPickGroup g = makePickGroup(caption, editName, labels, 110);
  g.edit->setMaxLength(10);
  g.edit->setImeMode(TxEdit::ImeMode::Hangul);
  return g;
}

void xPickProductInto(TxEdit* edit, QWidget* owner) {
  TDQItemPick pick;
  // When the picker returns false the edit keeps its text.
  if (PickProduct(QString(), pick, owner)) edit->setText(pick.Code);
}

// The scope buttons stay null under FromTo and None, and m_tilde is null under FromTo, so code
// that uses them has to test the pointer or m_scopes first. No button is checked yet; that waits
// for the first show, when the dates are in place.
TFormDQRepBase::TFormDQRepBase(const QString& positionKey, const QString& caption, const QString& scopeCaption,
                               Scopes scopes, QWidget* parent)
    : QDialog(parent), m_key(positionKey), m_scopes(scopes) {
  setObjectName(QStringLiteral("Form") + positionKey);
  setWindowTitle(caption);
  setWindowFlag(Qt::Tool, true);
  setFont(xFormFont(12));
  if (scopes == Scopes::FromTo) m_initial = TRepScopeKind::Period;

  auto* v = new QVBoxLayout(this);
  GroupScope = new QGroupBox(scopeCaption);
  auto* gv = new QVBoxLayout(GroupScope);
  auto* radios = new QHBoxLayout;
  auto* group = new QButtonGroup(this);
  auto radio = [&](const char* text) {
    auto* r = new QRadioButton(QString::fromUtf8(text));
    r->setFocusPolicy(Qt::NoFocus);
    group->addButton(r);
    radios->addWidget(r);
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      // A change of scope toggles two buttons, the one going off and the one going on; only the
      // latter may update the edits.
      if (on) RadioButton1Click();
    });
    return r;
  };
  if (scopes == Scopes::DayMonthPeriod || scopes == Scopes::WithAll) {
    RadioButton1 = radio("일  별");
    RadioButton2 = radio("월  별");
    RadioButton3 = radio("기간별");
    if (scopes == Scopes::WithAll) RadioButton4 = radio("전체 접수일자");
    gv->addLayout(radios);
  } else {
    // No button was made, so this layout was never given to a parent and has to be deleted by
    // hand.
    delete radios;
  }
  auto* edits = new QHBoxLayout;
  auto edit = [&](const QString& mask, const char* name) {
    auto* e = new TxEdit(this);  // owned here also when its scope shows no such field
    e->setObjectName(QLatin1String(name));
    e->setTextFormat(mask);
    e->setKeyEnter(false);
    e->setFixedWidth(scopes == Scopes::FromTo ? 110 : 100);
    e->installEventFilter(this);
    return e;
  };
  MaskEdit1_FDATE = edit(kDayMask, "MaskEdit1_FDATE");
  MaskEdit2_FDATE = edit(kMonthMask, "MaskEdit2_FDATE");
  MaskEdit3_FDATE = edit(kDayMask, "MaskEdit3_FDATE");
  MaskEdit3_TDATE = edit(kDayMask, "MaskEdit3_TDATE");
  if (scopes == Scopes::FromTo) {
    m_fromLabel = new QLabel(QStringLiteral("시작일자"));
    m_toLabel = new QLabel(QStringLiteral("종료일자"));
    edits->addWidget(m_fromLabel);
    edits->addWidget(MaskEdit3_FDATE);
    edits->addWidget(m_toLabel);
    edits->addWidget(MaskEdit3_TDATE);
    // These two belong to the dialog but to no layout in this branch; left visible they would
    // appear in its top corner.
    MaskEdit1_FDATE->hide();
    MaskEdit2_FDATE->hide();
  } else {
    m_tilde = new QLabel(QStringLiteral("~"));
    edits->addWidget(MaskEdit1_FDATE);
    edits->addWidget(MaskEdit2_FDATE);
    edits->addWidget(MaskEdit3_FDATE);
    edits->addWidget(m_tilde);
    edits->addWidget(MaskEdit3_TDATE);
  }
  edits->addStretch(1);
  gv->addLayout(edits);
  v->addWidget(GroupScope);
  // The edits exist even under None, so scope() and showEvent() use them without a null test.
  if (scopes == Scopes::None) GroupScope->hide();

  m_body = new QVBoxLayout;
  v->addLayout(m_body);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  BitBtnOK = new QPushButton(QStringLiteral("보고서 인쇄[F12]"));
  BitBtnCancel = new QPushButton(QStringLiteral("작업완료[Esc]"));
  for (QPushButton* b : {BitBtnOK, BitBtnCancel}) {
    b->setAutoDefault(false);
    b->setDefault(false);
    b->installEventFilter(this);
    buttons->addWidget(b);
  }
  v->addLayout(buttons);
  connect(BitBtnOK, &QPushButton::clicked, this, [this] {
    if (BitBtnOK->isEnabled()) BitBtnOKClick();
  });
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormDQRepBase::~TFormDQRepBase() = default;

// All four texts are copied whatever the kind, and unchecked, so a caller must go by kind. Without
// any checked button, as under None, the kind is Day.
TRepScope TFormDQRepBase::scope() const {
  TRepScope s;
  if (m_scopes == Scopes::FromTo || (RadioButton3 && RadioButton3->isChecked()))
    s.kind = TRepScopeKind::Period;
  else if (RadioButton2 && RadioButton2->isChecked())
    s.kind = TRepScopeKind::Month;
  else if (RadioButton4 && RadioButton4->isChecked())
    s.kind = TRepScopeKind::All;
  else
    s.kind = TRepScopeKind::Day;
  s.day = MaskEdit1_FDATE->text();
  s.month = MaskEdit2_FDATE->text();
  s.from = MaskEdit3_FDATE->text();
  s.to = MaskEdit3_TDATE->text();
  return s;
}

void TFormDQRepBase::RadioButton1Click() {
  if (m_scopes == Scopes::None) return;
  // This return also protects the loop below, because m_tilde is null under FromTo.
  if (m_scopes == Scopes::FromTo) {
    if (isVisible()) MaskEdit3_FDATE->setFocus();
    return;
  }
  // Hiding everything first means each kind has to show only its own edits. All shows none, and
  // the focus then stays where it was.
  for (QWidget* w :
       {static_cast<QWidget*>(MaskEdit1_FDATE), static_cast<QWidget*>(MaskEdit2_FDATE),
        static_cast<QWidget*>(MaskEdit3_FDATE), static_cast<QWidget*>(MaskEdit3_TDATE), static_cast<QWidget*>(m_tilde)})
    w->hide();
  TxEdit* first = nullptr;
  const TRepScopeKind k = scope().kind;
  if (k == TRepScopeKind::Day) {
    MaskEdit1_FDATE->show();
    first = MaskEdit1_FDATE;
  } else if (k == TRepScopeKind::Month) {
    MaskEdit2_FDATE->show();
    first = MaskEdit2_FDATE;
  } else if (k == TRepScopeKind::Period) {
    MaskEdit3_FDATE->show();
    m_tilde->show();
    MaskEdit3_TDATE->show();
    first = MaskEdit3_FDATE;
  }
  // Before the window is visible only the choice of edits is made; the focus is left alone.
  if (first && isVisible()) first->setFocus();
}

void TFormDQRepBase::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Later show events, such as after a restore, must not reopen the tables or overwrite typed
  // dates.
  if (m_shown) return;
  m_shown = true;
  xApplyFormColor(this);
  m_tablesReady = true;
  try {
    // An exception ends here and leaves the window usable except for printing, since m_tablesReady
    // goes into the button state below.
    openTables();
  } catch (const std::exception& err) {
    m_tablesReady = false;
    xEngineErrorMessage(err);
  }
  const QDate today = xToday();
  MaskEdit1_FDATE->setText(xDateToStr(today));
  MaskEdit2_FDATE->setText(xDateToStr(today).left(7));
  // On 2024.05.17 the first eight characters are "2024.05.", so the period starts at 2024.05.01.
  MaskEdit3_FDATE->setText(xDateToStr(today).left(8) + QStringLiteral("01"));
  MaskEdit3_TDATE->setText(xDateToStr(today));
  // The hook runs before m_initial is read, so an override can still change dates and initial
  // scope. The print button is set later and overrides what the hook did to it.
  afterShow();
  if (m_scopes == Scopes::DayMonthPeriod || m_scopes == Scopes::WithAll) {
    QRadioButton* r = m_initial == TRepScopeKind::Month    ? RadioButton2
                      : m_initial == TRepScopeKind::Period ? RadioButton3
                      : m_initial == TRepScopeKind::All    ? RadioButton4
                                                           : RadioButton1;
    // All has no button under DayMonthPeriod, so the choice falls back to the day.
    if (!r) r = RadioButton1;
    // setChecked() on a button that is already checked emits no toggled signal, so the edits are
    // then updated directly.
    if (r->isChecked())
      RadioButton1Click();
    else
      r->setChecked(true);
  } else if (m_scopes == Scopes::FromTo) {
    MaskEdit3_FDATE->setFocus();
  }
  BitBtnOK->setEnabled(xCanPrt() && m_tablesReady);
  // This takes in the controls that the derived window added to the body, so F12 works from them
  // too. Qt keeps one entry per filter object, so widgets that already had it are not filtered
  // twice.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  xReadPosition(this, m_key, 330, 290);
}

// Returns true when the key is used up. F12 is used up even while printing is disabled, and Enter
// only in the date edits; from keyPressEvent() the watched object is the dialog itself, so no edit
// matches.
bool TFormDQRepBase::handleKey(QObject* watched, QKeyEvent* e) {
  const int key = e->key();
  if (key == Qt::Key_F12) {
    if (BitBtnOK->isEnabled()) BitBtnOK->click();
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (watched == MaskEdit3_FDATE) {
      MaskEdit3_TDATE->setFocus();
      return true;
    }
    if (watched == MaskEdit1_FDATE || watched == MaskEdit2_FDATE || watched == MaskEdit3_TDATE) {
      BitBtnOK->setFocus();
      return true;
    }
  }
  return false;
}

bool TFormDQRepBase::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && handleKey(watched, static_cast<QKeyEvent*>(e))) return true;
  return QDialog::eventFilter(watched, e);
}

void TFormDQRepBase::keyPressEvent(QKeyEvent* e) {
  if (handleKey(this, e)) return;
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;  // never ends the window
  // Esc is handled by QDialog, which calls reject() and so reaches done().
  QDialog::keyPressEvent(e);
}

void TFormDQRepBase::closeOnce() {
  // A window that was never shown has opened no tables and has no place to store. Neither flag is
  // reset, so one object serves one opening.
  if (m_closed || !m_shown) return;
  m_closed = true;
  // The hook comes first so that it can still use the open tables. closeTables() also runs after a
  // failed openTables() and must cope with tables that did not open.
  beforeClose();
  closeTables();
  xWritePosition(this, m_key, y(), x());
}

void TFormDQRepBase::done(int r) {
  // The derived overrides can still be reached here; in the base destructor they could not.
  closeOnce();
  QDialog::done(r);
}

#include "moc_xReportWindow.cpp"
