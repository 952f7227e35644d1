/*
 * Shows one company's employees in a grid and edits a single one in an entry box below it. The
 * first show opens the employee and individual tables, limits the former to the number in Company,
 * and lets the current grid row fill the entry box; Company therefore has to be set before the
 * dialog is shown. New and change entries switch the box to editing through m_entry, whose group
 * box title also serves as the mode value. Saving passes the typed values to CorpMemberRegistry,
 * and every successful save returns to browsing. The flag m_showing tells the registration
 * choice's handler that the screen, not the clerk, is setting the text.
 */
#include "side/uKVCorpMember.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/xbase/Filter.h"
#include "lists/xTable.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "grids/uSearchGrid.h"
#include "side/CorpSideKit.h"
#include "widgets/xDialogSupport.h"
#include "tables/xNavigator.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xSaveAsking.h"
#include "customers/GuestHandOffs.h"

namespace {

// These captions are titles and mode values at once: the code compares the group box title with
// them to tell a new entry from a change, so the two must stay identical.
const QString kKvCorpMemberBrowse = QStringLiteral("자료조회");
const QString kKvCorpMemberNew = QStringLiteral("신규입력");
const QString kKvCorpMemberChange = QStringLiteral("자료수정");
// One key for the grid layout, the grid's popup and the window position; a different text would
// lose touch with what was saved under it.
const QString kKvCorpMemberKey = QStringLiteral("KVCorpMember");

QList<xGridColumn> memberColumns() {
  QList<xGridColumn> out;
  const char* cols[5][2] = {{"KVCMEM01", "개인번호"},
                            {"KVCMEM02", "부 서 명"},
                            {"KVCMEM03", "직 책 명"},
                            {"KVCMEM04", "성    명"},
                            {"KVCMEM05", "등록"}};
  for (auto& c : cols) {
    xGridColumn g;
    g.field = QString::fromLatin1(c[0]);
    g.title = QString::fromUtf8(c[1]);
    out << g;
  }
  return out;
}


}  // namespace

// Builds the widgets in an order that matters: the group box comes before m_entry, and the edits
// and buttons come before the calls that hand them to it. No table is opened here, so the grid
// stays without data until showEvent.
TFormKVCorpMember::TFormKVCorpMember(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVCorpMember"));
  setWindowTitle(QStringLiteral(" 사원정보관리"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  auto* line = new QHBoxLayout;
  LabelCount = new QLabel(this);
  LabelCount->setObjectName(QStringLiteral("LabelCount"));
  LabelLastNo = new QLabel(this);
  LabelLastNo->setObjectName(QStringLiteral("LabelLastNo"));
  line->addWidget(LabelCount);
  line->addStretch(1);
  line->addWidget(new QLabel(QStringLiteral("LastNo"), this));
  line->addWidget(LabelLastNo);
  top->addLayout(line);
  DBGrid1 = new xSearchGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setMinimumHeight(200);
  top->addWidget(DBGrid1, 1);
  PopupMenu1 = xSearchGridPopup(this, DBGrid1, kKvCorpMemberKey);

  GroupBoxEntry = new QGroupBox(kKvCorpMemberBrowse, this);
  // browsing() dereferences this optional, so it must be filled before any event filter or signal
  // handler that asks for the mode can run.
  m_entry.emplace(GroupBoxEntry, true);
  GroupBoxEntry->setObjectName(QStringLiteral("GroupBoxEntry"));
  auto* g = new QGridLayout(GroupBoxEntry);
  auto edit = [this](int bytes, const char* name) {
    auto* e = new TxEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(bytes);
    e->installEventFilter(this);
    return e;
  };
  EditNo = edit(10, "EditNo");
  EditDept = edit(14, "EditDept");
  EditPosition = edit(14, "EditPosition");
  EditName = edit(10, "EditName");
  ComboChoice = new QComboBox(this);
  ComboChoice->setObjectName(QStringLiteral("ComboChoice"));
  ComboChoice->setEditable(true);
  ComboChoice->addItems({QStringLiteral("등록"), QStringLiteral("안함")});
  ComboChoice->lineEdit()->setMaxLength(4);
  // Both the combo and its inner line edit are watched, because eventFilter treats Enter the same
  // way whichever of the two receives it.
  ComboChoice->installEventFilter(this);
  ComboChoice->lineEdit()->installEventFilter(this);
  auto* positionLabel = new QLabel(QStringLiteral("*직 책 명"), this);
  positionLabel->setCursor(Qt::PointingHandCursor);
  positionLabel->setObjectName(QStringLiteral("LabelPosition"));
  // A label has no clicked signal; eventFilter recognises the mouse release by this object name,
  // so renaming the label would disable the pick.
  positionLabel->installEventFilter(this);
  g->addWidget(new QLabel(QStringLiteral(" 관리번호"), this), 0, 0);
  g->addWidget(EditNo, 0, 1);
  g->addWidget(new QLabel(QStringLiteral(" 부 서 명"), this), 1, 0);
  g->addWidget(EditDept, 1, 1);
  g->addWidget(positionLabel, 2, 0);
  g->addWidget(EditPosition, 2, 1);
  g->addWidget(new QLabel(QStringLiteral(" 성    명"), this), 3, 0);
  g->addWidget(EditName, 3, 1);
  g->addWidget(new QLabel(QStringLiteral(" 개인등록"), this), 4, 0);
  g->addWidget(ComboChoice, 4, 1);
  top->addWidget(GroupBoxEntry);

  auto* buttons = new QHBoxLayout;
  BitBtnSave = xSideButton(this, QStringLiteral("자료저장[F12]"), "BitBtnSave");
  BitBtnCancel = xSideButton(this, QStringLiteral("저장취소[Esc]"), "BitBtnCancel");
  BitBtnNew = xSideButton(this, QStringLiteral("신규입력[F2]"), "BitBtnNew");
  BitBtnRep = xSideButton(this, QStringLiteral("자료수정[F3]"), "BitBtnRep");
  BitBtnDel = xSideButton(this, QStringLiteral("자료삭제[F4]"), "BitBtnDel");
  BitBtnExit = xSideButton(this, QStringLiteral("작업완료[Esc]"), "BitBtnExit");
  for (QPushButton* b : {BitBtnSave, BitBtnCancel, BitBtnNew, BitBtnRep, BitBtnDel, BitBtnExit}) buttons->addWidget(b);
  top->addLayout(buttons);
  m_entry->setEdits({EditNo, EditDept, EditPosition, EditName});
  m_entry->setControls(DBGrid1, {BitBtnNew, BitBtnRep, BitBtnDel}, BitBtnExit, BitBtnSave, BitBtnCancel);
  connect(BitBtnSave, &QPushButton::clicked, this, [this] { SaveMember(); });
  connect(BitBtnCancel, &QPushButton::clicked, this, &TFormKVCorpMember::EnterBrowseMode);
  connect(BitBtnNew, &QPushButton::clicked, this, &TFormKVCorpMember::NewMember);
  connect(BitBtnRep, &QPushButton::clicked, this, &TFormKVCorpMember::ChangeMember);
  connect(BitBtnDel, &QPushButton::clicked, this, &TFormKVCorpMember::DeleteMember);
  connect(BitBtnExit, &QPushButton::clicked, this, &QDialog::accept);
  // Reacts only to the clerk's own edits during an entry. Without the two tests, merely showing a
  // row would propose or clear a personal number.
  connect(ComboChoice, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (!m_showing && !browsing()) ChoiceChanged(t);
  });
  // While an entry is open, a row change must not refill the box, or it would overwrite what was
  // typed.
  connect(&DBGrid1->model(), &xTableModel::currentRowChanged, this, [this] {
    if (browsing()) ShowCorpMember();
  });
  resize(640, 560);
}

// The grid is a child widget and is destroyed after the members, so its model has to let go of
// m_kvcmem's table first. This also covers a dialog destroyed without passing through done().
TFormKVCorpMember::~TFormKVCorpMember() {
  DBGrid1->model().setTable(nullptr);
  xCloseQuietly({&m_kvcmem, &m_kvm});
}

QString TFormKVCorpMember::modeCaption() const { return GroupBoxEntry->title(); }
bool TFormKVCorpMember::browsing() const { return m_entry->browsing(); }

// Runs its setup once per object: window system shows, such as a restore from minimised, are
// skipped, and m_opened is not reset by done(). A failure to open is reported and the dialog still
// appears, with the later steps testing active().
void TFormKVCorpMember::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous() || m_opened) return;
  m_opened = true;
  xApplyFormColor(this);
  try {
    OpenKVM(xServerPath(), m_kvm, false);
    m_kvm.setOrderByName(QStringLiteral("KVM05"));
    OpenKVCMEM(xServerPath(), m_kvcmem, true);
    m_kvcmem.setOrderByName(QStringLiteral("KVCMEM06"));
    bool ok = false;
    // The filter compares raw field bytes, so the number is padded to 10 and converted to CP949
    // first: "12345" has to be compared as those five digits followed by five spaces.
    const QByteArray key = xToCP949(xPadRight(Company.number, 10), &ok);
    const int field = m_kvcmem.table().fieldIndex("KVCMEM06");
    const std::string k(key.constData(), size_t(key.size()));
    // The field index and key are captured by value, since the filter goes on being used after
    // this function has returned.
    xbase::setQuery(m_kvcmem.table(), [field, k](const xbase::RecordView& r) { return r.raw(size_t(field)) == k; });
    // Setting the filter comes first, so that this lands on the company's first employee, or on
    // eof if it has none.
    m_kvcmem.table().goTop();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  DBGrid1->model().setTable(m_kvcmem.active() ? &m_kvcmem.table() : nullptr, memberColumns());
  DBGrid1->setColumnColor(QStringLiteral("KVCMEM01"), Qt::yellow);
  if (m_kvcmem.active()) LabelCount->setText(QString::number(xbase::visibleCount(m_kvcmem.table())));
  if (m_kvm.active()) {
    try {
      LabelLastNo->setText(CorpMemberRegistry(m_kvm, m_kvcmem).LastNumber());
    } catch (const std::exception& error) {
      xEngineErrorMessage(error);
    }
  }
  xLoadGridLayout(kKvCorpMemberKey, DBGrid1);
  // Top comes before left, matching the y(), x() order that done() writes.
  xReadPosition(this, kKvCorpMemberKey, 140, 130);
  EnterBrowseMode();
}

// Order matters: the layout is saved while the grid still has its columns, the model is then
// detached, and only after that are the tables closed.
void TFormKVCorpMember::done(int r) {
  if (m_kvcmem.active()) {
    xSaveGridLayout(kKvCorpMemberKey, DBGrid1);
    DBGrid1->model().setTable(nullptr);
    m_kvcmem.close();
    m_kvm.close();
  }
  xWritePosition(this, kKvCorpMemberKey, y(), x());
  QDialog::done(r);
}

// Cancel, save and delete all come back through here. The callback refills the box from the
// current row, which is how a cancelled entry loses its typed text.
void TFormKVCorpMember::EnterBrowseMode() {
  xSideBrowse(*m_entry, DBGrid1, m_kvcmem, BitBtnNew, BitBtnRep, BitBtnDel, [this] { ShowCorpMember(); });
}

void TFormKVCorpMember::EnterEditMode(const QString& caption) {
  m_entry->enter(caption);
  // Set after enter(), which was also given EditNo and might change its state. The number can be
  // typed for a new employee only; a change keeps the one it has.
  EditNo->setEnabled(caption == kKvCorpMemberNew);
}

// Fills the box from the current row, or with blanks at eof. m_showing is held while the combo
// text is set, so ChoiceChanged does not replace the number just shown.
void TFormKVCorpMember::ShowCorpMember() {
  if (!m_kvcmem.active()) return;
  m_showing = true;
  const bool none = m_kvcmem.table().eof();
  auto f = [&](const char* name) { return none ? QString() : m_kvcmem.fieldText(QString::fromLatin1(name)); };
  EditNo->setText(f("KVCMEM01"));
  EditDept->setText(xTrim(f("KVCMEM02")));
  EditPosition->setText(xTrim(f("KVCMEM03")));
  EditName->setText(xTrim(f("KVCMEM04")));
  ComboChoice->setEditText(xTrim(f("KVCMEM05")));
  // Kept so that ChoiceChanged can put the number back during a change, whatever the clerk
  // selects.
  m_storedNumber = EditNo->text();
  m_showing = false;
}

// Does nothing if the individuals' table did not open, which leaves the number box as it was.
void TFormKVCorpMember::ProposeMemberNumber() {
  if (!m_kvm.active()) return;
  CorpMemberRegistry reg(m_kvm, m_kvcmem);
  LabelLastNo->setText(reg.LastNumber());
  EditNo->setText(reg.ProposeMemberNumber());
}

void TFormKVCorpMember::ChoiceChanged(const QString& text) {
  // A change keeps the employee's stored number either way: "안함" must
  // reach the save with it, so the individual's row is deleted.
  if (modeCaption() == kKvCorpMemberChange && !xIsBlank(m_storedNumber)) {
    EditNo->setText(m_storedNumber);
    return;
  }
  // Reached by new entries and by changes of an employee without a number. The signal fires on
  // each edit of the text, so a half-typed "등" clears the number and completing it to "등록"
  // proposes one again.
  if (text == QStringLiteral("등록"))
    ProposeMemberNumber();
  else
    EditNo->clear();
}

// The combo is set under m_showing and the number proposed by a direct call afterwards. Relying on
// the signal would fail when the combo already reads "등록", because unchanged text emits nothing.
void TFormKVCorpMember::NewMember() {
  if (!BitBtnNew->isEnabled()) return;
  m_showing = true;
  EnterEditMode(kKvCorpMemberNew);
  for (TxEdit* e : {EditDept, EditPosition, EditName}) e->clear();
  m_storedNumber.clear();
  ComboChoice->setEditText(QStringLiteral("등록"));
  m_showing = false;
  ProposeMemberNumber();
  EditNo->setFocus();
  EditNo->selectAll();
}

// The row is shown and noted before editing starts, so the typed changes and the later comparison
// both begin from the same record. Focus goes to the department because the number box is
// disabled.
void TFormKVCorpMember::ChangeMember() {
  if (!BitBtnRep->isEnabled()) return;
  ShowCorpMember();
  LoadCorpMember();
  EnterEditMode(kKvCorpMemberChange);
  EditDept->setFocus();
}

void TFormKVCorpMember::LoadCorpMember() {
  // Pairs each field on screen with its caption, next to a title naming the employee. The company
  // number, KVCMEM06, is not among them.
  m_loaded.load(m_kvcmem, QStringLiteral("직원 ") + xTrim(m_kvcmem.fieldText(QStringLiteral("KVCMEM04"))),
                {{QStringLiteral("KVCMEM01"), QStringLiteral("관리번호")},
                 {QStringLiteral("KVCMEM02"), QStringLiteral("부서명")},
                 {QStringLiteral("KVCMEM03"), QStringLiteral("직책명")},
                 {QStringLiteral("KVCMEM04"), QStringLiteral("성명")},
                 {QStringLiteral("KVCMEM05"), QStringLiteral("개인등록")}});
}

// Returns true only once the employee is stored and the dialog is browsing again. On false after a
// refusal the entry stays open with its text.
bool TFormKVCorpMember::SaveMember() {
  if (browsing() || !m_kvcmem.active()) return false;
  bool isNew = modeCaption() == kKvCorpMemberNew;
  // Drops the record noted by an earlier change, so a new employee is not checked against it.
  if (isNew) m_loaded.forget();
  CorpMemberEntry e;
  // Aligned here as well as on leaving the box, because F12 saves while EditNo may still have the
  // focus. A blank number is passed as an empty string instead of being aligned.
  e.number = xIsBlank(EditNo->text()) ? QString() : CorpMemberRegistry::AlignNumber(EditNo->text());
  e.dept = EditDept->text();
  e.position = EditPosition->text();
  e.name = EditName->text();
  e.choice = ComboChoice->currentText();
  CorpMemberRegistry reg(m_kvm, m_kvcmem);
  QString refused;
  CorpMemberResult result = CorpMemberResult::Saved;
  // An employee another PC deleted or changed: the loaded record's answer;
  // the entry stays with what was typed unless the clerk loads it again.
  if (!xSaveLoadedRecord(
          m_loaded,
          [&](bool) {
            // The outcome travels in `result`, so the returned answer is left empty. isNew is
            // captured by reference: once the last callback has set it, a further call registers
            // the entry as new.
            result = reg.RegisterCorpMember(e, Company, isNew, &refused, &m_loaded);
            return xSaveAnswer{};
          },
          [this] {
            // Goes back to the noted record, shows it and notes it afresh. The explicit show is
            // needed because the grid's row handler ignores changes during an entry.
            m_kvcmem.table().goTo(m_loaded.recNo());
            ShowCorpMember();
            LoadCorpMember();
            DBGrid1->model().syncCurrent();
          },
          [&] {
            isNew = true;
            // Changing the caption as well makes a later press of save count as a new entry, and
            // it unlocks the number box.
            EnterEditMode(kKvCorpMemberNew);
          }))
    return false;
  switch (result) {
    case CorpMemberResult::BlankNumber:
      xMessage(QStringLiteral("관리번호는 공백이서는 안됩니다"));
      EditNo->setFocus();
      return false;
    case CorpMemberResult::DuplicateNumber:
      xMessage(QStringLiteral("관리번호는\r중복되어서는 안됩니다.!"));
      EditNo->setFocus();
      EditNo->selectAll();
      return false;
    case CorpMemberResult::RefusedText:
      xMessage(TxEdit::refusedTextMessage(xCP949Unencodable(refused)));
      return false;
    case CorpMemberResult::Elsewhere:  // answered above
      return false;
    case CorpMemberResult::Saved:
      break;
  }
  LabelCount->setText(QString::number(xbase::visibleCount(m_kvcmem.table())));
  EnterBrowseMode();
  return true;
}

// Deletes the current employee's row after a confirmation; the individuals' table is not touched
// here. If the write fails, the error is shown and the dialog still returns to browsing.
void TFormKVCorpMember::DeleteMember() {
  if (!BitBtnDel->isEnabled()) return;
  xbase::Table& t = m_kvcmem.table();
  if (t.eof()) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return;
  }
  if (!xMessageYN(QStringLiteral("확실히 삭제하겠습니까 ?\r\r"))) return;
  try {
    xLockedWrite(t, [&] { t.deleteRecord(); });
    // Moves off the deleted row to the one before it: after deleting the third, the second is
    // current. Deleting the first runs into bof, so the cursor goes to the new top.
    t.skip(-1);
    if (t.bof() || t.eof()) t.goTop();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  LabelCount->setText(QString::number(xbase::visibleCount(t)));
  EnterBrowseMode();
}

void TFormKVCorpMember::pickPosition() {
  if (browsing()) return;
  TxTable list;
  // Cut to the 14 bytes that EditPosition is limited to, which is seven Hangul syllables in CP949.
  if (list.SelectValue(QStringLiteral("KVM26"), this)) EditPosition->setText(xCP949Left(list.Value, 14));
}

// Handles the label click, Enter in the entry box and the number's alignment. Only Enter on the
// combo is swallowed; every other event goes on to its widget, including the Enter that opened the
// position list.
bool TFormKVCorpMember::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease && watched->objectName() == QStringLiteral("LabelPosition"))
    pickPosition();
  if (e->type() == QEvent::KeyPress && !browsing()) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      if (watched == EditPosition && xIsBlank(EditPosition->text())) pickPosition();
      if (watched == ComboChoice || watched == ComboChoice->lineEdit()) {
        focusNextChild();
        return true;
      }
    }
  }
  if (e->type() == QEvent::FocusOut && watched == EditNo && !xIsBlank(EditNo->text()))
    EditNo->setText(CorpMemberRegistry::AlignNumber(EditNo->text()));
  return QDialog::eventFilter(watched, e);
}

// Escape depends on the mode at the moment of the key press: it leaves the dialog while browsing
// but only cancels the entry while editing.
void TFormKVCorpMember::keyPressEvent(QKeyEvent* e) {
  if (!xPressKeyButton(e, {{Qt::Key_F2, BitBtnNew},
                           {Qt::Key_F3, BitBtnRep},
                           {Qt::Key_F4, BitBtnDel},
                           {Qt::Key_F12, BitBtnSave},
                           {Qt::Key_Escape, browsing() ? BitBtnExit : BitBtnCancel}}))
    QDialog::keyPressEvent(e);
}

#include "moc_uKVCorpMember.cpp"
