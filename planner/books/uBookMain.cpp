/*
 * Runs the bank, loan and card books on one screen class: a fixed configuration per book supplies
 * the fields, columns, captions and keys, and the constructor builds the widgets from it. Showing
 * the form opens the book table, hooks it to the grid model and enters browsing, where the entry
 * boxes follow the grid's current row. The caption of the group box is the mode; it decides
 * whether the boxes may be refilled and what some keys do. Adding and changing switch to entry
 * mode, gather the boxes into an entry, store it and return to browsing. Closing detaches the
 * model before the table is closed, and the next showing opens the book afresh.
 */
#include "books/uBookMain.h"

#include "tables/xShownRow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "books/uBookParts.h"
#include "books/uKVBankimport.h"
#include "books/uKVPrt93.h"
#include "books/xKVScope91.h"
#include "calendar/uKVCalendar.h"
#include "excel/uDBF2Excel.h"
#include "lists/xTable.h"
#include "screenkit/xPlannerUi.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "tables/uKVEvent.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xMaskWide.h"
#include "text/xText.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xSaveAsking.h"

namespace bookparts {

// The text stored in a field at its full width (trailing blanks kept).
xLoadedRecord::Titles titlesOf(const QList<TBookBox>& boxes) {
  // Pairs each box's field with its label, freed of stars and blanks, so "*적    요" becomes "적요".
  // LoadCurrentRow hands these names to the loaded record.
  xLoadedRecord::Titles titles;
  for (const TBookBox& b : boxes)
    titles.emplace_back(QString::fromLatin1(b.field),
                        QString(b.label).remove(QLatin1Char('*')).remove(QLatin1Char(' ')));
  // The memo is not in the box list, so its field has to be added by hand.
  titles.emplace_back(QStringLiteral("KVB09"), QStringLiteral("메모"));
  return titles;
}

// Decodes the stored bytes from CP949, the Korean code page. DeleteEntry uses it to name the row
// in its question straight from the table, not from the boxes.
QString rawText(xDataSet& ds, const char* field) {
  xbase::Table& t = ds.table();
  return xFromCP949(QByteArray::fromStdString(t.rawField(t.fieldIndex(field))));
}

// Takes the group commas out again, so "1,234,567" becomes "1234567". Other characters inside the
// text stay as typed.
QString amountDigits(const TxEdit* e) { return e->text().remove(QLatin1Char(',')).trimmed(); }

// Builds one entry box from its configuration. Date and month boxes are shaped by their mask
// alone; the configured maxLength is applied here to amounts and texts.
TxEdit* makeBox(const TBookBox& b, QWidget* parent) {
  auto* e = new TxEdit(parent);
  e->setObjectName(QStringLiteral("xEdit") + QString::fromLatin1(b.field));
  switch (b.kind) {
    case TBookBox::Date:
      e->setTextFormat(kDateMask);
      break;
    case TBookBox::Month:
      e->setTextFormat(QStringLiteral("9999.99"));
      break;
    case TBookBox::Amount:
      e->setTextFormat(b.format.isEmpty() ? QStringLiteral("999,999,999") : b.format);
      // 11 is the length of the default mask 999,999,999 with its commas. A longer mask needs its
      // own maxLength, as the loan amount 9,999,999,999 has with 13.
      e->setMaxLength(b.maxLength > 0 ? b.maxLength : 11);
      break;
    case TBookBox::Text:
      if (b.maxLength > 0) e->setMaxLength(b.maxLength);
      break;
  }
  return e;
}

// The master's account field (KVG01, KVL01, KVD01).
const char* masterName(TBookKind kind) {
  switch (kind) {
    case TBookKind::Bank:
      return "KVG01";
    case TBookKind::Lent:
      return "KVL01";
    // The card kind leaves the switch for the return below, so there is a value on every path.
    case TBookKind::Card:
      break;
  }
  return "KVD01";
}

void paintForm(QWidget* w) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, xPlannerFormColour());
  w->setPalette(p);
}

}  // namespace bookparts

namespace {

// Background of the one column that Config.tint picks out in the grid.
const QColor kTint(218, 237, 250);
// What eventFilter takes for a date not yet typed: the two dots with blanks for the digits, ten
// characters like a full date. The comparison is exact, so this text has to follow the date mask.
const QString kEmptyDate = QStringLiteral("    .  .  ");

QString today() { return xToday().toString(QStringLiteral("yyyy.MM.dd")); }

// A book's names all come from its stem ("Bank"): the form's class
// (TFormBankMain), the settings keys of the screen (BankMain) and of its
// find, sort, master and picker dialogs (BankFound, BankSort, BankData,
// BankSeek).
TBookConfig namedConfig(TBookKind kind, const QString& stem) {
  TBookConfig c;
  c.kind = kind;
  c.className = QStringLiteral("TForm") + stem + QStringLiteral("Main");
  // The window position, the grid layout and the sort order are filed under this key. Another stem
  // would leave the settings already saved behind.
  c.key = stem + QStringLiteral("Main");
  c.findKey = stem + QStringLiteral("Found");
  c.sortKey = stem + QStringLiteral("Sort");
  c.master.editorKey = stem + QStringLiteral("Data");
  c.master.pickerKey = stem + QStringLiteral("Seek");
  return c;
}

TBookConfig bankConfig() {
  TBookConfig c = namedConfig(TBookKind::Bank, QStringLiteral("Bank"));
  c.caption = QStringLiteral(" 예금관리");
  c.top = 120;
  c.left = 12;
  // closeEvent saves the sort order and OpenBook reads it back. With false, as in the loan book,
  // the screen opens in order 1.
  c.storesSort = true;
  // The sequence here is also the sequence on screen and for the Tab key. A star in a label makes
  // the constructor put a picker button in the label's place and watch the box for Enter, so it
  // belongs on the fields that have a picker.
  c.boxes = {{"KVB01", "*적요일자", 10, TBookBox::Date, {}, false, "today"},
             {"KVB02", "*적    요", 12, TBookBox::Text, {}, false, ""},
             {"KVB03", "*거래은행", 20, TBookBox::Text, {}, true, ""},
             {"KVB11", " 입 금 액", 11, TBookBox::Amount, "999,999,999", false, "0"},
             {"KVB12", "출 금 액", 11, TBookBox::Amount, "999,999,999", false, "0"},
             {"KVB04", "비    고", 26, TBookBox::Text, {}, true, ""},
             {"KVB05", "기타사항", 26, TBookBox::Text, {}, true, ""}};
  // The format does not end in 0, so xBookAmountText leaves a zero amount blank.
  const QString f = QStringLiteral("###,###,###");
  // KVB13, the balance, has a column but no box, so entryOfBoxes hands over no balance with a
  // typed entry.
  c.columns = {{"KVB01", "적요일자", {}}, {"KVB02", "적요", {}}, {"KVB03", "거래은행", {}}, {"KVB12", "출금액", f},
               {"KVB11", "입금액", f},    {"KVB13", "잔액", f},  {"KVB04", "비 고", {}},    {"KVB05", "기타사항", {}}};
  // Counted from 0, so column 5 is KVB13, the balance.
  c.tint = 5;
  c.accountLabel = QStringLiteral("*거래은행");
  // Lets Enter in a blank KVB02 box open the list of descriptions.
  c.descriptionPick = true;
  c.findFields = {"KVB01", "KVB02", "KVB03"};
  c.resultFields = {"KVB01", "KVB02", "KVB03"};
  c.findHint = QStringLiteral(
      "찾을 자료를 입력하고 [Enter]를 누르면 검색을 시작합니다.\n"
      "적요일자,적요,거래은행중 한가지로 검색할 수 있습니다.");
  c.findTop = 250;
  c.findLeft = 320;
  c.sortChoices = {QStringLiteral("적요일자순"), QStringLiteral("적요순"), QStringLiteral("거래은행순")};
  c.sortTop = 280;
  c.sortLeft = 450;
  c.reportCaption = QStringLiteral("적요별 예금현황 보고서[F9]");
  c.filterCaption = QStringLiteral("특정은행[F10]");
  c.clearCaption = QStringLiteral("전체은행[F11]");
  c.filterKey = Qt::Key_F10;
  c.clearKey = Qt::Key_F11;
  c.masterCaption = QStringLiteral("은행자료");
  c.showPositionAfterSave = false;
  c.popup = TBookConfig::BankItems;
  TBookMasterConfig& m = c.master;
  m.editorCaption = QStringLiteral(" 은행자료");
  m.editorTop = 120;
  m.editorLeft = 12;
  m.boxes = {{"KVG01", "은 행 명", 20, TBookBox::Text, {}, true, " "},
             {"KVG02", "통 장 명", 20, TBookBox::Text, {}, true, " "},
             {"KVG03", " 계좌번호", 20, TBookBox::Text, {}, true, " "},
             {"KVG04", "개 설 점", 20, TBookBox::Text, {}, true, " "},
             {"KVG05", "*개설일자", 10, TBookBox::Date, {}, false, " "},
             {"KVG06", "전화번호", 20, TBookBox::Text, {}, false, " "},
             {"KVG07", "기타사항", 20, TBookBox::Text, {}, true, " "}};
  m.editorColumns = {{"KVG01", "은행명", {}},  {"KVG02", "통장명", {}},   {"KVG03", "계좌번호", {}},
                     {"KVG04", "개설점", {}},  {"KVG05", "개설일자", {}}, {"KVG06", "전화번호", {}},
                     {"KVG07", "기타사항", {}}};
  m.saveCaption = QStringLiteral("자료저장[F12]");
  m.cancelCaption = QStringLiteral("저장취소[Esc]");
  m.questionFields = {"KVG01", "KVG02"};
  m.pickerCaption = QStringLiteral(" 은행찾기");
  m.pickerTop = 270;
  m.pickerLeft = 24;
  m.pickerColumns = m.editorColumns;
  m.pickerTint = 2;
  return c;
}

TBookConfig lentConfig() {
  TBookConfig c = namedConfig(TBookKind::Lent, QStringLiteral("Lent"));
  c.caption = QStringLiteral(" 대출관리");
  c.top = 170;
  c.left = 170;
  c.storesSort = false;
  // KVB02 is a month here and has no star: it gets a plain label, no picker and no Enter handling.
  c.boxes = {{"KVB01", "*적요일자", 10, TBookBox::Date, {}, false, "today"},
             {"KVB02", " 해당년월", 7, TBookBox::Month, {}, false, " "},
             {"KVB03", "*대출은행", 20, TBookBox::Text, {}, false, " "},
             {"KVB11", " 상환금액", 11, TBookBox::Amount, "999,999,999", false, "0"},
             {"KVB12", " 미상환액", 11, TBookBox::Amount, "999,999,999", false, "0"}};
  // The closing 0 makes a zero amount print, where the bank book shows a blank.
  const QString f = QStringLiteral("###,###,##0");
  // KVB01 stands first and last. MarkSortColumn compares field names, so both columns turn yellow
  // when the order's tag is KVB01.
  c.columns = {{"KVB01", "적요일자", {}}, {"KVB02", "해당년월", {}}, {"KVB03", "거래은행", {}},
               {"KVB11", "상환액", f},    {"KVB12", "미상환액", f},  {"KVB01", "적요일자", {}}};
  // Column 2, counted from 0, is KVB03, the lending bank.
  c.tint = 2;
  c.accountLabel = QStringLiteral("*대출은행");
  c.descriptionPick = false;
  c.findFields = {"KVB01", "KVB03"};
  c.resultFields = {"KVB01", "KVB03"};
  c.findHint = QStringLiteral(
      "찾을 자료를 입력하고 [Enter]를 누르면 검색을 시작합니다\n"
      "적요일자,거래은행중 한가지로 검색할 수 있습니다");
  c.findTop = 320;
  c.findLeft = 280;
  c.sortChoices = {QStringLiteral("적요일자순"), QStringLiteral("거래은행순")};
  c.sortTop = 350;
  c.sortLeft = 420;
  c.reportCaption = QStringLiteral("기간별 대출현황 보고서[F9]");
  c.filterCaption = QStringLiteral("특정은행[F10]");
  c.clearCaption = QStringLiteral("전체은행[F11]");
  c.filterKey = Qt::Key_F10;
  c.clearKey = Qt::Key_F11;
  c.masterCaption = QStringLiteral("은행자료");
  c.showPositionAfterSave = false;
  c.popup = TBookConfig::LentItems;
  TBookMasterConfig& m = c.master;
  m.editorCaption = QStringLiteral(" 대출자료");
  m.editorTop = 220;
  m.editorLeft = 150;
  m.boxes = {{"KVL01", " 대출구분", 12, TBookBox::Text, {}, false, " "},
             {"KVL02", "*대출일자", 10, TBookBox::Date, {}, false, " "},
             {"KVL03", "*만기일자", 10, TBookBox::Date, {}, false, " "},
             {"KVL04", " 대출이율", 4, TBookBox::Text, {}, false, " "},
             {"KVL05", " 대 출 액", 13, TBookBox::Amount, "9,999,999,999", false, "0"},
             {"KVL06", " 월이자액", 10, TBookBox::Amount, "99,999,999", false, "0"}};
  m.editorColumns = {{"KVL01", "대출구분", {}},
                     {"KVL02", "대출일자", {}},
                     {"KVL03", "만기일자", {}},
                     {"KVL04", "이율", {}},
                     {"KVL05", "대출액", QStringLiteral("#,###,###,##0")},
                     {"KVL06", "월이자액", QStringLiteral("##,###,##0")}};
  m.saveCaption = QStringLiteral("저장[F12]");
  m.cancelCaption = QStringLiteral("취소[Esc]");
  m.questionFields = {"KVL01", "KVL02"};
  m.pickerCaption = QStringLiteral(" 대출찾기");
  m.pickerTop = 300;
  m.pickerLeft = 320;
  m.pickerColumns = m.editorColumns;
  // Renames the column in the picker's own copy; the editor's first column keeps its title. This
  // must follow the assignment above, which replaces the whole list.
  m.pickerColumns[0].title = QStringLiteral("적요");
  m.pickerTint = 2;
  m.pickerLayout = false;
  return c;
}

TBookConfig cardConfig() {
  TBookConfig c = namedConfig(TBookKind::Card, QStringLiteral("Card"));
  c.caption = QStringLiteral(" 카드관리");
  c.top = 120;
  c.left = 12;
  c.storesSort = true;
  c.boxes = {{"KVB01", "*적요일자", 10, TBookBox::Date, {}, false, "today"},
             {"KVB02", " 해당년월", 7, TBookBox::Month, {}, false, ""},
             {"KVB03", "*거래카드", 14, TBookBox::Text, {}, true, ""},
             {"KVB11", " 일 시 불", 11, TBookBox::Amount, "999,999,999", false, "0"},
             {"KVB12", " 할부금액", 11, TBookBox::Amount, "999,999,999", false, "0"},
             {"KVB13", " 서 비 스", 11, TBookBox::Amount, "999,999,999", true, "0"},
             {"KVB14", " 납입총액", 11, TBookBox::Amount, "999,999,999", false, "0"},
             {"KVB04", " 비    고", 26, TBookBox::Text, {}, true, ""},
             {"KVB05", " 기타사항", 26, TBookBox::Text, {}, true, ""}};
  const QString f = QStringLiteral("##,###,##0");
  c.columns = {{"KVB01", "적요일자", {}}, {"KVB02", "해당년월", {}}, {"KVB03", "거래카드", {}},
               {"KVB11", "일시불", f},    {"KVB12", "할부금", f},    {"KVB13", "서비스", f},
               {"KVB14", "납입총액", f},  {"KVB04", "비   고", {}},  {"KVB05", "기타사항", {}}};
  // Column 6, counted from 0, is KVB14, the total paid.
  c.tint = 6;
  c.accountLabel = QStringLiteral("*거래카드");
  c.descriptionPick = false;
  c.findFields = {"KVB01", "KVB03"};
  c.resultFields = {"KVB01", "KVB03"};
  c.findHint = QStringLiteral(
      "찾을 자료를 입력하고 [Enter]를 누르면 검색 시작합니다\n"
      "적요일자,거래카드중 한가지로 검색할 수 있습니다");
  c.findTop = 280;
  c.findLeft = 320;
  c.sortChoices = {QStringLiteral("적요일자순"), QStringLiteral("거래카드순")};
  c.sortTop = 300;
  c.sortLeft = 450;
  c.reportCaption = QStringLiteral("기간별 내역 보고서[F9]");
  c.filterCaption = QStringLiteral("특정 카드 자료만[F11]");
  c.clearCaption = QStringLiteral("전체 카드 자료를[F12]");
  c.filterKey = Qt::Key_F11;
  // Clearing the filter shares F12 with saving in this book. keyPressEvent decides between the two
  // by the mode, so a change of key here has to be checked there.
  c.clearKey = Qt::Key_F12;
  c.masterCaption = QStringLiteral("카드자료");
  c.showPositionAfterSave = true;
  c.popup = TBookConfig::CardItems;
  TBookMasterConfig& m = c.master;
  m.editorCaption = QStringLiteral(" 카드자료");
  m.editorTop = 120;
  m.editorLeft = 12;
  m.boxes = {{"KVD01", "카 드 명", 14, TBookBox::Text, {}, true, " "},
             {"KVD02", " 카드번호", 20, TBookBox::Text, {}, true, " "},
             {"KVD03", "개 설 점", 20, TBookBox::Text, {}, true, " "},
             {"KVD04", " 수 수 료", 20, TBookBox::Text, {}, false, " "},
             {"KVD05", "전화번호", 20, TBookBox::Text, {}, false, " "},
             {"KVD06", "*개설일자", 10, TBookBox::Date, {}, false, " "},
             {"KVD07", "*유효일자", 10, TBookBox::Date, {}, false, " "}};
  m.editorColumns = {{"KVD01", "카드명", {}},   {"KVD02", "카드번호", {}}, {"KVD03", "개설점", {}},
                     {"KVD05", "전화번호", {}}, {"KVD06", "개설일자", {}}, {"KVD07", "유효일자", {}},
                     {"KVD04", "수수료", {}}};
  m.saveCaption = QStringLiteral("자료저장[F12]");
  m.cancelCaption = QStringLiteral("저장취소[Esc]");
  m.questionFields = {"KVD01", "KVD02"};
  m.pickerCaption = QStringLiteral(" 카드찾기");
  m.pickerTop = 280;
  m.pickerLeft = 350;
  // The card picker lists three of the seven master columns, so it has its own list instead of a
  // copy of the editor's.
  m.pickerColumns = {{"KVD01", "카드명", {}}, {"KVD02", "카드번호", {}}, {"KVD03", "개설점", {}}};
  m.pickerTint = 2;
  return c;
}

// After a modal dialog the window manager may hand the keys to the main
// window; the book screen takes them back.
void takeKeysBack(QWidget* w) {
  w->raise();
  w->activateWindow();
}

}  // namespace

const TBookConfig& xBookConfig(TBookKind kind) {
  // The three configurations are built together on the first call and live until the program ends,
  // so a returned reference stays valid. They are shared and const: a screen cannot adjust its
  // book's settings through them.
  static const TBookConfig bank = bankConfig();
  static const TBookConfig lent = lentConfig();
  static const TBookConfig card = cardConfig();
  switch (kind) {
    case TBookKind::Bank:
      return bank;
    case TBookKind::Lent:
      return lent;
    case TBookKind::Card:
      break;
  }
  return card;
}

// Turns a grid format into an edit mask: '#' and '0' both become '9', so "###,###,##0" gives
// "999,999,999". The last character of the format matters just for zero.
QString xBookAmountText(qint64 v, const QString& format) {
  // Zero under "###,###,###" gives an empty text; under "###,###,##0" it goes on through the mask.
  if (v == 0 && !format.endsWith(QLatin1Char('0'))) return QString();
  QString mask = format;
  mask.replace(QLatin1Char('#'), QLatin1Char('9')).replace(QLatin1Char('0'), QLatin1Char('9'));
  return xFormatIntMaskWide(v, mask).trimmed();
}

// ---- grid model ------------------------------------------------------------------------

void TBookGridModel::setColumns(xbase::Table* table, const QList<TBookColumn>& columns) {
  QList<xGridColumn> cols;
  // data() finds a format by column number, so this list must run parallel to cols. A text column
  // therefore adds an empty format instead of being skipped.
  m_formats.clear();
  for (const TBookColumn& c : columns) {
    cols << xGridColumn{QString::fromLatin1(c.field), c.title, {}, 0};
    m_formats << c.format;
  }
  setTable(table, cols);
}

QVariant TBookGridModel::data(const QModelIndex& index, int role) const {
  // The colours stay empty until MarkSortColumn has run, hence the size check; until then the base
  // class answers.
  if (role == Qt::BackgroundRole && index.column() < m_colours.size()) return m_colours[index.column()];
  // Reformats the text the base class supplies: it is trimmed, read as a whole number and printed
  // with the column's format. Columns with an empty format fall through to the plain text.
  if (role == Qt::DisplayRole && index.column() < m_formats.size() && !m_formats[index.column()].isEmpty()) {
    const qint64 v = xStrToInt(xTableModel::data(index, role).toString().trimmed());
    return xBookAmountText(v, m_formats[index.column()]);
  }
  return xTableModel::data(index, role);
}

// Rebuilds the colour list for the present columns: yellow where the field name equals the order's
// tag name, regardless of case, and white elsewhere. It must run again after the columns or the
// order change.
void TBookGridModel::MarkSortColumn(const QString& tagName, int tint) {
  m_colours.clear();
  for (const xGridColumn& c : columns())
    m_colours << (c.field.compare(tagName, Qt::CaseInsensitive) == 0 ? QColor(Qt::yellow) : QColor(Qt::white));
  // Laid on last, so the tint replaces the yellow if the sorted column is also the tinted one. A
  // tint outside the columns is ignored.
  if (tint >= 0 && tint < m_colours.size()) m_colours[tint] = kTint;
  // With no rows there is no valid last index to report, so the signal is left out.
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// ---- the book screen ---------------------------------------------------------------------

TFormBookMain::TFormBookMain(TBookKind kind, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), Config(xBookConfig(kind)) {
  setObjectName(QStringLiteral("Form") + Config.key);
  setWindowTitle(Config.caption);
  resize(1000, 680);
  auto* v = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  top->addStretch();
  StaticTextRec = new QLabel(this);
  StaticTextRec->setObjectName(QStringLiteral("StaticTextRec"));
  top->addWidget(StaticTextRec);
  v->addLayout(top);

  Model = new TBookGridModel(this);
  Grid = xPlannerGrid(this, Model);
  v->addWidget(Grid, 1);

  GroupBoxItem = new QGroupBox(QStringLiteral("거래정보"), this);
  auto* g = new QGridLayout(GroupBoxItem);
  int row = 0, col = 0;
  TxEdit* previous = nullptr;
  // Boxes fill downwards, four to a column pair of label and box. The bank's seven boxes put
  // KVB01, KVB02, KVB03 and KVB11 in columns 0 and 1, then KVB12, KVB04 and KVB05 in columns 2 and
  // 3. Each box follows the one before it in the Tab order.
  for (const TBookBox& b : Config.boxes) {
    TxEdit* e = bookparts::makeBox(b, GroupBoxItem);
    const QString field = QString::fromLatin1(b.field);
    Boxes[field] = e;
    QWidget* label;
    // A starred label becomes a flat button that opens the field's picker. It is kept under the
    // field name so that the loop further down can connect it.
    if (b.label.startsWith(QLatin1Char('*'))) {
      QPushButton* p = xPlannerButton(b.label, GroupBoxItem, ("Label" + field).toLatin1().constData());
      p->setFlat(true);
      Pickers[field] = p;
      label = p;
      // Installed on starred boxes alone, so Enter in the other boxes does not reach eventFilter
      // through this route.
      e->installEventFilter(this);
    } else {
      label = new QLabel(b.label, GroupBoxItem);
    }
    g->addWidget(label, row, col);
    g->addWidget(e, row, col + 1);
    if (previous) setTabOrder(previous, e);
    previous = e;
    if (++row == 4) {
      row = 0;
      col += 2;
    }
  }
  Memo09 = new QPlainTextEdit(GroupBoxItem);
  Memo09->setObjectName(QStringLiteral("Memo09"));
  Memo09->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  g->addWidget(new QLabel(QStringLiteral(" 참고사항"), GroupBoxItem), 0, 6);
  // The memo takes rows 1 to 3 of column 6 and the hint gets row 4. Column 6 stays free for up to
  // twelve boxes; the card book's nine reach column 5.
  g->addWidget(Memo09, 1, 6, 3, 1);
  g->setColumnStretch(6, 1);
  if (previous) setTabOrder(previous, Memo09);
  LabelHint = new QLabel(GroupBoxItem);
  if (kind == TBookKind::Bank)
    LabelHint->setText(QStringLiteral("적요명을 '잔액실사'로 하면 이전잔액을\n반영하지않고 새로 계산합니다."));
  g->addWidget(LabelHint, 4, 0, 1, 7);
  v->addWidget(GroupBoxItem);

  auto* keys = new QGridLayout;
  SpeedButtonAdd = xPlannerButton(QStringLiteral("신규입력[F2]"), this, "SpeedButtonAdd");
  SpeedButtonRep = xPlannerButton(QStringLiteral("자료수정[F3]"), this, "SpeedButtonRep");
  SpeedButtonDel = xPlannerButton(QStringLiteral("자료삭제[F4]"), this, "SpeedButtonDel");
  SpeedButtonFnd = xPlannerButton(QStringLiteral("자료찾기[F5]"), this, "SpeedButtonFnd");
  SpeedButtonSrt = xPlannerButton(QStringLiteral("정렬순서[F6]"), this, "SpeedButtonSrt");
  SpeedButtonP94 = xPlannerButton(Config.reportCaption, this, "SpeedButtonP94");
  SpeedButtonFil = xPlannerButton(Config.filterCaption, this, "SpeedButtonFil");
  SpeedButtonCls = xPlannerButton(Config.clearCaption, this, "SpeedButtonCls");
  SpeedButtonTab = xPlannerButton(Config.masterCaption, this, "SpeedButtonTab");
  BitBtnSaveOk = xPlannerButton(QStringLiteral("저장[F12]"), this, "BitBtnSaveOk");
  BitBtnSaveCancel = xPlannerButton(QStringLiteral("취소[Esc]"), this, "BitBtnSaveCancel");
  BitBtnExit = xPlannerButton(QStringLiteral("작업완료[Esc]"), this, "BitBtnExit");
  QList<QPushButton*> row1{SpeedButtonAdd, SpeedButtonRep, SpeedButtonDel, SpeedButtonFnd, SpeedButtonSrt};
  QList<QPushButton*> row2{SpeedButtonP94, SpeedButtonFil, SpeedButtonCls, SpeedButtonTab};
  // The loan and card books have no balance to work out and no second report, so these three
  // buttons are missing there. Later code tests the pointers before it uses them.
  if (kind == TBookKind::Bank) {
    SpeedButtonCom = xPlannerButton(QStringLiteral("잔액계산[F7]"), this, "SpeedButtonCom");
    SpeedButtonP93 = xPlannerButton(QStringLiteral("기간별 예금현황 보고서[F8]"), this, "SpeedButtonP93");
    SpeedButtonSet = xPlannerButton(QStringLiteral("환경설정"), this, "SpeedButtonSet");
    row1 << SpeedButtonCom;
    row2.prepend(SpeedButtonP93);
    row2 << SpeedButtonSet;
  }
  row1 << BitBtnExit;
  row2 << BitBtnSaveOk << BitBtnSaveCancel;
  for (int i = 0; i < row1.size(); ++i) keys->addWidget(row1[i], 0, i);
  for (int i = 0; i < row2.size(); ++i) keys->addWidget(row2[i], 1, i);
  v->addLayout(keys);

  // ClearEntry comes second because setting the date text drops the selection SetEntryMode made;
  // it selects the date again for overtyping.
  connect(SpeedButtonAdd, &QPushButton::clicked, this, [this] {
    SetEntryMode(QStringLiteral("신규입력"));
    ClearEntry();
  });
  connect(SpeedButtonRep, &QPushButton::clicked, this, [this] {
    if (!Book.active()) return;
    xShownRow row;
    // A refusal that still carries a record number means the row is there but not as shown, so the
    // grid is read again. Without a number nothing is redrawn. Either way the screen stays in
    // browsing.
    if (!xTakeShownRow(Grid, row, true)) {
      if (row.recNo) refreshGrid();  // another PC changed it: show it as it is now
      return;
    }
    // Remembers the row as it is before the clerk types. StoreEntry relies on this copy to notice
    // a change made elsewhere in the meantime.
    LoadCurrentRow();
    SetEntryMode(QStringLiteral("자료수정"));
    ShowCurrentRow();
  });
  connect(SpeedButtonDel, &QPushButton::clicked, this, [this] { DeleteEntry(); });
  connect(SpeedButtonFnd, &QPushButton::clicked, this, [this] { FindEntry(); });
  connect(SpeedButtonSrt, &QPushButton::clicked, this, [this] { SortEntries(); });
  if (SpeedButtonCom) connect(SpeedButtonCom, &QPushButton::clicked, this, [this] { RecalcBalance(); });
  if (SpeedButtonP93) connect(SpeedButtonP93, &QPushButton::clicked, this, [this] { PrintPeriodList(); });
  if (SpeedButtonSet) connect(SpeedButtonSet, &QPushButton::clicked, this, [this] { EditSettings(); });
  connect(SpeedButtonP94, &QPushButton::clicked, this, [this] { PrintReport(); });
  connect(SpeedButtonFil, &QPushButton::clicked, this, [this] { ChooseAccountFilter(); });
  connect(SpeedButtonCls, &QPushButton::clicked, this, [this] { ClearFilter(); });
  connect(SpeedButtonTab, &QPushButton::clicked, this, [this] { EditMaster(); });
  connect(BitBtnSaveOk, &QPushButton::clicked, this, [this] { StoreEntry(); });
  // Cancelling writes nothing: the boxes are filled again from the table's current row, which
  // drops the typed text.
  connect(BitBtnSaveCancel, &QPushButton::clicked, this, [this] {
    ShowCurrentRow();
    SetBrowseMode();
  });
  connect(BitBtnExit, &QPushButton::clicked, this, &QWidget::close);
  for (auto it = Pickers.begin(); it != Pickers.end(); ++it) {
    // The handler needs its own copy of the field name, since the iterator is gone by the time the
    // button is clicked.
    const QString field = it.key();
    connect(it.value(), &QPushButton::clicked, this, [this, field] {
      // Fields other than KVB01 and KVB02 end at the account picker, which writes into KVB03. A
      // star on a further field would need its own branch here.
      if (IsBrowse()) return;
      if (field == QLatin1String("KVB01"))
        PickDate(Boxes.value(field));
      else if (field == QLatin1String("KVB02"))
        PickDescription();
      else
        PickAccount();
    });
  }
  connect(Model, &xTableModel::currentRowChanged, this, [this] {
    ShowRecordPosition();
    // Outside browsing the boxes hold typed text, so a move of the current row must not refill
    // them. The position label may follow in any mode.
    if (IsBrowse()) ShowCurrentRow();
  });
  connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    FillPopup(menu);
    // A table view reports the click in coordinates of its viewport, not of the whole widget, so
    // the viewport has to do the conversion.
    menu.exec(Grid->viewport()->mapToGlobal(at));
  });
}

TFormBookMain::~TFormBookMain() {
  // The model works on Book's table, so it lets go before the table is closed. This also covers a
  // form destroyed without a close event.
  Model->setTable(nullptr);
  Book.close();
}

void TFormBookMain::FillPopup(QMenu& menu) {
  const QString reset = Config.key;
  // The card book's menu has no Excel items, so the font and reset items are numbered 1 and 2
  // instead of 3 and 4.
  if (Config.popup == TBookConfig::CardItems) {
    xAddFontItem(menu, this, Grid, QStringLiteral("&1. ") + bookparts::kFontItem);
    menu.addAction(QStringLiteral("&2. ") + bookparts::kResetItem, this, [reset] { xResetGridLayout(reset); });
    return;
  }
  QAction* save = menu.addAction(QStringLiteral("&1. 엑셀로 저장하기 - 화면에 보이는 자료를 엑셀파일로 저장합니다"),
                                 this, [this] { ExportExcel(); });
  QAction* load = menu.addAction(QStringLiteral("&2. 엑셀을 붙여넣기 - 외부의 엑셀파일을 불러옵니다"), this,
                                 [this] { ImportExcel(); });
  if (Config.popup == TBookConfig::LentItems) {
    // The loan book shows the two Excel items without their work.
    save->setEnabled(false);
    load->setEnabled(false);
  }
  xAddFontItem(menu, this, Grid, QStringLiteral("&3. ") + bookparts::kFontItem);
  menu.addAction(QStringLiteral("&4. ") + bookparts::kResetItem, this, [reset] { xResetGridLayout(reset); });
}

// Runs one piece of book work and turns a std::exception into a message, returning false. Before
// the message it undoes what callers set up for the work, the wait cursor and the disabled grid;
// afterwards it reads the grid again. Exceptions of other types pass through. Callers whose next
// step needs the work done must test the result.
template <typename Work>
bool TFormBookMain::guarded(Work work) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    // The grid becomes usable again in browsing but stays locked during entry, so the current row
    // cannot slip away from the typed text.
    Grid->setEnabled(IsBrowse());
    xEngineErrorMessage(e);
    refreshGrid();
    return false;
  }
}

// The group box title is the single record of the mode. SetBrowseMode and SetEntryMode write it,
// and StoreEntry and IsBrowse compare it with fixed captions, so rewording a caption in one place
// breaks the others.
QString TFormBookMain::Mode() const { return GroupBoxItem->title(); }
bool TFormBookMain::IsBrowse() const { return Mode() == QStringLiteral("자료조회"); }

void TFormBookMain::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Qt also sends a show event when a hidden form comes back. m_open keeps the book from being
  // opened again until closeEvent has cleared it.
  if (m_open) return;
  bookparts::paintForm(this);
  AccountFilter.clear();
  if (Config.kind == TBookKind::Bank) {
    // Read once here and kept in the form; StoreEntry and DeleteEntry pass both values to
    // BankBook. EditSettings reads them again after its dialog.
    PerAccount = ReadBankStat();
    AutoBalance = ReadBankAuto();
  }
  // If opening fails the form still appears; the methods that need the table test Book.active()
  // first.
  guarded([&] { OpenBook(); });
  m_open = true;
  SetBrowseMode();
  ShowCurrentRow();
  // The saved layout can be applied only now, because the grid gets its columns in OpenBook.
  xLoadGridLayout(Config.key, Grid);
  xReadPosition(this, Config.key, Config.top, Config.left);
  MarkSortColumn();
}

void TFormBookMain::closeEvent(QCloseEvent* e) {
  if (Book.active()) {
    // The order and the layout are saved while the table is still open and the columns are still
    // attached; the lines below take both away.
    if (Config.storesSort) xWriteString(Config.key, QStringLiteral("SORT"), QString::number(Book.order()));
    xSaveGridLayout(Config.key, Grid);
    Model->setTable(nullptr);
    Book.close();
  }
  // Lets the next showing open the book again.
  m_open = false;
  xWritePosition(this, Config.key, y(), x());
  QWidget::closeEvent(e);
}

void TFormBookMain::OpenBook() {
  // The model must not keep a table that is about to be opened anew.
  Model->setTable(nullptr);
  xEnsureBookTables(Config.kind);
  xOpenBook(Config.kind, xServerPath(), Book, true);
  const int order =
      Config.storesSort ? xStrToInt(xReadString(Config.key, QStringLiteral("SORT"), QStringLiteral("1"))) : 1;
  // A saved order that does not fit the book's tags falls back to 1: with three tags, 0 or 7 opens
  // in order 1.
  Book.setOrder(order >= 1 && order <= Book.tagNames().size() ? order : 1);
  // Comes after setOrder, since the last row depends on the order. The screen therefore starts at
  // the end of the book in its sort order.
  Book.table().goBottom();
  Model->setColumns(&Book.table(), Config.columns);
  Model->fetchAll();
  Model->syncCurrent();
  MarkSortColumn();
  ShowRecordPosition();
}

// Brings the grid, the position label and, in browsing, the boxes back in step with the table.
// Work that moves or changes rows ends here. During entry the boxes are left alone, so a refresh
// after an error does not cost the typed text.
void TFormBookMain::refreshGrid() {
  if (!Book.active()) return;
  Model->refresh();
  Model->fetchAll();
  Model->syncCurrent();
  ShowRecordPosition();
  if (IsBrowse()) ShowCurrentRow();
}

void TFormBookMain::MarkSortColumn() {
  // Without an open book the tag name is empty and matches no field, so just the tint remains.
  Model->MarkSortColumn(Book.active() ? Book.orderName() : QString(), Config.tint);
}

void TFormBookMain::ShowRecordPosition() {
  if (!Book.active()) {
    StaticTextRec->setText(QStringLiteral("0 / 0"));
    return;
  }
  StaticTextRec->setText(QString::number(Model->currentPosition()) + QStringLiteral(" / ") +
                         QString::number(Book.table().recCount()));
}

void TFormBookMain::ShowCurrentRow() {
  if (!Book.active()) return;
  const TBookEntry e = xBookEntryOfRow(Book);
  for (const TBookBox& b : Config.boxes) {
    const QString field = QString::fromLatin1(b.field);
    QString text = e.value(field);
    // Fields without this flag keep the blanks they were stored with.
    if (b.trimmedOnShow) text = text.trimmed();
    Boxes[field]->setText(text);
  }
  // The table holds line ends as CR LF and the text box wants a single LF. entryOfBoxes turns them
  // back, so a memo that was not edited returns in the same form.
  Memo09->setPlainText(QString(e.value(QStringLiteral("KVB09"))).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Locks the boxes and gives the buttons back according to the user's rights, which are asked anew
// on each return to browsing. The title changes first because refreshGrid refills the boxes only
// when IsBrowse() holds.
void TFormBookMain::SetBrowseMode() {
  GroupBoxItem->setTitle(QStringLiteral("자료조회"));
  GroupBoxItem->setEnabled(false);
  for (TxEdit* e : Boxes) e->setColor(bookparts::kBrowseBox);
  xPaintMemo(Memo09, false);
  Grid->setEnabled(true);
  SpeedButtonAdd->setEnabled(xCanAdd());
  SpeedButtonRep->setEnabled(xCanRep());
  SpeedButtonDel->setEnabled(xCanDel());
  for (QPushButton* b :
       {SpeedButtonFnd, SpeedButtonSrt, SpeedButtonCom, SpeedButtonFil, SpeedButtonCls, SpeedButtonTab, BitBtnExit})
    if (b) b->setEnabled(true);
  for (QPushButton* b : {SpeedButtonP93, SpeedButtonP94})
    if (b) b->setEnabled(xCanPrt());
  if (SpeedButtonSet) SpeedButtonSet->setEnabled(xCanSup());
  BitBtnSaveOk->setEnabled(false);
  BitBtnSaveCancel->setEnabled(false);
  refreshGrid();
  // Works because the grid was enabled above; a disabled widget cannot take the focus.
  Grid->setFocus();
}

// The caption becomes the mode, so callers must pass the exact text that StoreEntry looks for. The
// grid and the exit button are locked until the entry is stored or cancelled, which keeps the
// current row in place and leaves Escape to the cancel button.
void TFormBookMain::SetEntryMode(const QString& caption) {
  GroupBoxItem->setTitle(caption);
  xPaintMemo(Memo09, true);
  Grid->setEnabled(false);
  for (QPushButton* b :
       {SpeedButtonAdd, SpeedButtonRep, SpeedButtonDel, SpeedButtonFnd, SpeedButtonSrt, SpeedButtonCom, SpeedButtonP93,
        SpeedButtonP94, SpeedButtonFil, SpeedButtonCls, SpeedButtonSet, SpeedButtonTab, BitBtnExit})
    if (b) b->setEnabled(false);
  for (TxEdit* e : Boxes) e->setColor(Qt::white);
  // Must come before setFocus, since boxes inside a disabled group cannot take the focus.
  GroupBoxItem->setEnabled(true);
  BitBtnSaveOk->setEnabled(true);
  BitBtnSaveCancel->setEnabled(true);
  TxEdit* date = Boxes.value(QStringLiteral("KVB01"));
  date->setFocus();
  date->selectAll();
}

void TFormBookMain::ClearEntry() {
  for (const TBookBox& b : Config.boxes)
    Boxes[QString::fromLatin1(b.field)]->setText(b.newDefault == QLatin1String("today") ? today() : b.newDefault);
  Memo09->clear();
  Boxes.value(QStringLiteral("KVB01"))->selectAll();
}

TBookEntry TFormBookMain::entryOfBoxes() const {
  TBookEntry e;
  for (const TBookBox& b : Config.boxes) {
    const QString field = QString::fromLatin1(b.field);
    // Amounts lose their commas here, so the storing code gets plain digits. Other texts are
    // passed on untrimmed.
    e[field] = b.kind == TBookBox::Amount ? bookparts::amountDigits(Boxes.value(field)) : Boxes.value(field)->text();
  }
  e[QStringLiteral("KVB09")] = Memo09->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return e;
}

void TFormBookMain::StoreEntry() {
  if (!Book.active()) return;
  const TBookEntry e = entryOfBoxes();
  bool isNew = Mode() == QStringLiteral("신규입력");
  // A new entry has no earlier row to be compared with, so a record left from a former edit must
  // not take part.
  if (isNew) m_loaded.forget();
  bool stored = false;
  // A row another PC deleted or changed: the loaded record's answer; the
  // typed entry stays on screen unless the clerk loads the row again.
  const bool ran = xSaveLoadedRecord(
      m_loaded,
      [&](bool) {
        Grid->setEnabled(false);
        QString refused;
        // The bank book goes through BankBook, which gets the two balance settings; the loan and
        // card books use the plain store.
        if (Config.kind == TBookKind::Bank) {
          BankBook book(Book);
          book.PerAccount = PerAccount;
          book.AutoBalance = AutoBalance;
          stored = book.StoreEntry(e, isNew, &refused, &m_loaded);
        } else {
          stored = xStoreBookEntry(Book, e, isNew, &refused, &m_loaded);
        }
        // If the row is no longer as loaded, the empty answer leaves the matter to the loaded
        // record's own handling. A reason in refused counts only while the row is unchanged.
        if (stored || m_loaded.state() != xLoadedRecord::State::Same) return xSaveAnswer{};
        return xSaveAnswer{refused};
      },
      [this] {
        // Loading again means going back to that record number, remembering its present state for
        // the next save and replacing the typed text with it.
        Book.table().goTo(m_loaded.recNo());
        LoadCurrentRow();
        ShowCurrentRow();
      },
      [&] {
        // isNew is captured by reference, so a later run of the save step adds a row instead of
        // changing one. The title follows, because the next StoreEntry reads the mode from it.
        isNew = true;
        GroupBoxItem->setTitle(QStringLiteral("신규입력"));
      });
  if (!ran) {
    // An engine error: the grid shows the book as it is now.
    Grid->setEnabled(IsBrowse());
    refreshGrid();
    return;
  }
  if (!stored) return;  // the typed entry stays on screen so that it can be put right
  refreshGrid();
  if (Config.showPositionAfterSave) ShowRecordPosition();
  SetBrowseMode();
}

void TFormBookMain::LoadCurrentRow() {
  // The heading names the row by the book's caption, KVB01 and KVB02, with the blanks trimmed off.
  m_loaded.load(Book,
                Config.caption.trimmed() + QStringLiteral(" ") + xTrim(Book.fieldText(QStringLiteral("KVB01"))) +
                    QStringLiteral(" ") + xTrim(Book.fieldText(QStringLiteral("KVB02"))),
                bookparts::titlesOf(Config.boxes), xLoadedRecord::Compare::Titled);
}

void TFormBookMain::DeleteEntry() {
  if (!Book.active()) {
    xMessage(bookparts::kNoRows);
    return;
  }
  const bool asked = xDeleteShownRow(
      Grid,
      [this] {
        return bookparts::rawText(Book, "KVB01") + QStringLiteral(" ") + bookparts::rawText(Book, "KVB02") +
               QStringLiteral("\r\r 확실히 삭제하겠습니까 ?");
      },
      [this] {
        guarded([this] {
          // Deleting in the bank book goes through BankBook with the same settings as storing. The
          // other books mark the row deleted under a lock.
          if (Config.kind == TBookKind::Bank) {
            BankBook book(Book);
            book.PerAccount = PerAccount;
            book.AutoBalance = AutoBalance;
            book.DeleteCurrent();
          } else {
            xbase::Table& t = Book.table();
            xLockedWrite(t, [&] { t.deleteRecord(); });
            // Moves on to the next row, or to the last one if the deleted row stood at the end, so
            // that browsing has a row to show.
            t.skip(1);
            if (t.eof()) t.goBottom();
          }
        });
      });
  // Nothing was asked, so the screen is still as it was and needs no new reading.
  if (!asked) return;
  // Back to browsing shows the rows anew, also after another PC's change.
  SetBrowseMode();
  ShowCurrentRow();
}

void TFormBookMain::FindEntry() {
  // Borrows the entry mode to lock the grid and the buttons while the dialog is open. No entry
  // comes of it: SetBrowseMode below ends the mode and refills the boxes.
  SetEntryMode(QStringLiteral("자료찾기"));
  {
    TFormMoneyFound f(Config.kind, this);
    // The dialog works on this screen's own table, so the row it leaves current is the one shown
    // afterwards.
    f.Table = &Book;
    f.OnBusy = [this](bool busy) { Grid->setEnabled(!busy); };
    f.exec();
  }
  takeKeysBack(this);
  SetBrowseMode();
  ShowCurrentRow();
}

void TFormBookMain::SortEntries() {
  TFormMoneySort f(Config.kind, this);
  f.Table = &Book;
  f.exec();
  takeKeysBack(this);
  refreshGrid();
  // The dialog may have changed the order, so the yellow column is worked out again from Book.
  // closeEvent saves that order where the book keeps it.
  MarkSortColumn();
}

void TFormBookMain::RecalcBalance() {
  if (!Book.active()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Keeps the clerk from moving the current row while the balances are worked out through the same
  // table.
  Grid->setEnabled(false);
  guarded([&] {
    BankBook book(Book);
    book.PerAccount = PerAccount;
    book.Recalc();
  });
  Grid->setEnabled(true);
  QApplication::restoreOverrideCursor();
  refreshGrid();
}

void TFormBookMain::ChooseAccountFilter() {
  TFormBookSeek f(Config.kind, this);
  const int r = f.exec();
  takeKeysBack(this);
  // Leaving the picker keeps both the present filter and the account remembered for the reports.
  if (r != QDialog::Accepted) return;
  AccountFilter = f.SelectedName;
  if (AccountFilter.trimmed().isEmpty()) return;
  guarded([&] {
    xSetAccountFilter(Book, AccountFilter);
    // The row that was current may not belong to the chosen account, so the view starts at the
    // first one that does.
    Book.table().goTop();
  });
  refreshGrid();
}

void TFormBookMain::ClearFilter() {
  // AccountFilter stays: the reports go on using the last chosen account.
  guarded([&] { xSetAccountFilter(Book, QString()); });
  refreshGrid();
}

void TFormBookMain::EditMaster() {
  TFormBookData f(Config.kind, this);
  f.exec();
  takeKeysBack(this);
}

void TFormBookMain::EditSettings() {
  TFormBankStat f(this);
  f.exec();
  takeKeysBack(this);
  // Read again whichever way the dialog was left, so the next store or delete uses the settings
  // now on file. Rows already in the book are not recalculated here.
  PerAccount = ReadBankStat();
  AutoBalance = ReadBankAuto();
}

// Fills the common part of a report and prints it: the scope, the last chosen account and the
// screen's sort order, or order 1 without an open book. RangeFree is set for the loan and card
// books.
void TFormBookMain::printWith(TBookPrint& p, const TBookScope& scope, const QString& words) {
  p.Scope = scope;
  p.Account = AccountFilter;
  p.Order = Book.active() ? Book.order() : 1;
  p.RangeFree = Config.kind != TBookKind::Bank;
  {
    // This window stays on top of others, which would cover the report. The pause ends with the
    // block, before takeKeysBack raises the window again.
    xOnTopPause pause(this);
    guarded([&] { p.Print(xBookReportTitle(scope, words)); });
  }
  takeKeysBack(this);
}

void TFormBookMain::PrintPeriodList() {
  TFormKVScope91 d(nullptr);
  d.exec();
  takeKeysBack(this);
  // Kind 0 means the dialog was left without a choice, so nothing is printed.
  if (d.ScopeKind == 0) return;
  // Paints at once instead of at the next turn of the event loop, which the printing below would
  // hold up.
  repaint();
  TKVPrt93 p;
  printWith(p, {d.ScopeKind, d.DateFrom, d.DateTo, d.Description}, QStringLiteral("예금현황"));
}

void TFormBookMain::PrintReport() {
  TFormKVScope92 d(this);
  d.exec();
  takeKeysBack(this);
  // The scope dialog was left without a choice.
  if (d.Kind == kScopeNone) return;
  // This dialog has no description to offer, so the last part of the scope stays empty.
  const TBookScope scope{d.Kind, d.Text1, d.Text2, QString()};
  switch (Config.kind) {
    case TBookKind::Bank: {
      TKVPrt94 p;
      printWith(p, scope, QStringLiteral("예금현황"));
      break;
    }
    case TBookKind::Lent: {
      TKVPrt95 p;
      printWith(p, scope, QStringLiteral("대출현황"));
      break;
    }
    case TBookKind::Card: {
      TKVPrt96 p;
      printWith(p, scope, QStringLiteral("카드내역"));
      break;
    }
  }
}

void TFormBookMain::ExportExcel() {
  // The menu already disables this for the loan book and omits it for the card book; the field
  // list below fits the bank book alone.
  if (!Book.active() || Config.kind != TBookKind::Bank) return;
  TFormDBF2Excel f(this);
  f.SourceKind = QStringLiteral("DBF");
  f.ExportName = QStringLiteral("BankMain");
  f.SourceTable = &Book.table();
  // Follows the grid's columns, with the withdrawal before the deposit, and adds the memo, which
  // the grid does not show.
  f.FieldList = {{"KVB01", "적요일"}, {"KVB02", "적요"},     {"KVB03", "거래은행"},
                 {"KVB12", "출금액"}, {"KVB11", "입금액"},   {"KVB13", "잔액"},
                 {"KVB04", "비고"},   {"KVB05", "기타사항"}, {"KVB09", "참고사항"}};
  guarded([&] { f.exec(); });
  // The dialog was given the live table, so the grid is brought back in step with wherever it left
  // the current row.
  refreshGrid();
}

void TFormBookMain::ImportExcel() {
  if (!Book.active() || Config.kind != TBookKind::Bank) return;
  TKVBankimport i;
  i.Table = &Book;
  // Locked while rows are being added through the same table. The line after the work unlocks it
  // again, with or without an error.
  Grid->setEnabled(false);
  guarded([&] { i.Execute(this); });
  Grid->setEnabled(true);
  refreshGrid();
}

void TFormBookMain::PickDate(TxEdit* box) {
  QString date;
  // Without a choice in the calendar the box keeps its text.
  if (xCalendarSelect(date)) box->setText(date);
}

void TFormBookMain::PickDescription() {
  TxTable t;
  bool chosen = false;
  // Stops on an engine error as well as on a list left without a choice; in both cases the box
  // keeps its text.
  if (!guarded([&] { chosen = t.SelectValue(QStringLiteral("KVB022"), this); }) || !chosen) return;
  Boxes.value(QStringLiteral("KVB02"))->setText(t.Value);
}

void TFormBookMain::PickAccount() {
  TFormBookSeek f(Config.kind, this);
  const int r = f.exec();
  takeKeysBack(this);
  if (r == QDialog::Accepted) Boxes.value(QStringLiteral("KVB03"))->setText(f.SelectedName);
}

// Builds the key table afresh for each key press, because the meaning of F12 and Escape depends on
// the mode. A key that xPressKeyButton does not take goes on to the base class.
void TFormBookMain::keyPressEvent(QKeyEvent* e) {
  QHash<int, QPushButton*> keys{{Qt::Key_F2, SpeedButtonAdd},      {Qt::Key_F3, SpeedButtonRep},
                                {Qt::Key_F4, SpeedButtonDel},      {Qt::Key_F5, SpeedButtonFnd},
                                {Qt::Key_F6, SpeedButtonSrt},      {Qt::Key_F9, SpeedButtonP94},
                                {Config.filterKey, SpeedButtonFil}};
  if (SpeedButtonCom) keys[Qt::Key_F7] = SpeedButtonCom;
  if (SpeedButtonP93) keys[Qt::Key_F8] = SpeedButtonP93;
  // The card book's F12 clears its filter while browsing and saves in entry.
  keys[Config.clearKey] = SpeedButtonCls;
  // Must come after the line above, as it overwrites the card book's F12. Browsing cards, F12
  // clears the filter; entering cards, it saves. In the bank and loan books clearing is on F11, so
  // F12 belongs to saving in both modes.
  if (!IsBrowse() || Config.clearKey != Qt::Key_F12) keys[Qt::Key_F12] = BitBtnSaveOk;
  // Escape cancels while an entry is open and closes the screen otherwise; the cancel button is
  // enabled in entry mode alone.
  keys[Qt::Key_Escape] = BitBtnSaveCancel->isEnabled() ? BitBtnSaveCancel : BitBtnExit;
  if (!xPressKeyButton(e, keys)) QWidget::keyPressEvent(e);
}

// Opens the picker when Enter is pressed in a starred box that is still empty. Returning true
// swallows the key, so the box does not act on it as well; a filled box gets its Enter as usual.
bool TFormBookMain::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress && !IsBrowse()) {
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (enter) {
      TxEdit* date = Boxes.value(QStringLiteral("KVB01"));
      TxEdit* description = Boxes.value(QStringLiteral("KVB02"));
      TxEdit* account = Boxes.value(QStringLiteral("KVB03"));
      // An empty date box still shows the dots of its mask, so a test for blanks would not
      // recognise it.
      if (o == date && date->text() == kEmptyDate) {
        PickDate(date);
        return true;
      }
      if (Config.descriptionPick && o == description && xIsBlank(description->text())) {
        PickDescription();
        return true;
      }
      if (o == account && xIsBlank(account->text())) {
        PickAccount();
        return true;
      }
    }
  }
  return QWidget::eventFilter(o, e);
}

#include "moc_uBookMain.cpp"
