/*
 * Lets the user pick one product for an order line from a grid over the product table, narrowed to
 * the codes that contain the caller's text. The rules come first and need no window; the dialog
 * opens the table on its first show, restricts it, and then attaches it to the grid's model, which
 * makes the table follow the grid's current row. Choosing reads that record into the Chosen fields
 * and accepts. The caller therefore sets the inputs before the show and reads the results after an
 * accepted end.
 */
#include "entry/uDQDayItem.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/xbase/Filter.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/xTableModel.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "grids/xGridSupport.h"

namespace {

const QString kLayout = QStringLiteral("DQDayItemX4");

// "#,###,##0" (zero shows 0) and "#,###,###" (zero shows nothing).
QString amountText(double v, bool zeroBlank) {
  // Rounding comes before the zero test, so 0.4 is blank too when zeroBlank is set.
  const long long n = std::llround(v);
  if (n == 0 && zeroBlank) return QString();
  QString digits = QString::number(n < 0 ? -n : n);
  // Commas go in from the right, so the positions still to come do not shift: 1234567 becomes
  // "1234,567" and then "1,234,567". The sign is added afterwards, otherwise -123 would come out
  // as "-,123".
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
  return n < 0 ? QStringLiteral("-") + digits : digits;
}

xGridColumn amountColumn(const char* field, const char* title, bool zeroBlank) {
  xGridColumn c;
  c.field = QString::fromLatin1(field);
  c.title = QString::fromUtf8(title);
  // The lambda lives on in the grid's column after this call, so it keeps its own copy of the
  // name. A table without the field shows an empty cell.
  const std::string f = field;
  c.calc = [f, zeroBlank](const xbase::RecordView& r) {
    const int i = r.find(f);
    if (i < 0) return QString();
    // The copy gives strtod the terminating zero that a view into the record need not have.
    const std::string raw(r.raw(static_cast<size_t>(i)));
    return amountText(std::strtod(raw.c_str(), nullptr), zeroBlank);
  };
  c.alignment = int(Qt::AlignRight | Qt::AlignVCenter);
  return c;
}

xGridColumn textColumn(const char* field, const char* title) {
  xGridColumn c;
  c.field = QString::fromLatin1(field);
  c.title = QString::fromUtf8(title);
  return c;
}

}  // namespace

// ---- rules ------------------------------------------------------------------------------

QString DayItemRules::PriceField(const QString& dcMode, int grade) {
  const QString m = dcMode.trimmed();
  if (m == QLatin1String("2")) return QStringLiteral("DQG11");
  if (m == QLatin1String("3")) {
    switch (grade) {
      case 1:
        return QStringLiteral("DQG06");
      case 2:
        return QStringLiteral("DQG07");
      case 3:
        return QStringLiteral("DQG08");
      default:
        break;
    }
  }
  return QStringLiteral("DQG03");
}

bool DayItemRules::ApplySearch(xDataSet& dqg, const QString& text) {
  dqg.setOrderByName(QStringLiteral("DQG09"));
  xbase::Table& t = dqg.table();
  const QString s = text.trimmed();
  bool kept = false;
  if (!s.isEmpty()) {
    bool ok = false;
    // The condition compares bytes, so the text must be in the table's code page. Text that cannot
    // be converted counts as no match, and the full list is shown.
    const QByteArray bytes = xToCP949(s, &ok);
    if (ok) {
      xbase::setQuery(t, xbase::Condition::contains("DQG01", std::string_view(bytes.constData(), bytes.size())));
      t.goTop();
      // Under the restriction, end of file right after goTop means that no product passed.
      kept = !t.eof();
    }
    if (!kept) xbase::clearQuery(t);
  } else {
    xbase::clearQuery(t);
  }
  // Needed again after lifting the restriction, because the failed search left the table at its
  // end.
  t.goTop();
  return kept;
}

// ---- window -----------------------------------------------------------------------------

TFormDQDayItem::TFormDQDayItem(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormDQDayItem"));
  setWindowTitle(QStringLiteral(" 제품선택"));
  setFont(xFormFont(12));
  const xListGrid list = xMakeListGrid(this, kLayout);
  Grid = list.grid;
  m_model = list.model;
  m_colors = list.colors;
  Grid->installEventFilter(this);

  ButtonOK = new QPushButton(QStringLiteral("자료선택[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("선택취소[Esc]"), this);
  // Otherwise Enter could press whichever button is the dialog's default.
  ButtonOK->setAutoDefault(false);
  ButtonCancel->setAutoDefault(false);
  xLayListDialog(this, Grid, {}, {ButtonOK, ButtonCancel}, QSize(760, 460), ButtonOK);

  connect(ButtonOK, &QPushButton::clicked, this, [this] { choose(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

TFormDQDayItem::~TFormDQDayItem() {
  // The model points into m_dqg, which is destroyed before the child widgets are, so it must let
  // go of the table first.
  m_model->setTable(nullptr);
  m_dqg.close();
}

int TFormDQDayItem::columnOf(const QString& field) const {
  const auto& cols = m_model->columns();
  for (int i = 0; i < cols.size(); ++i)
    if (cols[i].field.compare(field, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void TFormDQDayItem::showEvent(QShowEvent* e) {
  xApplyFormColor(this);
  setAutoFillBackground(true);
  if (!m_opened) {
    m_opened = true;
    try {
      OpenDQGTable(xServerPath(), m_dqg, false);
      // The restriction is in place before the model gets the table, so the grid starts with the
      // narrowed list.
      DayItemRules::ApplySearch(m_dqg, FilterText);
      m_model->setTable(&m_dqg.table(),
                        {textColumn("DQG01", "약명"), textColumn("DQG02", "제품명"), textColumn("DQG05", "구분"),
                         amountColumn("DQG03", " 제품단가", false), amountColumn("DQG11", " 이벤트가", true),
                         amountColumn("DQG06", " 회원가/1", false), amountColumn("DQG07", " 회원가/2", false),
                         amountColumn("DQG08", " 회원가/3", false), textColumn("DQG04", "참고사항"),
                         textColumn("DQG09", "ORD"), textColumn("DQG10", "제외")});
      m_model->followView(Grid);
      m_model->syncCurrent();
    } catch (const std::exception& err) {
      xEngineErrorMessage(err);
    }
    Grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; }").arg(xQColor(xFormColor()).name()));
    m_colors->clearColors();
    m_colors->setColumnColor(0, QColor(Qt::yellow));
    if (PriceHighlight)
      m_colors->setColumnColor(columnOf(DayItemRules::PriceField(PriceMode, MemberGrade)), xPaleBlue());
    xLoadGridLayout(kLayout, Grid);
    xReadPosition(this, kLayout, 100, 370);
    Grid->setFocus();
  }
  QDialog::showEvent(e);
}

// The grid normally has the focus and would take these keys itself, so they are caught here;
// keyPressEvent covers the same keys when the focus is elsewhere.
bool TFormDQDayItem::eventFilter(QObject* o, QEvent* e) {
  if (o == Grid && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_F12) {
      ButtonOK->click();
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

void TFormDQDayItem::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_F12) {
    ButtonOK->click();
    return;
  }
  QDialog::keyPressEvent(e);  // Esc cancels
}

void TFormDQDayItem::choose() {
  // The table is not active when opening it failed in showEvent; the dialog can then only be
  // cancelled.
  if (!m_dqg.active()) return;
  xbase::Table& t = m_dqg.table();
  if (t.eof()) return;  // no product to choose
  ChosenCode = m_dqg.fieldText(QStringLiteral("DQG01"));
  ChosenName = m_dqg.fieldText(QStringLiteral("DQG02"));
  // This is the base price whatever PriceMode says; the order window passes only the code on and
  // has the draft price the line.
  ChosenPrice = static_cast<int>(std::llround(t.number("DQG03")));
  accept();
}

void TFormDQDayItem::done(int r) {
  // Accept and reject both end here. A dialog that was not shown has no restored layout, and
  // saving it would overwrite the stored one.
  if (m_opened) {
    xSaveGridLayout(kLayout, Grid);
    xWritePosition(this, kLayout, y(), x());
  }
  QDialog::done(r);
}

#include "moc_uDQDayItem.cpp"
