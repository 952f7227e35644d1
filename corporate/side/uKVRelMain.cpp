/*
 * Shows one company's related persons in a grid with an entry form under it, and lets the clerk
 * add, change and delete them. The caller sets RelOwnerKey before showing; showEvent opens the
 * table, narrows it to that key and enters browsing. While browsing, each grid move refills the
 * form; an entry started by F2 or F3 detaches the form from the grid until it is saved or
 * cancelled. The edits live in a map keyed by DBF field name, so clearing, showing and saving are
 * plain loops over that map. A change is stored against the record loaded when it began, which is
 * how edits from another PC are noticed.
 */
#include "side/uKVRelMain.h"

#include <array>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include "company/CorpEdits.h"
#include "platform/xbase/Filter.h"
#include "address/uZipSeek.h"
#include "calendar/uKVCalendar.h"
#include "lists/xTable.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "grids/uSearchGrid.h"
#include "side/CorpSideKit.h"
#include "tables/xNavigator.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xSaveAsking.h"
#include "widgets/xFieldWidgets.h"
#include "widgets/xKeyButtons.h"

namespace {

// These captions double as the state of the form: SaveRelRecord compares the group box title with
// the new-entry caption to choose between adding and changing a row.
const QString kKvRelMainBrowse = QStringLiteral("자료조회");
const QString kKvRelMainNew = QStringLiteral("신규입력");
const QString kKvRelMainChange = QStringLiteral("자료수정");
// Three digits, a dash and ten more places make 14 characters, the same as the byte limit given to
// the KVREL12 edit.
const char* const kKvRelMainMobileMask = "###-##########";

// The fields that eventFilter reformats when the focus leaves them and partly selects when it
// arrives. A further telephone field has to be added here and to asStored in ShowRelRecord.
bool kvRelMainIsTelephone(const QString& f) {
  return f == "KVREL12" || f == "KVREL34" || f == "KVREL36" || f == "KVREL27" || f == "KVREL29";
}

// For ASCII field names and masks only; Korean text has to go through fromUtf8 or QStringLiteral.
QString l(const char* s) { return QString::fromLatin1(s); }

}  // namespace

QList<xGridColumn> xRelColumns() {
  const char* cols[19][2] = {
      {"KVREL03", "고객성명"},          {"KVREL04", "고객정보"},           {"KVREL02", "구분일자"},
      {"KVREL05", "주민번호"},          {"KVREL06", "참고사항1"},          {"KVREL07", "참고사항2"},
      {"KVREL12", "휴대폰번호"},        {"KVREL22", "직장주소(시,구,동)"}, {"KVREL23", "직장(번지,호)"},
      {"KVREL24", "직장상호"},          {"KVREL25", "직장부서"},           {"KVREL26", "직장직책"},
      {"KVREL27", "직장전화1"},         {"KVREL29", "직장전화2"},          {"KVREL32", "자택주소(시,구,동)"},
      {"KVREL33", "자택주소(번지,호)"}, {"KVREL34", "자택전화1"},          {"KVREL36", "자택전화2"},
      {"KVREL01", "관리번호"}};
  QList<xGridColumn> out;
  for (auto& c : cols) {
    xGridColumn g;
    g.field = l(c[0]);
    g.title = QString::fromUtf8(c[1]);
    out << g;
  }
  return out;
}

TFormKVRelMain::TFormKVRelMain(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVRelMain"));
  setWindowTitle(QStringLiteral(" 관계인 자료"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  DBGrid1 = new xSearchGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setMinimumHeight(160);
  top->addWidget(DBGrid1, 1);
  PopupMenu1 = xSearchGridPopup(this, DBGrid1, QStringLiteral("KVRelMain"));

  GroupBoxRel = new QGroupBox(kKvRelMainBrowse, this);
  // The switch needs the group box to exist, and gets its edits and buttons further down, once
  // they have been created.
  m_entry.emplace(GroupBoxRel, false);
  GroupBoxRel->setObjectName(QStringLiteral("GroupBoxRel"));
  auto* g = new QGridLayout(GroupBoxRel);
  g->setVerticalSpacing(3);
  // A label given a pickField becomes clickable: the field name travels as a property, and
  // eventFilter hands it to pick() when the mouse button is released.
  auto label = [&](const QString& text, const char* pickField = nullptr) {
    auto* lab = new QLabel(text, this);
    if (pickField) {
      lab->setCursor(Qt::PointingHandCursor);
      lab->setProperty("pickField", l(pickField));
      lab->installEventFilter(this);
    }
    return lab;
  };
  // The last widget of each row advances r, so a new widget must go before the r++ of its row.
  int r = 0;
  g->addWidget(label(QStringLiteral("*구분일자  "), "KVREL02"), r, 0);
  g->addWidget(makeEdit("KVREL02", 10, QStringLiteral("9999.99.99")), r, 1);
  g->addWidget(label(QStringLiteral("주민등록")), r, 2);
  g->addWidget(makeEdit("KVREL05", 14, QStringLiteral("999999-9999999")), r++, 3);
  g->addWidget(label(QStringLiteral("고객성명")), r, 0);
  g->addWidget(makeEdit("KVREL03", 22), r, 1);
  g->addWidget(label(QStringLiteral("고객정보")), r, 2);
  g->addWidget(makeEdit("KVREL04", 22), r++, 3);
  g->addWidget(label(QStringLiteral("휴 대 폰")), r, 0);
  g->addWidget(makeEdit("KVREL12", 14, l(kKvRelMainMobileMask)), r, 1);
  g->addWidget(label(QStringLiteral("참고사항")), r, 2);
  auto* notes = new QHBoxLayout;
  notes->addWidget(makeEdit("KVREL06", 10));
  notes->addWidget(makeEdit("KVREL07", 14));
  g->addLayout(notes, r++, 3);
  g->addWidget(label(QStringLiteral("자택주소")), r, 0);
  g->addWidget(makeEdit("KVREL32", 40), r, 1);
  g->addWidget(makeEdit("KVREL33", 40), r++, 2, 1, 2);
  g->addWidget(label(QStringLiteral("자택전화")), r, 0);
  g->addWidget(makeEdit("KVREL34", 14), r, 1);
  g->addWidget(makeEdit("KVREL36", 14), r++, 2);
  g->addWidget(label(QStringLiteral("직장상호")), r, 0);
  g->addWidget(makeEdit("KVREL24", 30), r, 1);
  g->addWidget(label(QStringLiteral("직장부서")), r, 2);
  g->addWidget(makeEdit("KVREL25", 14), r++, 3);
  g->addWidget(label(QStringLiteral("*직   책"), "KVREL26"), r, 0);
  g->addWidget(makeEdit("KVREL26", 14), r++, 1);
  g->addWidget(label(QStringLiteral("직장주소")), r, 0);
  g->addWidget(makeEdit("KVREL22", 40), r, 1);
  g->addWidget(makeEdit("KVREL23", 40), r++, 2, 1, 2);
  g->addWidget(label(QStringLiteral("직장전화")), r, 0);
  g->addWidget(makeEdit("KVREL27", 14), r, 1);
  g->addWidget(makeEdit("KVREL29", 14), r++, 2);
  // Enter in the two address fields belongs to eventFilter, which starts the zip code search
  // instead of simply moving on.
  m_edits.value("KVREL32")->setKeyEnter(false);
  m_edits.value("KVREL22")->setKeyEnter(false);
  top->addWidget(GroupBoxRel);

  auto* buttons = new QHBoxLayout;
  LabelCount = new QLabel(this);
  LabelCount->setObjectName(QStringLiteral("LabelCount"));
  buttons->addWidget(LabelCount);
  buttons->addStretch();
  BitBtnNew = new QPushButton(QStringLiteral("신규입력[F2]"), this);
  BitBtnRep = new QPushButton(QStringLiteral("자료수정[F3]"), this);
  BitBtnDel = new QPushButton(QStringLiteral("자료삭제[F4]"), this);
  BitBtnSave = new QPushButton(QStringLiteral("자료저장[F12]"), this);
  BitBtnCancel = new QPushButton(QStringLiteral("저장취소[Esc]"), this);
  BitBtnExit = new QPushButton(QStringLiteral("작업완료[Esc]"), this);
  // Without autoDefault, Enter in a field cannot press one of these buttons, and without focus a
  // click leaves the cursor in the field being typed.
  for (QPushButton* b : {BitBtnNew, BitBtnRep, BitBtnDel, BitBtnSave, BitBtnCancel, BitBtnExit}) {
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(b);
  }
  top->addLayout(buttons);
  m_entry->setEdits(m_edits.values());
  m_entry->setControls(DBGrid1, {BitBtnNew, BitBtnRep, BitBtnDel}, BitBtnExit, BitBtnSave, BitBtnCancel);
  connect(BitBtnNew, &QPushButton::clicked, this, [this] {
    ClearRelFields();
    EnterRelEditMode(kKvRelMainNew);
  });
  // The record is loaded before the entry opens, because saving later compares the row with that
  // loaded state. At the end of the table there is no person to change, so nothing happens.
  connect(BitBtnRep, &QPushButton::clicked, this, [this] {
    if (!m_rel.active() || m_rel.table().eof()) return;
    LoadRelRecord();
    EnterRelEditMode(kKvRelMainChange);
  });
  connect(BitBtnDel, &QPushButton::clicked, this, [this] { deleteClick(); });
  connect(BitBtnSave, &QPushButton::clicked, this, [this] { SaveRelRecord(); });
  connect(BitBtnCancel, &QPushButton::clicked, this, [this] { EnterRelBrowseMode(); });
  connect(BitBtnExit, &QPushButton::clicked, this, &QDialog::accept);
  // The browsing check keeps a row change in the grid from overwriting text typed in an open
  // entry.
  connect(&DBGrid1->model(), &xTableModel::currentRowChanged, this, [this] {
    if (browsing()) ShowRelRecord();
  });
  resize(900, 600);
}

// The grid model holds a pointer to m_rel's table, so it lets go before the table closes. This
// also covers a window destroyed without passing through done().
TFormKVRelMain::~TFormKVRelMain() {
  DBGrid1->model().setTable(nullptr);
  xCloseQuietly({&m_rel});
}

// The field name serves as map key and, behind "Edit", as object name. Registering here is what
// makes an edit take part in clearing, showing and saving, so the name must be a real KVREL field.
TxEdit* TFormKVRelMain::makeEdit(const QString& field, int maxBytes, const QString& format) {
  TxEdit* e = xFieldEdit(this, QStringLiteral("Edit") + field, maxBytes, format, this);
  m_edits.insert(field, e);
  return e;
}

QString TFormKVRelMain::modeCaption() const { return GroupBoxRel->title(); }
bool TFormKVRelMain::browsing() const { return m_entry->browsing(); }

void TFormKVRelMain::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, such as restoring a minimized window; the
  // table is already open then and the clerk's place must stay.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  try {
    OpenKVREL(xServerPath(), m_rel, true);
    m_rel.setOrderByName(QStringLiteral("KVREL01"));
    bool ok = false;
    // The filter compares raw field bytes, so the key needs the full stored width of 11. Company 7
    // is nine spaces, "7" and "C"; a shorter key is filled with spaces on the right.
    const QByteArray key = xToCP949(xPadRight(RelOwnerKey, 11), &ok);
    const int field = m_rel.table().fieldIndex("KVREL01");
    const std::string k(key.constData(), size_t(key.size()));
    xbase::setQuery(m_rel.table(), [field, k](const xbase::RecordView& r) { return r.raw(size_t(field)) == k; });
    m_rel.table().goBottom();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  // After a failed open the grid gets no table, and the window still appears with its columns. The
  // columns are set before the colour and the saved layout, which both refer to them.
  DBGrid1->model().setTable(m_rel.active() ? &m_rel.table() : nullptr, xRelColumns());
  DBGrid1->setColumnColor(QStringLiteral("KVREL03"), Qt::yellow);
  xLoadGridLayout(QStringLiteral("KVRelMain"), DBGrid1);
  xReadPosition(this, QStringLiteral("RelMain"), 140, 130);
  EnterRelBrowseMode();
}

void TFormKVRelMain::EnterRelBrowseMode() {
  xSideBrowse(*m_entry, DBGrid1, m_rel, BitBtnNew, BitBtnRep, BitBtnDel, [this] { ShowRelRecord(); });
}

// The caption decides how the entry is saved: only kKvRelMainNew adds a row, and another caption
// counts as a change.
void TFormKVRelMain::EnterRelEditMode(const QString& caption) {
  m_entry->enter(caption);
  TxEdit* name = m_edits.value("KVREL03");
  name->setFocus();
  name->selectAll();
}

void TFormKVRelMain::ClearRelFields() {
  for (TxEdit* e : m_edits) e->clear();
  m_edits.value("KVREL02")->setText(xDateToStr(xToday()));
  // Mobile numbers start with "01"; the selection made on focus begins right after these two
  // characters, so typing continues the number.
  m_edits.value("KVREL12")->setText(QStringLiteral("01"));
}

void TFormKVRelMain::ShowRelRecord() {
  if (!m_rel.active()) return;
  xbase::Table& t = m_rel.table();
  LabelCount->setText(QString::number(xbase::visibleCount(t)));
  // These fields have fixed character positions, and telephone handling counts on them: trimming a
  // leading space would shift the area code that addressEnter cuts off. The other fields lose
  // their padding.
  static const QStringList asStored = {"KVREL02", "KVREL05", "KVREL12", "KVREL34", "KVREL36", "KVREL27", "KVREL29"};
  for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
    // An empty list leaves the table at its end, and the form is then blanked instead of keeping
    // the previous person.
    const QString v = t.eof() ? QString() : m_rel.fieldText(it.key());
    it.value()->setText(asStored.contains(it.key()) ? v : xTrim(v));
  }
}

void TFormKVRelMain::SaveRelRecord() {
  if (browsing() || !m_rel.active()) return;
  // All fields are checked before anything is written, so one character that CP949 cannot hold
  // refuses the whole entry and leaves the form open.
  for (TxEdit* e : m_edits)
    if (!xCanEncodeCP949(e->text())) {
      xMessage(TxEdit::refusedTextMessage(xCP949Unencodable(e->text())));
      return;
    }
  // A person another PC deleted or changed: the loaded record's answer;
  // the entry stays with what was typed unless the clerk loads it again.
  if (!xStoreLoadedEntry(
          m_loaded, m_rel, GroupBoxRel->title() == kKvRelMainNew,
          [&](bool isNew, QString&) {
            // The owner key has no edit of its own, so it is set here on each write; without it a
            // new row would fall outside this company's filter. The other values come from the
            // map, field by field.
            return xWriteLoadedRecord(m_loaded, m_rel, isNew, [&] {
              m_rel.setFieldText(QStringLiteral("KVREL01"), RelOwnerKey);
              for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
                m_rel.setFieldText(it.key(), xCorpEditValue(it.value()));
              }
            });
          },
          [this] {
            // Loading again takes the row's present state as the new basis for comparison before
            // the form and the grid are refreshed from it.
            LoadRelRecord();
            ShowRelRecord();
            DBGrid1->model().syncCurrent();
          },
          [this] { m_entry->enter(kKvRelMainNew); }))
    return;
  EnterRelBrowseMode();
}

// The pairs name each field as the form labels it, and two fields under one label share its
// caption. All 18 edits are listed; an edit added to the form needs its pair here too.
void TFormKVRelMain::LoadRelRecord() {
  m_loaded.load(m_rel, QStringLiteral("관계인 ") + xTrim(m_rel.fieldText(QStringLiteral("KVREL03"))),
                {{QStringLiteral("KVREL02"), QStringLiteral("구분일자")},
                 {QStringLiteral("KVREL05"), QStringLiteral("주민등록")},
                 {QStringLiteral("KVREL03"), QStringLiteral("고객성명")},
                 {QStringLiteral("KVREL04"), QStringLiteral("고객정보")},
                 {QStringLiteral("KVREL12"), QStringLiteral("휴대폰")},
                 {QStringLiteral("KVREL06"), QStringLiteral("참고사항")},
                 {QStringLiteral("KVREL07"), QStringLiteral("참고사항")},
                 {QStringLiteral("KVREL32"), QStringLiteral("자택주소")},
                 {QStringLiteral("KVREL33"), QStringLiteral("자택주소")},
                 {QStringLiteral("KVREL34"), QStringLiteral("자택전화")},
                 {QStringLiteral("KVREL36"), QStringLiteral("자택전화")},
                 {QStringLiteral("KVREL24"), QStringLiteral("직장상호")},
                 {QStringLiteral("KVREL25"), QStringLiteral("직장부서")},
                 {QStringLiteral("KVREL26"), QStringLiteral("직책")},
                 {QStringLiteral("KVREL22"), QStringLiteral("직장주소")},
                 {QStringLiteral("KVREL23"), QStringLiteral("직장주소")},
                 {QStringLiteral("KVREL27"), QStringLiteral("직장전화")},
                 {QStringLiteral("KVREL29"), QStringLiteral("직장전화")}});
}

void TFormKVRelMain::deleteClick() {
  if (!BitBtnDel->isEnabled()) return;
  xbase::Table& t = m_rel.table();
  if (t.eof()) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return;
  }
  if (!xMessageYN(xTrim(m_rel.fieldText("KVREL03")) + " " + xTrim(m_rel.fieldText("KVREL04")) +
                  QStringLiteral("\r\r 확실히 삭제하겠습니까 ?")))
    return;
  try {
    xLockedWrite(t, [&] { t.deleteRecord(); });
    // Steps back to the person before the deleted one; when there is none, the first remaining row
    // becomes current. Deleting the second of three persons therefore shows the first.
    t.skip(-1);
    if (t.bof()) t.goTop();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  EnterRelBrowseMode();
}

// Reached from a label click or from Enter in an empty field. A cancelled choice leaves the field
// as it was, and while browsing the call does nothing.
void TFormKVRelMain::pick(const QString& field) {
  if (browsing()) return;
  if (field == "KVREL02") {
    QString date;
    if (xCalendarSelect(date)) m_edits.value(field)->setText(date);
  } else if (field == "KVREL26") {
    // Only the first 10 bytes of the chosen position are taken, although the edit accepts 14.
    TxTable list;
    if (list.SelectValue(QStringLiteral("KVM26"), this)) m_edits.value(field)->setText(xCopyBytes(list.Value, 1, 10));
  }
}

// KVREL32 fills the home address and anything else the work address. The focus moves on to the
// detail field even when no address was chosen, so Enter never leaves the clerk stuck.
void TFormKVRelMain::addressEnter(const QString& field) {
  const bool home = field == "KVREL32";
  TxEdit* address = m_edits.value(field);
  TxEdit* detail = m_edits.value(home ? "KVREL33" : "KVREL23");
  TxZipCode zip;
  zip.Parent = this;
  if (zip.Seek(address->text(), detail->text(), false)) {
    address->setText(zip.Address);
    detail->setText(zip.Extra);
    // The telephone fields of the address just chosen, home or work.
    const std::array<const char*, 2> tels =
        home ? std::array<const char*, 2>{"KVREL34", "KVREL36"} : std::array<const char*, 2>{"KVREL27", "KVREL29"};
    for (const char* tel : tels) {
      TxEdit* e = m_edits.value(l(tel));
      // The first five characters, area code and dash, give way to the area code found: "
      // 031-123-4567" keeps "123-4567". An empty telephone ends up with just the area code and a
      // dash.
      e->setText(zip.AreaCode + "-" + e->text().mid(5));
    }
  }
  detail->setFocus();
}

bool TFormKVRelMain::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease) {
    if (auto* lab = qobject_cast<QLabel*>(watched); lab && lab->property("pickField").isValid())
      pick(lab->property("pickField").toString());
  }
  auto* edit = qobject_cast<TxEdit*>(watched);
  const QString field = edit ? m_edits.key(edit) : QString();
  if (!field.isEmpty() && !browsing()) {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        if (field == "KVREL32" || field == "KVREL22") {
          addressEnter(field);
          // Consumed here, because addressEnter has already moved the focus.
          return true;
        }
        // A blank date can still contain the dots of its mask, so the test looks for digits.
        // Unlike the address case, Enter then goes on to the edit after the pick.
        if (field == "KVREL02" && !edit->text().contains(QRegularExpression(QStringLiteral("[0-9]")))) pick(field);
        if (field == "KVREL26" && xIsBlank(edit->text())) pick(field);
      }
    } else if (e->type() == QEvent::FocusOut && kvRelMainIsTelephone(field)) {
      const QString formatted = xFormatTelNo(edit->text());
      if (formatted != edit->text()) edit->setText(formatted);
    } else if (e->type() == QEvent::FocusIn && kvRelMainIsTelephone(field)) {
      if (field == "KVREL12")
        QTimer::singleShot(0, edit, [edit] { edit->setSelection(2, 12); });
      else if (!edit->text().startsWith(QLatin1Char(' ')))
        QTimer::singleShot(0, edit, [edit] { edit->setSelection(5, 10); });
    }
  }
  return QDialog::eventFilter(watched, e);
}

// Esc cancels an open entry first and closes the window only while browsing. Left to QDialog, it
// would close the window in the middle of an entry.
void TFormKVRelMain::keyPressEvent(QKeyEvent* e) {
  if (xPressKeyButton(e, {{Qt::Key_F2, BitBtnNew},
                          {Qt::Key_F3, BitBtnRep},
                          {Qt::Key_F4, BitBtnDel},
                          {Qt::Key_F12, BitBtnSave},
                          {Qt::Key_Escape, browsing() ? BitBtnExit : BitBtnCancel}}))
    return;
  QDialog::keyPressEvent(e);
}

void TFormKVRelMain::done(int r) {
  if (m_rel.active()) {
    // The layout is saved while the grid still has its table and columns; then the model is
    // detached before the table it points to closes. If the table never opened, the stored layout
    // stays untouched.
    xSaveGridLayout(QStringLiteral("KVRelMain"), DBGrid1);
    DBGrid1->model().setTable(nullptr);
    m_rel.close();
  }
  xWritePosition(this, QStringLiteral("RelMain"), y(), x());
  QDialog::done(r);
}

#include "moc_uKVRelMain.cpp"
