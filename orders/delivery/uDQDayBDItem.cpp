/*
 * Lets the user pick one row of the DQB table and keeps that row's name and mobile number for the
 * caller. The constructor only builds the grid, the navigator and the buttons; the table is opened
 * when the dialog is first shown, and done() copies the two fields out before closing it. The grid
 * model points into the table that m_dqb holds, so the model is detached before the table closes.
 * Keys pressed in the grid or in the dialog end up as clicks on the same buttons.
 */
#include "delivery/uDQDayBDItem.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "settings/xSettings.h"
#include "shell/xSMS.h"
#include "tables/uLibDQ.h"
#include "tables/xNavigator.h"
#include "tables/xTableModel.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "grids/xGridSupport.h"
#include "widgets/xOrderDialog.h"

namespace {
// Grid layout and window position are saved and read back under this key, so changing it loses
// what users have stored.
const QString kDqDayBdItemKey = QStringLiteral("DQDayBDItem");
}

TFormDQDayBDItem::TFormDQDayBDItem(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormDQDayBDItem"));
  setWindowTitle(QStringLiteral(" 배달자 선택"));
  setFont(xFormFont(12));
  const xListGrid list = xMakeListGrid(this, kDqDayBdItemKey);
  Grid = list.grid;
  m_model = list.model;
  list.colors->setColumnColor(0, QColor(Qt::yellow));
  Grid->installEventFilter(this);

  auto* nav = new QHBoxLayout;
  const struct {
    const char* name;
    const char* caption;
  } steps[] = {{"NavFirst", "|<"}, {"NavPrior", "<"}, {"NavNext", ">"}, {"NavLast", ">|"}, {"NavRefresh", "↻"}};
  for (const auto& s : steps) {
    auto* b = new QPushButton(QString::fromUtf8(s.caption), this);
    b->setObjectName(QLatin1String(s.name));
    // Without this, QDialog could treat a navigator button as its default and press it on Enter.
    b->setAutoDefault(false);
    // Keeps keyboard focus in the grid after a click, so the keys handled in eventFilter go on
    // working.
    b->setFocusPolicy(Qt::NoFocus);
    nav->addWidget(b);
    const QString name = QLatin1String(s.name);
    // The name is captured by value because the loop variable and the steps array are gone by the
    // time a button is clicked.
    connect(b, &QPushButton::clicked, this, [this, name] {
      // The table is open only between the first show and done(), so a click outside that time
      // does nothing.
      if (!m_dqb.active()) return;
      xbase::Table& t = m_dqb.table();
      if (name == QLatin1String("NavRefresh")) {
        t.refresh();
        m_model->refresh();
      } else {
        xNavigate(t, name == QLatin1String("NavFirst")   ? xNavStep::First
                     : name == QLatin1String("NavPrior") ? xNavStep::Prior
                     : name == QLatin1String("NavNext")  ? xNavStep::Next
                                                         : xNavStep::Last);
      }
      m_model->syncCurrent();
    });
  }
  nav->addStretch();

  ButtonSMS = new QPushButton(QStringLiteral("문자SMS[F7]"), this);
  ButtonOK = new QPushButton(QStringLiteral("자료선택[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("선택취소[Esc]"), this);
  for (QPushButton* b : {ButtonSMS, ButtonOK, ButtonCancel}) b->setAutoDefault(false);
  ButtonSMS->setEnabled(xSMSSenderRegistered());
  xLayListDialog(this, Grid, {ButtonSMS}, {ButtonOK, ButtonCancel}, QSize(330, 420), ButtonOK)->insertLayout(0, nav);

  connect(ButtonOK, &QPushButton::clicked, this, [this] { accept(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(ButtonSMS, &QPushButton::clicked, this, [this] { SendSMS(); });
}

// Covers a dialog destroyed without passing through done(); after done() the same two steps find
// the work already finished.
TFormDQDayBDItem::~TFormDQDayBDItem() {
  m_model->setTable(nullptr);
  m_dqb.close();
}

void TFormDQDayBDItem::showEvent(QShowEvent* e) {
  // Show events can come more than once while the dialog is open. The flag makes the table load
  // once per opening, and done() clears it so that a reused dialog loads again.
  if (!m_opened) {
    m_opened = true;
    xOpenListDialog(
        this, Grid, kDqDayBdItemKey, 180, 370,
        [this] {
          m_dqb.setTableName(QStringLiteral("DQB.DBF"));
          OpenDQBTable(xServerPath(), m_dqb, true);
          xGridColumn name, mobile;
          name.field = QStringLiteral("DQB01");
          name.title = QStringLiteral("배달자명");
          mobile.field = QStringLiteral("DQB02");
          mobile.title = QStringLiteral("휴대폰번호");
          m_model->setTable(&m_dqb.table(), {name, mobile});
          m_model->followView(Grid);
          m_dqb.table().goTop();
          m_model->syncCurrent();
        },
        [this] { m_dqb.close(); });
  }
  QDialog::showEvent(e);
}

bool TFormDQDayBDItem::SendSMS() {
  // With no open table or no current row there is no person to text.
  if (!m_dqb.active() || m_dqb.table().eof()) return false;
  TxSMS sms;
  sms.Table = &m_dqb;
  sms.Mode = QStringLiteral("P");
  sms.Name = m_dqb.fieldText(QStringLiteral("DQB01"));
  sms.Phone = m_dqb.fieldText(QStringLiteral("DQB02"));
  return sms.Send(this);
}

// The grid has the focus and would handle these keys itself, so they are caught before it sees
// them; returning true ends their handling here.
bool TFormDQDayBDItem::eventFilter(QObject* o, QEvent* e) {
  if (o == Grid && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_F12) {
      ButtonOK->click();
      return true;
    }
    if (k->key() == Qt::Key_F7) {
      // F7 is swallowed even while the button is disabled, so it never reaches the grid.
      if (ButtonSMS->isEnabled()) ButtonSMS->click();
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

void TFormDQDayBDItem::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F12:
      ButtonOK->click();
      return;
    case Qt::Key_F7:
      if (ButtonSMS->isEnabled()) ButtonSMS->click();
      return;
    default:
      QDialog::keyPressEvent(e);  // Esc cancels
  }
}

// accept() and reject() both arrive here, so the fields are copied for a cancelled dialog too, and
// the result code is what tells the caller whether a choice was made.
void TFormDQDayBDItem::done(int r) {
  if (m_opened) {
    xSaveGridLayout(kDqDayBdItemKey, Grid);
    if (m_dqb.active()) {
      xbase::Table& t = m_dqb.table();
      // With no current row, the name and mobile from an earlier opening stay as they were.
      if (!t.eof()) {
        m_name = m_dqb.fieldText(QStringLiteral("DQB01")).trimmed();
        m_mobile = m_dqb.fieldText(QStringLiteral("DQB02")).trimmed();
      }
      m_model->setTable(nullptr);
      m_dqb.close();
    }
    xWritePosition(this, kDqDayBdItemKey, y(), x());
    m_opened = false;
  }
  QDialog::done(r);
}

#include "moc_uDQDayBDItem.cpp"
