/*
 * Shows and edits a company's twenty detail fields, with dialogs for their captions and for the
 * preset values. TFormKVCom loads the owner's row when first shown and stores it through the
 * loaded record, which notices changes by another PC. A click on one of the first twelve labels
 * opens TFormKVComMenu on that field's preset column, and the chosen value comes back in its
 * Value. From there TFormKVComTable edits the same column through a data set of its own. The
 * dialogs that show a table open it in showEvent, so their members must be set before exec().
 */
#include "side/uKVCom.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "side/ComDetails.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "grids/uSearchGrid.h"
#include "side/CorpSideKit.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xSaveAsking.h"
#include "customers/GuestHandOffs.h"
#include "tables/xNavigator.h"

namespace {

// These captions are also the mode of TFormKVComTable: the group box title is compared with them
// to tell a new value from a change, so a title worded differently would alter how a value is
// saved.
const QString kKvComBrowse = QStringLiteral("자료조회");
const QString kKvComNew = QStringLiteral("신규입력");
const QString kKvComChange = QStringLiteral("자료수정");


// The preset table has one column for each pickable field, numbered from 2: field 0 uses KVCOMT02
// and field 11 uses KVCOMT13.
QString presetColumn(int i) { return QStringLiteral("KVCOMT%1").arg(i + 2, 2, 10, QLatin1Char('0')); }

QList<xGridColumn> presetColumns(const QString& column, const QString& caption) {
  xGridColumn c;
  c.field = column;
  c.title = caption;
  return {c};
}

// True means the text was refused and the message already shown, so the caller just stops. The
// text must fit code page 949.
bool refuse(const QString& text) {
  if (xCanEncodeCP949(text)) return false;
  xMessage(TxEdit::refusedTextMessage(xCP949Unencodable(text)));
  return true;
}

// The two lists of ten fields, side by side in `row`.
QList<QWidget*> sideBySideLists(QWidget* parent, QHBoxLayout* row) {
  // The left list comes first, and callers number their fields by that order: 0 to 9 on the left,
  // 10 to 19 on the right.
  QList<QWidget*> lists;
  for (const char* name : {"PanelLeft", "PanelRight"}) {
    auto* list = new QWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    row->addWidget(list);
    lists << list;
  }
  return lists;
}

}  // namespace

void xOpenPresetTable(xDataSet& ds) {
  ds.setTableName(QStringLiteral("KVCOMT.DBF"));
  OpenPresetShared(xServerPath(), ds, true);
}

// ---- TFormKVCom ----------------------------------------------------------------------

TFormKVCom::TFormKVCom(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVCom"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  // Two lists side by side, each read and tabbed down whole: the PC's ten
  // parts (Computer .. Printer) on the left, ETC( 1) .. ETC(10) on the right.
  auto* lists = new QHBoxLayout;
  for (QWidget* list : sideBySideLists(this, lists)) {
    auto* grid = new QGridLayout(list);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int row = 0; row < 10; ++row) {
      // The index runs on across both lists, while the object names start at 02: the first row on
      // the right is index 10 and is named EditCOM12.
      const int i = Edits.size();
      auto* label = new QLabel(list);
      label->setObjectName(QStringLiteral("LabelCOM%1").arg(i + 2, 2, 10, QLatin1Char('0')));
      auto* edit = new TxEdit(list);
      edit->setObjectName(QStringLiteral("EditCOM%1").arg(i + 2, 2, 10, QLatin1Char('0')));
      edit->setMaxLength(20);
      edit->installEventFilter(this);
      // Only the first twelve fields have a preset column: the ten on the left and the first two
      // on the right. Pick(), eventFilter() and the star in ApplyCaptions() use the same limit, so
      // change them together.
      if (i < 12) {
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
      }
      grid->addWidget(label, row, 0);
      grid->addWidget(edit, row, 1);
      Labels << label;
      Edits << edit;
    }
  }
  top->addLayout(lists);
  auto* buttons = new QHBoxLayout;
  BitBtnSet = xSideButton(this, QStringLiteral("환경설정[F9]"), "BitBtnSet");
  BitBtnSave = xSideButton(this, QStringLiteral("저장[F12]"), "BitBtnSave");
  BitBtnCancel = xSideButton(this, QStringLiteral("취소[Esc]"), "BitBtnCancel");
  buttons->addWidget(BitBtnSet);
  buttons->addStretch(1);
  buttons->addWidget(BitBtnSave);
  buttons->addWidget(BitBtnCancel);
  top->addLayout(buttons);
  connect(BitBtnSave, &QPushButton::clicked, this, [this] {
    // A failed save keeps the dialog open with the typed values.
    if (Save()) accept();
  });
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BitBtnSet, &QPushButton::clicked, this, &TFormKVCom::settings);
}

TFormKVCom::~TFormKVCom() {
  // An exception leaving a destructor would end the program, so a failing close is swallowed here.
  try {
    m_kvcom.close();
  } catch (const std::exception&) {
  }
}

void TFormKVCom::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example after minimizing. Loading
  // again on one of them would overwrite what the clerk has typed.
  if (e->spontaneous() || m_opened) return;
  m_opened = true;
  xApplyFormColor(this);
  setWindowTitle(QStringLiteral(" 기타내역 ( ") + xTrim(CompanyName) + QStringLiteral(" )"));
  // Must come before loadDetails(), which hands m_captions on as the names of the fields.
  ApplyCaptions();
  try {
    OpenKVCOM(xServerPath(), m_kvcom, false);
    loadDetails();
  } catch (const std::exception& error) {
    // If the table cannot be opened the form still appears, but Save() returns false while the
    // table is not active.
    xEngineErrorMessage(error);
  }
  // The enabled state of this button stands for the right: settings() and the F9 key test the
  // button, not the right itself.
  BitBtnSet->setEnabled(xCanSup());
  xReadPosition(this, QStringLiteral("KVCom"), 120, 390);
}

void TFormKVCom::done(int r) {
  // Accept, reject and closing the window all end in done(), so the position is kept whichever way
  // the form is left. The top is passed before the left.
  xWritePosition(this, QStringLiteral("KVCom"), y(), x());
  QDialog::done(r);
}

void TFormKVCom::ApplyCaptions() {
  m_captions = LoadComCaptions();
  // The star marks the labels that open a preset list. A caption missing from the list shows as
  // empty.
  for (int i = 0; i < kComFields; ++i)
    Labels[i]->setText((i < 12 ? QStringLiteral("*") : QStringLiteral(" ")) + m_captions.value(i));
}

void TFormKVCom::loadDetails() {
  // The row is noted in m_loaded while it is read, and Save() later stores against that note.
  // Save() also passes this method on as its reload step, so a reload replaces all typed values.
  const QStringList values =
      LoadComDetails(m_kvcom, OwnerKey, &m_loaded,
                     QStringLiteral("기타내역 ( ") + xTrim(CompanyName) + QStringLiteral(" )"), m_captions);
  for (int i = 0; i < kComFields; ++i) Edits[i]->setText(values.value(i));
}

bool TFormKVCom::Save() {
  if (!m_kvcom.active()) return false;
  QStringList values;
  for (TxEdit* e : Edits) values << e->text();
  // A row another PC deleted goes only with its company (deleted or
  // renumbered): it is refused, never made again.
  return xStoreLoadedEntry(
      m_loaded, m_kvcom, !m_loaded.loaded() && !m_loaded.absent(),
      [&](bool, QString& refused) {
        // Receives the text that code page 949 cannot hold, which then becomes the message. When
        // it stays empty, false goes back without a reason from here.
        QString bad;
        if (SaveComDetails(m_kvcom, OwnerKey, values, &bad, &m_loaded)) return true;
        if (!bad.isEmpty()) refused = TxEdit::refusedTextMessage(xCP949Unencodable(bad));
        return false;
      },
      [this] { loadDetails(); });
}

void TFormKVCom::Pick(int i) {
  if (i < 0 || i >= 12) return;
  TFormKVComMenu menu(presetColumn(i), m_captions.value(i), this);
  // The value is cut to 20, the length the edit itself is limited to. Cancelling the list leaves
  // the field as it was, while choosing a blank slot empties it.
  if (menu.exec() == QDialog::Accepted) Edits[i]->setText(xCP949Left(menu.Value, 20));
}

void TFormKVCom::settings() {
  if (!BitBtnSet->isEnabled()) return;
  TFormKVComSet set(this);
  // Only the captions are read again, so detail values typed before opening the settings stay.
  if (set.exec() == QDialog::Accepted) ApplyCaptions();
}

bool TFormKVCom::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease) {
    // A watched object that is not a label casts to null, which is not in the list and gives -1.
    const int i = Labels.indexOf(qobject_cast<QLabel*>(watched));
    if (i >= 0 && i < 12) {
      Pick(i);
      // The focus moves on to the next field whether or not a value was chosen, so the labels can
      // be clicked through in order.
      if (i + 1 < Edits.size()) Edits[i + 1]->setFocus();
    }
  }
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    const int i = Edits.indexOf(qobject_cast<TxEdit*>(watched));
    // Enter opens the list only in a blank field, so a filled one is not replaced by accident. The
    // key is not consumed here and goes on to the edit afterwards.
    if (i >= 0 && i < 12 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && xIsBlank(Edits[i]->text()))
      Pick(i);
  }
  return QDialog::eventFilter(watched, e);
}

void TFormKVCom::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    // The buttons take no focus, so their keys are handled by the form. click() does nothing on a
    // disabled button.
    BitBtnSave->click();
    return;
  }
  if (e->key() == Qt::Key_F9) {
    if (BitBtnSet->isEnabled()) settings();
    return;
  }
  QDialog::keyPressEvent(e);
}

// ---- TFormKVComSet -------------------------------------------------------------------

TFormKVComSet::TFormKVComSet(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVComSet"));
  setWindowTitle(QStringLiteral(" 환경설정"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral(" 항목명을 다음과 같이 변경하여 표시합니다 "), this);
  // 1. to 10. down the left, 11. to 20. down the right, each list read and
  // tabbed down whole.
  auto* lists = new QHBoxLayout(group);
  // The fixed default names label the rows, so a renamed caption can still be matched to its
  // field.
  const QStringList defaults = xComDefaultCaptions();
  const QStringList captions = LoadComCaptions();
  for (QWidget* list : sideBySideLists(group, lists)) {
    auto* grid = new QGridLayout(list);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int row = 0; row < 10; ++row) {
      // Numbered as in TFormKVCom, so the caption at index 10 belongs to the first field of the
      // right list there.
      const int i = Edits.size();
      auto* edit = new QLineEdit(captions.value(i), list);
      edit->setObjectName(QStringLiteral("EditFLD%1").arg(i + 2, 2, 10, QLatin1Char('0')));
      edit->setMaxLength(12);
      grid->addWidget(new QLabel(QStringLiteral("%1. %2").arg(i + 1).arg(defaults[i]), list), row, 0);
      grid->addWidget(edit, row, 1);
      Edits << edit;
    }
  }
  top->addWidget(group);
  auto* buttons = new QHBoxLayout;
  BitBtnSave = xSideButton(this, QStringLiteral("저장[F12]"), "BitBtnSave");
  BitBtnCancel = xSideButton(this, QStringLiteral("취소[Esc]"), "BitBtnCancel");
  buttons->addStretch(1);
  buttons->addWidget(BitBtnSave);
  buttons->addWidget(BitBtnCancel);
  top->addLayout(buttons);
  connect(BitBtnSave, &QPushButton::clicked, this, &TFormKVComSet::Save);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormKVComSet::Save() {
  QStringList captions;
  for (QLineEdit* e : Edits) {
    // Every caption is checked before any is stored: the first one refused gets the focus and
    // nothing is written.
    if (refuse(e->text())) {
      e->setFocus();
      return;
    }
    captions << e->text();
  }
  SaveComCaptions(captions);
  accept();
}

void TFormKVComSet::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  xReadPosition(this, QStringLiteral("KVComSet"), 280, 300);
}

void TFormKVComSet::done(int r) {
  xWritePosition(this, QStringLiteral("KVComSet"), y(), x());
  QDialog::done(r);
}

void TFormKVComSet::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    Save();
    return;
  }
  QDialog::keyPressEvent(e);
}

// ---- TFormKVComMenu ------------------------------------------------------------------

TFormKVComMenu::TFormKVComMenu(const QString& column, const QString& caption, QWidget* parent)
    : QDialog(parent), m_column(column), m_caption(caption) {
  setObjectName(QStringLiteral("FormKVComMenu"));
  setWindowTitle(QStringLiteral(" 테이블선택"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  DBGrid1 = new xSearchGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  top->addWidget(DBGrid1, 1);
  xSearchGridPopup(this, DBGrid1, QStringLiteral("KVComMenu"));
  auto* buttons = new QHBoxLayout;
  BitBtnTable = xSideButton(this, QStringLiteral("테이블관리"), "BitBtnTable",
                            QStringLiteral("테이블의 내용을 새로 추가하거나 변경, 삭제 작업을 합니다."));
  BitBtnOK = xSideButton(this, QStringLiteral("선택[F12]"), "BitBtnOK");
  BitBtnCancel = xSideButton(this, QStringLiteral("취소[Esc]"), "BitBtnCancel");
  buttons->addWidget(BitBtnTable);
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnCancel);
  top->addLayout(buttons);
  connect(BitBtnOK, &QPushButton::clicked, this, &TFormKVComMenu::Choose);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(DBGrid1, &QTableView::doubleClicked, this, &TFormKVComMenu::Choose);
  connect(BitBtnTable, &QPushButton::clicked, this, [this] {
    {
      // The inner block destroys the editor, and with it the editor's own open table, before the
      // grid here is refreshed.
      TFormKVComTable editor(m_column, m_caption, this);
      editor.exec();
    }
    // The editor worked through another data set, so this grid has to read the rows again to show
    // its changes.
    DBGrid1->model().refresh();
    DBGrid1->model().syncCurrent();
  });
  resize(320, 420);
}

TFormKVComMenu::~TFormKVComMenu() {
  // The grid is detached first, because its model points into m_t, which is closed next.
  DBGrid1->model().setTable(nullptr);
  try {
    m_t.close();
  } catch (const std::exception&) {
  }
}

void TFormKVComMenu::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous() || m_opened) return;
  m_opened = true;
  xApplyFormColor(this);
  try {
    xOpenPresetTable(m_t);
    m_t.table().goTop();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  // When opening failed the grid gets no table and stays empty, and Choose() then rejects.
  DBGrid1->model().setTable(m_t.active() ? &m_t.table() : nullptr, presetColumns(m_column, m_caption));
  DBGrid1->model().syncCurrent();
  xLoadGridLayout(QStringLiteral("KVComMenu"), DBGrid1);
  xReadPosition(this, QStringLiteral("KVComMenu"), 180, 320);
  DBGrid1->setFocus();
}

void TFormKVComMenu::Choose() {
  // Without a row there is nothing to take, so the dialog ends as cancelled and the caller keeps
  // its field.
  if (!m_t.active() || m_t.table().eof()) {
    reject();
    return;
  }
  // Must be read before accept(), because accept() runs done(), which closes the table.
  Value = xTrim(m_t.fieldText(m_column));
  accept();
}

void TFormKVComMenu::done(int r) {
  // Accept and reject both pass here, so the layout is saved and the table closed on either way
  // out.
  xSideCloseGrid(DBGrid1, m_t, QStringLiteral("KVComMenu"));
  xWritePosition(this, QStringLiteral("KVComMenu"), y(), x());
  QDialog::done(r);
}

void TFormKVComMenu::keyPressEvent(QKeyEvent* e) {
  // Enter chooses the current row just as F12 and a double click do.
  if (e->key() == Qt::Key_F12 || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    Choose();
    return;
  }
  QDialog::keyPressEvent(e);
}

// ---- TFormKVComTable -----------------------------------------------------------------

TFormKVComTable::TFormKVComTable(const QString& column, const QString& caption, QWidget* parent)
    : QDialog(parent), m_column(column), m_caption(caption) {
  setObjectName(QStringLiteral("FormKVComTable"));
  setWindowTitle(QStringLiteral(" 테이블관리"));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setFont(xFormFont(12));
  auto* top = new QHBoxLayout(this);
  DBGrid1 = new xSearchGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  top->addWidget(DBGrid1, 1);
  xSearchGridPopup(this, DBGrid1, QStringLiteral("KVComTable"));
  auto* side = new QVBoxLayout;
  GroupBoxEntry = new QGroupBox(kKvComBrowse, this);
  // Made before the edits and buttons are handed to it below. It must also exist before browsing()
  // is called, as that goes through it without a check.
  m_entry.emplace(GroupBoxEntry, false);
  GroupBoxEntry->setObjectName(QStringLiteral("GroupBoxEntry"));
  auto* g = new QGridLayout(GroupBoxEntry);
  LabelPosition = new QLabel(GroupBoxEntry);
  LabelPosition->setObjectName(QStringLiteral("LabelPosition"));
  EditValue = new TxEdit(GroupBoxEntry);
  EditValue->setObjectName(QStringLiteral("EditValue"));
  EditValue->setMaxLength(20);
  BitBtnSave = xSideButton(GroupBoxEntry, QStringLiteral("저장[F12]"), "BitBtnSave");
  BitBtnCancel = xSideButton(GroupBoxEntry, QStringLiteral("취소[Esc]"), "BitBtnCancel");
  g->addWidget(LabelPosition, 0, 0, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("내 용"), GroupBoxEntry), 1, 0);
  g->addWidget(EditValue, 1, 1);
  g->addWidget(BitBtnSave, 2, 0);
  g->addWidget(BitBtnCancel, 2, 1);
  side->addWidget(GroupBoxEntry);
  BitBtnNew = xSideButton(this, QStringLiteral("신규입력[F2]"), "BitBtnNew");
  BitBtnRep = xSideButton(this, QStringLiteral("자료수정[F3]"), "BitBtnRep");
  BitBtnDel = xSideButton(this, QStringLiteral("자료삭제[F4]"), "BitBtnDel");
  BitBtnInsert = xSideButton(this, QStringLiteral("빈칸추가[F5] "), "BitBtnInsert",
                             QStringLiteral("현재위치의 아래에 빈칸을 추가합니다.."));
  BitBtnExit = xSideButton(this, QStringLiteral("작업완료[Esc]"), "BitBtnExit");
  for (QPushButton* b : {BitBtnNew, BitBtnRep, BitBtnDel, BitBtnInsert, BitBtnExit}) side->addWidget(b);
  side->addStretch(1);
  top->addLayout(side);
  m_entry->setEdits({EditValue});
  // The entry is given the grid and the browse buttons apart from save and cancel, as the two
  // groups serve different modes.
  m_entry->setControls(DBGrid1, {BitBtnNew, BitBtnRep, BitBtnDel, BitBtnInsert}, BitBtnExit, BitBtnSave, BitBtnCancel);
  connect(BitBtnNew, &QPushButton::clicked, this, &TFormKVComTable::NewValue);
  connect(BitBtnRep, &QPushButton::clicked, this, &TFormKVComTable::ChangeValue);
  connect(BitBtnDel, &QPushButton::clicked, this, &TFormKVComTable::DeletePresetValue);
  connect(BitBtnInsert, &QPushButton::clicked, this, &TFormKVComTable::InsertPresetBlank);
  connect(BitBtnExit, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtnSave, &QPushButton::clicked, this, [this] { SaveValue(); });
  connect(BitBtnCancel, &QPushButton::clicked, this, &TFormKVComTable::EnterBrowseMode);
  connect(DBGrid1, &QTableView::doubleClicked, this, [this] {
    if (BitBtnRep->isEnabled()) ChangeValue();
  });
  connect(&DBGrid1->model(), &xTableModel::currentRowChanged, this, [this] {
    // A row change while a value is being typed must not overwrite it, so the edit follows the
    // grid in browse mode only.
    if (browsing()) ShowValue();
  });
  resize(520, 440);
}

TFormKVComTable::~TFormKVComTable() {
  DBGrid1->model().setTable(nullptr);
  xCloseQuietly({&m_t});
}

QString TFormKVComTable::modeCaption() const { return GroupBoxEntry->title(); }
bool TFormKVComTable::browsing() const { return m_entry->browsing(); }

void TFormKVComTable::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous() || m_opened) return;
  m_opened = true;
  xApplyFormColor(this);
  try {
    xOpenPresetTable(m_t);
    m_t.table().goTop();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  DBGrid1->model().setTable(m_t.active() ? &m_t.table() : nullptr, presetColumns(m_column, m_caption));
  xLoadGridLayout(QStringLiteral("KVComTable"), DBGrid1);
  xReadPosition(this, QStringLiteral("KVComTable"), 280, 320);
  // Comes last, since it needs the open table to set the buttons and the grid's model to mark the
  // current row.
  EnterBrowseMode();
}

void TFormKVComTable::done(int r) {
  xSideCloseGrid(DBGrid1, m_t, QStringLiteral("KVComTable"));
  xWritePosition(this, QStringLiteral("KVComTable"), y(), x());
  QDialog::done(r);
}

void TFormKVComTable::ShowValue() {
  if (!m_t.active()) return;
  xbase::Table& t = m_t.table();
  // On the third of 40 records this reads "3 / 40"; at the end of the table it reads "0 / 40" and
  // the value is empty.
  LabelPosition->setText(QString::number(t.eof() ? 0 : t.recNo()) + QStringLiteral(" / ") +
                         QString::number(t.recCount()));
  EditValue->setText(t.eof() ? QString() : xTrim(m_t.fieldText(m_column)));
}

void TFormKVComTable::EnterBrowseMode() {
  m_entry->browse();
  const bool open = m_t.active();
  BitBtnNew->setEnabled(open && xCanAdd());
  // Changing needs a current row. Inserting a blank does not, as InsertPresetBlank() passes 0 when
  // there is none, but it falls under the same right to change.
  BitBtnRep->setEnabled(open && !m_t.table().eof() && xCanRep());
  BitBtnInsert->setEnabled(open && xCanRep());
  BitBtnDel->setEnabled(open && xCanDel());
  if (open) {
    DBGrid1->model().refresh();
    DBGrid1->model().syncCurrent();
  }
  ShowValue();
  DBGrid1->setFocus();
}

void TFormKVComTable::EnterEditMode(const QString& caption) {
  // The slot is noted just before editing begins, so that the save can tell whether another PC
  // changed it meanwhile. A new value has no slot to note.
  if (caption == kKvComChange) LoadValue();
  m_entry->enter(caption);
  EditValue->setFocus();
  EditValue->selectAll();
}

void TFormKVComTable::NewValue() {
  if (!BitBtnNew->isEnabled()) return;
  EditValue->clear();
  EnterEditMode(kKvComNew);
}

void TFormKVComTable::ChangeValue() {
  if (!BitBtnRep->isEnabled()) return;
  // Fills the edit from the current row again, so editing starts from the value in the table.
  ShowValue();
  EnterEditMode(kKvComChange);
}

bool TFormKVComTable::SaveValue() {
  if (browsing() || !m_t.active()) return false;
  if (refuse(EditValue->text())) return false;
  // A slot another PC emptied, moved or changed: the loaded record's
  // answer; the typed value stays unless the clerk loads the slot again.
  if (!xStoreLoadedEntry(
          m_loaded, m_t, modeCaption() == kKvComNew,
          [&](bool isNew, QString&) {
            // One field is set, because a row of this table also holds slots of the other preset
            // lists.
            return xWriteLoadedRecord(m_loaded, m_t, isNew, [&] { m_t.setFieldText(m_column, EditValue->text()); });
          },
          [this] {
            // The slot is noted again along with showing it, so the next save compares with what
            // the clerk now sees.
            LoadValue();
            ShowValue();
            DBGrid1->model().syncCurrent();
          },
          [this] { m_entry->enter(kKvComNew); }))
    return false;
  // Reached only after a successful store; in the other cases the entry stays open.
  EnterBrowseMode();
  return true;
}

void TFormKVComTable::LoadValue() {
  if (!m_t.active()) return;
  // The record number names the slot in messages, and 0 stands for no current row. Only m_column
  // is given as a titled field, as the other columns belong to other lists.
  const uint32_t slot = m_t.table().eof() ? 0 : m_t.table().recNo();
  m_loaded.load(m_t, m_caption + QStringLiteral(" 목록의 %1번 칸").arg(slot), {{m_column, QStringLiteral("내용")}},
                xLoadedRecord::Compare::Titled);
}

void TFormKVComTable::DeletePresetValue() {
  if (!BitBtnDel->isEnabled()) return;
  xbase::Table& t = m_t.table();
  if (t.recCount() == 0 || t.eof()) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return;
  }
  if (!xMessageYN(xTrim(m_t.fieldText(m_column)) + QStringLiteral("\r\r확실히 삭제하겠습니까 ?"))) return;
  // The number is taken before the work on the column, which may move the table, and goTo() then
  // returns to the same slot.
  const uint32_t n = t.recNo();
  // Painting is held back while the table moves. It must be turned on again after an error too, or
  // the grid would stay frozen.
  DBGrid1->setUpdatesEnabled(false);
  try {
    xWaitCursor wait;
    PresetColumn(m_t, m_column).DeletePresetValue(n);
    t.goTo(n);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  DBGrid1->setUpdatesEnabled(true);
  EnterBrowseMode();
}

void TFormKVComTable::InsertPresetBlank() {
  if (!BitBtnInsert->isEnabled()) return;
  xbase::Table& t = m_t.table();
  const uint32_t n = t.eof() ? 0 : t.recNo();
  DBGrid1->setUpdatesEnabled(false);
  try {
    xWaitCursor wait;
    // Returns the number of the slot that was opened, and the table is placed there so that the
    // edit below works on it.
    const uint32_t opened = PresetColumn(m_t, m_column).InsertPresetBlank(n);
    t.goTo(opened);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
    DBGrid1->setUpdatesEnabled(true);
    // After an error no slot is open for typing, so the dialog returns to browsing instead of
    // starting an edit.
    EnterBrowseMode();
    return;
  }
  DBGrid1->setUpdatesEnabled(true);
  DBGrid1->model().refresh();
  DBGrid1->model().syncCurrent();
  ShowValue();
  // The blank slot already exists, so the typed value is stored as a change and not as a new one.
  // Cancelling returns to browsing and leaves the blank in the list.
  EnterEditMode(kKvComChange);
}

void TFormKVComTable::keyPressEvent(QKeyEvent* e) {
  // Escape depends on the mode: it finishes the dialog while browsing but only cancels the entry
  // while editing. The keys for new, change, delete and insert are not offered during an entry.
  const bool pressed = browsing() ? xPressKeyButton(e, {{Qt::Key_F2, BitBtnNew},
                                                        {Qt::Key_F3, BitBtnRep},
                                                        {Qt::Key_F4, BitBtnDel},
                                                        {Qt::Key_F5, BitBtnInsert},
                                                        {Qt::Key_Escape, BitBtnExit}})
                                  : xPressKeyButton(e, {{Qt::Key_F12, BitBtnSave}, {Qt::Key_Escape, BitBtnCancel}});
  if (!pressed) QDialog::keyPressEvent(e);
}

#include "moc_uKVCom.cpp"
