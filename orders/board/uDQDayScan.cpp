/*
 * Searches the customer table and leaves the user's decision in public fields for whoever showed
 * the dialog. The first show opens the table, builds the CustomerSearch on it and gives the grid
 * its columns; sorting and searching have no effect on data before that. A search fills the two
 * labels and reloads the grid, and a single hit can go straight on to being chosen. Search, grid
 * and choice share one table cursor, and done stores the settings and closes the table.
 */
#include "board/uDQDayScan.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "board/xSearchDialogFrame.h"
#include "grids/uSearchGrid.h"
#include "widgets/uFontChange.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"

namespace {
const QString kSection = QStringLiteral("DQDayScanX2");
}

TFormDQDayScan::TFormDQDayScan(QWidget* parent) : TxSearchDialog(parent) {
  QVBoxLayout* v =
      xSearchDialogHead(this, "FormDQDayScan", " 고객검색", 900, 520, "성명/전화번호(-없이)/배달장소", EditSearch);
  EditSearch->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNone);
  LabelResult1 = new QLabel;
  LabelResult1->setObjectName(QStringLiteral("LabelResult1"));
  LabelResult2 = new QLabel;
  LabelResult2->setObjectName(QStringLiteral("LabelResult2"));
  v->addWidget(LabelResult1);
  v->addWidget(LabelResult2);

  auto* sorts = new QHBoxLayout;
  xSearchDialogChoices(sorts, RadioSort, {"고객성명순정렬", "배달장소순정렬", "누적금액순정렬"}, "RadioSort");
  // The buttons count from 0 and the sort values from 1, so the third button (i = 2) asks for sort
  // 3. The clicked signal is not sent by setChecked, so applySort can tick a button without
  // calling itself again.
  for (int i = 0; i < 3; ++i)
    connect(RadioSort[i], &QRadioButton::clicked, this, [this, i] { applySort(static_cast<TGuestSort>(i + 1)); });
  CheckAuto = new QCheckBox(QStringLiteral("검색결과가 한건이면 바로 주문입력으로 넘어갑니다."));
  CheckAuto->setObjectName(QStringLiteral("CheckAuto"));
  sorts->addWidget(CheckAuto);
  sorts->addStretch();
  v->addLayout(sorts);

  DBGrid1 = xSearchDialogGrid(v, {{&ButtonOK, "주문입력[Enter]", "ButtonOK"},
                                  {&ButtonNew, "신규고객[F2]", "ButtonNew"},
                                  {&ButtonCancel, "작업취소[Esc]", "ButtonCancel"}});

  PopupMenu1 = xSearchGridPopup(this, DBGrid1, kSection);

  connect(ButtonOK, &QPushButton::clicked, this, &TFormDQDayScan::ChooseCurrent);
  connect(ButtonNew, &QPushButton::clicked, this, &TFormDQDayScan::NewCustomer);
  // The result is set here and in the Escape handler only; closing the window by its frame reaches
  // reject without it and leaves the field as it was.
  connect(ButtonCancel, &QPushButton::clicked, this, [this] {
    Result = QStringLiteral("CANCEL");
    reject();
  });
  connect(DBGrid1, &xSearchGrid::chosen, this, &TFormDQDayScan::ChooseCurrent);
  connect(EditSearch, &QLineEdit::returnPressed, this, &TFormDQDayScan::Search);
  // Lets the base class see keys typed in the edit first, so that the ones that step through the
  // grid work without leaving the edit.
  EditSearch->installEventFilter(this);
}

TFormDQDayScan::~TFormDQDayScan() = default;

void TFormDQDayScan::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Everything below runs on the first show only. The call also returns true when the table could
  // not be opened, hence the separate active() tests.
  if (!xSearchDialogOpen(this, e, m_search != nullptr, m_guests, false)) return;
  m_search = std::make_unique<CustomerSearch>(m_guests);
  if (m_guests.active()) {
    DBGrid1->model().setTable(&m_guests.table(),
                              xSearchDialogColumns({xGuestColumn("DQM03", QStringLiteral("누적금액"), true),
                                                    xGuestColumn("DQM12", QStringLiteral(" 카드번호"))}));
  }
  // The blank is selected, so the first typed character replaces it.
  EditSearch->setText(QStringLiteral(" "));
  EditSearch->selectAll();
  EditSearch->setFocus();
  const QString mode = xReadString(kSection, QStringLiteral("SORTMODE"), QStringLiteral("1"));
  // A missing setting counts as "1" and sorts by name; "2" sorts by place, and whatever else is
  // stored, such as "3", sorts by amount.
  const TGuestSort sort = mode == QLatin1String("1")   ? TGuestSort::Name
                          : mode == QLatin1String("2") ? TGuestSort::Place
                                                       : TGuestSort::Amount;
  // Needs the columns set above, because the reload inside it hands the grid its present columns
  // again.
  applySort(sort);
  xLoadGridLayout(kSection, DBGrid1);
  CheckAuto->setChecked(xYes(xReadString(kSection, QStringLiteral("AUTO"), QStringLiteral("N"))));
  xReadPosition(this, kSection, 130, 20);
}

void TFormDQDayScan::applySort(TGuestSort sort) {
  // The reverse of the cast in the constructor: sort 1 ticks button 0. It precedes the guard so
  // that the choice shows even when the table did not open.
  RadioSort[static_cast<int>(sort) - 1]->setChecked(true);
  if (!m_search || !m_guests.active()) return;
  m_search->setSort(sort);
  xSearchDialogReload(DBGrid1, m_guests);
  // All three sortable columns go back to white first; otherwise the column of the previous sort
  // would stay yellow beside the new one.
  for (const char* f : {"KVM01", "DQM07", "DQM03"}) DBGrid1->setColumnColor(QLatin1String(f), Qt::white);
  const char* current = sort == TGuestSort::Name ? "KVM01" : sort == TGuestSort::Place ? "DQM07" : "DQM03";
  DBGrid1->setColumnColor(QLatin1String(current), Qt::yellow);
}

void TFormDQDayScan::showOutcome(const TSearchOutcome& o) {
  LabelResult1->setText(o.line1);
  LabelResult2->setText(o.line2);
  xSearchDialogReload(DBGrid1, m_guests);
}

void TFormDQDayScan::Search() {
  if (!m_search || !m_guests.active()) return;
  const TSearchOutcome o = m_search->scan(EditSearch->text());
  // With blank input only the labels change; the grid keeps its rows and the focus stays where it
  // was.
  if (o.kind == TSearchOutcome::Blank) {
    LabelResult1->setText(o.line1);
    LabelResult2->setText(o.line2);
    return;
  }
  showOutcome(o);
  if (o.kind == TSearchOutcome::None) {
    EditSearch->selectAll();
    EditSearch->setFocus();
    return;
  }
  // With several hits the user goes on in the grid. With exactly one and the box ticked, the
  // dialog closes at once with that customer.
  DBGrid1->setFocus();
  if (o.kind == TSearchOutcome::One && CheckAuto->isChecked()) ChooseCurrent();
}

void TFormDQDayScan::ChooseCurrent() {
  // At the end of the table there is no current row, as with an empty list; the dialog then stays
  // open and Result is unchanged.
  if (!m_guests.active() || m_guests.table().eof()) return;
  Result = QStringLiteral("FOUND");
  // Must be read before accept, since that leads to done, which closes the table.
  CustomerNo = m_guests.fieldText(QStringLiteral("KVM05"));
  accept();
}

void TFormDQDayScan::NewCustomer() {
  Result = QStringLiteral("NEW");
  // Trimming turns the blank that showEvent puts in the edit into an empty text when nothing was
  // typed.
  TypedText = EditSearch->text().trimmed();
  accept();
}

// F2 takes the place of the choosing key here. Enter is swallowed by xSearchDialogKey, so in the
// edit it acts through returnPressed alone. F8 clears the old result lines and readies the edit
// for a new text.
void TFormDQDayScan::keyPressEvent(QKeyEvent* e) {
  const bool mine = xSearchDialogKey(
      e, Qt::Key_F2, [this] { NewCustomer(); },
      [this] {
        Result = QStringLiteral("CANCEL");
        reject();
      },
      [this] {
        EditSearch->selectAll();
        EditSearch->setFocus();
        LabelResult1->clear();
        LabelResult2->clear();
      });
  if (!mine) QDialog::keyPressEvent(e);
}

void TFormDQDayScan::done(int r) {
  // Makes a repeated call harmless to the stored settings: the table and grid are saved and
  // released once.
  if (!m_closed) {
    m_closed = true;
    xSearchDialogClose(this, kSection, m_guests, DBGrid1);
    // Stored as the number showEvent reads back, so a sort by place is written as "2". Without a
    // search object the name sort is written.
    const TGuestSort s = m_search ? m_search->sort() : TGuestSort::Name;
    xWriteString(kSection, QStringLiteral("SORTMODE"), QString::number(static_cast<int>(s)));
    xWriteString(kSection, QStringLiteral("AUTO"), xYN(CheckAuto->isChecked()));
  }
  QDialog::done(r);
}

#include "moc_uDQDayScan.cpp"
