/*
 * Lists the customers whose next order falls due within a saved scope, with a dialog to set that
 * scope. The dialog writes the scope to an ini file; the list reads it back into Scope, runs the
 * selection pass over the customer table and then filters on the result. The current row drives
 * the customer panels and the five order slots, which come from a second table, m_dqa. Printing,
 * labels and the selection pass move through the same table the grid shows, so they detach the
 * grid first and attach it again afterwards.
 */
#include "analysis/uDQAuto.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

#include "platform/xbase/Filter.h"
#include "excel/uDBF2Excel.h"
#include "session/xRights.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "shell/xDM.h"
#include "shell/xHandOff.h"
#include "shell/xListHandOffs.h"
#include "shell/xSMS.h"
#include "tables/uLibDQ.h"
#include "tables/xMark.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "analysis/uDQListPrints.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xProgress.h"
#include "widgets/xTabOrder.h"
#include "widgets/xRowsApart.h"

namespace {

// Serves both as the key given to the list base and as the export name in ExportExcel.
const QString kDqAutoKey = QStringLiteral("DQAutox2");
// Save and ClearSelection write to this same ini section.
const QString kSet = QStringLiteral("SET");
const QColor kPanelGrey(235, 235, 235);

// A date box that counts as blank is saved as an empty value, not as the text its mask leaves
// behind.
QString dateField(const TxEdit* e) {
  const QString t = e->text();
  return xIsBlank(t) ? QString() : t;
}

}  // namespace

// ---- scope dialog -------------------------------------------------------------------------------

TFormDQScope01::TFormDQScope01(QWidget* parent) : TFormDQF12Dialog(parent) {
  setObjectName(QStringLiteral("FormDQScope01"));
  setWindowTitle(QStringLiteral(" 주문예정-범위설정"));
  setFont(xFormFont(12));
  auto* v = new QVBoxLayout(this);

  auto* dates = new QGroupBox(QStringLiteral("예정일자 범위지정"));
  auto* dg = new QGridLayout(dates);
  const char* modes[4] = {"일  별", "월  별", "기간별", "까  지 "};
  // The mode buttons become children of this group box and the region buttons of the next one, so
  // Qt keeps the two choices exclusive independently. toggled also fires for the button going off;
  // reacting to "on" alone gives one update per change.
  for (int i = 0; i < 4; ++i) {
    RadioMode[i] = new QRadioButton(QString::fromUtf8(modes[i]));
    RadioMode[i]->setObjectName(QStringLiteral("RadioMode%1").arg(i + 1));
    dg->addWidget(RadioMode[i], 0, i);
    connect(RadioMode[i], &QRadioButton::toggled, this, [this](bool on) {
      if (on) ShowModeFields();
    });
  }
  EditDay = new TxEdit;
  EditMonth = new TxEdit;
  EditFrom = new TxEdit;
  EditTo = new TxEdit;
  EditUntil = new TxEdit;
  for (TxEdit* e : {EditDay, EditFrom, EditTo, EditUntil}) e->setTextFormat(QStringLiteral("!9999.99.99;1; "));
  // The month box holds year and month, which is why loading and saving cut its text to 7
  // characters.
  EditMonth->setTextFormat(QStringLiteral("!9999.99;1; "));
  auto* fields = new QHBoxLayout;
  for (TxEdit* e : {EditDay, EditMonth, EditFrom, EditTo, EditUntil}) {
    fields->addWidget(e);
    e->installEventFilter(this);
  }
  dg->addLayout(fields, 1, 0, 1, 4);
  v->addWidget(dates);

  auto* regions = new QGroupBox(QStringLiteral("대상지역 설정"));
  auto* rg = new QGridLayout(regions);
  const char* regionCaptions[4] = {"전체지역을 대상으로 합니다.", "우편번호 앞에 3자리가", "우편번호 앞에 1자리가",
                                   "우편번호 몇자리가"};
  const char* examples[4] = {"", "(예: 123)", "(예: 1)", "(예: 12)"};
  for (int i = 0; i < 4; ++i) {
    RadioRegion[i] = new QRadioButton(QString::fromUtf8(regionCaptions[i]));
    RadioRegion[i]->setObjectName(QStringLiteral("RadioRegion%1").arg(i));
    rg->addWidget(RadioRegion[i], i, 0);
    // Choice 0, all regions, has no edit box; code indexing EditRegion must leave 0 out, as
    // showEvent and Save do.
    if (i == 0) continue;
    EditRegion[i] = new QLineEdit;
    EditRegion[i]->setObjectName(QStringLiteral("EditRegion%1").arg(i));
    if (i == 1) EditRegion[i]->setMaxLength(3);
    if (i == 2) EditRegion[i]->setMaxLength(1);
    rg->addWidget(EditRegion[i], i, 1);
    rg->addWidget(new QLabel(QStringLiteral("인 지역만을 대상으로 합니다. ") + QString::fromUtf8(examples[i])), i, 2);
    // clicked comes from the user and not from setChecked, so loading a stored choice does not
    // pull the focus here.
    connect(RadioRegion[i], &QRadioButton::clicked, this, [this, i] { EditRegion[i]->setFocus(); });
  }
  v->addWidget(regions);

  auto* goods = new QGroupBox(QStringLiteral("추가옵션"));
  auto* gh = new QHBoxLayout(goods);
  CheckGoods = new QCheckBox(QStringLiteral("아래에 선택된 제품만으로 한정합니다."));
  EditGoodsCode = new QLineEdit;
  EditGoodsCode->setMaxLength(4);
  EditGoodsCode->setObjectName(QStringLiteral("EditGoodsCode"));
  BitBtnGoods = new QPushButton(QStringLiteral("?"));
  // Buttons in a QDialog are auto-default unless told otherwise, and Enter in an edit box could
  // then press one.
  BitBtnGoods->setAutoDefault(false);
  EditGoodsName = new QLineEdit;
  EditGoodsName->setObjectName(QStringLiteral("EditGoodsName"));
  gh->addWidget(CheckGoods);
  gh->addWidget(EditGoodsCode);
  gh->addWidget(BitBtnGoods);
  gh->addWidget(EditGoodsName, 1);
  v->addWidget(goods);
  connect(BitBtnGoods, &QPushButton::clicked, this, [this] {
    TDQItemPick pick;
    // Code and name are replaced together, and stay as they were when nothing is picked.
    if (PickProduct(QString(), pick, this)) {
      EditGoodsCode->setText(pick.Code);
      EditGoodsName->setText(pick.Name);
    }
  });

  auto* h = new QHBoxLayout;
  BitBtnOk = new QPushButton(QStringLiteral("설정[F12]"));
  BitBtnCancel = new QPushButton(QStringLiteral("취소[Esc]"));
  for (QPushButton* b : {BitBtnOk, BitBtnCancel}) {
    b->setAutoDefault(false);
    h->addWidget(b);
  }
  v->addLayout(h);
  connect(BitBtnOk, &QPushButton::clicked, this, &TFormDQScope01::Save);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Fires toggled and so ShowModeFields, which uses all five date boxes; they must exist by now.
  RadioMode[0]->setChecked(true);
  ShowModeFields();
}

// Visibility is set before the focus, so the focus goes to a box that is already meant to be seen.
void TFormDQScope01::ShowModeFields() {
  EditDay->setVisible(RadioMode[0]->isChecked());
  EditMonth->setVisible(RadioMode[1]->isChecked());
  EditFrom->setVisible(RadioMode[2]->isChecked());
  EditTo->setVisible(RadioMode[2]->isChecked());
  EditUntil->setVisible(RadioMode[3]->isChecked());
  TxEdit* first = RadioMode[0]->isChecked()   ? EditDay
                  : RadioMode[1]->isChecked() ? EditMonth
                  : RadioMode[2]->isChecked() ? EditFrom
                                              : EditUntil;
  first->setFocus();
}

void TFormDQScope01::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, for instance after minimizing; reading the
  // scope again then would overwrite what the user has typed.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  // Kept as a member because Save needs the stored PostCode again.
  m_read = xReadScope01ForDialog();
  const TDQAutoScope& s = m_read;
  if (s.Repo == QLatin1String("1")) {
    RadioMode[0]->setChecked(true);
    EditDay->setText(s.FDate);
  } else if (s.Repo == QLatin1String("2")) {
    RadioMode[1]->setChecked(true);
    // The stored first day is cut to its month: "2024.05.01" shows as "2024.05".
    EditMonth->setText(s.FDate.left(7));
  } else if (s.Repo == QLatin1String("3")) {
    RadioMode[2]->setChecked(true);
    EditFrom->setText(s.FDate);
    EditTo->setText(s.TDate);
  } else if (s.Repo == QLatin1String("4")) {
    RadioMode[3]->setChecked(true);
    EditUntil->setText(s.TDate);
  } else {
    // An unknown or missing mode falls back to the daily one, with no date filled in.
    RadioMode[0]->setChecked(true);
  }
  // Other stored values, including none, mean all regions.
  const int region = s.PostMode == QLatin1String("1")   ? 1
                     : s.PostMode == QLatin1String("2") ? 2
                     : s.PostMode == QLatin1String("3") ? 3
                                                        : 0;
  RadioRegion[region]->setChecked(true);
  if (region) EditRegion[region]->setText(s.PostCode);
  EditGoodsCode->setText(s.GoodsCode);
  EditGoodsName->setText(s.GoodsName);
  // The product limit is shown as on only when a product name is stored with it.
  CheckGoods->setChecked(xYes(s.GoodsOK) && !xIsBlank(s.GoodsName));
  // Checking a button that is already on emits no toggled, so the boxes and the focus are settled
  // here in any case.
  ShowModeFields();
  xReadPosition(this, QStringLiteral("DQScope01"), 170, 130);
}

// Each mode writes both a start and an end date, so no date from an earlier mode stays behind. The
// dialog closes only after the ini file is saved.
void TFormDQScope01::Save() {
  xEnsureLogFolder();
  xIniFile ini(xScope01Path());
  auto put = [&](const char* key, const QString& value) { ini.setValue(kSet, QLatin1String(key), value); };
  if (RadioMode[0]->isChecked()) {
    put("Src_Repo", "1");
    put("Src_FDate", dateField(EditDay));
    put("Src_TDate", dateField(EditDay));
  } else if (RadioMode[1]->isChecked()) {
    // Example: "2024.05" is stored as 2024.05.01 to 2024.05.31. The end day is a fixed .31,
    // without a calendar lookup.
    const QString month = EditMonth->text().left(7);
    put("Src_Repo", "2");
    put("Src_FDate", month + QStringLiteral(".01"));
    put("Src_TDate", month + QStringLiteral(".31"));
  } else if (RadioMode[2]->isChecked()) {
    put("Src_Repo", "3");
    put("Src_FDate", dateField(EditFrom));
    put("Src_TDate", dateField(EditTo));
  } else {
    put("Src_Repo", "4");
    // "Until" has no start, so an old start date is overwritten with an empty one.
    put("Src_FDate", QString());
    put("Src_TDate", dateField(EditUntil));
  }
  int region = 0;
  for (int i = 1; i <= 3; ++i)
    if (RadioRegion[i]->isChecked()) region = i;
  put("Src_PostMode", QString::number(region));
  // With all regions chosen there is no box to read, so the postal code loaded in showEvent is
  // written back and not lost.
  put("Src_PostCode", region ? EditRegion[region]->text() : m_read.PostCode);
  put("Src_GoodsOK", xYN(CheckGoods->isChecked()));
  put("Src_GoodsCode", EditGoodsCode->text());
  put("Src_GoodsName", EditGoodsName->text());
  // Tells afterShow to show the selection again when the list is next opened; ClearSelection
  // replaces it with CLEAR.
  put("Src_Ran98", QStringLiteral("FILTER"));
  // On failure the dialog stays open with its input, and Execute does not report success.
  if (!ini.save()) {
    xMessage(QStringLiteral("설정을 저장할 수 없습니다.\r\r") + xScope01Path());
    return;
  }
  accept();
}

// Enter walks through the date boxes: from start to end, and from any other date box to the
// free-length postal code. EditFrom is tested first because it is a TxEdit as well. Returning true
// keeps the key from the dialog.
bool TFormDQScope01::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == EditFrom) {
        EditTo->setFocus();
        return true;
      }
      if (qobject_cast<TxEdit*>(watched)) {
        EditRegion[3]->setFocus();
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, e);
}

// Both accept and reject end here, so the window position is kept after a cancel too.
void TFormDQScope01::done(int r) {
  xWritePosition(this, QStringLiteral("DQScope01"), y(), x());
  QDialog::done(r);
}

// True means the scope has been written to the ini file, so the caller can read it from there.
bool TxDQScope01::Execute(QWidget* owner) {
  TFormDQScope01 dlg(owner);
  return dlg.exec() == QDialog::Accepted;
}

// ---- the list -------------------------------------------------------------------------------------

TFormDQAuto::TFormDQAuto(QWidget* parent) : TFormDQListBase(parent, kDqAutoKey, QStringLiteral(" 주문예정명단 ")) {
  setObjectName(QStringLiteral("FormDQAuto"));
  m_historyTag.clear();
  m_fullCommit = true;
  m_top = 100;
  m_left = 2;
  m_fixedColumn = 5;
  m_fixedColour = QColor(218, 237, 250);

  auto* panels = new QHBoxLayout;
  GroupGuest = new QGroupBox(QStringLiteral(" 고객정보"));
  auto* gg = new QGridLayout(GroupGuest);
  // The order must match the values array in ShowDetail. The empty caption belongs to the second
  // address line, and ReorderDialog relies on 0 being the name and 1 the number.
  const char* labels[9] = {"고객성명", "고객번호", "특기사항", "고객주소", "",
                           "전화번호", "휴 대 폰", "카드번호", "등록일자"};
  for (int i = 0; i < 9; ++i) {
    Panel[i] = new QLineEdit;
    xSetFieldReadOnly(Panel[i], true);  // shown only: no Tab stop
    Panel[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
    QPalette p = Panel[i]->palette();
    p.setColor(QPalette::Base, kPanelGrey);
    Panel[i]->setPalette(p);
    gg->addWidget(new QLabel(QString::fromUtf8(labels[i])), i, 0);
    gg->addWidget(Panel[i], i, 1);
  }
  panels->addWidget(GroupGuest, 1);
  GroupSlots = new QGroupBox(QStringLiteral(" 주문예정"));
  auto* sv = new QVBoxLayout(GroupSlots);
  GridSlots = new QTableWidget(5, 8);
  GridSlots->setObjectName(QStringLiteral("GridSlots"));
  GridSlots->setHorizontalHeaderLabels(
      {QStringLiteral("약명"), QStringLiteral("제  품  명"), QStringLiteral("주기"), QStringLiteral("과거주문"),
       QStringLiteral("과거주문"), QStringLiteral("최근주문"), QStringLiteral("주문예정일"), QStringLiteral("잔여")});
  GridSlots->setEditTriggers(QAbstractItemView::NoEditTriggers);
  xRowsApart(GridSlots, 20);
  GridSlots->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Must follow the call for all columns, which would otherwise set the product name column back
  // to fitting its contents.
  GridSlots->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  // ShowDetail writes to these cells without testing for null, so all 40 are created up front.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 8; ++c) {
      auto* item = new QTableWidgetItem;
      item->setBackground(kPanelGrey);
      GridSlots->setItem(r, c, item);
    }
  sv->addWidget(GridSlots);
  panels->addWidget(GroupSlots, 2);
  MainLayout->insertLayout(2, panels);

  addButton(
      QStringLiteral("고객정보[F3]"), 0, [this] { JumpToGuest(); },
      QStringLiteral("현재커저위치의 고객정보를 상세하게 봅니다."));
  // The condition asks for the right and for the registered screen, since ReorderDialog creates
  // that screen by name.
  addButton(
      QStringLiteral("주문예정[F4]"), 0, [this] { ReorderDialog(); },
      QStringLiteral("단골메뉴의 주문예정일을 관리합니다."),
      [] { return xCanRep() && xScreenRegistered(QStringLiteral("TFormDQGuestAuto")); });
  addButton(
      QStringLiteral("고객검색[F5]"), Qt::Key_F5,
      [this] {
        // The focus returns to the grid afterwards, where Space toggles the mark.
        QuickSearch();
        DBGrid1->setFocus();
      },
      QStringLiteral("고객성명, 고객정보, 전화번호,고객주소등으로 특정고객을 검색합니다."));
  addButton(
      QStringLiteral("정렬순서[F6]"), Qt::Key_F6,
      [this] {
        SortList();
        DBGrid1->setFocus();
      },
      QStringLiteral("화면에 보이는 자료의 정렬순설를 변경합니다."));
  addButton(
      QStringLiteral("거래내역[F8]"), Qt::Key_F8, [this] { ShowHistoryWindow(); },
      QStringLiteral("과거에서 현재까지의 휠터교환이력을 관리합니다."), xHistoryAvailable);
  addButton(
      QStringLiteral("보 고 서[F9]"), Qt::Key_F9, [this] { PrintCards(); },
      QStringLiteral("고객명단을 프린터로 인쇄합니다."), xCanPrt);
  addButton(
      QStringLiteral("우편라벨(D.M)인쇄[F10]"), 0, [this] { PrintLabels(); },
      QStringLiteral("선택이 인쇄로 되어있는 자료만을 D.M'을 인쇄합니다."),
      [] { return xCanPrt() && xDMWindowRegistered(); });
  addButton(
      QStringLiteral("엑셀로 저장하기"), 0, [this] { ExportExcel(); }, QStringLiteral("외부 엑셀화일로 저장합니다."),
      xCanPrt);
  addButton(
      QStringLiteral("문자메시지"), 0, [this] { SendSMS1(); },
      QStringLiteral("문자메세지(SMS)를 휴대폰으로 전송합니다."), xSmsAvailable);
  addButton(
      QStringLiteral("범위설정[F11]"), Qt::Key_F11, [this] { RangeDialog(); },
      QStringLiteral("설정한 등록일자에 해당하는 자료만을 보여줍니다."));
  addButton(
      QStringLiteral("전체범위[F12]"), Qt::Key_F12, [this] { ClearSelection(); },
      QStringLiteral("설정한 범위를 해지합니다."));
  BitBtnSet = addButton(
      QStringLiteral("환경설정"), 0, [] {},
      QStringLiteral("인쇄할 안내문을 선택하거나 인쇄조건을 선택할 수  있습니다."), [] { return false; });
  addButton(QStringLiteral("완료[Esc]"), Qt::Key_Escape, [this] { reject(); });

  connect(DBGrid1, &QTableView::doubleClicked, this, [this] { JumpToGuest(); });
  // Moving to another row refills the panels and the slots through this signal.
  connect(model(), &xTableModel::currentRowChanged, this, [this] { ShowDetail(); });
  DBGrid1->installEventFilter(this);
}

QList<xGridColumn> TFormDQAuto::gridColumns() const {
  xGridColumn mark;
  mark.title = QStringLiteral("선택");
  // The lambda reads Mark when a cell is computed, so a later change of Mark needs no new columns.
  // A table without KVM99 or a still empty Mark shows no row as selected.
  mark.calc = [this](const xbase::RecordView& r) {
    const int f = r.find("KVM99");
    return f >= 0 && !Mark.isEmpty() && r.raw(size_t(f)) == Mark.toLatin1().toStdString() ? QStringLiteral("선택")
                                                                                          : QString();
  };
  xGridColumn left = xAmountColumn("DQM19", QStringLiteral("잔여일"), "##,##0");
  return {mark,
          xListColumn("KVM05", QStringLiteral("관리번호")),
          xListColumn("KVM01", QStringLiteral("고객성명")),
          xListColumn("DQM11", QStringLiteral("고객정보")),
          xListColumn("KVM34", QStringLiteral("전화번호")),
          xSmsFlagColumn(),
          xListColumn("KVM12", QStringLiteral("휴대폰")),
          xListColumn("DQM07", QStringLiteral("배달장소1")),
          xListColumn("DQM10", QStringLiteral("배달장소2")),
          xListColumn("DQM01", QStringLiteral("등록일자")),
          xListColumn("DQM12", QStringLiteral(" 카드번호")),
          xListColumn("DQM14", QStringLiteral("실적금액"), true),
          xListColumn("DQM13", QStringLiteral("횟수")),
          xListColumn("DQM03", QStringLiteral(" 누적금액"), true),
          xListColumn("KVM31", QStringLiteral("우편번호")),
          left};
}

// Opens the slot table, then sets up the mark, the rows and the saved scope. ReadScope has to come
// before the test of Ran98, and ShowDetail comes last to match the row finally current.
void TFormDQAuto::afterShow() {
  try {
    // A failure here is reported but does not stop the list: LoadSlots then gives empty slots and
    // SelectDue returns false.
    OpenDQATable(xServerPath(), m_dqa, true);
    m_dqa.setOrderByName(QStringLiteral("DQA01"));
  } catch (const std::exception& ex) {
    xEngineErrorMessage(ex);
  }
  if (!guests().active()) return;
  // The mark and its count start together, so the count covers marks set in this window.
  Mark = xDrawMark(guests(), QStringLiteral("KVM99"));
  MarkedCount = 0;
  // The list starts from its last record.
  guests().table().goBottom();
  Reload();
  ReadScope();
  // Opening with a saved scope applies the filter only; the pass that selects the customers runs
  // from RangeDialog.
  if (Scope.Ran98 == QLatin1String("FILTER"))
    ShowSelection();
  else
    LabelTitle->setText(xRangeHintText());
  ShowDetail();
}

void TFormDQAuto::beforeClose() { m_dqa.close(); }

// The leading :: picks the free function; without it the name would mean this member.
void TFormDQAuto::ReadScope() { Scope = ::ReadScope(); }

// Runs the selection over the customers with a progress window. Returns false when a table is not
// open or the user cancels.
bool TFormDQAuto::SelectDue() {
  if (!guests().active() || !m_dqa.active()) return false;
  // The columns are kept so that the same set can be handed back when the grid gets its table
  // again.
  const QList<xGridColumn> columns = model()->columns();
  model()->setTable(nullptr, columns);
  TFormProgressTerm progress(this);
  progress.SetTitle(QStringLiteral("주문예정명단 범위설정"));
  progress.SetMax(int(guests().table().recCount()));
  progress.show();
  ::SelectDue run(guests(), m_dqa);
  // Called during the pass with the record number; returning false reports the user's cancel to
  // it.
  run.Step = [&progress](uint32_t rec, uint32_t) {
    progress.SetPosition(int(rec));
    return !progress.Cancelled;
  };
  try {
    run.Run(Scope);
  } catch (...) {
    // The grid gets its table back before the error travels on, or it would stay empty.
    model()->setTable(&guests().table(), columns);
    throw;
  }
  const bool cancelled = progress.Cancelled;
  progress.hide();
  model()->setTable(&guests().table(), columns);
  return !cancelled;
}

// The title is made from Scope, so ReadScope must have run. The filter can change the current row,
// hence ShowDetail after it.
void TFormDQAuto::ShowSelection() {
  LabelTitle->setText(xDueTitle(Scope));
  ApplyFilter(xDueFilter());
  ShowDetail();
}

void TFormDQAuto::ClearSelection() {
  xEnsureLogFolder();
  // Only the on/off entry changes; the saved dates, region and product stay in the file.
  xIniWrite(xScope01Path(), kSet, QStringLiteral("Src_Ran98"), QStringLiteral("CLEAR"));
  ClearRange();
  LabelTitle->setText(QStringLiteral("( 전체자료 )"));
  ShowDetail();
}

// The order matters: the dialog saves the ini file, ReadScope loads it into Scope, SelectDue works
// by Scope, and ShowSelection filters on the outcome.
void TFormDQAuto::RangeDialog() {
  TxDQScope01 scope;
  if (!scope.Execute(this)) return;
  ReadScope();
  SelectDue();
  ShowSelection();
  DBGrid1->setFocus();
}

void TFormDQAuto::LoadSlots() {
  // Cleared first, so a missing table or an empty list does not leave the previous customer's
  // slots on screen.
  Slots = TLibAutoData{};
  if (m_dqa.active() && guests().active() && !guests().table().eof())
    Slots = ReadGuestAuto(m_dqa, guests().fieldText(QStringLiteral("KVM05")));
}

// Fills the panels and slots from the current row; past the end of the table the panel texts are
// empty, while a closed table leaves the display as it was.
void TFormDQAuto::ShowDetail() {
  if (!guests().active()) return;
  const bool on = !guests().table().eof();
  auto f = [&](const char* field) { return on ? guests().fieldText(QLatin1String(field)) : QString(); };
  const QString values[9] = {f("KVM01"), f("KVM05"), f("DQM11"), f("KVM32"), f("KVM33"),
                             f("KVM34"), f("KVM12"), f("DQM12"), f("DQM01")};
  for (int i = 0; i < 9; ++i) Panel[i]->setText(values[i]);
  LoadSlots();
  for (int s = 1; s <= 5; ++s) {
    // Slots are numbered 1 to 5, grid rows 0 to 4.
    const int r = s - 1;
    const QString cells[8] = {Slots.Codes[s],
                              Slots.Names[s],
                              QString::asprintf("%4d", Slots.Cycles[s]),
                              Slots.Earlier1[s],
                              Slots.Earlier2[s],
                              Slots.LastDates[s],
                              Slots.DueDates[s],
                              QString::asprintf("%4d", Slots.DaysLeft[s])};
    for (int c = 0; c < 8; ++c) GridSlots->item(r, c)->setText(cells[c]);
    // An active slot turns yellow at 6 days or fewer, overdue ones such as -3 included; at 7 it is
    // grey. The colour is set both ways because the cells are reused for the next customer.
    const bool soon = Slots.Active[s] && Slots.DaysLeft[s] < 7;
    GridSlots->item(r, 7)->setBackground(soon ? QColor(Qt::yellow) : kPanelGrey);
  }
}

// Space on the grid toggles the mark; returning true keeps the grid from also acting on it.
bool TFormDQAuto::eventFilter(QObject* watched, QEvent* e) {
  if (watched == DBGrid1 && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space) {
    ToggleMark();
    return true;
  }
  return TFormDQListBase::eventFilter(watched, e);
}

void TFormDQAuto::ToggleMark() {
  if (!guests().active() || guests().table().eof()) return;
  xMarkToggle(guests(), QStringLiteral("KVM99"), Mark, MarkedCount);
  // Should the toggle leave the table past its end, the last record becomes current so that the
  // grid has a row to follow.
  if (guests().table().eof()) guests().table().goBottom();
  model()->refresh();
  model()->syncCurrent();
  ShowPosition();
}

// Narrows the table to the marked rows and goes to the first. When none is visible, the list's own
// filter and record are put back and false is returned, so the caller works on the whole list.
bool TFormDQAuto::applyMarkedFilter(uint32_t rec) {
  xSetFilter(guests(), xMarkedFilter(Mark, FilterCount > 0));
  if (xbase::visibleCount(guests().table()) == 0) {
    restoreFilter(rec);
    return false;
  }
  guests().table().goTop();
  return true;
}

void TFormDQAuto::restoreFilter(uint32_t rec) {
  // A FilterCount of 0 means the list is unfiltered, and the empty text removes the marked filter.
  // The record is set last, so the table ends up on it.
  xSetFilter(guests(), FilterCount != 0 ? FilterText : QString());
  guests().table().goTo(rec);
}

// Runs work while the grid is off the table. Callers check that the table is active, since its
// record number is read at once; work receives that number so it can return to it.
void TFormDQAuto::detachedFromGrid(const std::function<void(uint32_t rec)>& work) {
  const QList<xGridColumn> columns = model()->columns();
  const uint32_t rec = guests().table().recNo();
  // The grid lets go of the table while the work moves through it; the
  // list's filter, record and grid come back afterwards, also after an error.
  model()->setTable(nullptr, columns);
  try {
    work(rec);
  } catch (...) {
    restoreFilter(rec);
    model()->setTable(&guests().table(), columns);
    throw;
  }
  restoreFilter(rec);
  model()->setTable(&guests().table(), columns);
  // The grid's current row is matched to the restored record, which needs the table attached
  // first.
  model()->syncCurrent();
}

void TFormDQAuto::PrintCards() {
  if (!guests().active()) return;
  // With marks the report covers the marked rows from the start; without them the list's filter
  // and record are in force again and FromStart is false. The wait cursor covers just the
  // filtering and is taken off before the report opens.
  detachedFromGrid([this](uint32_t rec) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool marked = applyMarkedFilter(rec);
    QApplication::restoreOverrideCursor();
    TDQPrtF0 print;
    print.RangeFrom = Scope.FDate;
    print.RangeTo = Scope.TDate;
    print.Table = &guests().table();
    print.Slots = &m_dqa;
    print.RangeFree = true;
    print.FromStart = marked;
    print.Execute(QStringLiteral("주문예정명단 ") + LabelTitle->text());
  });
}

void TFormDQAuto::PrintLabels() {
  if (!guests().active()) return;
  TxDM dm;
  dm.Table = &guests();
  // The marked filter is handed over as text here, where PrintCards sets it on the table itself.
  // The entries below tell the label window which customer field holds which part of the address.
  dm.Filter = xMarkedFilter(Mark, FilterCount > 0);
  dm.Choice = QStringLiteral("KVM39");
  dm.PostCode = QStringLiteral("KVM31");
  dm.Address1 = QStringLiteral("KVM32");
  dm.Address2 = QStringLiteral("KVM33");
  dm.Name = QStringLiteral("KVM01");
  dm.Number = QStringLiteral("KVM05");
  // The window is shown inside the callback, so the grid stays detached until Show returns.
  detachedFromGrid([&](uint32_t) { dm.Show(this); });
  ShowPosition();
}

void TFormDQAuto::ExportExcel() {
  if (!guests().active()) return;
  TFormDBF2Excel f(this);
  f.SourceKind = QStringLiteral("DBF");
  f.ExportName = kDqAutoKey;
  f.SourceTable = &guests().table();
  // Field and heading pairs, appended in this order. The bound has to match the number of pairs: a
  // larger one would leave null pointers for the loop to use.
  const char* pairs[21][2] = {{"KVM05", "고객번호"},    {"KVM01", "고객성명"},    {"DQM01", "등록일자"},
                              {"DQM12", "카드번호"},    {"DQM11", "특기사항"},    {"DQM07", "배달장소(1)"},
                              {"DQM10", "배달장소(2)"}, {"KVM31", "우편번호"},    {"KVM32", "주소(1)"},
                              {"KVM33", "주소(2)"},     {"KVM34", "전화번호"},    {"KVM12", "휴 대 폰"},
                              {"KVM27", "기타전화(1)"}, {"KVM28", "기타전화(2)"}, {"KVM35", "기타전화(3)"},
                              {"DQM16", "회원구분"},    {"DQM17", "가입일자"},    {"DQM15", "최종방문"},
                              {"DQM03", "누적금액"},    {"DQM02", "이용횟수"},    {"DQM18", "미 수 금"}};
  for (const auto& p : pairs) f.FieldList.append({QLatin1String(p[0]), QString::fromUtf8(p[1])});
  f.exec();
}

void TFormDQAuto::SendSMS1() {
  if (!guests().active() || guests().table().eof()) return;
  TxSMS sms;
  sms.Mode = QStringLiteral("P");
  sms.Table = &guests();
  sms.Name = guests().fieldText(QStringLiteral("KVM01"));
  // The number comes from the mobile field, not from the telephone field KVM34.
  sms.Phone = guests().fieldText(QStringLiteral("KVM12"));
  sms.Send(this);
}

void TFormDQAuto::ReorderDialog() {
  if (!guests().active() || guests().table().eof()) return;
  // The widget has this window as parent, yet the unique_ptr deletes it on return; Qt then takes
  // it off the parent's list, so it is not deleted twice.
  std::unique_ptr<QWidget> w(xCreateScreen(QStringLiteral("TFormDQGuestAuto"), this));
  auto* dlg = qobject_cast<QDialog*>(w.get());
  auto* reorder = dynamic_cast<IxGuestAuto*>(w.get());
  // Both casts give null for a null widget, so a screen that could not be created ends here as
  // well as one of the wrong type.
  if (!dlg || !reorder) return;
  // Name and number are taken from the panels, which ShowDetail keeps on the current row.
  reorder->setCustomer(Panel[0]->text(), Panel[1]->text());
  dlg->exec();
}

#include "moc_uDQAuto.cpp"
