/*
 * Shows the issued lines of all old-style partners in one grid and lets the clerk delete, sort,
 * print and re-pad them. The screen holds two data sets of its own, opened on first show and
 * closed on last close: the lines, which the grid walks, and the partners, which are only sought
 * to fill the calculated columns. Whatever moves or changes the lines is followed by a fresh sync
 * of grid and position label. While a list prints, the grid is detached from the table and
 * attached again afterwards. A second small dialog rewrites the document numbers to one width over
 * the same lines data set.
 */
#include "oldstyle/uSGList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/xbase/Filter.h"

#include "oldstyle/SGPartnerStore.h"
#include "oldstyle/uKVScope02.h"
#include "oldstyle/uSGMain.h"
#include "grids/uSearchGrid.h"
#include "grids/xGridSupport.h"
#include "grids/xListScreen.h"
#include "tables/xNavigator.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xMessage.h"
#include "widgets/xProgress.h"
#include "widgets/xHelpButton.h"
#include "widgets/xKeyButtons.h"

namespace {

// One key serves the dialog itself, the kept sort order and the grid layout, so changing it loses
// what users have stored under it.
const QString kSgListKey = QStringLiteral("SGList");

}  // namespace

// Looks up one field of a line's partner by moving the partners data set to that row. The result
// is empty when the table is closed or no partner has the key. Callers must not count on the
// partners' position staying where it was.
QString xSGPartnerText(xDataSet& partners, const QString& partnerKey, const char* field) {
  if (!partners.active()) return QString();
  // The order is set only when it differs, since this runs for each calculated cell that is drawn.
  if (partners.order() != 1) partners.setOrderByName(QStringLiteral("EJDOC01"));
  // Both the sought key and the stored one are padded on the left to 10 characters, so that they
  // compare equal however the number was handed over.
  const QString key = xPadLeft(partnerKey, 10);
  if (!(partners.seek(key) && !partners.table().eof())) return QString();
  // The row reached must carry the whole key. Without this test a near match would put another
  // partner's name on the line.
  if (xPadLeft(partners.fieldText(QStringLiteral("EJDOC01")), 10) != key) return QString();
  return partners.fieldText(QString::fromLatin1(field));
}

// Describes the grid's columns. The calculated ones keep a reference to the partners data set, so
// it must outlive any model that holds these columns.
QList<xGridColumn> xSGListColumns(xDataSet& partners) {
  // A calculated field holds at most its width (whole characters).
  auto calc = [&partners](const char* title, const char* field, int width) {
    xGridColumn c;
    c.title = QString::fromUtf8(title);
    // Works from the raw record the model passes in, not from the lines data set, so any row can
    // be drawn without moving it. The bytes are turned from CP949 into text before the lookup, and
    // a record without LST01 gives an empty cell.
    c.calc = [&partners, field, width](const xbase::RecordView& r) {
      const int i = r.find("LST01");
      if (i < 0 || !r.data) return QString();
      const std::string_view raw = r.raw(size_t(i));
      return xCP949Left(xSGPartnerText(partners, xFromCP949(QByteArray(raw.data(), qsizetype(raw.size()))), field),
                        width);
    };
    return c;
  };
  // The order matters: the first kSGListGridColumns entries are shown and the rest hidden by
  // position. A new visible column has to go before the last two, with the constant raised by one.
  return {xGuestColumn("LST01", QStringLiteral("관리번호")),
          calc("업 체 명", "EJDOC03", kSGDoc03Width),
          xGuestColumn("LST02", QStringLiteral("문서번호")),
          xGuestColumn("LST10", QStringLiteral("년도")),
          xGuestColumn("LST11", QStringLiteral("월")),
          xGuestColumn("LST12", QStringLiteral("일")),
          xGuestColumn("LST13", QStringLiteral("품 목")),
          xGuestColumn("LST14", QStringLiteral("규 격")),
          xGuestColumn("LST15", QStringLiteral("단 가"), true),
          xGuestColumn("LST16", QStringLiteral("수 량"), true),
          xGuestColumn("LST17", QStringLiteral("공급가액"), true),
          xGuestColumn("LST18", QStringLiteral("세율"), true),
          xGuestColumn("LST19", QStringLiteral("부 가 세"), true),
          xGuestColumn("LST20", QStringLiteral("포함")),
          calc("관리번호", "EJDOC01", 10),
          calc("대표자명", "EJDOC04", 10)};
}

TFormSGList::TFormSGList(QWidget* parent) : TxOrderDialog(kSgListKey, 170, 130, parent) {
  setObjectName(QStringLiteral("FormSGList"));
  setWindowTitle(QStringLiteral(" 전체발행내역"));
  auto* top = new QVBoxLayout(this);
  // The browsing test handed over is constantly true, because this screen has no entry state that
  // could lock the grid.
  const xMasterGrid g = xAddMasterGrid(
      this, top, kSgListKey, m_lines, [] { return true; }, [this] { showPosition(); });
  DBGrid1 = g.grid;
  m_model = g.model;
  m_colors = g.colors;
  LabelPos = g.label;
  xAddScreenButtons(this, top,
                    {{&SpeedButtonDel, "자료삭제[F4]"},
                     {&SpeedButtonSort, "정렬순서[F6]"},
                     {&SpeedButtonDoc, "문서번호정리[F7]"},
                     {&SpeedButtonList, "기간별 발행내역서[F8]"},
                     {&SpeedButtonCorp, "업체소계별 발행내역[F9]"},
                     {&BitBtnExit, "확인[Esc]"}},
                    6, 32);
  connect(SpeedButtonDel, &QPushButton::clicked, this, [this] { DeleteLine(); });
  // A new order changes which column is coloured, so the colours are redone once the sort dialog
  // has finished.
  connect(SpeedButtonSort, &QPushButton::clicked, this,
          [this] { xRunListSort<TFormSGListSort>(this, m_lines, m_model, [this] { colorColumns(); }); });
  connect(SpeedButtonDoc, &QPushButton::clicked, this, [this] { Repad(); });
  connect(SpeedButtonList, &QPushButton::clicked, this, [this] { PrintList(false); });
  connect(SpeedButtonCorp, &QPushButton::clicked, this, [this] { PrintList(true); });
  connect(BitBtnExit, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_model, &xTableModel::currentRowChanged, this, [this] { showPosition(); });
  resize(1100, 600);
}

TFormSGList::~TFormSGList() { closeTables(); }

// The model lets go of the table first, so that the grid can't read from a closed one. It is also
// run when opening fails and again from the destructor, so it has to bear repeated calls.
void TFormSGList::closeTables() {
  m_model->setTable(nullptr);
  xCloseQuietly({&m_lines, &m_partners});
}

// Opens both tables, then hands the lines to the grid only if both are there. A failure leaves an
// empty grid with the working buttons disabled instead of half a screen.
void TFormSGList::firstShow() {
  xColorGridHeader(DBGrid1);
  xOpenAtKeptOrder(
      m_lines, kSgListKey,
      [this] {
        OpenEJDOC(xServerPath(), m_partners, true);
        m_partners.setOrderByName(QStringLiteral("EJDOC01"));
        OpenEJDOCLST(xServerPath(), m_lines, true);
      },
      [this] { closeTables(); });
  const bool open = m_lines.active() && m_partners.active();
  m_model->setTable(open ? &m_lines.table() : nullptr, xSGListColumns(m_partners));
  xLoadGridLayout(kSgListKey, DBGrid1);
  hideLookups();
  // Each button needs the open tables and, except for sorting, the user's right for that kind of
  // work.
  SpeedButtonDel->setEnabled(open && xCanDel());
  SpeedButtonSort->setEnabled(open);
  SpeedButtonDoc->setEnabled(open && xCanRep());
  SpeedButtonList->setEnabled(open && xCanPrt());
  SpeedButtonCorp->setEnabled(open && xCanPrt());
  colorColumns();
  if (open) m_model->syncCurrent();
  showPosition();
  DBGrid1->setFocus();
}

// Order and layout are kept before the tables close, and only when they were open, so a failed
// opening doesn't overwrite the stored ones.
void TFormSGList::lastClose() {
  if (m_lines.active()) {
    xKeepOrder(m_lines, kSgListKey);
    xSaveGridLayout(kSgListKey, DBGrid1);
  }
  closeTables();
}

void TFormSGList::colorColumns() {
  if (!m_lines.active()) return;
  xColorOrderColumn(m_colors, m_model->columns(), m_lines.orderName());
  DBGrid1->viewport()->update();
  showPosition();
}

// Writes the place among the visible rows, for example "3 / 120" for the third of 120.
void TFormSGList::showPosition() {
  if (!m_lines.active()) {
    LabelPos->clear();
    return;
  }
  LabelPos->setText(
      QStringLiteral("%1 / %2").arg(m_model->currentPosition()).arg(xbase::visibleCount(m_lines.table())));
}

// Deletes the current line after a question that names it. The button's state is tested again
// because the method can also be called directly, and the button carries the delete right.
void TFormSGList::DeleteLine() {
  if (!m_lines.active() || !SpeedButtonDel->isEnabled()) return;
  xbase::Table& t = m_lines.table();
  if (t.eof() || xbase::visibleCount(t) == 0) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return;
  }
  // Pads each value to a fixed width, so the question keeps its shape when a field is short or
  // empty.
  auto stored = [&](const char* f, int width) { return xPadRight(m_lines.fieldText(QString::fromLatin1(f)), width); };
  const QString key = stored("LST01", 10);
  const QString company = xCP949PadRight(xSGPartnerText(m_partners, key, "EJDOC03"), kSGDoc03Width);
  if (!xMessageYN(QStringLiteral("확실히 삭제하겠습니까 ?\r\r관리번호: ") + key + "\r" + QStringLiteral("업체상호: ") +
                  company + "\r" + QStringLiteral("문서번호: ") + stored("LST02", 10) + "\r" +
                  QStringLiteral("년도월일: ") + stored("LST10", 4) + "." + stored("LST11", 2) + "." +
                  stored("LST12", 2) + "\r"))
    return;
  try {
    xLockedWrite(t, [&] { t.deleteRecord(); });
    // Leaves the deleted row for the next one. After the last line there is none, so the position
    // falls back to the bottom.
    t.skip(1);
    if (t.eof()) t.goBottom();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  m_model->refresh();
  m_model->syncCurrent();
  showPosition();
}

// Asks for the range, then prints by document (LST02) or by partner (LST01). The grid is off the
// table for the whole run, because printing moves the same data set.
void TFormSGList::PrintList(bool perPartner) {
  if (!m_lines.active()) return;
  TSGListRange range;
  {
    // The inner block destroys the dialog before printing starts; only its result is carried on.
    TFormKVScope02 scope(!perPartner, this);
    scope.exec();
    range = scope.Result();
  }
  if (range.Kind == 0) return;
  try {
    // The selection lives inside the try block, so it has ended, after an error too, before the
    // grid gets the table back.
    SGListSelection selection(m_partners, m_lines, range,
                              perPartner ? QStringLiteral("LST01") : QStringLiteral("LST02"));
    m_model->setTable(nullptr);
    if (perPartner) {
      TKVPrt48 print;
      print.Partners = &m_partners;
      print.Lines = &m_lines;
      // A blank company in the range means the list covers all partners.
      print.AllPartners = xIsBlank(range.Company);
      print.Execute(xSG48Title(range));
    } else {
      TKVPrt44 print;
      print.Partners = &m_partners;
      print.Lines = &m_lines;
      print.DocuMode = range.DocuMode;
      print.Execute(xSG44Title(range));
    }
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  // Reached after success and failure alike. Setting the table brings in new columns, so the
  // lookups have to be hidden again.
  m_model->setTable(&m_lines.table(), xSGListColumns(m_partners));
  hideLookups();
  m_model->syncCurrent();
  colorColumns();
}

void TFormSGList::hideLookups() {
  // With 16 columns and 14 to show, this hides indexes 14 and 15.
  for (int c = kSGListGridColumns; c < m_model->columnCount(); ++c) DBGrid1->setColumnHidden(c, true);
}

void TFormSGList::Repad() {
  if (!m_lines.active() || !SpeedButtonDoc->isEnabled()) return;
  TFormSGListChange change(m_lines, this);
  change.exec();
  // The re-padding has walked and rewritten the rows, so the grid is read anew whatever the dialog
  // returned.
  m_model->refresh();
  m_model->syncCurrent();
  showPosition();
}

void TFormSGList::keyPressEvent(QKeyEvent* e) {
  if (xPressKeyButton(e, {{Qt::Key_F4, SpeedButtonDel},
                          {Qt::Key_F6, SpeedButtonSort},
                          {Qt::Key_F7, SpeedButtonDoc},
                          {Qt::Key_F8, SpeedButtonList},
                          {Qt::Key_F9, SpeedButtonCorp},
                          {Qt::Key_Escape, BitBtnExit}}))
    return;
  TxOrderDialog::keyPressEvent(e);
}

// ---- re-padding ------------------------------------------------------------------

TFormSGListChange::TFormSGListChange(xDataSet& lines, QWidget* parent)
    : TxOrderDialog(QStringLiteral("SGListChange"), 200, 200, parent), m_lines(lines) {
  setObjectName(QStringLiteral("FormSGListChange"));
  setWindowTitle(QStringLiteral(" 문서번호정리"));
  auto* top = new QVBoxLayout(this);
  for (const char* text : {"문서번호는 숫자가 아닌 문자형식으로 저장되므로 이 작업이 필요합니다.",
                           "자릿수를 4로 지정하면 10→0010, 500→0500, 9→0009, 2000→2000"})
    top->addWidget(new QLabel(QString::fromUtf8(text), this));
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("자릿수"), this));
  ComboBoxDigit = new QComboBox(this);
  ComboBoxDigit->setObjectName(QStringLiteral("ComboBoxDigit"));
  // Widths outside the list can be typed, which is why Run tests the upper limit itself.
  ComboBoxDigit->setEditable(true);
  ComboBoxDigit->addItems({"5", "6", "7", "8", "9", "10"});
  ComboBoxDigit->setCurrentText(QStringLiteral("10"));
  row->addWidget(ComboBoxDigit, 1);
  top->addLayout(row);
  auto* buttons = new QHBoxLayout;
  ButtonGo = new QPushButton(QStringLiteral("진행[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  ButtonHelp = new QPushButton(QStringLiteral("도움말[F1]"), this);
  for (QPushButton* b : {ButtonGo, ButtonCancel, ButtonHelp}) {
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(b);
  }
  top->addLayout(buttons);
  F12Button = ButtonGo;
  connect(ButtonGo, &QPushButton::clicked, this, [this] { Run(); });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  xHelpButton(ButtonHelp, [] { xOpenWebPage(QStringLiteral("u_cow161"), QStringLiteral("u")); });
}

void TFormSGListChange::Run() {
  // Document numbers have room for 10 characters, so 11 is refused and the dialog closes with no
  // line touched.
  if (xStrToInt(ComboBoxDigit->currentText()) > 10) {
    xMessage(xRepadTooWideMessage());
    accept();
    return;
  }
  TFormProgressTerm progress(this);
  progress.SetTitle(QStringLiteral("문서번호 자동변경"));
  progress.SetMax(int(m_lines.table().recCount()));
  progress.SetCount(1);
  progress.show();
  try {
    // Called as the rows go by; it moves the bar and answers false once the user has cancelled.
    xRepadDocNumbers(m_lines, ComboBoxDigit->currentText(), [&progress](uint32_t done, uint32_t) {
      progress.SetPosition(int(done));
      return !progress.Cancelled;
    });
  } catch (const std::exception& error) {
    progress.close();
    xEngineErrorMessage(error);
    accept();
    return;
  }
  progress.close();
  xMessage(QStringLiteral("작업을 완료하였습니다."));
  accept();
}

void TFormSGListChange::keyPressEvent(QKeyEvent* e) {
  // F1 is handled here; the other keys, F12 among them, go to the base class, which was given the
  // F12 button.
  if (e->key() == Qt::Key_F1) {
    ButtonHelp->click();
    return;
  }
  TxOrderDialog::keyPressEvent(e);
}

#include "moc_uSGList.cpp"
