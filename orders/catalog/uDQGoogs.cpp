/*
 * Keeps the product table DQG.DBF: plain functions read, check and store one row, and a screen on
 * top lists the rows and edits them. The first show opens the table and hands it to the grid's
 * model; from then on the table's current record is the state shared by grid, edit fields, sort
 * and print. Add or Change opens the fields, and Save sends them through fieldsRow and
 * xStoreProduct, which does the duplicate check and the write under one lock. Print and import
 * first take the table from the model, and reshow gives it back.
 */
#include "catalog/uDQGoogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "excel/uDBF2Excel.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "tables/uLibDQ.h"
#include "tables/xTableModel.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "catalog/uDQGimport.h"
#include "catalog/uDQGoodsSort.h"
#include "catalog/uDQPrt10.h"
#include "widgets/uFontChange.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "catalog/xCatalogFrame.h"
#include "grids/xGridSupport.h"

namespace {

// One key names the saved grid layout, the sort tag, the window position and the Excel export, so
// changing it leaves settings stored under the old name unread.
const QString kLayoutKey = QStringLiteral("DQGoodsx2");
const QString kDqGoogsAmountMask = QStringLiteral("9,999,999");
const QString kGeneral = QStringLiteral("일반");

// The grid's columns; the column of each tag position is coloured when that
// tag is active.
QList<xGridColumn> gridColumns() {
  // The order of the pairs is the order of the columns, and columnOfTag counts on it: DQG01 is
  // column 0, DQG02 column 1 and DQG09, the first field of tag 3, column 8.
  const char* pairs[][2] = {{"DQG01", "약명"},     {"DQG02", "제품명"},   {"DQG03", "제품단가"}, {"DQG11", "이벤트가"},
                            {"DQG06", "회원가/1"}, {"DQG07", "회원가/2"}, {"DQG08", "회원가/3"}, {"DQG04", "참고사항"},
                            {"DQG09", "표시순서"}, {"DQG10", "메뉴판"},   {"DQG05", "제품구분"}};
  QList<xGridColumn> out;
  for (const auto& p : pairs) {
    xGridColumn c;
    c.field = QLatin1String(p[0]);
    c.title = QString::fromUtf8(p[1]);
    out << c;
  }
  return out;
}
int columnOfTag(int tag) { return tag == 1 ? 0 : tag == 2 ? 1 : tag == 3 ? 8 : -1; }

QString dqGoogsAmountText(xDataSet& ds, const char* field) {
  return QString::number(std::llround(ds.table().number(field)));
}

}  // namespace

// ---- the rules of a product row -----------------------------------------------------------------

QStringList xProductKinds() {
  // The general kind must stay first: Add picks index 0, and showRow falls back to index 0 for a
  // kind it does not find.
  return {kGeneral, QStringLiteral("적용"), QStringLiteral("쿠폰"), QStringLiteral("실적"), QStringLiteral("무료")};
}

QString xProductKindStored(const QString& shown) {
  const QString k = shown.trimmed();
  return k == kGeneral ? QString() : k;
}

QString xProductKindShown(const QString& stored) {
  const QString k = stored.trimmed();
  return k.isEmpty() ? kGeneral : k;
}

QString xDuplicateProductCodeMessage() {
  return QStringLiteral("이미 존재하는 제품약명입니다.\r제품약명은 중복해서 입력이 불가능합니다.");
}

TDQGoodsRow xReadProduct(xDataSet& dqg) {
  TDQGoodsRow r;
  auto f = [&](const char* name) { return dqg.fieldText(QLatin1String(name)); };
  r.Code = f("DQG01").trimmed();
  r.Name = f("DQG02").trimmed();
  r.Price = dqGoogsAmountText(dqg, "DQG03");
  r.Event = dqGoogsAmountText(dqg, "DQG11");
  r.Member1 = dqGoogsAmountText(dqg, "DQG06");
  r.Member2 = dqGoogsAmountText(dqg, "DQG07");
  r.Member3 = dqGoogsAmountText(dqg, "DQG08");
  r.Notes = f("DQG04").trimmed();
  r.Order = f("DQG09");
  r.MenuFlag = f("DQG10");
  r.Kind = xProductKindShown(f("DQG05"));
  return r;
}

bool xProductCodeTaken(xDataSet& dqg, const QString& code, uint32_t except) {
  // The key is built to the field's full width: "a1" becomes "A1" and then "A1" with two blanks.
  // Without the padding, the comparison in the loop would not match a code shorter than four
  // bytes.
  const QString key = xPadRight(xCopyBytes(code.trimmed().toUpper(), 1, 4), 4);
  if (key.trimmed().isEmpty()) return false;
  // Restores order and record when it goes out of scope, on each return below, so it has to exist
  // before the order is switched.
  xDataSetState keep(dqg);
  dqg.setOrderByName(QStringLiteral("DQG01"));
  xbase::Table& t = dqg.table();
  // Rows with the same code stand next to each other in this order, so the walk goes on past
  // deleted rows and the excepted one. It stops at the first other code, or at once when the seek
  // found nothing.
  for (dqg.seek(key); !t.eof(); t.skip()) {
    if (xPadRight(dqg.fieldText(QStringLiteral("DQG01")), 4) != key) break;
    if (!t.deleted() && t.recNo() != except) return true;
  }
  return false;
}

void xWriteProduct(xDataSet& dqg, const TDQGoodsRow& row) {
  xbase::Table& t = dqg.table();
  // Cuts by bytes, not characters: the 16 bytes of a name hold eight Hangul syllables or sixteen
  // Latin letters.
  auto put = [&](const char* field, const QString& text, int bytes) {
    dqg.setFieldText(QLatin1String(field), xCopyBytes(text, 1, bytes));
  };
  put("DQG01", row.Code.trimmed().toUpper(), 4);
  put("DQG02", row.Name, 16);
  t.replace("DQG03", xStrToInt(row.Price));
  t.replace("DQG11", xStrToInt(row.Event));
  t.replace("DQG06", xStrToInt(row.Member1));
  t.replace("DQG07", xStrToInt(row.Member2));
  t.replace("DQG08", xStrToInt(row.Member3));
  put("DQG04", row.Notes, 38);
  put("DQG09", row.Order, 3);
  put("DQG10", row.MenuFlag, 1);
  // Four bytes hold two Hangul syllables in CP949, the length of each kind in xProductKinds; the
  // general kind goes in as empty text.
  put("DQG05", xProductKindStored(row.Kind), 4);
}

TDQGoodsStore xStoreProduct(xDataSet& dqg, const TDQGoodsRow& row, bool adding, xLoadedRecord* loaded) {
  xbase::Table& t = dqg.table();
  const bool checked = !adding && loaded && loaded->loaded();
  // The record that may keep its own code. Changing record 7 and leaving its code A1 gives current
  // 7, so the check passes over it; the same A1 in live record 9 is refused. A new product has no
  // record yet, and 0 excludes none.
  const uint32_t current = adding || t.eof() ? 0 : checked ? loaded->recNo() : t.recNo();
  xAppendLock lock(t);
  // The row loaded is written only while it is live and as loaded; the
  // check's lock stays for the write.
  if (checked && loaded->check(dqg) != xLoadedRecord::State::Same) return TDQGoodsStore::Elsewhere;
  if (xProductCodeTaken(dqg, row.Code, current)) {
    // A refused code leaves nothing to write, so the lock that the check above left on the row is
    // given back here.
    if (checked) loaded->release();
    return TDQGoodsStore::DuplicateCode;
  }
  xLockedWrite(t, adding ? xWriteTo::NewRecord : xWriteTo::Current, [&] { xWriteProduct(dqg, row); });
  return TDQGoodsStore::Stored;
}

// ---- the screen ---------------------------------------------------------------------------------

TFormDQGoods::TFormDQGoods(QWidget* parent) : TxCatalogScreen(parent, m_dqg) {
  // The base constructor receives m_dqg before that member is constructed; this works because the
  // base merely binds a reference and does not use the data set there.
  setObjectName(QStringLiteral("FormDQGoods"));
  setWindowTitle(QStringLiteral(" 제품정보등록"));
  setFont(xFormFont(12));
  const xListGrid list = xMakeListGrid(this, kLayoutKey);
  Grid = list.grid;
  Model = list.model;
  m_colors = list.colors;
  // The pop-up of this grid has four items.
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // Drops the handlers connected to this signal so far, so that one menu opens and not two. It
  // must run before the connect below, which it would otherwise undo.
  Grid->disconnect(SIGNAL(customContextMenuRequested(QPoint)));
  PopupMenu = new QMenu(this);
  PopupMenu->addAction(QStringLiteral("&1. 엑셀로 저장하기 - 화면에 보이는 자료를 엑셀파일로 저장합니다"), this,
                       [this] { ExportExcel(); });
  PopupMenu->addAction(QStringLiteral("&2. 엑셀을 붙여넣기 - 외부의 엑셀파일을 불러옵니다"), this,
                       [this] { ImportExcel(); });
  PopupMenu->addAction(QStringLiteral("&3. 폰트지정 - 화면에 보이는  목록의 글씨체와 크기를 변경합니다"), this,
                       [this] { xChangeGridFont(Grid); });
  PopupMenu->addAction(QStringLiteral("&4. 셀순서 초기화 - 이 버튼을 누르고 다시 실행하면 설정한 셀순서가 무시됩니다"),
                       this, [] { xResetGridLayout(kLayoutKey); });
  connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    if (m_mode == Mode::Viewing) PopupMenu->exec(Grid->viewport()->mapToGlobal(p));
  });

  // A field has either a mask or a byte limit: with a mask the bytes argument is not used, which
  // is why masked fields pass 0.
  auto edit = [this](const char* name, int bytes, TxEdit::ImeMode ime, const QString& mask = QString()) {
    auto* e = new TxEdit(this);
    e->setObjectName(QLatin1String(name));
    if (!mask.isEmpty())
      e->setTextFormat(mask);
    else
      e->setMaxLength(bytes);
    e->setImeMode(ime);
    return e;
  };
  EditCode = edit("EditCode", 4, TxEdit::ImeMode::Alpha);
  EditCode->setCharCase(TxEdit::CharCase::Upper);
  EditName = edit("EditName", 16, TxEdit::ImeMode::Hangul);
  EditPrice = edit("EditPrice", 0, TxEdit::ImeMode::Alpha, kDqGoogsAmountMask);
  EditEvent = edit("EditEvent", 0, TxEdit::ImeMode::Alpha, kDqGoogsAmountMask);
  for (int i = 0; i < 3; ++i)
    EditMember[i] = edit(QStringLiteral("EditMember%1").arg(i + 1).toLatin1().constData(), 0, TxEdit::ImeMode::Alpha,
                         kDqGoogsAmountMask);
  EditNotes = edit("EditNotes", 38, TxEdit::ImeMode::Hangul);
  EditOrder = edit("EditOrder", 0, TxEdit::ImeMode::Alpha, QStringLiteral("999"));
  EditOrder->setToolTip(
      QStringLiteral("001,002...999 형식으로 입력하십시오.\r메뉴판에는 최대 99개의 제품까지 표시 가능합니다."));
  ComboKind = new QComboBox(this);
  ComboKind->setObjectName(QStringLiteral("ComboKind"));
  ComboKind->addItems(xProductKinds());
  ComboKind->installEventFilter(this);
  CheckExclude = new QCheckBox(QStringLiteral("메뉴판에서 제외(X)시킵니다."), this);
  CheckExclude->setObjectName(QStringLiteral("CheckExclude"));
  CheckExclude->installEventFilter(this);


  GroupEdit = new QGroupBox(QStringLiteral("자료조회"), this);
  auto* fields = new QGridLayout(GroupEdit);
  int r = 0;
  // Captures r by reference, so each call takes the next grid row. Adding a widget to this layout
  // also makes it a child of GroupEdit, which is how setMode can lock the fields by disabling the
  // group.
  auto row = [&](const char* label, QWidget* w) {
    fields->addWidget(new QLabel(QString::fromUtf8(label), GroupEdit), r, 0);
    fields->addWidget(w, r++, 1);
  };
  row("제품약명", EditCode);
  row("제 품 명", EditName);
  row("제품단가", EditPrice);
  row("이벤트가", EditEvent);
  row("회원가/1", EditMember[0]);
  row("회원가/2", EditMember[1]);
  row("회원가/3", EditMember[2]);
  row("참고사항", EditNotes);
  row("표시순서", EditOrder);
  fields->addWidget(new QLabel(QStringLiteral("001,002...999 형식으로 입력하십시오.\n메뉴판에는 최대 99개의 제품까지 "
                                              "표시 가능합니다."),
                               GroupEdit),
                    r++, 1);
  fields->addWidget(CheckExclude, r++, 1);
  row("제품구분", ComboKind);
  auto* help = new QLabel(QStringLiteral("일반 - 할인 안되는 제품으로 할인율 적용을 받지않습니다.\n"
                                         "적용 - 할인율 적용을 받아 판매금액에서 공제받습니다.\n"
                                         "쿠폰 - 쿠폰을 모으면 판매총액에서 제품단가만큼 공제합니다.\n"
                                         "       ( 예: 쿠폰 5장을 모아오면 5,000원이 할인 )\n"
                                         "       ( 예: 쿠폰 10장을 모아오면 피자한판이 공짜 )\n"
                                         "실적 - 실적서비스(마일리지)\n"
                                         "       누적금액이 얼마 이상이면 사은품을 \n"
                                         "       제공하며 총 누적금액에서 제품단가만큼 공제됩니다.  \n"
                                         "무료 - 무료서비스는 제품단가를 0으로 처리합니다."),
                          this);

  LabelPosition = new QLabel(this);
  auto* right = new QVBoxLayout;
  right->addWidget(GroupEdit);
  right->addWidget(help);
  right->addStretch();
  const xCatalogFrame frame{
      this, &m_dqg, Model, Grid, LabelPosition, [this] { return m_mode == Mode::Viewing; }, [this] { showRow(); }};
  // Creates the buttons and fills the member pointers; the calls after it read these pointers, so
  // they must not come first.
  xCatalogLayout(frame, right, 3, 2,
                 {{&ButtonAdd, "신규입력[F2]", [this] { Add(); }},
                  {&ButtonChange, "자료수정[F3]", [this] { Change(); }},
                  {&ButtonDelete, "자료삭제[F4]", [this] { Delete(); }},
                  {&ButtonSort, "정렬[F6]", [this] { Sort(); }},
                  {&ButtonPrint, "보고서[F9]", [this] { Print(); }},
                  {&ButtonSave, "자료저장[F12]", [this] { Save(); }},
                  {&ButtonCancel, "저장취소[Esc]", [this] { Abandon(); }},
                  {&ButtonClose, "작업완료[Esc]", [this] { close(); }}});
  resize(1180, 640);
  xCatalogFollowGrid(frame, ButtonChange, [this] { Change(); });
  setViewKeys({{Qt::Key_F2, ButtonAdd},
               {Qt::Key_F3, ButtonChange},
               {Qt::Key_F4, ButtonDelete},
               {Qt::Key_F6, ButtonSort},
               {Qt::Key_F9, ButtonPrint}});
}

// m_dqg is destroyed right after this body, while the model can outlive it, so the model has to
// let go of the table here.
TFormDQGoods::~TFormDQGoods() { Model->setTable(nullptr); }

QList<TxEdit*> TFormDQGoods::edits() const {
  return {EditCode, EditName, EditPrice, EditEvent, EditMember[0], EditMember[1], EditMember[2], EditNotes, EditOrder};
}

void TFormDQGoods::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Runs once per opening: a later show of the open screen returns here, while closeEvent clears
  // m_opened so that the next show opens the table again.
  if (!xCatalogFirstShow(this, m_opened)) return;
  try {
    OpenDQGTable(xServerPath(), m_dqg, true);
    const int tag = xStrToInt(xReadString(kLayoutKey, QStringLiteral("SORT"), QStringLiteral("1")));
    // A missing or damaged setting must not select a tag outside 1 to 3; a stored "7", for
    // example, falls back to the code order.
    m_dqg.setOrder(tag >= 1 && tag <= 3 ? tag : 1);
    Model->setTable(&m_dqg.table(), gridColumns());
    Model->followView(Grid);
    m_dqg.table().goBottom();
    Model->syncCurrent();
  } catch (const std::exception& err) {
    // The model goes first, so it does not point at a closed table. The rest of the method still
    // runs: with the data set inactive, setMode leaves the buttons for add, change, delete, sort
    // and print disabled, and showRow shows blanks.
    Model->setTable(nullptr);
    m_dqg.close();
    xEngineErrorMessage(err);
  }
  setMode(Mode::Viewing);
  xLoadGridLayout(kLayoutKey, Grid);
  colorColumns();
  showRow();
  xReadPosition(this, kLayoutKey, 100, 2);
}

void TFormDQGoods::keepSettings() {
  if (!m_dqg.active()) return;
  xWriteString(kLayoutKey, QStringLiteral("SORT"), QString::number(m_dqg.order()));
  xWritePosition(this, kLayoutKey, y(), x());
  xSaveGridLayout(kLayoutKey, Grid);
}

void TFormDQGoods::colorColumns() {
  m_colors->clearColors();
  const int active = m_dqg.active() ? columnOfTag(m_dqg.order()) : -1;
  for (int c = 0; c < Model->columnCount(); ++c)
    m_colors->setColumnColor(c, c == active ? QColor(Qt::yellow) : QColor(Qt::white));
  Grid->viewport()->update();
}

void TFormDQGoods::showRow() {
  // Stays empty at end of file or without a table, which clears the fields and shows the general
  // kind.
  TDQGoodsRow r;
  if (m_dqg.active() && !m_dqg.table().eof()) r = xReadProduct(m_dqg);
  EditCode->setText(r.Code);
  EditName->setText(r.Name);
  EditPrice->setText(r.Price);
  EditEvent->setText(r.Event);
  EditMember[0]->setText(r.Member1);
  EditMember[1]->setText(r.Member2);
  EditMember[2]->setText(r.Member3);
  EditNotes->setText(r.Notes);
  EditOrder->setText(r.Order);
  ComboKind->setCurrentIndex(qMax(0, ComboKind->findText(xProductKindShown(r.Kind))));
  CheckExclude->setChecked(r.MenuFlag == QLatin1String("X"));
  // The row's place in the active order " / " the record count.
  if (m_dqg.active())
    LabelPosition->setText(QStringLiteral("%1 / %2").arg(Model->currentPosition()).arg(m_dqg.table().recCount()));
}

void TFormDQGoods::setMode(Mode m) {
  m_mode = m;
  const bool viewing = m == Mode::Viewing;
  GroupEdit->setTitle(xCatalogModeCaption(m == Mode::Adding, m == Mode::Changing));
  // Has to come before xCatalogModeButtons at the end, because Qt ignores setFocus on a disabled
  // widget and EditCode sits inside this group.
  GroupEdit->setEnabled(!viewing);
  const QColor grey(235, 235, 235);
  for (TxEdit* e : edits()) e->setColor(viewing ? grey : QColor(Qt::white));
  const bool open = m_dqg.active();
  // While a product is being edited the grid is locked, so the user cannot move the current record
  // away from the one being changed.
  Grid->setEnabled(viewing);
  // Each of these buttons needs viewing mode and an open table; add, change, delete and print also
  // need the user's right. The methods behind them test the button's state, so this is where the
  // rights take effect.
  ButtonAdd->setEnabled(viewing && open && xCanAdd());
  ButtonChange->setEnabled(viewing && open && xCanRep());
  ButtonDelete->setEnabled(viewing && open && xCanDel());
  ButtonSort->setEnabled(viewing && open);
  ButtonPrint->setEnabled(viewing && open && xCanPrt());
  xCatalogModeButtons(viewing, ButtonSave, ButtonClose, ButtonCancel, true, Grid, EditCode);
}

void TFormDQGoods::Add() {
  if (!ButtonAdd->isEnabled()) return;
  // Only the fields are reset; the table keeps its current record, so Abandon can show that
  // product again. The four blanks are trimmed by fieldsRow, and a code left blank passes the
  // duplicate check.
  EditCode->setText(QStringLiteral("    "));
  EditName->setText(QString());
  EditNotes->setText(QString());
  for (TxEdit* e : {EditPrice, EditEvent, EditMember[0], EditMember[1], EditMember[2]}) e->setText(QStringLiteral("0"));
  EditOrder->setText(QStringLiteral("001"));
  ComboKind->setCurrentIndex(0);
  CheckExclude->setChecked(false);
  setMode(Mode::Adding);
}

TDQGoodsRow TFormDQGoods::fieldsRow() const {
  TDQGoodsRow r;
  r.Code = EditCode->text().trimmed().toUpper();
  r.Name = EditName->text();
  r.Price = EditPrice->text();
  r.Event = EditEvent->text();
  r.Member1 = EditMember[0]->text();
  r.Member2 = EditMember[1]->text();
  r.Member3 = EditMember[2]->text();
  r.Notes = EditNotes->text();
  r.Order = EditOrder->text();
  r.MenuFlag = CheckExclude->isChecked() ? QStringLiteral("X") : QStringLiteral("_");
  r.Kind = ComboKind->currentText();
  return r;
}

bool TFormDQGoods::Save() {
  return saveEntry([this](xLoadedRecord* loaded) {
    switch (xStoreProduct(m_dqg, fieldsRow(), loaded == nullptr, loaded)) {
      case TDQGoodsStore::Stored:
        return true;
      case TDQGoodsStore::Elsewhere:
        return false;
      case TDQGoodsStore::DuplicateCode:
        break;
    }
    // After the message the cursor goes back to the selected code, and the false result leaves the
    // entry open with the typed values intact.
    xMessage(xDuplicateProductCodeMessage());
    EditCode->setFocus();
    EditCode->selectAll();
    return false;
  });
}

QString TFormDQGoods::shownName() const {
  return QStringLiteral("제품 ") + xTrim(m_dqg.fieldText(QStringLiteral("DQG01"))) + QLatin1Char(' ') +
         xTrim(m_dqg.fieldText(QStringLiteral("DQG02")));
}

xLoadedRecord::Titles TFormDQGoods::shownTitles() const {
  // Lists the same eleven fields that xWriteProduct writes; a field added there belongs here as
  // well.
  return {{QStringLiteral("DQG01"), QStringLiteral("제품코드")}, {QStringLiteral("DQG02"), QStringLiteral("제품명")},
          {QStringLiteral("DQG03"), QStringLiteral("판매가")},   {QStringLiteral("DQG11"), QStringLiteral("행사가")},
          {QStringLiteral("DQG06"), QStringLiteral("회원가1")},  {QStringLiteral("DQG07"), QStringLiteral("회원가2")},
          {QStringLiteral("DQG08"), QStringLiteral("회원가3")},  {QStringLiteral("DQG04"), QStringLiteral("비고")},
          {QStringLiteral("DQG09"), QStringLiteral("순서")},     {QStringLiteral("DQG10"), QStringLiteral("메뉴판")},
          {QStringLiteral("DQG05"), QStringLiteral("분류")}};
}

QString TFormDQGoods::deleteQuestion() const {
  return m_dqg.fieldText(QStringLiteral("DQG01")) + QStringLiteral(" / ") + m_dqg.fieldText(QStringLiteral("DQG02")) +
         QStringLiteral("\r\r확실히 삭제하겠습니까?");
}

void TFormDQGoods::reshow() {
  // Remembered before setTable, which may move the record. DBF records count from 1, so 0 can
  // stand for end of file.
  const uint32_t at = m_dqg.table().eof() ? 0 : m_dqg.table().recNo();
  Model->setTable(&m_dqg.table(), gridColumns());
  if (at) m_dqg.table().goTo(at);
  Model->syncCurrent();
  colorColumns();
  showRow();
}

void TFormDQGoods::Sort() {
  if (!ButtonSort->isEnabled()) return;
  {
    TFormDQGoodsSort sort(m_dqg, this);
    sort.exec();
  }
  reshow();
}

void TFormDQGoods::Print() {
  if (!ButtonPrint->isEnabled()) return;
  xbase::Table& t = m_dqg.table();
  const uint32_t at = t.eof() ? 0 : t.recNo();
  // The report runs on the same table object, so the grid's model is detached until reshow
  // attaches it again.
  Model->setTable(nullptr);
  TDQPrt10 prt;
  prt.Table = &t;
  prt.RangeFree = true;
  prt.Execute(QStringLiteral("제 품 목 록"));
  // Back to the product shown before the print, ahead of reshow, which keeps whatever record is
  // current when it starts.
  if (at) t.goTo(at);
  reshow();
}

void TFormDQGoods::ExportExcel() {
  if (!m_dqg.active() || m_mode != Mode::Viewing) return;
  TFormDBF2Excel f(this);
  f.SourceKind = QStringLiteral("DBF");
  f.ExportName = kLayoutKey;
  f.SourceTable = &m_dqg.table();
  f.FieldList = {
      {QStringLiteral("DQG01"), QStringLiteral("약명")},     {QStringLiteral("DQG02"), QStringLiteral("제품명")},
      {QStringLiteral("DQG03"), QStringLiteral("제품단가")}, {QStringLiteral("DQG11"), QStringLiteral("이벤트가")},
      {QStringLiteral("DQG06"), QStringLiteral("회원가1")},  {QStringLiteral("DQG07"), QStringLiteral("회원가2")},
      {QStringLiteral("DQG08"), QStringLiteral("회원가3")},  {QStringLiteral("DQG04"), QStringLiteral("참고사항")},
      {QStringLiteral("DQG09"), QStringLiteral("표시순서")}, {QStringLiteral("DQG10"), QStringLiteral("메뉴판")},
      {QStringLiteral("DQG05"), QStringLiteral("제품구분")}};
  f.exec();
}

void TFormDQGoods::ImportExcel() {
  if (!m_dqg.active() || m_mode != Mode::Viewing) return;
  // The grid does not follow the table while rows are written.
  Model->setTable(nullptr);
  {
    TDQGimport import;
    import.Table = &m_dqg;
    import.Execute(this);
  }
  if (!m_dqg.active()) {
    setMode(Mode::Viewing);
    return;
  }
  // reshow keeps the current record, so this line decides that the screen ends up on the last
  // product of the active order.
  m_dqg.table().goBottom();
  reshow();
}

bool TFormDQGoods::eventFilter(QObject* o, QEvent* e) {
  // Enter in the kind box and in the check box moves to the next control.
  if ((o == ComboKind || o == CheckExclude) && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      focusNextChild();
      // The key is used up here, so neither the combo box nor the check box acts on it.
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

void RegisterProductScreens() {
  if (!xScreenRegistered(QStringLiteral("TFormDQGoods")))
    xRegisterScreen(QStringLiteral("TFormDQGoods"), [](QWidget* owner) { return new TFormDQGoods(owner); });
}

#include "moc_uDQGoogs.cpp"
