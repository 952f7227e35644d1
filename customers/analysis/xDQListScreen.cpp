/*
 * Carries a customer list window from its first show to its close, and supplies the column
 * builders and small dialogs that go with it. A derived list registers its buttons and columns;
 * the first show then opens the tables, restores order and layout and hands the customer table to
 * the grid model. Searching, sorting, filtering and messaging work on that one table and its
 * record pointer, so they bring the grid model back in step afterwards. They first test that the
 * table is open, because a failed open still leaves the window on screen.
 */
#include "analysis/xDQListScreen.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "platform/xbase/Filter.h"
#include "orderlib/uLibDQPrt.h"
#include "session/xRights.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "shell/xGuestJump.h"
#include "shell/xHandOff.h"
#include "shell/xListHandOffs.h"
#include "shell/xSMS.h"
#include "tables/uLibDQ.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "master/uDQGuestSort.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "analysis/xCountSales.h"
#include "grids/xGridSupport.h"

// The column has no field name, so ColourColumns never matches it to a tag. The raw bytes are
// compared without trimming, and a table lacking KVM49 gives an empty cell.
xGridColumn xSmsFlagColumn() {
  xGridColumn c;
  c.title = QStringLiteral("문자");
  c.calc = [](const xbase::RecordView& r) {
    const int f = r.find("KVM49");
    return f >= 0 && r.raw(size_t(f)) == "0" ? QStringLiteral("제외") : QString();
  };
  return c;
}

// The field name is set beside the calculation because ColourColumns matches it to the current
// tag.
xGridColumn xAmountColumn(const char* field, const QString& title, const char* mask) {
  xGridColumn c;
  c.field = QString::fromLatin1(field);
  c.title = title;
  c.alignment = int(Qt::AlignRight | Qt::AlignVCenter);
  // "#" and "0" are digit places of the display masks.
  QString m = QString::fromLatin1(mask);
  // Both placeholders become "9", so "##,###,##0" reaches xFormatTotal as "99,999,999".
  m.replace(QLatin1Char('#'), QLatin1Char('9')).replace(QLatin1Char('0'), QLatin1Char('9'));
  const std::string name(field);
  // Mask and name are captured by value, since the function is called long after this one has
  // returned.
  c.calc = [m, name](const xbase::RecordView& r) {
    const int f = r.find(name);
    if (f < 0) return QString();
    const std::string_view raw = r.raw(size_t(f));
    const double v = QString::fromLatin1(raw.data(), qsizetype(raw.size())).trimmed().toDouble();
    return xFormatTotal(static_cast<qint64>(std::trunc(v)), m).trimmed();
  };
  return c;
}

xGridColumn xListColumn(const char* field, const QString& title, bool amount) {
  if (amount) return xAmountColumn(field, title, "##,###,##0");
  xGridColumn c;
  c.field = QString::fromLatin1(field);
  c.title = title;
  return c;
}

bool xSmsAvailable() { return xSMSSenderRegistered(); }

// The answer depends on whether the window exists at the moment of the call; ShowHistoryWindow
// looks it up again before using it.
bool xHistoryAvailable() { return xScreenInstance(QStringLiteral("FormDQHistScan")) != nullptr; }

QString xRangeHintText() { return QStringLiteral("[ 범위설정:F11 ]을 눌러 범위설정을 하셔야 합니다."); }

// ---- the frame ----------------------------------------------------------------------------

TFormDQListBase::TFormDQListBase(QWidget* parent, const QString& key, const QString& caption)
    : QDialog(parent), m_key(key) {
  setWindowTitle(caption);
  setFont(xFormFont(12));
  resize(1000, 600);
  MainLayout = new QVBoxLayout(this);
  TitleRow = new QHBoxLayout;
  LabelTitle = new QLabel(xRangeHintText());
  LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
  StaticTextRec = new QLabel;
  StaticTextRec->setObjectName(QStringLiteral("StaticTextRec"));
  StaticTextRec->setMinimumWidth(120);
  StaticTextRec->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  TitleRow->addWidget(LabelTitle, 1);
  TitleRow->addWidget(StaticTextRec);
  MainLayout->addLayout(TitleRow);

  xListGrid g = xMakeListGrid(this, key);
  DBGrid1 = g.grid;
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  m_model = g.model;
  m_colors = g.colors;
  PopupMenu1 = DBGrid1->findChild<QMenu*>();
  MainLayout->addWidget(DBGrid1, 1);
  ButtonRow = new QHBoxLayout;
  MainLayout->addLayout(ButtonRow);

  m_model->followView(DBGrid1);
  connect(m_model, &xTableModel::currentRowChanged, this, [this] { ShowPosition(); });
  // The F3 button is looked up at the time of the double click, because a list adds its buttons
  // only after this constructor. A disabled or absent button makes the double click do nothing.
  connect(DBGrid1, &QTableView::doubleClicked, this, [this] {
    if (QPushButton* b = button(Qt::Key_F3); b && b->isEnabled()) b->click();
  });
}

TFormDQListBase::~TFormDQListBase() = default;

QPushButton* TFormDQListBase::addButton(const QString& caption, int key, std::function<void()> action,
                                        const QString& hint, std::function<bool()> enabled) {
  auto* b = new QPushButton(caption);
  // Without auto-default, Enter in the dialog does not press the button; without focus, a mouse
  // click leaves the keyboard in the grid.
  b->setAutoDefault(false);
  b->setFocusPolicy(Qt::NoFocus);
  if (!hint.isEmpty()) b->setToolTip(hint);
  ButtonRow->addWidget(b);
  connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
  // A second button with the same key replaces the first in the map, which then answers to the
  // mouse only.
  if (key) m_keys.insert(key, b);
  // The condition is only stored here; showEvent evaluates it, so buttons must be added before the
  // first show for it to count.
  if (enabled) m_enablers.insert(b, std::move(enabled));
  return b;
}

// A key of 0 leaves out the SMS or history button altogether. F3 must stay registered, as the
// grid's double click goes through it.
void TFormDQListBase::addStandardButtons(int smsKey, int historyKey) {
  addButton(
      QStringLiteral("고객정보[F3]"), Qt::Key_F3, [this] { JumpToGuest(); },
      QStringLiteral("현재 위치의 고객상세정보로 이동합니다."));
  addButton(QStringLiteral("검색[F5]"), Qt::Key_F5, [this] { QuickSearch(); });
  addButton(QStringLiteral("정렬[F6]"), Qt::Key_F6, [this] { SortList(); });
  if (smsKey)
    addButton(
        QStringLiteral("SMS[F7]"), smsKey, [this] { SendSMS(); },
        QStringLiteral("문자메세지(SMS)를 휴대폰으로 전송합니다."), xSmsAvailable);
  if (historyKey)
    addButton(
        QStringLiteral("거래내역[F8]"), historyKey, [this] { ShowHistoryWindow(); },
        QStringLiteral("과거에서 현재까지의 구입내역을 관리합니다."), xHistoryAvailable);
}

void TFormDQListBase::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous events come from the window system, for example on restoring a minimised window.
  // The flag limits the set-up to one run, so tables are not opened twice.
  if (e->spontaneous() || m_shown) return;
  m_shown = true;
  xApplyFormColor(this);
  const QString root = xServerPath();
  try {
    if (!m_historyTag.isEmpty()) {
      OpenDQHTable(root, m_dqh, false);
      m_dqh.setOrderByName(m_historyTag);
    }
    // The customer table is opened last: if the history table throws, this line is skipped, m_dqm
    // stays closed, and the rest of the window has to cope with that.
    OpenDQMTable(root, m_dqm, m_fullCommit);
  } catch (const std::exception& ex) {
    xEngineErrorMessage(ex);
  }
  FilterCount = 0;
  if (m_dqm.active()) {
    const int tag = xStrToInt(xReadString(m_key, QStringLiteral("SORT"), QStringLiteral("1")));
    // A stored number outside 0 to the tag count falls back to 1: with 5 tags, 7 gives 1 while 5
    // is kept. The order is set before the model gets the table, so the grid starts in it.
    m_dqm.setOrder(tag >= 0 && tag <= m_dqm.tagNames().size() ? tag : 1);
    m_dqm.table().goTop();
    // gridColumns is virtual and could not reach the list's own version from the base constructor,
    // which is why the columns are fetched here.
    m_model->setTable(&m_dqm.table(), gridColumns());
  }
  xLoadGridLayout(m_key, DBGrid1);
  for (auto it = m_enablers.cbegin(); it != m_enablers.cend(); ++it) it.key()->setEnabled(it.value()());
  // The list's hook may apply a filter or set a fixed column, so colouring and the position label
  // come after it.
  afterShow();
  ColourColumns();
  m_model->syncCurrent();
  ShowPosition();
  xReadPosition(this, m_key, m_top, m_left);
  DBGrid1->setFocus();
}

void TFormDQListBase::done(int r) {
  // The flag keeps a repeated call from storing the settings again from tables already closed.
  if (!m_closed) {
    m_closed = true;
    beforeClose();
    if (m_dqm.active()) {
      // Order and layout are read while table and model are still connected; the model then lets
      // go of the table before it closes, so the grid cannot read a closed table.
      xWriteString(m_key, QStringLiteral("SORT"), QString::number(m_dqm.order()));
      xSaveGridLayout(m_key, DBGrid1);
      m_model->setTable(nullptr);
      m_dqm.close();
    }
    m_dqh.close();
    xWritePosition(this, m_key, y(), x());
  }
  QDialog::done(r);
}

void TFormDQListBase::keyPressEvent(QKeyEvent* e) {
  // A registered key is swallowed even while its button is disabled; only keys without a button
  // reach QDialog, which handles Esc.
  if (QPushButton* b = button(e->key())) {
    if (b->isEnabled()) b->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TFormDQListBase::Reload() {
  if (!m_dqm.active()) return;
  // Handing over the same table with the model's own columns makes it read the rows anew. Colours
  // are not touched, so a change of order also needs ColourColumns.
  m_model->setTable(&m_dqm.table(), m_model->columns());
  m_model->syncCurrent();
  ShowPosition();
}

void TFormDQListBase::ColourColumns() {
  m_colors->clearColors();
  const QString tag = m_dqm.active() ? m_dqm.orderName() : QString();
  const QList<xGridColumn>& cols = m_model->columns();
  for (int i = 0; i < cols.size(); ++i) {
    // A column counts as current when its field carries the tag's name, in any case. With no tag,
    // or a tag named after no column, none turns yellow.
    const bool current = !tag.isEmpty() && cols[i].field.compare(tag, Qt::CaseInsensitive) == 0;
    m_colors->setColumnColor(i, current ? QColor(Qt::yellow) : QColor(Qt::white));
  }
  // Painted last, so the fixed colour wins even when that column is also the current tag's.
  if (m_fixedColumn >= 0) m_colors->setColumnColor(m_fixedColumn, m_fixedColour);
  DBGrid1->viewport()->update();
}

void TFormDQListBase::ShowPosition() {
  if (!m_dqm.active()) {
    StaticTextRec->clear();
    return;
  }
  // A filter passing 12 records shows "12"; without one, the third of 500 shows "3 / 500". A
  // filter passing nothing also leaves FilterCount at 0, so "0" appears only with m_countOnly set.
  if (FilterCount != 0 || m_countOnly) {
    StaticTextRec->setText(QString::number(FilterCount));
    return;
  }
  const int row = m_model->currentRow();
  StaticTextRec->setText(QStringLiteral("%1 / %2").arg(m_model->positionOfRow(row)).arg(m_dqm.table().recCount()));
}

QString TFormDQListBase::currentNo() const {
  if (!m_dqm.active() || m_dqm.table().eof()) return QString();
  return m_dqm.fieldText(QStringLiteral("KVM05"));
}

void TFormDQListBase::JumpToGuest() {
  if (!m_dqm.active() || m_dqm.table().eof()) return;
  // The number is trimmed first and then padded on the left to 10 places, so a three-digit number
  // gets 7 places in front.
  xJumpToGuest(this, xPadLeft(currentNo().trimmed(), 10));
}

void TFormDQListBase::QuickSearch() {
  if (!m_dqm.active()) return;
  TGuestSeekResult chosen;
  // The search receives the filter in force along with its count. The table moves only on a
  // confirmed choice with a positive record number; otherwise the current record stays.
  if (SeekGuestQuick(FilterCount, FilterText, chosen, this) && chosen.RecNo > 0) {
    m_dqm.table().goTo(uint32_t(chosen.RecNo));
    m_model->syncCurrent();
    ShowPosition();
  }
}

void TFormDQListBase::SortList() {
  if (!m_dqm.active()) return;
  TFormDQGuestSort sort(this);
  // The dialog works on the window's own data set, so a new order is in force when exec returns.
  // Its result is not needed: grid and colours are refreshed either way.
  sort.setTable(&m_dqm);
  sort.exec();
  Reload();
  ColourColumns();
}

void TFormDQListBase::SendSMS() {
  if (!m_dqm.active()) return;
  // The sender is given the live table and may move through it, so the record number is kept and
  // restored afterwards, provided the table is still open.
  const uint32_t rec = m_dqm.table().recNo();
  TxSMS sms;
  sms.Mode = QStringLiteral("A");
  sms.Table = &m_dqm;
  sms.KeyField = QStringLiteral("KVM05");
  sms.ExcludeField = QStringLiteral("KVM49");
  sms.Name = QStringLiteral("KVM01");
  sms.Phone = QStringLiteral("KVM12");
  sms.Send(this);
  if (m_dqm.active()) {
    m_dqm.table().goTo(rec);
    m_model->syncCurrent();
  }
}

void TFormDQListBase::ShowHistoryWindow() {
  if (!m_dqm.active() || m_dqm.table().eof()) return;
  QWidget* w = xScreenInstance(QStringLiteral("FormDQHistScan"));
  if (!w) return;
  w->show();
  w->raise();
  // The slot is called by name, so this code needs no knowledge of the window's class; name and
  // QString argument must match the slot exactly. The direct connection runs it before this method
  // returns.
  w->activateWindow();
  // The history window's ShowCustomer (a slot) with the stored number.
  QMetaObject::invokeMethod(w, "ShowCustomer", Qt::DirectConnection, Q_ARG(QString, currentNo()));
}

void TFormDQListBase::ApplyFilter(const QString& expression) {
  if (!m_dqm.active()) return;
  xbase::Table& t = m_dqm.table();
  // FilterText keeps the expression as given for QuickSearch, while the engine gets it as CP949
  // bytes.
  FilterText = expression;
  if (expression.trimmed().isEmpty()) {
    xbase::clearQuery(t);
    FilterCount = 0;
  } else {
    xbase::setQuery(t, xToCP949(expression).toStdString());
    // Counted once the query is set, so the number covers just the records it lets through.
    FilterCount = int(xbase::visibleCount(t));
  }
  t.goTop();
  Reload();
}

void TFormDQListBase::ClearRange() {
  if (!m_dqm.active()) return;
  LabelTitle->setText(xRangeHintText());
  xbase::clearQuery(m_dqm.table());
  FilterText.clear();
  FilterCount = 0;
  // Clearing ends on the last record, whereas ApplyFilter with an empty expression goes to the
  // first.
  m_dqm.table().goBottom();
  Reload();
}

// ---- report-layout dialog ------------------------------------------------------------------------

QString xReadReportForm(const QString& section) {
  return xIniRead(xLogFile(QStringLiteral("DQTYPE.INI")), section, QStringLiteral("RFORM"), QStringLiteral("0"));
}

TFormDQReportSet::TFormDQReportSet(QWidget* parent, const QString& section, const QString& placeKey,
                                   const QStringList& items)
    : TFormDQF12Dialog(parent), m_section(section), m_placeKey(placeKey) {
  setWindowTitle(QStringLiteral(" 환경설정(보고서양식선택)"));
  setFont(xFormFont(12));
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel(QStringLiteral("1. 보고서에 사용할 양식을 선택하세요.")));
  ComboForm = new QComboBox;
  ComboForm->setObjectName(QStringLiteral("ComboForm"));
  // The item's position is what gets stored, so reordering the list would change the meaning of
  // saved choices.
  ComboForm->addItems(items);
  v->addWidget(ComboForm);
  auto* h = new QHBoxLayout;
  BitBtnSave = new QPushButton(QStringLiteral("저장[F12]"));
  BitBtnCancel = new QPushButton(QStringLiteral("취소[Esc]"));
  for (QPushButton* b : {BitBtnSave, BitBtnCancel}) {
    b->setAutoDefault(false);
    h->addWidget(b);
  }
  v->addLayout(h);
  connect(BitBtnSave, &QPushButton::clicked, this, &TFormDQReportSet::Save);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormDQReportSet::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  const int item = xStrToInt(xReadReportForm(m_section));
  // A stored number beyond the list selects the first item: with 3 layouts, 5 becomes 0.
  ComboForm->setCurrentIndex(item >= 0 && item < ComboForm->count() ? item : 0);
  xReadPosition(this, m_placeKey, 300, 450);
}

void TFormDQReportSet::Save() {
  // The folder must exist before the INI file in it can be written.
  xEnsureLogFolder();
  xIniWrite(xLogFile(QStringLiteral("DQTYPE.INI")), m_section, QStringLiteral("RFORM"),
            QString::number(ComboForm->currentIndex()));
  accept();
}

void TFormDQReportSet::done(int r) {
  // Saving and cancelling both pass through here, so the window place is kept in either case.
  xWritePosition(this, m_placeKey, y(), x());
  QDialog::done(r);
}

// ---- period dialog ------------------------------------------------------------------------------------

TFormDQPeriod::TFormDQPeriod(QWidget* parent) : TFormDQF12Dialog(parent) {
  setObjectName(QStringLiteral("FormDQScope36"));
  setWindowTitle(QStringLiteral(" 범위설정"));
  setFont(xFormFont(12));
  auto* v = new QVBoxLayout(this);
  auto* h = new QHBoxLayout;
  EditFrom = new TxEdit;
  EditTo = new TxEdit;
  EditFrom->setObjectName(QStringLiteral("EditFrom"));
  EditTo->setObjectName(QStringLiteral("EditTo"));
  for (TxEdit* e : {EditFrom, EditTo}) e->setTextFormat(QStringLiteral("!9999.99.99;1; "));
  h->addWidget(new QLabel(QStringLiteral("시작일자")));
  h->addWidget(EditFrom);
  h->addWidget(new QLabel(QStringLiteral("종료일자")));
  h->addWidget(EditTo);
  v->addLayout(h);
  auto* b = new QHBoxLayout;
  BitBtnOk = new QPushButton(QStringLiteral("설정[F12]"));
  auto* cancel = new QPushButton(QStringLiteral("취소[Esc]"));
  for (QPushButton* p : {BitBtnOk, cancel}) {
    p->setAutoDefault(false);
    b->addWidget(p);
  }
  v->addLayout(b);
  connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  const QDate today = xToday();
  // The "01" in the format is literal text, so on 17 May the field starts as the first of May.
  EditFrom->setText(today.toString(QStringLiteral("yyyy.MM.01")));
  EditTo->setText(today.toString(QStringLiteral("yyyy.MM.dd")));
}

void TFormDQF12Dialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    pressF12();
    return;
  }
  QDialog::keyPressEvent(e);
}

// On cancel both strings keep the caller's values. A registered screen takes precedence over the
// built-in dialog.
bool xAskPeriod(QWidget* owner, QString& from, QString& to) {
  const QDate today = xToday();
  const QString first = today.toString(QStringLiteral("yyyy.MM.01"));
  const QString last = today.toString(QStringLiteral("yyyy.MM.dd"));
  if (QWidget* w = xCreateScreen(QStringLiteral("TFormDQScope36"), owner)) {
    auto* dlg = qobject_cast<QDialog*>(w);
    auto* scope = dynamic_cast<IxPeriodScope*>(w);
    bool ok = false;
    // The screen must be a dialog and offer the period interface; if either cast fails, nothing is
    // shown and the result is false, without falling back to the built-in dialog.
    if (dlg && scope) {
      scope->setPeriod(first, last);
      ok = dlg->exec() == QDialog::Accepted;
      if (ok) {
        from = scope->fromDate();
        to = scope->toDate();
      }
    }
    // The screen was created for this call, so it is deleted here, after the dates have been
    // copied out.
    delete w;
    return ok;
  }
  TFormDQPeriod dlg(owner);
  if (dlg.exec() != QDialog::Accepted) return false;
  from = dlg.EditFrom->text();
  to = dlg.EditTo->text();
  return true;
}

#include "moc_xDQListScreen.cpp"
