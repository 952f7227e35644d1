/*
 * Shows the anniversaries of one owner and lets the clerk add, change or delete them. The caller
 * sets the owner fields first; showEvent then opens the tables, limits KVMS to the owner's key and
 * builds the writer that stores and deletes rows. The dialog is in one of two modes, held in
 * m_editing: browsing, where the fields follow the grid's row, and editing, where the grid is
 * locked and the fields hold typed text. Saving, cancelling and deleting all come back through
 * SetBrowseMode(), which reads the row again. m_loaded keeps the row as it was when a change
 * began, so that SaveItem() can notice another PC's change.
 */
#include "anniversaries/uKVDays.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "customers/GuestHandOffs.h"
#include "tables/xScope.h"
#include "lists/xTable.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "shell/xSideDialogs.h"
#include "tables/uLibDQ.h"
#include "text/xText.h"
#include "grids/uListGrid.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xFieldWidgets.h"

namespace {
// Shared by the grid layout, the window position and the initial-value setting; a new key would
// lose what users have stored under this one.
const QString kKvDaysKey = QStringLiteral("KVDays");

// Other code counts on this order: the constructor highlights index 0, the date, and showEvent
// narrows index 4, the KVMS05 column.
QList<xGridColumn> dayColumns() {
  static const char* const cols[][2] = {{"KVMS02", "기념일자"}, {"KVMS03", "음"},   {"KVMS04", "기념내용"},
                                        {"KVMS08", "참고사항"}, {"KVMS05", "연중"}, {"KVDM05", "양력일자"},
                                        {"KVDM06", "음력일자"}};
  QList<xGridColumn> out;
  for (const auto& c : cols) {
    xGridColumn g;
    g.field = QString::fromLatin1(c[0]);
    g.title = QString::fromUtf8(c[1]);
    out << g;
  }
  return out;
}
}  // namespace

TFormKVDays::TFormKVDays(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVDays"));
  setWindowTitle(QStringLiteral(" 기념일관리"));
  setFont(xFormFont(12));
  auto* top = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  Grid = new TListGrid(kKvDaysKey, this);
  Grid->setSortColouring(false);
  Grid->setHighlightIndex(0, kGridTint);
  left->addWidget(Grid, 1);
  LabelPosition = new QLabel(this);
  LabelPosition->setObjectName(QStringLiteral("LabelPosition"));
  left->addWidget(LabelPosition);
  top->addLayout(left, 1);

  auto* right = new QVBoxLayout;
  GroupBoxItem = new QGroupBox(QStringLiteral("자료조회"), this);
  auto* g = new QGridLayout(GroupBoxItem);
  auto makeEdit = [this](const char* name, int bytes) {
    return xFieldEdit(this, QString::fromLatin1(name), bytes, QString(), this);
  };
  EditDate = xFieldEdit(this, QStringLiteral("EditDate"), 10, QStringLiteral("9999.99.99"), this);
  EditMark = makeEdit("EditMark", 2);
  EditContent = makeEdit("EditContent", 20);
  EditNote = makeEdit("EditNote", 16);
  LabelMark = new QLabel(QStringLiteral("*양음구분 "), this);
  LabelContent = new QLabel(QStringLiteral("*기념내용 "), this);
  for (QLabel* l : {LabelMark, LabelContent}) {
    l->setCursor(Qt::PointingHandCursor);
    l->installEventFilter(this);
  }
  g->addWidget(new QLabel(QStringLiteral("기념일자"), this), 0, 0);
  g->addWidget(EditDate, 0, 1);
  g->addWidget(LabelMark, 1, 0);
  g->addWidget(EditMark, 1, 1);
  g->addWidget(LabelContent, 2, 0);
  g->addWidget(EditContent, 2, 1);
  g->addWidget(new QLabel(QStringLiteral(" 참고사항 "), this), 3, 0);
  g->addWidget(EditNote, 3, 1);
  RadioYearly = new QRadioButton(QStringLiteral("연중행사 (매년시행)"), this);
  RadioOnce = new QRadioButton(QStringLiteral("일회행사 (해당년도)"), this);
  RadioYearly->setChecked(true);
  g->addWidget(RadioYearly, 4, 0, 1, 2);
  g->addWidget(RadioOnce, 5, 0, 1, 2);
  // rowCount() is read again for each line and gives the next free row. Rows 0 to 5 are taken, so
  // the five lines land in rows 6 to 10.
  for (const char* line :
       {"연중행사로 지정하면 년도에 상관없이", "매년 해당 월/일에 나타나게 됩니다.", "연중행사로 지정된 기념내역은 ",
        "{ 일정관리-연중행사 }메뉴에서", "일괄 조회를 할 수 있습니다."})
    g->addWidget(new QLabel(QString::fromUtf8(line), this), g->rowCount(), 0, 1, 2);
  right->addWidget(GroupBoxItem);
  CheckBoxOnce = new QCheckBox(QStringLiteral("일회행사를 초기값으로 지정"), this);
  right->addWidget(CheckBoxOnce);

  BitBtnNew =
      xDialogButton(this, QStringLiteral("신규입력[F2]"), QStringLiteral("새로운 기념내역을 추가합니다."), "BitBtnNew");
  BitBtnRep = xDialogButton(this, QStringLiteral("자료수정[F3]"),
                            QStringLiteral("현재 커저위치의 기념내역을 수정합니다."), "BitBtnRep");
  BitBtnDel = xDialogButton(this, QStringLiteral("자료삭제[F4]"),
                            QStringLiteral("현재 커저위치의 기념내역을 삭제합니다."), "BitBtnDel");
  BitBtnExit = xDialogButton(this, QStringLiteral("작업완료[Esc]"), QString(), "BitBtnExit");
  BitBtnSave = xDialogButton(this, QStringLiteral("자료저장[F12]"), QStringLiteral("현재화면의 내용을 저장합니다."),
                             "BitBtnSave");
  BitBtnCancel =
      xDialogButton(this, QStringLiteral("저장취소[Esc]"), QStringLiteral("저장하지 않고 복귀합니다."), "BitBtnCancel");
  auto* b1 = new QGridLayout;
  b1->addWidget(BitBtnNew, 0, 0);
  b1->addWidget(BitBtnRep, 0, 1);
  b1->addWidget(BitBtnDel, 1, 0);
  b1->addWidget(BitBtnExit, 1, 1);
  b1->addWidget(BitBtnSave, 2, 0);
  b1->addWidget(BitBtnCancel, 2, 1);
  right->addLayout(b1);
  right->addStretch(1);
  top->addLayout(right);

  connect(BitBtnNew, &QPushButton::clicked, this, [this] { newClick(); });
  connect(BitBtnRep, &QPushButton::clicked, this, [this] { repClick(); });
  connect(BitBtnDel, &QPushButton::clicked, this, [this] { delClick(); });
  connect(BitBtnExit, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(BitBtnSave, &QPushButton::clicked, this, [this] { SaveItem(); });
  connect(BitBtnCancel, &QPushButton::clicked, this, [this] { cancelClick(); });
  // Ignored while editing, or a change of row would overwrite the typed text.
  connect(Grid, &TListGrid::recordChanged, this, [this] {
    if (!m_editing) ShowItem();
  });
  resize(820, 420);
}

// Closes the tables for a dialog destroyed without done(); after done() it only repeats the close.
TFormKVDays::~TFormKVDays() { closeTables(); }

// The key is "M" plus the trimmed number padded on the left to 10 characters: "123" gives an
// 11-character key ending in 123. It must match the keys stored in KVMS exactly, since showEvent
// uses it as both ends of the scope.
void TFormKVDays::setCustomerOwner(const QString& customerNo, const QString& name) {
  OwnerKey = QStringLiteral("M") + xPadLeft(customerNo.trimmed(), 10);
  OwnerName = name;
  OpenMaster = &OpenDQMTable;
  MasterKeyField = QStringLiteral("KVM05");
  FillOwnerRecord = [](xDataSet& master, const QString& no) { return FillDMRecord(master, no); };
}

void TFormKVDays::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  const QString root = xServerPath();
  try {
    // The master table is optional. Without an opener it stays inactive and the writer's callback
    // supplies an empty record.
    if (OpenMaster) {
      OpenMaster(root, m_master, false, false);
      m_master.setOrderByName(MasterKeyField);
    }
    OpenKVMS(root, m_kvms, true);
    // The order is chosen before the scope because the scope bounds are keys of the active order.
    // The same key at both ends leaves this owner's rows alone in view, and goTop() then moves
    // onto the first of them.
    m_kvms.setOrderByName(QStringLiteral("KVMS01"));
    xSetScope(m_kvms, OwnerKey, OwnerKey);
    m_kvms.table().goTop();
  } catch (const std::exception& error) {
    // Closes both, so a failure in the second open does not leave the first table open. The dialog
    // still appears, with the new, change and delete buttons disabled.
    closeTables();
    xEngineErrorMessage(error);
  }
  // The writer shares m_kvms with the grid, so it works on the row where the grid stands.
  m_writer = std::make_unique<TKVDaysWriter>(m_kvms, root);
  m_writer->OwnerKey = OwnerKey;
  m_writer->OwnerName = OwnerName;
  m_writer->FillOwnerRecord = [this](const QString& no) {
    return FillOwnerRecord && m_master.active() ? FillOwnerRecord(m_master, no) : aDMRecord();
  };
  Grid->setDataSet(m_kvms.active() ? &m_kvms : nullptr, dayColumns());
  // Set before loadLayout(), so that a stored layout is applied last.
  Grid->horizontalHeader()->resizeSection(4, 40);
  Grid->loadLayout();
  SetBrowseMode();
  xReadPosition(this, kKvDaysKey, 180, 190);
  // "D" means one-time and "Y" yearly; with nothing stored the box stays unticked. done() writes
  // the same two letters.
  CheckBoxOnce->setChecked(xReadString(kKvDaysKey, QStringLiteral("DataA"), QStringLiteral("Y")) ==
                           QStringLiteral("D"));
}

void TFormKVDays::closeTables() { xCloseQuietly({&m_kvms, &m_master}); }

void TFormKVDays::done(int r) {
  // The layout and settings are stored once per object. The layout is saved before the tables
  // close, and not at all if KVMS never opened.
  if (!m_closed) {
    m_closed = true;
    if (m_kvms.active()) Grid->saveLayout();
    closeTables();
    xWritePosition(this, kKvDaysKey, y(), x());
    xWriteString(kKvDaysKey, QStringLiteral("DataA"),
                 CheckBoxOnce->isChecked() ? QStringLiteral("D") : QStringLiteral("Y"));
  }
  QDialog::done(r);
}

void TFormKVDays::refreshGrid() {
  Grid->refresh();
  LabelPosition->setText(Grid->positionText());
}

// The common way back from every edit, and the first state after the show. m_editing is cleared
// first because ShowItem() updates the change and delete buttons only when not editing. Those two
// need a current row as well as the user's right, so an empty list offers only a new entry.
void TFormKVDays::SetBrowseMode() {
  m_editing = false;
  const bool open = m_kvms.active();
  Grid->setEnabled(true);
  BitBtnNew->setEnabled(open && xCanAdd());
  BitBtnRep->setEnabled(open && !m_kvms.table().eof() && xCanRep());
  BitBtnDel->setEnabled(open && !m_kvms.table().eof() && xCanDel());
  BitBtnExit->setEnabled(true);
  GroupBoxItem->setEnabled(false);
  for (QRadioButton* r : {RadioYearly, RadioOnce}) r->setEnabled(false);
  BitBtnSave->setEnabled(false);
  BitBtnCancel->setEnabled(false);
  for (TxEdit* e : {EditDate, EditMark, EditContent, EditNote}) e->setColor(xQColor(kFixedGrey));
  refreshGrid();
  ShowItem();
  Grid->setFocus();
}

// Locks the grid so the table cursor cannot be moved by it off the row being changed. The exit
// button is disabled too, leaving save and cancel as the buttons that end the edit.
void TFormKVDays::SetEditMode() {
  m_editing = true;
  Grid->setEnabled(false);
  for (QPushButton* b : {BitBtnNew, BitBtnRep, BitBtnDel, BitBtnExit}) b->setEnabled(false);
  GroupBoxItem->setEnabled(true);
  for (QRadioButton* r : {RadioYearly, RadioOnce}) r->setEnabled(true);
  BitBtnSave->setEnabled(true);
  BitBtnCancel->setEnabled(true);
  for (TxEdit* e : {EditDate, EditMark, EditContent, EditNote}) e->setColor(Qt::white);
  EditDate->setFocus();
  EditDate->selectAll();
}

// Fills the fields from the table's current row, replacing anything typed. It runs on each row
// change while browsing, and also during an edit when SaveItem() loads the row again; the button
// states are then left alone.
void TFormKVDays::ShowItem() {
  LabelPosition->setText(Grid->positionText());
  const TKVDaysItem it = m_writer ? m_writer->currentItem() : TKVDaysItem();
  EditDate->setText(it.date);
  EditMark->setText(it.mark);
  EditContent->setText(it.content);
  EditNote->setText(it.note);
  (it.yearly ? RadioYearly : RadioOnce)->setChecked(true);
  if (!m_editing && m_kvms.active()) {
    BitBtnRep->setEnabled(!m_kvms.table().eof() && xCanRep());
    BitBtnDel->setEnabled(!m_kvms.table().eof() && xCanDel());
  }
}

// Returns an empty string when only the mask's dots are left, as in "..". Anything else is
// returned as typed, dots included: "2024.05.01" stays "2024.05.01", and a half-filled date is
// passed on to the writer.
QString TFormKVDays::typedDate() const {
  const QString t = EditDate->text();
  // A mask left empty holds nothing.
  return QString(t).remove(QLatin1Char('.')).trimmed().isEmpty() ? QString() : t;
}

void TFormKVDays::newClick() {
  if (!BitBtnNew->isEnabled()) return;
  m_new = true;
  GroupBoxItem->setTitle(QStringLiteral("신규입력"));
  for (TxEdit* e : {EditDate, EditMark, EditContent, EditNote}) e->clear();
  (CheckBoxOnce->isChecked() ? RadioOnce : RadioYearly)->setChecked(true);
  SetEditMode();
}

void TFormKVDays::repClick() {
  if (!BitBtnRep->isEnabled()) return;
  m_new = false;
  GroupBoxItem->setTitle(QStringLiteral("자료수정"));
  // Taken as the edit starts, because SaveItem() hands this copy over for comparison with the row
  // as it stands then.
  loadItem();
  SetEditMode();
}

// The listed fields are the five the clerk can edit. A field added to the dialog must be added
// here as well, or another PC's change to it would go unnoticed.
void TFormKVDays::loadItem() {
  // Other PCs' passes rewrite this year's dates and the contact copies of
  // every row: only what the dialog shows counts as a change.
  m_loaded.load(m_kvms,
                QStringLiteral("기념일 ") + xTrim(m_kvms.fieldText(QStringLiteral("KVMS02"))) + QLatin1Char(' ') +
                    xTrim(m_kvms.fieldText(QStringLiteral("KVMS04"))),
                {{QStringLiteral("KVMS02"), QStringLiteral("기념일자")},
                 {QStringLiteral("KVMS03"), QStringLiteral("양음구분")},
                 {QStringLiteral("KVMS04"), QStringLiteral("기념내용")},
                 {QStringLiteral("KVMS08"), QStringLiteral("참고사항")},
                 {QStringLiteral("KVMS05"), QStringLiteral("연중행사")}},
                xLoadedRecord::Compare::Titled);
}

void TFormKVDays::cancelClick() {
  GroupBoxItem->setTitle(QStringLiteral("자료조회"));
  SetBrowseMode();
}

// Returns true only when the entry was stored, and then goes back to browsing. On false during an
// edit the dialog stays in edit mode so the clerk can correct the entry and save again.
bool TFormKVDays::SaveItem() {
  if (!m_editing || !m_writer) return false;
  TKVDaysItem it;
  it.date = typedDate();
  it.mark = EditMark->text();
  it.content = EditContent->text();
  it.note = EditNote->text();
  it.yearly = RadioYearly->isChecked();
  // A row another PC deleted or changed: the loaded record's answer; the
  // typed entry stays unless the clerk loads the row again.
  if (!xStoreLoadedEntry(
          m_loaded, m_kvms, m_new,
          [&](bool isNew, QString& refused) {
            // The writer's message is handed back through refused, together with the result.
            const bool saved = m_writer->Save(it, isNew, &m_loaded);
            refused = m_writer->message();
            return saved;
          },
          [this] {
            // The noted copy is renewed before the fields are filled, so the next save is compared
            // with the row now shown and not with the outdated one.
            loadItem();
            ShowItem();
            Grid->refresh();
          },
          [this] {
            // Turns the change into a new entry: the typed fields stay, and m_new makes a later
            // save go in as new.
            m_new = true;
            GroupBoxItem->setTitle(QStringLiteral("신규입력"));
          }))
    return false;
  GroupBoxItem->setTitle(QStringLiteral("자료조회"));
  SetBrowseMode();
  return true;
}

void TFormKVDays::delClick() {
  if (!BitBtnDel->isEnabled()) return;
  if (!m_kvms.active() || m_kvms.table().eof()) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return;
  }
  const QString question = m_kvms.fieldText(QStringLiteral("KVMS02")) + QStringLiteral(" / ") +
                           m_kvms.fieldText(QStringLiteral("KVMS04")) + QStringLiteral("\r\r확실히 삭제하겠습니까?");
  if (!xMessageYN(question)) return;
  try {
    m_writer->Delete();
    // Steps off the deleted row to the next one. When there is none, the cursor goes back to the
    // last row: after the last of three rows is deleted, the second becomes current.
    m_kvms.table().skip(1);
    if (m_kvms.table().eof()) m_kvms.table().goBottom();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  // Runs after a failure as well, so the grid, fields and buttons are brought back in line with
  // the table.
  SetBrowseMode();
}

// A cancelled choice leaves the field as it was. A click on the label moves on to the content
// field; Enter in the blank field keeps the focus, so the value can be seen and the next Enter
// moves on.
void TFormKVDays::pickMark(bool moveOn) {
  QString kind;
  if (!xPickCalendarKind(this, kind)) return;
  EditMark->setText(kind);
  if (moveOn) EditContent->setFocus();
}

// Offers the value list kept for KVMS04 and changes the field only when one is chosen.
void TFormKVDays::pickContent() {
  TxTable list;
  if (list.SelectValue(QStringLiteral("KVMS04"), this)) EditContent->setText(list.Value.trimmed());
}

// Acts only while editing. Enter in a blank mark or content field opens its list and is consumed,
// otherwise keyPressEvent would also move the focus. With text in the field Enter passes through.
bool TFormKVDays::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease && m_editing) {
    if (watched == LabelMark) {
      pickMark(true);
      return true;
    }
    if (watched == LabelContent) {
      pickContent();
      return true;
    }
  }
  if (e->type() == QEvent::KeyPress && m_editing) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      if (watched == EditMark && xIsBlank(EditMark->text())) {
        pickMark(false);
        return true;
      }
      if (watched == EditContent && xIsBlank(EditContent->text())) {
        pickContent();
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, e);
}

void TFormKVDays::keyPressEvent(QKeyEvent* e) {
  // Enter works like Tab during an edit, and is handled first so that QDialog does not press a
  // default button.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_editing) {
    focusNextChild();
    return;
  }
  // Escape depends on the mode: it cancels an edit, and closes the dialog only while browsing.
  if (!xPressKeyButton(e, {{Qt::Key_F2, BitBtnNew},
                           {Qt::Key_F3, BitBtnRep},
                           {Qt::Key_F4, BitBtnDel},
                           {Qt::Key_F12, BitBtnSave},
                           {Qt::Key_Escape, m_editing ? BitBtnCancel : BitBtnExit}}))
    QDialog::keyPressEvent(e);
}

#include "moc_uKVDays.cpp"
