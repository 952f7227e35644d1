/*
 * Shows one partner's document lines in a grid and lets the clerk add, change, delete and print
 * them. The window is either browsing, when the fields follow the grid's current row, or editing,
 * when they hold what is typed until it is saved or cancelled; the title of GroupBoxEdit carries
 * this state. firstShow opens the two tables and selects the partner given in the window's
 * properties. Reading, saving and deleting go through an SGItemStore made for each operation, and
 * m_loaded remembers the record a change began from. Each operation ends by returning to browsing
 * and showing the current line again.
 */
#include "oldstyle/uSGItem.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "grids/uSearchGrid.h"
#include "grids/xGridSupport.h"
#include "oldstyle/SGItemStore.h"
#include "oldstyle/SGMainSettings.h"
#include "oldstyle/uKVScope41.h"
#include "oldstyle/uSGSet.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "tables/xNavigator.h"
#include "tables/xScope.h"
#include "tax/uKVTaxDocument.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xSaveAsking.h"
#include "widgets/xMessage.h"
#include "widgets/xKeyButtons.h"

namespace {

const QString kSgItemKey = QStringLiteral("SGItem");
// These titles are also the state: SaveLine appends when state() equals kNew and otherwise changes
// the loaded record. Compare with the constants, never with a copy of the text.
const QString kNew = QStringLiteral("신규입력");
const QString kChange = QStringLiteral("자료수정");
const QString kDelete = QStringLiteral("자료삭제");

QList<xGridColumn> sgItemColumns() {
  return {xGuestColumn("LST02", QStringLiteral("문서번호")),
          xGuestColumn("LST10", QStringLiteral("년도")),
          xGuestColumn("LST11", QStringLiteral("월")),
          xGuestColumn("LST12", QStringLiteral("일")),
          xGuestColumn("LST13", QStringLiteral("품 목")),
          xGuestColumn("LST14", QStringLiteral("규 격")),
          xGuestColumn("LST15", QStringLiteral("단 가"), true),
          xGuestColumn("LST16", QStringLiteral("수 량"), true),
          xGuestColumn("LST17", QStringLiteral("공급가액"), true),
          xGuestColumn("LST19", QStringLiteral("부 가 세"), true),
          xGuestColumn("LST18", QStringLiteral("세율"), true)};
}

}  // namespace

TFormSGItem::TFormSGItem(QWidget* owner) : TxOrderDialog(kSgItemKey, 130, 2, owner) {
  setObjectName(QStringLiteral("FormSGItem"));
  setWindowTitle(QStringLiteral(" 세금계산서/거래명세서"));
  auto* top = new QVBoxLayout(this);
  // The two callbacks tie the grid to this window: one tells whether it is browsing, the other
  // shows the current line.
  const xMasterGrid g = xAddMasterGrid(
      this, top, kSgItemKey, m_lines, [this] { return browsing(); }, [this] { ShowLine(); });
  DBGrid1 = g.grid;
  m_model = g.model;
  m_colors = g.colors;
  LabelCount = g.label;
  LabelCount->setObjectName(QStringLiteral("LabelCount"));

  // The field names are the keys by which edit() finds the fields in the rest of this class. The
  // numbers after the label are the length, the grid row and the grid column; row 1 leaves columns
  // 4 and 5 free for the last document number, and row 3 leaves room for the check box.
  GroupBoxEdit = new TxEntryGroup(this,
                                  {
                                      {"LST02", "문서번호", 10, 0, 0},
                                      {"LST10", "년", 0, 0, 2, "9999"},
                                      {"LST11", "월", 0, 0, 4, "99"},
                                      {"LST12", "일", 0, 0, 6, "99"},
                                      {"LST13", "품 목", 20, 1, 0},
                                      {"LST14", "규 격", 12, 1, 2},
                                      {"LST15", "단 가", 0, 2, 0, "9,999,999,999"},
                                      {"LST16", "수 량", 0, 2, 2, "9,999,999"},
                                      {"LST17", "공급가액", 0, 2, 4, "9,999,999,999"},
                                      {"LST18", "부가세율", 3, 3, 0},
                                      {"LST19", "부가세액", 0, 3, 2, "9,999,999,999"},
                                  },
                                  this);
  auto* eg = GroupBoxEdit->cells();
  // Starting values only: LoadSettings sets the input mode of LST13 and LST14 again from the
  // clerk's settings.
  for (auto [field, e] : GroupBoxEdit->edits().asKeyValueRange()) {
    const bool korean = field == QLatin1String("LST13") || field == QLatin1String("LST14");
    e->setImeMode(korean ? TxEdit::ImeMode::Hangul : TxEdit::ImeMode::Alpha);
  }
  edit("LST02")->setCharCase(TxEdit::CharCase::Upper);
  CheckBoxLST20 = new QCheckBox(QStringLiteral("단가와 공급가액에 부가세가 이미 포함되어있습니다."), this);
  CheckBoxLST20->setObjectName(QStringLiteral("CheckBoxLST20"));
  eg->addWidget(CheckBoxLST20, 3, 4, 1, 4);
  auto* lastLabel = new QLabel(QStringLiteral("마지막 문서번호:"), this);
  xEditLastDoc = new TxEdit(this);
  xEditLastDoc->setObjectName(QStringLiteral("xEditLastDoc"));
  xEditLastDoc->setReadOnly(true);
  xEditLastDoc->setFocusPolicy(Qt::NoFocus);
  xEditLastDoc->setColor(xQColor(kFixedGrey));
  eg->addWidget(lastLabel, 1, 4);
  eg->addWidget(xEditLastDoc, 1, 5);
  top->addWidget(GroupBoxEdit);

  xAddScreenButtons(this, top,
                    {
                        {&SpeedButtonAdd, "신규[F2]"},
                        {&SpeedButtonRep, "수정[F3]"},
                        {&SpeedButtonDel, "삭제[F4]"},
                        {&SpeedButtonSek, "세금계산서 인쇄[F7]"},
                        {&SpeedButtonGur, "거래명세서 인쇄[F8]"},
                        {&SpeedButtonSet, "환경설정"},
                        {&BitBtnSaveOk, "자료저장[F12]"},
                        {&BitBtnSaveCancel, "저장취소[Esc]"},
                        {&BitBtnExit, "작업완료[Esc]"},
                    },
                    6, 32);
  GroupBoxEdit->setControls(
      DBGrid1, {SpeedButtonAdd, SpeedButtonRep, SpeedButtonDel, SpeedButtonSek, SpeedButtonGur, SpeedButtonSet},
      BitBtnExit, BitBtnSaveOk, BitBtnSaveCancel);

  connect(SpeedButtonAdd, &QPushButton::clicked, this, [this] {
    const QDate today = xToday();
    edit("LST02")->setText(QString());
    edit("LST10")->setText(QStringLiteral("%1").arg(today.year(), 4, 10, QLatin1Char('0')));
    edit("LST11")->setText(QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0')));
    edit("LST12")->setText(QStringLiteral("%1").arg(today.day(), 2, 10, QLatin1Char('0')));
    edit("LST13")->setText(QString());
    edit("LST14")->setText(QString());
    for (const char* f : {"LST15", "LST16", "LST17", "LST19"}) edit(f)->setText(QStringLiteral("0"));
    edit("LST18")->setText(QStringLiteral("10"));
    CheckBoxLST20->setChecked(false);
    // A new line has no record behind it. Without this the record of an earlier change would still
    // be remembered when the new line is saved.
    m_loaded.forget();
    enterEdit(kNew);
  });
  connect(SpeedButtonRep, &QPushButton::clicked, this, [this] {
    if (!m_lines.active() || m_lines.table().eof()) return;
    // Loaded again before editing starts, so that the fields and m_loaded describe the same record
    // at the same moment.
    loadLine();
    enterEdit(kChange);
  });
  connect(DBGrid1, &QTableView::doubleClicked, this, [this] {
    // Goes through the button, so a double click can do no more than the clerk's right to change
    // lines allows.
    if (browsing() && SpeedButtonRep->isEnabled()) SpeedButtonRep->click();
  });
  connect(SpeedButtonDel, &QPushButton::clicked, this, [this] { DeleteLine(); });
  connect(SpeedButtonSek, &QPushButton::clicked, this, [this] { PrintDocument(false); });
  connect(SpeedButtonGur, &QPushButton::clicked, this, [this] { PrintDocument(true); });
  connect(SpeedButtonSet, &QPushButton::clicked, this, [this] {
    TFormSGSet set(this);
    // A cancelled settings window leaves m_settings as it was.
    if (set.exec() == QDialog::Accepted) LoadSettings();
    takeFocusBack();
  });
  connect(BitBtnSaveOk, &QPushButton::clicked, this, [this] { SaveLine(); });
  connect(BitBtnSaveCancel, &QPushButton::clicked, this, [this] {
    // Browsing comes first; ShowLine then overwrites the typed values with those of the table.
    enterBrowse();
    ShowLine();
  });
  connect(BitBtnExit, &QPushButton::clicked, this, &QDialog::accept);
  // clicked is sent for the clerk's own clicks, not for setChecked, so filling the window from a
  // record does not recalculate the stored amounts.
  connect(CheckBoxLST20, &QCheckBox::clicked, this, [this] {
    if (GroupBoxEdit->isEnabled()) xEditLST18Exit();
  });
  connect(m_model, &xTableModel::currentRowChanged, this, [this] {
    // While a line is being edited, a change of the current row must not overwrite the typed
    // values.
    if (browsing()) ShowLine();
  });
  enterBrowse();
  resize(1000, 600);
}

TFormSGItem::~TFormSGItem() { closeTables(); }

// The model lets go of the table before the table is closed, as it would otherwise still refer to
// it. This runs from lastClose, from the destructor and after a failed opening, so it may run more
// than once.
void TFormSGItem::closeTables() {
  m_model->setTable(nullptr);
  xCloseQuietly({&m_lines, &m_partners});
}

QString TFormSGItem::state() const { return GroupBoxEdit->title(); }
bool TFormSGItem::browsing() const { return GroupBoxEdit->browsing(); }

void TFormSGItem::LoadSettings() {
  // Kept for printing as well: PrintDocument hands m_settings over with its request.
  m_settings = SGMainSettings::LoadForPrinting();
  edit("LST13")->setImeMode(xYes(m_settings.value(QStringLiteral("SGS_HANName"))) ? TxEdit::ImeMode::Hangul
                                                                                  : TxEdit::ImeMode::Alpha);
  edit("LST14")->setImeMode(xYes(m_settings.value(QStringLiteral("SGS_HANSpec"))) ? TxEdit::ImeMode::Hangul
                                                                                  : TxEdit::ImeMode::Alpha);
}

// Makes the partner's record current in m_partners and tells whether it was found. The record
// number from the caller is tried first, but counts only if that record is not deleted and still
// has the partner's key; otherwise the key is looked up by tag EJDOC01. PrintDocument relies on
// the position left here.
bool TFormSGItem::findPartner() {
  if (!m_partners.active()) return false;
  xbase::Table& t = m_partners.table();
  const uint32_t recno = property("PartnerRecNo").toUInt();
  // A missing property converts to 0, which is no record number, and a number beyond the table's
  // end is passed over too; both lead to the search by key.
  if (recno > 0 && recno <= t.recCount()) {
    t.goTo(recno);
    if (!t.eof() && !t.deleted() && xPadLeft(m_partners.fieldText(QStringLiteral("EJDOC01")), 10) == m_partnerKey)
      return true;
  }
  m_partners.setOrderByName(QStringLiteral("EJDOC01"));
  return m_partners.seek(m_partnerKey) && !t.eof() &&
         xPadLeft(m_partners.fieldText(QStringLiteral("EJDOC01")), 10) == m_partnerKey;
}

void TFormSGItem::firstShow() {
  xColorGridHeader(DBGrid1);
  LoadSettings();
  // The key is brought to 10 characters with blanks on the left, the form in which findPartner
  // compares EJDOC01: "123" becomes seven blanks and "123".
  m_partnerKey = xPadLeft(xTrim(property("PartnerKey").toString()), 10);
  setWindowTitle(windowTitle() + QStringLiteral(" - ") + xTrim(property("PartnerName").toString()));
  try {
    OpenEJDOCLST(xServerPath(), m_lines, true);
    // Read before SelectPartner puts the selection for this partner on the same table.
    xEditLastDoc->setText(SGItemStore::LastDocumentNumber(m_lines));
    OpenEJDOC(xServerPath(), m_partners, false);
    findPartner();
    SGItemStore(m_lines, m_partnerKey).SelectPartner();
  } catch (const std::exception& error) {
    // With both tables closed, the steps below still run: the model gets no table, and enterBrowse
    // disables adding, changing, deleting and printing.
    closeTables();
    xEngineErrorMessage(error);
  }
  m_model->setTable(m_lines.active() ? &m_lines.table() : nullptr, sgItemColumns());
  xLoadGridLayout(kSgItemKey, DBGrid1);
  colorColumns();
  enterBrowse();
}

void TFormSGItem::lastClose() {
  // Saved only when the lines were opened, so a failed start does not replace the stored layout,
  // and before closeTables takes the table away from the grid.
  if (m_lines.active()) xSaveGridLayout(kSgItemKey, DBGrid1);
  closeTables();
}

void TFormSGItem::colorColumns() {
  if (!m_lines.active()) return;
  // Within the partner's key range the order is the document number's.
  QString tag = m_lines.orderName();
  if (tag.compare(QLatin1String("LST01"), Qt::CaseInsensitive) == 0) tag = QStringLiteral("LST02");
  xColorOrderColumn(m_colors, m_model->columns(), tag);
  DBGrid1->viewport()->update();
}

// Fills the count and every field from the current line. It overwrites whatever the fields hold,
// so during an edit it is called only where a line is deliberately loaded again.
void TFormSGItem::ShowLine() {
  if (!m_lines.active()) {
    LabelCount->setText(QStringLiteral("0"));
    return;
  }
  SGItemStore store(m_lines, m_partnerKey);
  LabelCount->setText(QString::number(store.Count()));
  const TSGLine l = store.Read();
  edit("LST02")->setText(l.Number);
  edit("LST10")->setText(l.Year);
  edit("LST11")->setText(l.Month);
  edit("LST12")->setText(l.Day);
  edit("LST13")->setText(l.Item);
  edit("LST14")->setText(l.Spec);
  edit("LST15")->setText(QString::number(l.Price));
  edit("LST16")->setText(QString::number(l.Quantity));
  edit("LST17")->setText(QString::number(l.Supply));
  edit("LST18")->setText(QString::number(l.Rate));
  edit("LST19")->setText(QString::number(l.Vat));
  CheckBoxLST20->setChecked(l.Included);
}

void TFormSGItem::loadLine() {
  // The fields are filled first because the title passed to m_loaded takes the document number
  // from LST02's field.
  ShowLine();
  m_loaded.load(m_lines, QStringLiteral("문서 ") + xTrim(edit("LST02")->text()),
                {{QStringLiteral("LST02"), QStringLiteral("문서번호")},
                 {QStringLiteral("LST10"), QStringLiteral("년")},
                 {QStringLiteral("LST11"), QStringLiteral("월")},
                 {QStringLiteral("LST12"), QStringLiteral("일")},
                 {QStringLiteral("LST13"), QStringLiteral("품목")},
                 {QStringLiteral("LST14"), QStringLiteral("규격")},
                 {QStringLiteral("LST15"), QStringLiteral("단가")},
                 {QStringLiteral("LST16"), QStringLiteral("수량")},
                 {QStringLiteral("LST17"), QStringLiteral("공급가액")},
                 {QStringLiteral("LST18"), QStringLiteral("세율")},
                 {QStringLiteral("LST19"), QStringLiteral("세액")},
                 {QStringLiteral("LST20"), QStringLiteral("부가세포함")}},
                // A list mark or a counter is no change of what the window shows.
                xLoadedRecord::Compare::Titled);
}

// Ends any edit and sets the buttons anew from two conditions: the lines are open and the clerk
// has the right. The settings button depends on the right alone, so it stays usable when the
// tables could not be opened.
void TFormSGItem::enterBrowse() {
  GroupBoxEdit->browse();
  const bool open = m_lines.active();
  SpeedButtonAdd->setEnabled(open && xCanAdd());
  SpeedButtonRep->setEnabled(open && xCanRep());
  SpeedButtonDel->setEnabled(open && xCanDel());
  SpeedButtonSek->setEnabled(open && xCanPrt());
  SpeedButtonGur->setEnabled(open && xCanPrt());
  SpeedButtonSet->setEnabled(xCanSup());
  if (open) {
    // The rows are read again before the current one is matched, so that a line just added or
    // deleted is taken into account.
    m_model->refresh();
    m_model->syncCurrent();
  }
  DBGrid1->setFocus();
}

// The title given here is what state() returns until browsing begins again, and so decides between
// adding and changing in SaveLine.
void TFormSGItem::enterEdit(const QString& state) {
  GroupBoxEdit->enter(state, {edit("LST18")});
  TxEdit* number = edit("LST02");
  number->setFocus();
  number->selectAll();
}

// Passes the typed price, quantity, supply, rate and check box to SGLineAmounts, shows its
// messages and writes the results back. The rate is only read. In spite of its name it runs when
// LST15, LST16 or LST17 loses the focus, when the check box is clicked, and from SaveLine.
void TFormSGItem::xEditLST18Exit() {
  TSGLineAmountsIn in;
  in.Price = edit("LST15")->text();
  in.Quantity = edit("LST16")->text();
  in.Supply = edit("LST17")->text();
  in.Rate = edit("LST18")->text();
  in.Included = CheckBoxLST20->isChecked();
  const TSGLineAmountsOut out = SGLineAmounts(in);
  for (const QString& m : out.Messages) xMessage(m);
  edit("LST15")->setText(out.Price);
  edit("LST16")->setText(out.Quantity);
  edit("LST17")->setText(out.Supply);
  edit("LST19")->setText(out.Vat);
}

void TFormSGItem::SaveLine() {
  // Does nothing unless an edit is open on an open table.
  if (browsing() || !m_lines.active()) return;
  // F12 typed in an amount field leaves it as far as the amounts go.
  QWidget* focus = focusWidget();
  for (const char* f : {"LST15", "LST16", "LST17"})
    if (focus == edit(f)) xEditLST18Exit();
  // Taken from the fields after the calculation above, so the saved amounts are the ones on the
  // screen.
  TSGLine l;
  l.Number = edit("LST02")->text();
  l.Year = edit("LST10")->text();
  l.Month = edit("LST11")->text();
  l.Day = edit("LST12")->text();
  l.Item = edit("LST13")->text();
  l.Spec = edit("LST14")->text();
  l.Price = xTaxAmountOf(edit("LST15")->text());
  l.Quantity = xTaxAmountOf(edit("LST16")->text());
  l.Supply = xTaxAmountOf(edit("LST17")->text());
  l.Rate = xStrToInt(edit("LST18")->text());
  l.Vat = xTaxAmountOf(edit("LST19")->text());
  l.Included = CheckBoxLST20->isChecked();
  SGItemStore store(m_lines, m_partnerKey);
  SGItemStore::Result r = SGItemStore::Result::Done;
  // Changed by the last function passed below, which turns a change into a new line; the saving
  // function refers to the variable itself and therefore sees the new value.
  bool append = state() == kNew;
  // A line another PC deleted or changed: the loaded record's answer; the
  // entry stays with what was typed unless the clerk loads the line again.
  const bool ran = xSaveLoadedRecord(
      m_loaded,
      [&](bool) {
        // The outcome leaves through r, because the function has to return an xSaveAnswer. A new
        // line is saved without a loaded record to compare with.
        r = store.Save(append, l, append ? nullptr : &m_loaded);
        return xSaveAnswer{};
      },
      [this] {
        try {
          // Goes back to the record by its number, as the table may stand elsewhere by now, and
          // loads it again; this replaces what was typed.
          m_lines.table().goTo(m_loaded.recNo());
          loadLine();
        } catch (const std::exception& error) {
          xEngineErrorMessage(error);
        }
      },
      [&] { append = true; });
  // Nothing was saved, so the edit stays open. r still says Done here and must not be read as
  // success.
  if (!ran) {
    takeFocusBack();
    return;
  }
  // The edit stays open with the typed values, so the clerk can correct the refused text.
  if (r == SGItemStore::Result::Refused) {
    xMessage(TxEdit::refusedTextMessage(store.RefusedText()));
    takeFocusBack();
    return;
  }
  if (r == SGItemStore::Result::BlankItem) {
    xMessage(SGItemStore::BlankItemMessage());
    takeFocusBack();
    // After takeFocusBack, so that the cursor ends in the empty item field.
    edit("LST13")->setFocus();
    return;
  }
  // Unlike the two cases above, this one goes on to browsing: the line is no longer there to be
  // edited.
  if (r == SGItemStore::Result::Gone) xMessage(SGItemStore::GoneMessage());
  enterBrowse();
  ShowLine();
  takeFocusBack();
}

void TFormSGItem::DeleteLine() {
  // The button's state stands for both the right to delete and the window's state, so a call that
  // does not come from the button obeys them too.
  if (!m_lines.active() || !SpeedButtonDel->isEnabled()) return;
  SGItemStore store(m_lines, m_partnerKey);
  // Both tests are needed to cover a table standing past its last record and a partner without
  // lines.
  if (m_lines.table().eof() || store.Count() == 0) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    takeFocusBack();
    return;
  }
  if (!xMessageYN(QStringLiteral("확실히 삭제하겠습니까?"))) {
    takeFocusBack();
    return;
  }
  // The title shows the deletion while it runs; enterBrowse below takes it off, also after an
  // error, since the exception is caught here.
  GroupBoxEdit->setTitle(kDelete);
  try {
    if (store.Delete() == SGItemStore::Result::Gone) xMessage(SGItemStore::GoneMessage());
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  enterBrowse();
  ShowLine();
  takeFocusBack();
}

// Asks for the document, finds the partner and passes both tables to xSGPrintDocument. statement
// selects the transaction statement (F8) instead of the tax invoice (F7).
void TFormSGItem::PrintDocument(bool statement) {
  if (!m_lines.active()) return;
  // At the end of the table there is no line to take a number from, so the prompt starts empty.
  const QString preset = m_lines.table().eof() ? QString() : m_lines.fieldText(QStringLiteral("LST02"));
  TFormKVScope41 prompt(preset, this);
  prompt.exec();
  takeFocusBack();
  if (!prompt.Confirmed) return;
  TSGPrintRequest r;
  r.Statement = statement;
  r.Number = prompt.DocName;
  r.Date = prompt.DocDate;
  r.Kind = prompt.DocType;
  r.PartnerKey = m_partnerKey;
  r.Settings = m_settings;
  bool partner = false;
  try {
    // Searched again for each print, because the partner may have been deleted on another computer
    // since the window opened.
    partner = findPartner();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
    return;
  }
  // A missing partner stops the print only when a number was entered; a blank number goes on to
  // xSGPrintDocument even without a partner.
  if (!partner && !xIsBlank(r.Number)) {
    xMessage(QStringLiteral("업체자료가 없습니다.\r\r다른 컴퓨터에서 삭제되었는지 확인 후 다시 작업바랍니다."));
    return;
  }
  xSGPrintDocument(r, m_partners, m_lines);
  // The print was given m_lines itself, so the grid and the fields are matched to the table's
  // current record afterwards.
  m_model->refresh();
  m_model->syncCurrent();
  ShowLine();
  takeFocusBack();
}

// Brings the window to the front after a message or dialog. The grid gets the focus only while
// browsing; during an edit the cursor is not moved.
void TFormSGItem::takeFocusBack() {
  activateWindow();
  if (browsing()) DBGrid1->setFocus();
}

bool TFormSGItem::eventFilter(QObject* watched, QEvent* e) {
  // Recalculates when one of the three amount fields is left during an edit. Qt also sends
  // FocusOut when the whole window loses activation, so the calculation may run again on its own
  // results. The event is not consumed and goes on to TxOrderDialog.
  if (e->type() == QEvent::FocusOut && GroupBoxEdit->isEnabled()) {
    for (const char* f : {"LST15", "LST16", "LST17"})
      if (watched == edit(f)) {
        xEditLST18Exit();
        break;
      }
  }
  return TxOrderDialog::eventFilter(watched, e);
}

void TFormSGItem::keyPressEvent(QKeyEvent* e) {
  // F12 and Esc change meaning with the state: both close the window while browsing, but save or
  // cancel the entry during an edit. Esc is handled here before QDialog sees it, as QDialog would
  // close the window and lose the entry.
  if (xPressKeyButton(e, {{Qt::Key_F2, SpeedButtonAdd},
                          {Qt::Key_F3, SpeedButtonRep},
                          {Qt::Key_F4, SpeedButtonDel},
                          {Qt::Key_F7, SpeedButtonSek},
                          {Qt::Key_F8, SpeedButtonGur},
                          {Qt::Key_F12, browsing() ? BitBtnExit : BitBtnSaveOk},
                          {Qt::Key_Escape, browsing() ? BitBtnExit : BitBtnSaveCancel}}))
    return;
  QDialog::keyPressEvent(e);
}

#include "moc_uSGItem.cpp"
