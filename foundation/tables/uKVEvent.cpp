/*
 * Writes rows to the KVEVENT change log and shows that log in a dialog, where a deleted record can
 * be brought back and a date range exported. xBeginAllClear leaves a mark file on disk, and
 * xFinishAllClear later turns that mark into a log row and removes it. The viewer opens the log
 * when shown and shares the one m_events between its grid model, sorting, restoring and exporting.
 * Its current record is shared state too, so methods that move it then bring the model back in
 * step. The range dialog hands its choice to the export, which xEventRangeFilter turns into a
 * filter expression.
 */
#include "tables/uKVEvent.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <fcntl.h>
#include <unistd.h>

#include "platform/xbase/Expression.h"
#include "platform/xbase/Flush.h"
#include "widgets/uFontChange.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "tables/xMark.h"
#include "widgets/xMessage.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "tables/xTableModel.h"
#include "tables/xUniqueKeys.h"
#include "widgets/xRowsApart.h"

// ============================================================================
// Writer
// ============================================================================

QString xAllClearMarkPath(const QString& root) { return xJoinPath(root, QStringLiteral("ALLCLEAR.RUN")); }

namespace {

// Flushing a file secures its contents, not its name in the folder. Syncing the folder makes the
// creation or removal of the mark itself last through a power cut.
bool kvEventSyncFolder(const QString& folder) {
  return xbase::trySyncFolder(QFile::encodeName(folder).toStdString()) == 0;
}

}  // namespace

// True only when the mark's nine bytes are written and flushed and its folder entry is synced.
// xFinishAllClear tests only that the file exists, so the text inside carries no meaning for it.
bool xBeginAllClear(const QString& root) {
  const QByteArray path = QFile::encodeName(xAllClearMarkPath(root));
  // O_TRUNC lets a mark left by an interrupted run be taken over instead of making the open fail.
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = ::write(fd, "ALLCLEAR\n", 9) == 9 && xbase::tryFlushFile(fd, path.toStdString()) == 0;
  ::close(fd);
  return written && kvEventSyncFolder(root);
}

// Does nothing without a mark, so it can be called at any time. The row is written first and the
// mark removed last: a stop in between leaves both, and the next call then finds the row already
// there and only removes the mark. If opening or writing the log throws, the mark stays for a
// later call.
void xFinishAllClear(const QString& root) {
  const QString mark = xAllClearMarkPath(root);
  if (!QFileInfo::exists(mark)) return;
  {
    xDataSet ev;
    OpenKVEVENT(root, ev, true);
    xbase::Table& t = ev.table();
    // Ordered by the log's index, the last row is not always the last
    // written: the row is looked for by its place in the file.
    const uint32_t last = t.recCount();
    bool written = false;
    // An empty log has no record to go to, so it counts as not written.
    if (last > 0) {
      t.goTo(last);
      // A deleted last record does not count, nor does one that some other event added after the
      // clearing; in both cases a new row is written.
      written = !t.deleted() && ev.fieldText(QStringLiteral("KVEVENT05")) == QStringLiteral("ALLCLEAR");
    }
    if (!written) WriteEvent(QStringLiteral("ALL"), QStringLiteral("정리"), QStringLiteral("ALLCLEAR"), QString(), ev);
    ev.close();
  }
  QFile::remove(mark);
  // Without this sync the removed mark could reappear after a power cut.
  kvEventSyncFolder(root);
}

// Texts are cut to the field widths; characters CP949 cannot hold are left
// out (the log records what happened, it never refuses it).
void xFillEvent(const QString& category, const QString& action, const QString& keyBefore, const QString& valueAfter,
                xDataSet& events) {
  // The clock is read once for both fields. Two readings around midnight could pair the old date
  // with the new day's 00:00.
  const QDateTime now = xNow();
  const auto set = [&](const char* field, const QString& text) {
    events.setFieldText(QString::fromLatin1(field), text, kFieldDropUnencodable);
  };
  set("KVEVENT01", now.toString(QStringLiteral("yyyy.MM.dd")));
  set("KVEVENT02", now.toString(QStringLiteral("HH:mm")));
  set("KVEVENT03", category);
  set("KVEVENT04", action);
  set("KVEVENT05", keyBefore);
  set("KVEVENT06", valueAfter);
  set("KVEVENT07", xUserID());
}

// xFillEvent only sets fields; it neither appends nor commits. Here it runs as the callback of
// xLockedWrite, which is asked for a new record.
void WriteEvent(const QString& category, const QString& action, const QString& keyBefore, const QString& valueAfter,
                xDataSet& events) {
  xLockedWrite(events.table(), xWriteTo::NewRecord,
               [&] { xFillEvent(category, action, keyBefore, valueAfter, events); });
}

// Builds the filter text on KVEVENT01, which holds dates as yyyy.MM.dd, so comparing them as text
// also orders them by time. The values go in as CP949, and the finished expression is turned back
// into a QString. An unknown kind gives an empty string.
QString xEventRangeFilter(int kind, const QString& first, const QString& last) {
  using xbase::Condition;
  const std::string a = xToCP949(first.trimmed()).toStdString();
  const std::string b = xToCP949(last.trimmed()).toStdString();
  std::string text;
  switch (kind) {
    case kScopeDay:
      text = Condition::compare("KVEVENT01", Condition::Op::ExactEq, a).text();
      break;
    case kScopeMonth:
      // A month is matched by bounds no real day can have: "2024.03" becomes later than
      // "2024.03.00" and earlier than "2024.03.32", which takes in 2024.03.01 to 2024.03.31
      // whatever the month's length.
      text = (Condition::compare("KVEVENT01", Condition::Op::Gt, a + ".00") &&
              Condition::compare("KVEVENT01", Condition::Op::Lt, a + ".32"))
                 .text();
      break;
    case kScopePeriod:
      text = Condition::between("KVEVENT01", a, b).text();
      break;
    default:
      return QString();
  }
  return xFromCP949(QByteArray::fromStdString(text));
}

// ============================================================================
// Range dialog
// ============================================================================

namespace {

// Enter in a date edit moves to the OK button (and presses nothing).
class EnterToButton : public QObject {
 public:
  EnterToButton(QPushButton* target, QObject* parent) : QObject(parent), m_target(target) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        m_target->setFocus();
        // Returning true ends the key press here. Passed on, it could reach QDialog, which clicks
        // the default button on Enter and would close the dialog at once.
        return true;
      }
    }
    return QObject::eventFilter(o, e);
  }

 private:
  // Not owned; the button belongs to the dialog, which is also this filter's parent.
  QPushButton* m_target;
};

}  // namespace

TFormKVScope92::TFormKVScope92(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" 범위설정"));
  setObjectName(QStringLiteral("FormKVScope92"));
  auto* group = new QGroupBox(QStringLiteral("해당일자 범위지정"), this);
  // The radio buttons and date edits are not created in this constructor, so buildDates has to
  // come before the event filters and connections that use them.
  buildDates(group);
  ButtonOK = new QPushButton(QStringLiteral("설정[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  ButtonCancel->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* top = new QVBoxLayout(this);
  top->addWidget(group);
  top->addLayout(buttons);

  auto* enter = new EnterToButton(ButtonOK, this);
  EditDay->installEventFilter(enter);
  EditMonth->installEventFilter(enter);

  // Switching the choice fires toggled on the button left as well as on the one chosen, so
  // kindChanged can run twice per switch and must bear repeating.
  connect(RadioDay, &QRadioButton::toggled, this, [this] { kindChanged(); });
  connect(RadioMonth, &QRadioButton::toggled, this, [this] { kindChanged(); });
  connect(RadioPeriod, &QRadioButton::toggled, this, [this] { kindChanged(); });
  connect(ButtonOK, &QPushButton::clicked, this, [this] { store(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
  // No toggled signal arrives for a state set before the connections, so the first layout is asked
  // for by hand.
  kindChanged();
}

void TFormKVScope92::showEvent(QShowEvent* e) {
  xReadPosition(this, QStringLiteral("KVScope92"), 330, 360);
  QDialog::showEvent(e);
  if (RadioDay->isChecked()) EditDay->setFocus();
}

void TFormKVScope92::closeEvent(QCloseEvent* e) {
  xWritePosition(this, QStringLiteral("KVScope92"), 330, 360);
  QDialog::closeEvent(e);
}

void TFormKVScope92::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    store();
    return;
  }
  // QDialog answers Escape with reject, which does not reach closeEvent, so the position is saved
  // here. store saves it before accept for the same reason.
  if (e->key() == Qt::Key_Escape) xWritePosition(this, QStringLiteral("KVScope92"), 330, 360);
  QDialog::keyPressEvent(e);
}

void TFormKVScope92::kindChanged() { showDates(); }

// Leaves the choice in Kind, Text1 and Text2, which exportRange reads once exec returns Accepted.
// Only a period uses Text2; the other kinds clear it so that no earlier end date remains.
void TFormKVScope92::store() {
  if (RadioDay->isChecked()) {
    Kind = kScopeDay;
    Text1 = EditDay->text();
    Text2.clear();
  } else if (RadioMonth->isChecked()) {
    Kind = kScopeMonth;
    Text1 = EditMonth->text();
    Text2.clear();
  } else {
    Kind = kScopePeriod;
    Text1 = EditFirst->text();
    Text2 = EditLast->text();
  }
  xWritePosition(this, QStringLiteral("KVScope92"), 330, 360);
  accept();
}

// ============================================================================
// Viewer
// ============================================================================

namespace {

// The position in this list is the model's column number. kTitles runs parallel to it, and the
// loops in showEvent and colourColumns count to seven, so a new field means changing all of them.
const char* const kFields[] = {"KVEVENT01", "KVEVENT02", "KVEVENT03", "KVEVENT04",
                               "KVEVENT05", "KVEVENT06", "KVEVENT07"};
const char* const kTitles[] = {"작업일자", "시 간", "구분", "작업", "변경전번호", "변경후번호", "작업자ID"};
// Indexes into kFields: 3 is KVEVENT04, the action, and 4 is KVEVENT05, the key. They are model
// columns, so they still hold when the user drags the headers into another order.
constexpr int kColAction = 3;
constexpr int kColKey = 4;

// Colours the cells: the column the log is sorted by gets a yellow background, and the action
// decides the text colour. The action is read from the same row through sibling, because the key
// cell's colour depends on it too.
class EventDelegate : public QStyledItemDelegate {
 public:
  EventDelegate(QTableView* view, QObject* parent) : QStyledItemDelegate(parent), m_view(view) {}
  // Set by colourColumns; -1 matches no column, so all cells stay white.
  int yellowColumn = -1;

 protected:
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(o, index);
    o->backgroundBrush = QBrush(index.column() == yellowColumn ? QColor(Qt::yellow) : QColor(Qt::white));
    const bool selected = o->state & QStyle::State_Selected;
    const QString action = index.sibling(index.row(), kColAction).data().toString().trimmed();
    QColor text;
    if (index.column() == kColAction) {
      if (action == QStringLiteral("삭제"))
        text = Qt::red;
      else if (action == QStringLiteral("수정"))
        text = Qt::blue;
    } else if (index.column() == kColKey) {
      if (action == QStringLiteral("시작") || action == QStringLiteral("종료")) text = Qt::red;
    }
    // An invalid colour means no rule applied and the palette stays as it was. A selected row
    // takes its text from HighlightedText, so both roles are set.
    if (text.isValid()) {
      if (selected) text = Qt::yellow;
      o->palette.setColor(QPalette::Text, text);
      o->palette.setColor(QPalette::HighlightedText, text);
    }
  }

 private:
  QTableView* m_view;
};

}  // namespace

namespace {
// The static inside the function is built on first use, so a handler can be registered during
// start-up whatever the order of initialisation. Each viewer copies it in its constructor; a later
// registration does not reach viewers that already exist.
TFormKVEvent::ExportCallback& defaultExport() {
  static TFormKVEvent::ExportCallback handler;
  return handler;
}
}  // namespace

void xSetKVEventExportHandler(TFormKVEvent::ExportCallback handler) { defaultExport() = std::move(handler); }

TFormKVEvent::TFormKVEvent(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" 이벤트관리자"));
  setObjectName(QStringLiteral("FormKVEvent"));
  Grid = new QTableView(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  Grid->setItemDelegate(new EventDelegate(Grid, this));
  xRowsApart(Grid);
  m_model = new xTableModel(this);
  m_model->followView(Grid);

  ButtonRestore = new QPushButton(QStringLiteral("삭제자료복구[F2]"), this);
  ButtonRestore->setToolTip(QStringLiteral("(작업) 항목이 '삭제'로 되어있는 자료를 복구합니다"));
  ButtonRestore->setAutoDefault(false);
  ButtonRestore->setEnabled(false);
  ButtonClose = new QPushButton(QStringLiteral("확인[Esc]"), this);
  ButtonClose->setAutoDefault(false);

  PopupMenu = new QMenu(this);
  ActionSortDate = PopupMenu->addAction(QStringLiteral("&1. 작업일자순 정렬"));
  ActionSortKey = PopupMenu->addAction(QStringLiteral("&2. 고객번호순 정렬"));
  ActionExport = PopupMenu->addAction(QStringLiteral("&3. 범위설정 후 엑셀저장"));
  ActionFont = PopupMenu->addAction(QStringLiteral("&4. 폰트지정 - 화면에 보이는  목록의 글씨체와 크기를 변경합니다"));
  ActionResetLayout = PopupMenu->addAction(
      QStringLiteral("&5. 셀순서 초기화 - 이 버튼을 누르고 다시 실행하면 설정한 셀순서가 무시됩니다"));
  ActionExport->setEnabled(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonRestore);
  buttons->addStretch();
  buttons->addWidget(ButtonClose);
  auto* top = new QVBoxLayout(this);
  top->addWidget(Grid);
  top->addLayout(buttons);
  resize(760, 520);

  connect(ButtonRestore, &QPushButton::clicked, this, [this] { restoreCurrent(); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] { close(); });
  connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // Checked at each opening of the menu, since OnExport can be assigned or cleared after the
    // constructor ran.
    ActionExport->setEnabled(bool(OnExport));
    PopupMenu->popup(Grid->viewport()->mapToGlobal(p));
  });
  connect(ActionSortDate, &QAction::triggered, this, [this] { sortBy(QStringLiteral("KVEVENT01")); });
  connect(ActionSortKey, &QAction::triggered, this, [this] { sortBy(QStringLiteral("KVEVENT05")); });
  connect(ActionExport, &QAction::triggered, this, [this] { exportRange(); });
  connect(ActionFont, &QAction::triggered, this, [this] { xChangeGridFont(Grid); });
  connect(ActionResetLayout, &QAction::triggered, this, [] { xResetGridLayout(QStringLiteral("uKVEvent")); });
  connect(m_model, &xTableModel::currentRowChanged, this, [this](int) { updateButtons(); });
  OnExport = defaultExport();
}

// Covers a viewer destroyed without a close event. After a normal close m_opened is already false
// and closeTable returns at once.
TFormKVEvent::~TFormKVEvent() { closeTable(); }

void TFormKVEvent::showEvent(QShowEvent* e) {
  xApplyFormColor(this);
  setAutoFillBackground(true);
  Grid->horizontalHeader()->setStyleSheet(
      QStringLiteral("QHeaderView::section { background-color: %1; }").arg(xQColor(kFixedGrey).name()));
  // The log is opened once per showing: hiding and showing again keeps it, while closeEvent closes
  // it, so the next show opens it afresh.
  if (!m_opened) {
    try {
      OpenKVEVENT(xServerPath(), m_events, false);
      QList<xGridColumn> cols;
      for (int i = 0; i < 7; ++i)
        cols.append(xGridColumn{QString::fromLatin1(kFields[i]), QString::fromUtf8(kTitles[i]), {}, 0});
      m_model->setTable(&m_events.table(), cols);
      // Starts at the last row in the current order; syncCurrent then brings the grid to that
      // record.
      m_events.table().goBottom();
      m_model->fetchAll();
      m_model->syncCurrent();
      // Set only after every step has worked. A failed open shows its message and leaves it false,
      // and the methods that use m_events test it first.
      m_opened = true;
    } catch (const std::exception& err) {
      xEngineErrorMessage(err);
    }
    colourColumns();
    xLoadGridLayout(QStringLiteral("uKVEvent"), Grid);
    xReadPosition(this, QStringLiteral("uKVEvent"), 200, 200);
  }
  QDialog::showEvent(e);
  updateButtons();
  Grid->setFocus();
}

void TFormKVEvent::closeTable() {
  if (!m_opened) return;
  // The model holds a pointer to the table inside m_events, so it has to let go before the table
  // closes.
  m_model->setTable(nullptr);
  m_events.close();
  m_opened = false;
}

void TFormKVEvent::closeEvent(QCloseEvent* e) {
  if (m_opened) {
    xWritePosition(this, QStringLiteral("uKVEvent"), 200, 200);
    // Saved before closeTable, while the model still has its table and the grid its columns. A
    // viewer whose log never opened has no layout worth keeping and saves none.
    xSaveGridLayout(QStringLiteral("uKVEvent"), Grid);
  }
  closeTable();
  QDialog::closeEvent(e);
}

void TFormKVEvent::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F2) {
    // F2 follows the button's state, so the key cannot start what the button refuses. The key is
    // used up either way.
    if (ButtonRestore->isEnabled()) restoreCurrent();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    // Calls close rather than leaving Escape to QDialog, whose reject would skip closeEvent and
    // with it the saved layout and the closing of the table.
    close();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TFormKVEvent::colourColumns() {
  auto* d = static_cast<EventDelegate*>(Grid->itemDelegate());
  d->yellowColumn = -1;
  if (m_opened) {
    const QString tag = m_events.orderName();
    // The order's key expression is compared, not its tag name. Sorted on KVEVENT05, the match is
    // index 4 and that column turns yellow; with no order, or a key that is more than a single
    // field, no column does.
    const QString field = tag.isEmpty() ? QString() : m_events.tagKey(m_events.order()).trimmed();
    for (int i = 0; i < 7; ++i)
      if (field.compare(QLatin1String(kFields[i]), Qt::CaseInsensitive) == 0) d->yellowColumn = i;
  }
  Grid->viewport()->update();
}

void TFormKVEvent::sortBy(const QString& tag) {
  if (!m_opened) return;
  // The record number does not depend on the order, so going back to it keeps the user on the same
  // event although its place in the list changes.
  const uint32_t recno = m_events.table().recNo();
  m_events.setOrderByName(tag);
  m_events.table().goTo(recno);
  m_model->refresh();
  m_model->fetchAll();
  m_model->syncCurrent();
  colourColumns();
}

void TFormKVEvent::updateButtons() {
  bool on = false;
  // At the end of the table, as with an empty log, there is no row to read and the button stays
  // off.
  if (m_opened && !m_events.table().eof())
    on = m_events.fieldText(QStringLiteral("KVEVENT04")).trimmed() == QStringLiteral("삭제");
  ButtonRestore->setEnabled(on);
}

// Hands the key and category of a deletion row to OnRestore and notes the outcome in KVEVENT06 of
// that row. KVEVENT04 keeps its value, so the row can be restored again, for instance after a
// failed try.
void TFormKVEvent::restoreCurrent() {
  if (!m_opened) return;
  xbase::Table& t = m_events.table();
  if (t.eof()) return;
  if (m_events.fieldText(QStringLiteral("KVEVENT04")).trimmed() != QStringLiteral("삭제")) return;
  const QString category = m_events.fieldText(QStringLiteral("KVEVENT03"));
  if (category.trimmed() == QStringLiteral("CRD")) {
    xMessage(QStringLiteral("주차관리에서는 지원되지 않는 기능입니다"));
    return;
  }
  const QString key = m_events.fieldText(QStringLiteral("KVEVENT05"));
  const uint32_t recno = t.recNo();
  try {
    // The row stays locked while the record comes back, so a second PC
    // restoring it meanwhile waits.
    xRecordLock lock(t, recno);
    bool restored = false;
    // This inner try keeps a throwing OnRestore from skipping the note: the message is shown,
    // restored stays false and the row gets 복구실패. Without a handler the result is the same. The
    // outer try is for the lock and the commit.
    try {
      restored = OnRestore ? OnRestore(key, category) : false;
    } catch (const std::exception& err) {
      xEngineErrorMessage(err);
    }
    // Returns to the locked row before writing, in case the callback moved the table's position.
    t.goTo(recno);
    xCommitLocked(t, [&] {
      m_events.setFieldText(QStringLiteral("KVEVENT06"),
                            restored ? QStringLiteral("복구성공") : QStringLiteral("복구실패"));
    });
    // Moves on to the next row. From the last one this reaches the end of the table, where
    // updateButtons switches the button off.
    t.skip(1);
  } catch (const std::exception& err) {
    xEngineErrorMessage(err);
  }
  m_model->refresh();
  m_model->syncCurrent();
  updateButtons();
}

// With kScopeNone the range dialog asks for the range; a caller that passes a kind and dates skips
// the dialog. OnExport works on the viewer's own m_events, so order, filter and position are
// changed for the export and put back afterwards.
void TFormKVEvent::exportRange(int kind, const QString& first, const QString& last) {
  if (!m_opened || !OnExport) return;
  QString a = first, b = last;
  if (kind == kScopeNone) {
    TFormKVScope92 scope(this);
    if (scope.exec() != QDialog::Accepted) return;
    kind = scope.Kind;
    a = scope.Text1;
    b = scope.Text2;
  }
  if (kind == kScopeNone) return;
  xbase::Table& t = m_events.table();
  const int tag = m_events.order();
  const uint32_t recno = t.recNo();
  try {
    m_events.setOrderByName(QStringLiteral("KVEVENT05"));
    xSetFilter(m_events, xEventRangeFilter(kind, a, b));
    // After the new order and filter, the handler starts at the first matching row, not wherever
    // the user stood.
    t.goTop();
    OnExport(m_events);
  } catch (const std::exception& err) {
    xEngineErrorMessage(err);
  }
  // Outside the try, so the user's order, the unfiltered list and the row come back after a failed
  // export too. The position comes last because the order and filter have to be in place first.
  m_events.setOrder(tag);
  xSetFilter(m_events, QString());
  t.goTo(recno);
  m_model->refresh();
  m_model->syncCurrent();
}

#include "moc_uKVEvent.cpp"
