/*
 * Builds the dialogs that stand around the book screens: the editor and the picker for a book's
 * master list, find, sort, and the bank book's balance settings. The first four take their fields,
 * captions and keys from the book's TBookConfig. Editor and picker open their own master table
 * when shown, lend it to a grid model, and take it back before closing it. In the editor, a row
 * travels from the table into the boxes, and Store sends it back with the record as it was loaded.
 * Window places are written in done(), so they are kept however a dialog ends.
 */
#include "books/uBookMain.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "books/uBookParts.h"
#include "calendar/uKVCalendar.h"
#include "screenkit/xPlannerUi.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "widgets/xEdit.h"
#include "text/xText.h"
#include "widgets/xMessage.h"
#include "widgets/xSaveAsking.h"

// ---- master editor ---------------------------------------------------------------------

TFormBookData::TFormBookData(TBookKind kind, QWidget* parent) : QDialog(parent), Config(xBookConfig(kind)) {
  const TBookMasterConfig& m = Config.master;
  setObjectName(QStringLiteral("Form") + m.editorKey);
  setWindowTitle(m.editorCaption);
  resize(820, 520);
  auto* v = new QVBoxLayout(this);
  StaticTextRec = new QLabel(this);
  v->addWidget(StaticTextRec, 0, Qt::AlignRight);
  Model = new TBookGridModel(this);
  Grid = xPlannerGrid(this, Model);
  v->addWidget(Grid, 1);
  GroupBoxItem = new QGroupBox(QStringLiteral("자료조회"), this);
  auto* g = new QGridLayout(GroupBoxItem);
  int row = 0;
  for (const TBookBox& b : m.boxes) {
    TxEdit* e = bookparts::makeBox(b, GroupBoxItem);
    Boxes[QString::fromLatin1(b.field)] = e;
    QWidget* label;
    // A date's label is a flat button that opens the calendar; the other kinds get plain text.
    if (b.kind == TBookBox::Date) {
      QPushButton* p = xPlannerButton(b.label, GroupBoxItem, "LabelDate");
      p->setFlat(true);
      connect(p, &QPushButton::clicked, this, [this, e] {
        QString date;
        // The mode is asked first, so browsing does not open the calendar. The box changes only
        // when a date was chosen.
        if (Mode() != QStringLiteral("자료조회") && xCalendarSelect(date)) e->setText(date);
      });
      label = p;
    } else {
      label = new QLabel(b.label, GroupBoxItem);
    }
    g->addWidget(label, row % 4, (row / 4) * 2);
    g->addWidget(e, row % 4, (row / 4) * 2 + 1);
    ++row;
  }
  v->addWidget(GroupBoxItem);
  auto* h = new QHBoxLayout;
  ButtonAdd = xPlannerButton(QStringLiteral("신규입력[F2]"), this, "SpeedButtonAdd");
  ButtonRep = xPlannerButton(QStringLiteral("자료수정[F3]"), this, "SpeedButtonRep");
  ButtonDel = xPlannerButton(QStringLiteral("자료삭제[F4]"), this, "SpeedButtonDel");
  ButtonSave = xPlannerButton(m.saveCaption, this, "BitBtnSaveOk");
  ButtonCancel = xPlannerButton(m.cancelCaption, this, "BitBtnSaveCancel");
  ButtonExit = xPlannerButton(QStringLiteral("작업완료[Esc]"), this, "BitBtnExit");
  for (QPushButton* b : {ButtonAdd, ButtonRep, ButtonDel, ButtonSave, ButtonCancel, ButtonExit}) h->addWidget(b);
  v->addLayout(h);
  connect(ButtonAdd, &QPushButton::clicked, this, [this] {
    // The entry mode comes first, then the defaults replace the values of the row that was on
    // show. No record is loaded, since a new row has nothing to be compared with.
    SetEntryMode(QStringLiteral("신규입력"));
    for (const TBookBox& b : Config.master.boxes) Boxes[QString::fromLatin1(b.field)]->setText(b.newDefault);
  });
  connect(ButtonRep, &QPushButton::clicked, this, [this] {
    // With no row under the cursor there is nothing to change, and the dialog stays in browse
    // mode.
    if (!Master.active() || Master.table().eof()) return;
    // The row is remembered as it stands before typing begins, so Store can tell whether it was
    // changed elsewhere meanwhile. The text made of the caption and the first field names the row.
    m_loaded.load(Master,
                  Config.master.editorCaption.trimmed() + QStringLiteral(" ") +
                      xTrim(Master.fieldText(QString::fromLatin1(Config.master.boxes.first().field))),
                  bookparts::titlesOf(Config.master.boxes));
    SetEntryMode(QStringLiteral("자료수정"));
    ShowCurrentRow();
  });
  connect(ButtonDel, &QPushButton::clicked, this, [this] { Delete(); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] { Store(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { SetBrowseMode(); });
  connect(ButtonExit, &QPushButton::clicked, this, &QDialog::accept);
  // The position text follows every row change, but the boxes follow only while browsing;
  // otherwise a row change would wipe out a half-typed entry.
  connect(Model, &xTableModel::currentRowChanged, this, [this] {
    StaticTextRec->setText(Model->rowPositionText());
    if (Mode() == QStringLiteral("자료조회")) ShowCurrentRow();
  });
  connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    const QString key = Config.master.editorKey;
    xAddFontItem(menu, this, Grid, QStringLiteral("&1. ") + bookparts::kFontItem);
    menu.addAction(QStringLiteral("&2. ") + bookparts::kResetItem, this, [key] { xResetGridLayout(key); });
    menu.exec(Grid->viewport()->mapToGlobal(at));
  });
}

TFormBookData::~TFormBookData() {
  // The model is a child object and outlives the Master member, since Qt deletes children in the
  // base destructor. It must let go of the table before the table closes.
  Model->setTable(nullptr);
  Master.close();
}

// The group box title is the mode itself, with no separate flag. Changing one of these captions
// means changing every comparison with it too.
QString TFormBookData::Mode() const { return GroupBoxItem->title(); }

void TFormBookData::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  bookparts::paintForm(this);
  try {
    // The tables are made sure of before the master is opened. An engine error becomes a message
    // and leaves the dialog up, which is why the other methods ask Master.active() first.
    xEnsureBookTables(Config.kind);
    xOpenBookMaster(Config.kind, xServerPath(), Master, true);
    Master.table().goTop();
    Model->setColumns(&Master.table(), Config.master.editorColumns);
    Model->fetchAll();
    Model->syncCurrent();
    Model->MarkSortColumn(Master.orderName(), -1);
  } catch (const std::exception& ex) {
    xEngineErrorMessage(ex);
  }
  // The layout comes after setColumns, because it applies to the columns the grid has by then.
  xLoadGridLayout(Config.master.editorKey, Grid);
  xReadPosition(this, Config.master.editorKey, Config.master.editorTop, Config.master.editorLeft);
  SetBrowseMode();
}

void TFormBookData::SetBrowseMode() {
  // The mode is set before the refresh below, as the row-change handler reads it to decide whether
  // to fill the boxes.
  GroupBoxItem->setTitle(QStringLiteral("자료조회"));
  GroupBoxItem->setEnabled(false);
  for (TxEdit* e : Boxes) e->setColor(bookparts::kBrowseBox);
  Grid->setEnabled(true);
  // SetEntryMode switches these keys off whatever the rights are, so the rights are asked again on
  // each return to browsing.
  ButtonAdd->setEnabled(xCanAdd());
  ButtonRep->setEnabled(xCanRep());
  ButtonDel->setEnabled(xCanDel());
  ButtonExit->setEnabled(true);
  ButtonSave->setEnabled(false);
  ButtonCancel->setEnabled(false);
  // The refresh brings stored or deleted rows up to date in the grid. Without an open table it is
  // skipped and only the controls change.
  if (Master.active()) {
    Model->refresh();
    Model->fetchAll();
    Model->syncCurrent();
    StaticTextRec->setText(Model->rowPositionText());
  }
  // Filling the boxes from the table again is what throws away the typed text on cancel.
  ShowCurrentRow();
  Grid->setFocus();
}

void TFormBookData::SetEntryMode(const QString& caption) {
  GroupBoxItem->setTitle(caption);
  GroupBoxItem->setEnabled(true);
  for (TxEdit* e : Boxes) e->setColor(Qt::white);
  // The grid is locked so that the clerk cannot move to another row while this one is being typed.
  // With the exit key off as well, saving or cancelling is the way out.
  Grid->setEnabled(false);
  for (QPushButton* b : {ButtonAdd, ButtonRep, ButtonDel, ButtonExit}) b->setEnabled(false);
  ButtonSave->setEnabled(true);
  ButtonCancel->setEnabled(true);
  TxEdit* first = Boxes.value(QString::fromLatin1(Config.master.boxes.first().field));
  // The group box has to be enabled by now, since a disabled box does not take the focus.
  first->setFocus();
  first->selectAll();
}

void TFormBookData::ShowCurrentRow() {
  if (!Master.active()) return;
  const TBookEntry e = xBookEntryOfRow(Master);
  for (const TBookBox& b : Config.master.boxes) {
    const QString field = QString::fromLatin1(b.field);
    const QString text = e.value(field);
    // Fields without the trim flag are shown with their padding, just as the entry holds them.
    Boxes[field]->setText(b.trimmedOnShow ? text.trimmed() : text);
  }
}

void TFormBookData::Store() {
  if (!Master.active()) return;
  // The entry is gathered anew from the boxes on every attempt, so a save repeated after a refusal
  // takes what is typed at that moment.
  TBookEntry e;
  for (const TBookBox& b : Config.master.boxes) {
    const QString field = QString::fromLatin1(b.field);
    // Amounts go through amountDigits instead of being taken as shown in the box; the other kinds
    // are taken as they stand.
    e[field] = b.kind == TBookBox::Amount ? bookparts::amountDigits(Boxes[field]) : Boxes[field]->text();
  }
  // A row another PC deleted or changed: the loaded record's answer; the
  // typed entry stays unless the clerk loads the row again.
  if (!xStoreLoadedEntry(
          m_loaded, Master, Mode() == QStringLiteral("신규입력"),
          [&](bool isNew, QString& refused) { return xStoreBookEntry(Master, e, isNew, &refused, &m_loaded); },
          [this] {
            // Loading again keeps the row's name and titles but takes its present values, which
            // then replace the typed ones in the boxes. The next save is compared with this newer
            // state.
            m_loaded.load(Master, m_loaded.what(), m_loaded.titles());
            ShowCurrentRow();
          },
          [this] { GroupBoxItem->setTitle(QStringLiteral("신규입력")); }))
    return;
  // Reached only when the entry was stored. Otherwise the dialog stays in entry mode; if the last
  // callback has changed the title to 신규입력, the next Store counts the entry as a new row.
  SetBrowseMode();
}

void TFormBookData::Delete() {
  if (!Master.active() || Master.table().eof()) {
    xMessage(bookparts::kNoRows);
    SetBrowseMode();
    return;
  }
  // While the question is open the mode is not browse. Both answers, and an engine error, end in
  // SetBrowseMode, which puts the title back.
  GroupBoxItem->setTitle(QStringLiteral("자료삭제"));
  const QStringList& f = Config.master.questionFields;
  const QString q = bookparts::rawText(Master, f.value(0).toLatin1().constData()) + QStringLiteral(" ") +
                    bookparts::rawText(Master, f.value(1).toLatin1().constData()) +
                    QStringLiteral("\r\r 확실히 삭제하겠습니까 ?");
  if (xMessageYN(q)) {
    try {
      xbase::Table& t = Master.table();
      // The lock covers just the deletion; moving the cursor needs none.
      xLockedWrite(t, [&] { t.deleteRecord(); });
      // The cursor steps off the deleted row. After the last row it runs past the end, and
      // goBottom brings it back.
      t.skip(1);
      if (t.eof()) t.goBottom();
    } catch (const std::exception& ex) {
      xEngineErrorMessage(ex);
    }
  }
  SetBrowseMode();
}

void TFormBookData::keyPressEvent(QKeyEvent* e) {
  // Escape depends on the mode: it leaves the dialog while browsing but cancels the entry
  // otherwise, so a single press does not close the window over typed text.
  const bool browse = Mode() == QStringLiteral("자료조회");
  const QHash<int, QPushButton*> keys{{Qt::Key_F2, ButtonAdd},
                                      {Qt::Key_F3, ButtonRep},
                                      {Qt::Key_F4, ButtonDel},
                                      {Qt::Key_F12, ButtonSave},
                                      {Qt::Key_Escape, browse ? ButtonExit : ButtonCancel}};
  if (!xPressKeyButton(e, keys)) QDialog::keyPressEvent(e);
}

void TFormBookData::done(int r) {
  // The layout is saved only with an open table. After a failed open the grid never got its
  // columns, and saving would replace the kept layout with that empty state.
  if (Master.active()) xSaveGridLayout(Config.master.editorKey, Grid);
  // The place is passed as top, then left, the same order xReadPosition takes.
  xWritePosition(this, Config.master.editorKey, y(), x());
  QDialog::done(r);
}

// ---- picker --------------------------------------------------------------------------------

TFormBookSeek::TFormBookSeek(TBookKind kind, QWidget* parent) : QDialog(parent), Config(xBookConfig(kind)) {
  setObjectName(QStringLiteral("Form") + Config.master.pickerKey);
  setWindowTitle(Config.master.pickerCaption);
  resize(640, 420);
  auto* v = new QVBoxLayout(this);
  Model = new TBookGridModel(this);
  Grid = xPlannerGrid(this, Model);
  v->addWidget(Grid, 1);
  auto* h = new QHBoxLayout;
  ButtonChoose = new QPushButton(QStringLiteral("자료선택[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("작업취소[Esc]"), this);
  h->addStretch();
  h->addWidget(ButtonChoose);
  h->addWidget(ButtonCancel);
  v->addLayout(h);
  // The choose button, a double click on a row and F12 all end in accept, so done() is the one
  // place that picks up the chosen name.
  connect(ButtonChoose, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Grid, &QTableView::doubleClicked, this, &QDialog::accept);
  connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    const QString key = Config.master.pickerKey;
    xAddFontItem(menu, this, Grid, QStringLiteral("&1. ") + bookparts::kFontItem);
    menu.addAction(QStringLiteral("&2. ") + bookparts::kResetItem, this, [key] { xResetGridLayout(key); });
    menu.exec(Grid->viewport()->mapToGlobal(at));
  });
}

TFormBookSeek::~TFormBookSeek() {
  // As in the editor, the model must drop the table before it closes.
  Model->setTable(nullptr);
  Master.close();
}

void TFormBookSeek::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  bookparts::paintForm(this);
  try {
    xEnsureBookTables(Config.kind);
    xOpenBookMaster(Config.kind, xServerPath(), Master, false);
    // The picker starts on the first row, so confirming at once chooses that one.
    Master.table().goTop();
    Model->setColumns(&Master.table(), Config.master.pickerColumns);
    Model->fetchAll();
    Model->syncCurrent();
    Model->MarkSortColumn(QString::fromLatin1(bookparts::masterName(Config.kind)), Config.master.pickerTint);
  } catch (const std::exception& ex) {
    xEngineErrorMessage(ex);
  }
  // Some books keep no layout for the picker; done() asks the same flag before saving, so reading
  // and writing stay paired.
  if (Config.master.pickerLayout) xLoadGridLayout(Config.master.pickerKey, Grid);
  xReadPosition(this, Config.master.pickerKey, Config.master.pickerTop, Config.master.pickerLeft);
  Grid->setFocus();
}

void TFormBookSeek::keyPressEvent(QKeyEvent* e) {
  // Enter chooses only while the grid has the focus. With the focus on the cancel button it keeps
  // its usual meaning and cancels.
  if (e->key() == Qt::Key_F12 || ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && Grid->hasFocus())) {
    accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TFormBookSeek::done(int r) {
  // The name stays empty when the open failed or the table has no row. It is also filled in on
  // cancel, so the caller has to go by the dialog's result and not by the name alone.
  SelectedName.clear();
  if (Master.active()) {
    if (!Master.table().eof()) SelectedName = bookparts::rawText(Master, bookparts::masterName(Config.kind));
    if (Config.master.pickerLayout) xSaveGridLayout(Config.master.pickerKey, Grid);
  }
  xWritePosition(this, Config.master.pickerKey, y(), x());
  QDialog::done(r);
}

// ---- find and sort --------------------------------------------------------------------------

TFormMoneyFound::TFormMoneyFound(TBookKind kind, QWidget* parent) : TFormBookFound(xBookConfig(kind).findKey, parent) {
  const TBookConfig& c = xBookConfig(kind);
  setObjectName(QStringLiteral("Form") + c.findKey);
  LabelHint->setText(c.findHint);
  const QStringList find = c.findFields;
  const QStringList result = c.resultFields;
  // The fields' raw text is joined with no separator, in the configured order. The list is
  // captured by value because the function runs long after this constructor has returned.
  RowText = [find](xDataSet& ds) {
    QString s;
    for (const QString& f : find) s += bookparts::rawText(ds, f.toLatin1().constData());
    return s;
  };
  // The found row is shown trimmed and separated, so fields holding "2024.03.01" and "출금 " read
  // "2024.03.01, 출금".
  ResultText = [result](xDataSet& ds) {
    QStringList parts;
    for (const QString& f : result) parts << ds.fieldText(f).trimmed();
    return parts.join(QStringLiteral(", "));
  };
  xReadPosition(this, c.findKey, c.findTop, c.findLeft);
}

TFormMoneySort::TFormMoneySort(TBookKind kind, QWidget* parent)
    : TFormBookSort(xBookConfig(kind).sortChoices, xBookConfig(kind).sortKey, parent) {
  // The choices and the key went to the base class above; what remains is the object name and the
  // window place.
  setObjectName(QStringLiteral("Form") + xBookConfig(kind).sortKey);
  xReadPosition(this, xBookConfig(kind).sortKey, xBookConfig(kind).sortTop, xBookConfig(kind).sortLeft);
}

// ---- settings -------------------------------------------------------------------------------

TFormBankStat::TFormBankStat(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormBankStat"));
  setWindowTitle(QStringLiteral(" 예금관리(환경설정)"));
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel(
      QStringLiteral("1.예금관리의 잔액을 거래은행별로 계산하거나\n거래은행구분없이 계산할 수 있습니다."), this));
  RadioPerAccount = new QRadioButton(QStringLiteral("거래은행구분"), this);
  RadioAll = new QRadioButton(QStringLiteral("구분안함"), this);
  CheckAuto = new QCheckBox(QStringLiteral("2. 거래정보 입력시 자동으로 잔액계산을 합니다."), this);
  ButtonOK = new QPushButton(QStringLiteral("확인[Esc]"), this);
  for (QWidget* w : {static_cast<QWidget*>(RadioPerAccount), static_cast<QWidget*>(RadioAll),
                     static_cast<QWidget*>(CheckAuto), static_cast<QWidget*>(ButtonOK)})
    v->addWidget(w);
  (ReadBankStat() ? RadioPerAccount : RadioAll)->setChecked(true);
  // The stored settings are read once, here. Later clicks change only the controls until Confirm
  // writes them.
  CheckAuto->setChecked(ReadBankAuto());
  connect(ButtonOK, &QPushButton::clicked, this, [this] { Confirm(); });
  xReadPosition(this, QStringLiteral("BankStat"), 260, 400);
}

void TFormBankStat::Confirm() {
  // Written before accept(), so whoever waits for the dialog finds the new values as soon as it
  // returns. The first argument is true for a balance per account.
  WriteBankStat(RadioPerAccount->isChecked(), CheckAuto->isChecked());
  accept();
}

void TFormBankStat::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    // Escape has to be caught here: QDialog would take it as a rejection, and the choices would be
    // lost although the button's caption promises a confirmation.
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F12:
      Confirm();
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

void TFormBankStat::done(int r) {
  // The window's close box ends with "rejected" and writes nothing.
  xWritePosition(this, QStringLiteral("BankStat"), y(), x());
  // Runs for both results; only the window place is kept on either path.
  QDialog::done(r);
}
