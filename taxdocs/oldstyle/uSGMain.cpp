/*
 * Keeps the list of old-style partners and is the way into their lines, their printing and the
 * history of all lines. The screen is either browsing, when the fields follow the grid's current
 * row, or in an entry, when they belong to the clerk and the grid must not overwrite them. The
 * title of the entry group holds that state, and enterBrowse and enterEdit switch it. A change
 * goes from a loaded copy of the row through the fields to SGPartnerStore, which reports how the
 * saving went. Tables are opened on show and closed on close, and child dialogs give the focus
 * back through TakeFocusBack.
 */
#include "oldstyle/uSGMain.h"

#include "tables/xNavigator.h"
#include "tables/xShownRow.h"

#include <QCloseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/xbase/Filter.h"

#include "oldstyle/uSGList.h"
#include "grids/uSearchGrid.h"
#include "grids/xGridSupport.h"
#include "grids/xListScreen.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xSaveAsking.h"
#include "widgets/xKeyButtons.h"

namespace {

// The key under which order, grid layout and window position are stored.
const QString kSgMainKey = QStringLiteral("SGMain");
// These two words are both the title the clerk sees and the state the code compares. SavePartner
// tells a new partner from a changed one by them, so a changed text must be changed here only.
const QString kSgMainNew = QStringLiteral("신규입력");
const QString kSgMainChange = QStringLiteral("자료수정");

}  // namespace

// The partner grid's columns in their first order; the user's own arrangement is loaded over them
// in showEvent.
QList<xGridColumn> xSGPartnerColumns() {
  return {xGuestColumn("EJDOC01", QStringLiteral("관리번호")),
          xGuestColumn("EJDOC12", QStringLiteral("등록번호")),
          xGuestColumn("EJDOC04", QStringLiteral("대표자명")),
          xGuestColumn("EJDOC03", QStringLiteral("업 체 명")),
          xGuestColumn("EJDOC05", QStringLiteral("사업장(행정주소)")),
          xGuestColumn("EJDOC06", QStringLiteral("사업장(상세주소)")),
          xGuestColumn("EJDOC07", QStringLiteral("업태")),
          xGuestColumn("EJDOC09", QStringLiteral("종목")),
          xGuestColumn("EJDOC35", QStringLiteral("구분"))};
}

// Builds the window and its connections only. No table is open yet, so the handlers that can run
// early test active() themselves.
TFormSGMain::TFormSGMain(QWidget* owner) : QWidget(owner, Qt::Window | Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormSGMain"));
  setWindowTitle(QStringLiteral(" 세금계산서/거래명세서 (업체정보)"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  // The grid is given the browsing test, and ShowPartner as the action that follows a move.
  const xMasterGrid g = xAddMasterGrid(
      this, top, kSgMainKey, m_partners, [this] { return browsing(); }, [this] { ShowPartner(); });
  DBGrid1 = g.grid;
  m_model = g.model;
  m_colors = g.colors;
  LabelPos = g.label;
  LabelPos->setObjectName(QStringLiteral("LabelPos"));

  GroupBoxEdit = new TxEntryGroup(this,
                                  {
                                      {"EJDOC01", "관리번호", 10, 0, 0},
                                      {"EJDOC12", "사업번호", 12, 0, 2},
                                      {"EJDOC03", "업 체 명", 32, 1, 0},
                                      {"EJDOC04", "대표자명", 16, 1, 2},
                                      {"EJDOC05", "사 업 장", 50, 2, 0},
                                      {"EJDOC06", "상세주소", 50, 2, 2},
                                      {"EJDOC07", "업    태", 32, 3, 0},
                                      {"EJDOC09", "종    목", 32, 3, 2},
                                  },
                                  this);
  auto* eg = GroupBoxEdit->cells();
  eg->setVerticalSpacing(3);
  StaticTextEJDOC12 = GroupBoxEdit->label(QStringLiteral("EJDOC12"));
  StaticTextEJDOC12->setObjectName(QStringLiteral("StaticTextEJDOC12"));
  // The number is typed in capitals with Latin input, the registration number keeps the default
  // input mode, and the rest start in Hangul.
  for (auto [field, e] : GroupBoxEdit->edits().asKeyValueRange()) {
    if (field == QLatin1String("EJDOC01")) {
      e->setCharCase(TxEdit::CharCase::Upper);
      e->setImeMode(TxEdit::ImeMode::Alpha);
    } else if (field != QLatin1String("EJDOC12")) {
      e->setImeMode(TxEdit::ImeMode::Hangul);
    }
  }
  Memo88 = new QPlainTextEdit(this);
  Memo88->setObjectName(QStringLiteral("Memo88"));
  // Tab leaves the memo instead of writing a tab into it, so the typing order can go on.
  Memo88->setTabChangesFocus(true);
  Memo88->setFixedHeight(90);
  // Typing order: number, company, representative, addresses, type, item,
  // registration number, memo.
  QWidget* previous = nullptr;
  for (const char* f : {"EJDOC01", "EJDOC03", "EJDOC04", "EJDOC05", "EJDOC06", "EJDOC07", "EJDOC09", "EJDOC12"}) {
    QWidget* e = edit(QString::fromLatin1(f));
    if (previous) setTabOrder(previous, e);
    previous = e;
  }
  setTabOrder(previous, Memo88);
  eg->addWidget(new QLabel(QStringLiteral("메    모"), this), 0, 4);
  eg->addWidget(Memo88, 0, 5, 4, 1);
  eg->setColumnStretch(1, 1);
  eg->setColumnStretch(3, 1);
  eg->setColumnStretch(5, 1);
  top->addWidget(GroupBoxEdit);

  xAddScreenButtons(this, top,
                    {
                        {&SpeedButtonAdd, "신규업체[F2]"},
                        {&SpeedButtonRep, "업체수정[F3]"},
                        {&SpeedButtonDel, "업체삭제[F4]"},
                        {&SpeedButtonLimit, "업체찾기[F5]"},
                        {&SpeedButtonSort, "정렬순서[F6]"},
                        {&SpeedButtonList, "전체발행내역[F7]"},
                        {&SpeedButtonPrt, "세금계산서/거래명세서 발행[F8]"},
                        {&SpeedButtonCorp, "업체관리에서 업체자료 가져오기[F9]"},
                        {&BitBtnSaveOk, "자료저장[F12]"},
                        {&BitBtnSaveCancel, "저장취소[Esc]"},
                        {&BitBtnExit, "작업완료[Esc]"},
                    },
                    6, 32);

  // Tells the group which controls belong to browsing and which to an entry, so that its browse
  // and enter calls can switch them together.
  GroupBoxEdit->setControls(DBGrid1,
                            {SpeedButtonAdd, SpeedButtonRep, SpeedButtonDel, SpeedButtonLimit, SpeedButtonSort,
                             SpeedButtonList, SpeedButtonPrt, SpeedButtonCorp},
                            BitBtnExit, BitBtnSaveOk, BitBtnSaveCancel);

  connect(SpeedButtonAdd, &QPushButton::clicked, this, [this] {
    // The fields are emptied before the state changes, because they still show the partner last
    // browsed.
    for (TxEdit* e : GroupBoxEdit->edits()) e->clear();
    Memo88->clear();
    enterEdit(kSgMainNew);
  });
  connect(SpeedButtonRep, &QPushButton::clicked, this, [this] {
    if (!m_partners.active()) return;
    xShownRow row;
    // Makes sure the row about to be edited is still what the grid shows. If it isn't, the list is
    // brought up to date and no entry begins, so the clerk never starts from stale values.
    const bool same = xTakeShownRow(DBGrid1, row, true);
    if (!same && row.recNo) m_model->refresh();  // another PC changed it: show it as it is now
    m_model->syncCurrent();
    if (!same) return;
    // The copy is taken before the entry opens; SavePartner later hands it to the store together
    // with the typed values.
    loadPartner();
    enterEdit(kSgMainChange);
  });
  connect(SpeedButtonDel, &QPushButton::clicked, this, [this] { DeletePartner(); });
  connect(SpeedButtonLimit, &QPushButton::clicked, this, [this] {
    if (!m_partners.active()) return;
    TFormSGFound found(m_partners, this);
    // Runs while the search dialog is still open, so grid and fields follow each hit.
    found.Moved = [this] {
      m_model->syncCurrent();
      ShowPartner();
    };
    found.exec();
    TakeFocusBack();
  });
  connect(SpeedButtonSort, &QPushButton::clicked, this, [this] {
    xRunListSort<TFormSGSort>(this, m_partners, m_model, [this] {
      ColorColumns();
      ShowPartner();
      TakeFocusBack();
    });
  });
  connect(SpeedButtonList, &QPushButton::clicked, this, [this] {
    TFormSGList list(this);
    // The history opens data sets of its own, so this screen's partners stay open meanwhile and
    // are only refreshed afterwards.
    list.exec();
    if (m_partners.active()) {
      m_model->refresh();
      m_model->syncCurrent();
    }
    TakeFocusBack();
  });
  connect(SpeedButtonPrt, &QPushButton::clicked, this, [this] {
    xShownRow row;
    if (!m_partners.active() || !xTakeShownRow(DBGrid1, row, false)) return;
    // The screen is made by name, which keeps this code free of its class. An unknown name gives
    // null and the click does nothing.
    QWidget* w = xCreateScreen(QStringLiteral("TFormSGItem"), this);
    if (!w) return;
    // The properties must be set before exec, since the dialog reads its partner from them. The
    // record number goes along with the key to point at the exact row.
    w->setProperty("PartnerKey", m_partners.fieldText(QStringLiteral("EJDOC01")));
    w->setProperty("PartnerName", m_partners.fieldText(QStringLiteral("EJDOC03")));
    w->setProperty("PartnerRecNo", m_partners.table().recNo());
    // Only a dialog can be run this way. The screen is deleted here in either case, as it was
    // created for this one use.
    if (auto* d = qobject_cast<QDialog*>(w)) d->exec();
    delete w;
    TakeFocusBack();
  });
  connect(SpeedButtonCorp, &QPushButton::clicked, this, [this] { ImportCorp(); });
  connect(BitBtnSaveOk, &QPushButton::clicked, this, [this] { SavePartner(); });
  connect(BitBtnSaveCancel, &QPushButton::clicked, this, [this] { enterBrowse(); });
  connect(BitBtnExit, &QPushButton::clicked, this, &QWidget::close);
  connect(m_model, &xTableModel::currentRowChanged, this, [this] {
    // During an entry the current row may still change, for instance on a refresh, and must not
    // replace what is being typed.
    if (browsing()) ShowPartner();
  });
  connect(DBGrid1, &QTableView::doubleClicked, this, [this] {
    // Goes through the button, so a double click does nothing while the button is disabled.
    if (browsing()) SpeedButtonList->click();
  });
  resize(1000, 640);
}

TFormSGMain::~TFormSGMain() { closeTables(); }

// Takes the table from the grid before closing it, so that no repaint reads a closed table. It
// serves closing, a failed opening and the destructor.
void TFormSGMain::closeTables() {
  m_model->setTable(nullptr);
  xCloseQuietly({&m_partners});
}

// The state is read from the group's title and not stored a second time, so the two can't drift
// apart.
QString TFormSGMain::state() const { return GroupBoxEdit->title(); }
bool TFormSGMain::browsing() const { return GroupBoxEdit->browsing(); }

void TFormSGMain::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Spontaneous events come from the window system, as when a minimized window returns. Opening
  // the table again then would throw away the position and any entry under way.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  xColorGridHeader(DBGrid1);
  xOpenAtKeptOrder(
      m_partners, kSgMainKey, [this] { OpenEJDOC(xServerPath(), m_partners, true); }, [this] { closeTables(); });
  // If opening failed the grid gets no table but still its columns, and enterBrowse then disables
  // the buttons that need data.
  m_model->setTable(m_partners.active() ? &m_partners.table() : nullptr, xSGPartnerColumns());
  xLoadGridLayout(kSgMainKey, DBGrid1);
  ColorColumns();
  enterBrowse();
  // The stored position is applied last, over the size and place set so far.
  xReadPosition(this, kSgMainKey, 130, 12);
}

void TFormSGMain::closeEvent(QCloseEvent* e) {
  // An unsaved entry is dropped before the table closes, so that the next show starts from
  // browsing.
  if (!browsing()) enterBrowse();
  xCloseListScreen(this, m_partners, DBGrid1, kSgMainKey, [this] { closeTables(); });
  QWidget::closeEvent(e);
}

// Marks the column of the current order, then gives the third one its own colour.
void TFormSGMain::ColorColumns() {
  if (!m_partners.active()) return;
  const QString tag = m_partners.orderName();
  xColorOrderColumn(m_colors, m_model->columns(), tag);
  // Takes the third column as the user has arranged them, not the third defined. With fewer than
  // three columns the index is -1 and nothing is coloured.
  const int third = DBGrid1->horizontalHeader()->logicalIndex(2);
  if (third >= 0) m_colors->setColumnColor(third, xQColor(16444890));
  DBGrid1->viewport()->update();
  ShowPartner();
}

// Updates the position label in both states, but the fields only while browsing, so it can be
// called during an entry.
void TFormSGMain::ShowPartner() {
  if (!m_partners.active()) return;
  LabelPos->setText(
      QStringLiteral("%1 / %2").arg(m_model->currentPosition()).arg(xbase::visibleCount(m_partners.table())));
  if (browsing()) showFields();
}

// Remembers the current row with a readable name for each field, so that a conflict found on
// saving can be reported in the clerk's words. EJDOC88 is included, so the memo counts as part of
// the comparison too.
void TFormSGMain::loadPartner() {
  m_loaded.load(m_partners, QStringLiteral("업체 ") + xTrim(m_partners.fieldText(QStringLiteral("EJDOC01"))),
                {{QStringLiteral("EJDOC01"), QStringLiteral("관리번호")},
                 {QStringLiteral("EJDOC12"), QStringLiteral("사업번호")},
                 {QStringLiteral("EJDOC03"), QStringLiteral("업체명")},
                 {QStringLiteral("EJDOC04"), QStringLiteral("대표자명")},
                 {QStringLiteral("EJDOC05"), QStringLiteral("사업장")},
                 {QStringLiteral("EJDOC06"), QStringLiteral("상세주소")},
                 {QStringLiteral("EJDOC07"), QStringLiteral("업태")},
                 {QStringLiteral("EJDOC09"), QStringLiteral("종목")},
                 {QStringLiteral("EJDOC88"), QStringLiteral("메모")}},
                xLoadedRecord::Compare::Titled);
}

void TFormSGMain::showFields() {
  // The store reads the row the data set stands on, so the position has to be right before this is
  // called.
  SGPartnerStore store(m_partners);
  const TSGPartner p = store.Read();
  edit("EJDOC01")->setText(p.Number);
  edit("EJDOC03")->setText(p.Company);
  edit("EJDOC04")->setText(p.Ceo);
  edit("EJDOC05")->setText(p.Addr1);
  edit("EJDOC06")->setText(p.Addr2);
  edit("EJDOC07")->setText(p.Type);
  edit("EJDOC09")->setText(p.Item);
  edit("EJDOC12")->setText(p.BizNo);
  // The memo is stored with CR LF line ends, while the text widget works with LF. SavePartner
  // turns them back.
  Memo88->setPlainText(QString(p.Memo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TFormSGMain::TakeFocusBack() {
  // A dialog that closes hands the focus to the main window; this screen
  // is a window of its own and takes it back, so its keys go on working.
  activateWindow();
  // The grid takes the focus only while browsing; in an entry the field being typed in keeps it.
  raise();
  if (browsing()) DBGrid1->setFocus();
}

// Ends an entry or starts the screen: locks the fields, sets each button by table state and
// rights, and shows the current row again. Typed values that weren't saved are lost here, which is
// what the cancel button relies on.
void TFormSGMain::enterBrowse() {
  GroupBoxEdit->browse();
  const bool open = m_partners.active();
  Memo88->setReadOnly(true);
  Memo88->setStyleSheet(
      QStringLiteral("QPlainTextEdit { background: %1; color: blue; }").arg(xQColor(xFormColor()).name()));
  SpeedButtonAdd->setEnabled(open && xCanAdd());
  SpeedButtonRep->setEnabled(open && xCanRep());
  SpeedButtonDel->setEnabled(open && xCanDel());
  for (QPushButton* b : {SpeedButtonLimit, SpeedButtonSort, SpeedButtonList}) b->setEnabled(open);
  // The issuing button is offered only if the screen it opens is registered.
  SpeedButtonPrt->setEnabled(open && xScreenRegistered(QStringLiteral("TFormSGItem")));
  // The import also needs the property "CorpImport" set to "1". It is read each time browsing
  // begins, so a value set later takes effect only at the next return to browsing.
  SpeedButtonCorp->setEnabled(open && xCanAdd() && property("CorpImport").toString() == QLatin1String("1"));
  if (open) {
    // A partner another PC deleted meanwhile is shown no longer.
    xStayOnShownRecord(m_partners.table());
    m_model->refresh();
    m_model->syncCurrent();
  }
  ShowPartner();
  DBGrid1->setFocus();
}

// Opens the fields for a new partner or a change. The caller fills or clears them beforehand; this
// only unlocks them, sets the colours and places the cursor.
void TFormSGMain::enterEdit(const QString& state) {
  TxEdit* number = edit("EJDOC01");
  // A customer's or company's row keeps the number its master gave it.
  const bool numberLocked = state == kSgMainChange && SGPartnerStore(m_partners).NumberLocked();
  if (numberLocked)
    GroupBoxEdit->enter(state, {number});
  else
    GroupBoxEdit->enter(state);
  Memo88->setReadOnly(false);
  Memo88->setStyleSheet(QStringLiteral("QPlainTextEdit { background: blue; color: white; }"));
  if (m_partners.active()) m_model->refresh();
  // With the number locked, typing starts at the company name; otherwise the number is selected
  // whole, so that the first key replaces it.
  if (numberLocked) {
    edit("EJDOC03")->setFocus();
  } else {
    number->setFocus();
    number->selectAll();
  }
  // Clears the mark that a failed check of an earlier entry may have left on the label.
  StaticTextEJDOC12->setText(QStringLiteral("사업번호"));
  StaticTextEJDOC12->setStyleSheet(QStringLiteral("color: black"));
}

// Gathers the fields into one record and saves it as new or changed. The screen returns to
// browsing only if the store reports Saved; in other cases the entry stays open with its text.
void TFormSGMain::SavePartner() {
  if (browsing() || !m_partners.active()) return;
  TSGPartner p;
  p.Number = edit("EJDOC01")->text();
  p.Company = edit("EJDOC03")->text();
  p.Ceo = edit("EJDOC04")->text();
  p.Addr1 = edit("EJDOC05")->text();
  p.Addr2 = edit("EJDOC06")->text();
  p.Type = edit("EJDOC07")->text();
  p.Item = edit("EJDOC09")->text();
  p.BizNo = edit("EJDOC12")->text();
  // Undoes the change of line ends made in showFields: a memo of two lines goes out with one CR LF
  // between them.
  p.Memo = Memo88->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  SGPartnerStore store(m_partners);
  SGPartnerMode mode = state() == kSgMainNew ? SGPartnerMode::New : SGPartnerMode::Change;
  // A new partner has no row to compare with. A copy left from an earlier change would otherwise
  // be taken for it.
  if (mode == SGPartnerMode::New) m_loaded.forget();
  SGPartnerStore::SaveResult r = SGPartnerStore::SaveResult::Saved;
  // A partner another PC deleted or changed: the loaded record's answer;
  // the entry stays with what was typed unless the clerk loads the
  // partner again.
  const bool ran = xSaveLoadedRecord(
      m_loaded,
      [&](bool) {
        // The result is kept outside the lambda, because the answer returned below is the same for
        // Elsewhere and Saved and the test after the call must tell them apart.
        r = store.Save(mode, p, &m_loaded);
        switch (r) {
          case SGPartnerStore::SaveResult::Blank:
            return xSaveAnswer{SGPartnerStore::BlankNumberMessage()};
          case SGPartnerStore::SaveResult::Duplicate:
            return xSaveAnswer{SGPartnerStore::DuplicateNumberMessage()};
          case SGPartnerStore::SaveResult::Refused:
            return xSaveAnswer{TxEdit::refusedTextMessage(store.RefusedText())};
          case SGPartnerStore::SaveResult::Elsewhere:
          case SGPartnerStore::SaveResult::Saved:
            break;
        }
        return xSaveAnswer{};
      },
      [this] {
        // Loading the partner again goes back to the remembered record first, as the data set may
        // stand elsewhere. The new copy and the fields are then taken from that row, and the typed
        // text is given up.
        m_partners.table().goTo(m_loaded.recNo());
        loadPartner();
        showFields();
        m_model->syncCurrent();
      },
      [&] {
        // The typed text goes on as a new partner. Both the mode and the state word change, so
        // this attempt and a later press of the save button agree.
        mode = SGPartnerMode::New;
        enterEdit(kSgMainNew);
      });
  if (!ran || r != SGPartnerStore::SaveResult::Saved) {
    activateWindow();
    return;
  }
  enterBrowse();
}

// Asks first and deletes through the store. The button's state is tested because it stands for the
// right to delete.
void TFormSGMain::DeletePartner() {
  if (!m_partners.active() || !SpeedButtonDel->isEnabled()) return;
  const bool asked = xDeleteShownRow(
      DBGrid1,
      [] {
        return QStringLiteral(
            "확실히 삭제하겠습니까 ?\r\r삭제를 할 경우 업체정보와 세금계산서 발행내역까지 모두 삭제됩니다.");
      },
      [this] {
        SGPartnerStore(m_partners).Delete();
        xbase::Table& t = m_partners.table();
        // Moves on to the following partner, or to the last one if the deleted row was at the end,
        // so that browsing has a row to show.
        t.skip(1);
        if (t.eof()) t.goBottom();
      });
  // enterBrowse runs once the question was shown, as the list may have changed even if the row was
  // not deleted.
  if (asked) enterBrowse();
  TakeFocusBack();
}

// Fills a new entry from a company picked in another screen. Nothing is saved here; the clerk
// still checks the fields and saves or cancels.
void TFormSGMain::ImportCorp() {
  if (!SpeedButtonCorp->isEnabled()) return;
  QWidget* w = xCreateScreen(QStringLiteral("TFormCorpSeek"), this);
  auto* seek = dynamic_cast<IxCorpSeek*>(w);
  auto* dialog = qobject_cast<QDialog*>(w);
  // The created screen must be both a dialog and a company search. If either is missing it is
  // deleted and the fields stay untouched; deleting a null pointer does no harm.
  if (!seek || !dialog) {
    delete w;
    return;
  }
  seek->setCorpCondition(0, nullptr);
  const bool ok = dialog->exec() == QDialog::Accepted;
  // The pick is copied out before the dialog is deleted, since seek points into that same object.
  const TCorpPick pick = seek->corpPick();
  delete w;
  TakeFocusBack();
  if (!ok) return;
  // The registration number, business type, item and memo stay as shown.
  edit("EJDOC01")->setText(pick.Number);
  edit("EJDOC04")->setText(pick.Ceo);
  edit("EJDOC03")->setText(pick.Name);
  edit("EJDOC05")->setText(pick.Addr1);
  edit("EJDOC06")->setText(pick.Addr2);
  // Entered after the fields are filled, so the number gets the cursor and is selected with the
  // imported value already in it.
  enterEdit(kSgMainNew);
}

// Checks fields as the focus leaves them, during an entry only. The event is passed on in every
// case, so the widgets still handle their own loss of focus.
bool TFormSGMain::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusOut && !browsing()) {
    // A locked number is left exactly as stored; only one that can be typed is put into the
    // store's key form.
    if (watched == edit("EJDOC01") && !edit("EJDOC01")->isReadOnly()) {
      TxEdit* number = edit("EJDOC01");
      number->setText(SGPartnerStore::PartnerKey(number->text()));
    } else if (watched == edit("EJDOC12")) {
      // A registration number that fails the check turns the label red with another text. This is
      // a warning: the focus may move on, and the text stays as typed.
      const bool ok = xIsBizNo(edit("EJDOC12")->text());
      StaticTextEJDOC12->setText(ok ? QStringLiteral("사업번호") : QStringLiteral("검증오류"));
      StaticTextEJDOC12->setStyleSheet(ok ? QStringLiteral("color: black") : QStringLiteral("color: red"));
    }
  }
  return QWidget::eventFilter(watched, e);
}

void TFormSGMain::keyPressEvent(QKeyEvent* e) {
  // F12 reaches the save button in either state, and SavePartner returns at once while browsing.
  // Escape has two meanings: it cancels an entry, and closes the screen when there is none.
  if (xPressKeyButton(e, {{Qt::Key_F2, SpeedButtonAdd},
                          {Qt::Key_F3, SpeedButtonRep},
                          {Qt::Key_F4, SpeedButtonDel},
                          {Qt::Key_F5, SpeedButtonLimit},
                          {Qt::Key_F6, SpeedButtonSort},
                          {Qt::Key_F7, SpeedButtonList},
                          {Qt::Key_F8, SpeedButtonPrt},
                          {Qt::Key_F9, SpeedButtonCorp},
                          {Qt::Key_F12, BitBtnSaveOk},
                          {Qt::Key_Escape, browsing() ? BitBtnExit : BitBtnSaveCancel}}))
    return;
  QWidget::keyPressEvent(e);
}

// ---- sort and search ---------------------------------------------------------------

TFormSGSort::TFormSGSort(xDataSet& partners, QWidget* parent)
    : TxTagSortDialog(partners, {QStringLiteral("1.관리번호순"), QStringLiteral("2.업체명순")},
                      QStringLiteral("SGSort"), 300, 450, parent) {
  setObjectName(QStringLiteral("FormSGSort"));
}

// Used by the history screen for its lines, under a key of its own, apart from the partners' sort
// dialog.
TFormSGListSort::TFormSGListSort(xDataSet& lines, QWidget* parent)
    : TxTagSortDialog(lines, {QStringLiteral("1.관리번호순"), QStringLiteral("2.문서번호순")},
                      QStringLiteral("SGListSort"), 300, 450, parent) {
  setObjectName(QStringLiteral("FormSGListSort"));
}

TFormSGFound::TFormSGFound(xDataSet& partners, QWidget* parent)
    : TxRecordFindDialog(
          QStringLiteral("SGFound"), 250, 320,
          {QStringLiteral("찾을 자료를 입력하고 [Enter]를 누르면 검색을 시작합니다 "),
           QStringLiteral("관리번호,작성일자,업체명중 한가지로 검색할 수 있습니다 ")},
          [this](const QString& text, bool matchCase, bool anywhere, bool fromStart) {
            // The lambdas are handed to the base class before m_store is built, as members follow
            // bases. They only keep the pointer, so the base must not call them from its
            // constructor.
            return m_store.Find(text, matchCase, anywhere, fromStart);
          },
          [this] { return m_store.FoundText(); }, parent),
      m_store(partners) {
  setObjectName(QStringLiteral("FormSGFound"));
}

#include "moc_uSGMain.cpp"
