// The screen " 전국우편번호" over the parcel-number table POSTCODE.DBF.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "address/uPostMain.h"
#include "excel/uDBF2Excel.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "text/xText.h"
#include "widgets/uFontChange.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xProgress.h"

namespace {

// The window position is read and written under this one name, so both calls must keep using it.
const QString kPosition = QStringLiteral("PostMain");

}  // namespace

// Only the controls are built here. The table is opened at the first show, so whatever runs before
// that must cope with an inactive table, as ApplySort does.
TFormPostMain::TFormPostMain(QWidget* parent) : TxAddressTableForm(parent) {
  setObjectName(QStringLiteral("FormPostMain"));
  setWindowTitle(QStringLiteral(" 전국우편번호"));
  xEditCODE = addField(QStringLiteral("ZIPCODE"), QStringLiteral("우편번호"), 7, false);
  xEditCODE->setObjectName(QStringLiteral("xEditCODE"));
  xEditCODE->setCharCase(TxEdit::CharCase::Upper);
  xEditCODE->setImeMode(TxEdit::ImeMode::Alpha);
  xEditSIDO = addField(QStringLiteral("SIDO"), QStringLiteral("시도"), 4);
  xEditGUGUN = addField(QStringLiteral("GUGUN"), QStringLiteral("구군"), 17);
  xEditDONG = addField(QStringLiteral("DONG"), QStringLiteral("동"), 43);
  xEditBUNJI = addField(QStringLiteral("BUNJI"), QStringLiteral("번지"), 17);
  xEditDDD = addField(QStringLiteral("DDD"), QStringLiteral("지역번호"), 4, false);
  for (TxEdit* e : {xEditSIDO, xEditGUGUN, xEditDONG, xEditBUNJI}) e->setImeMode(TxEdit::ImeMode::Hangul);

  SpeedButtonAll = new QPushButton(QStringLiteral("자료구성[F7]"), this);
  addBrowseButton(SpeedButtonAll);
  RadioGroupSORT = new QGroupBox(QStringLiteral("정렬순서"), this);
  RadioZip = new QRadioButton(QStringLiteral("우편번호순"), RadioGroupSORT);
  RadioEtc = new QRadioButton(QStringLiteral("주소순"), RadioGroupSORT);
  RadioZip->setChecked(true);
  auto* r = new QHBoxLayout(RadioGroupSORT);
  r->addWidget(RadioZip);
  r->addWidget(RadioEtc);
  CheckBoxAutoEdit = new QCheckBox(QStringLiteral("자동입력기능"), this);
  CheckBoxAutoModi = new QCheckBox(QStringLiteral("자동수정기능"), this);
  // The three pointers have different types, so the list needs its element type spelled out.
  // Without focus, a click on an option leaves the caret in the field being edited.
  for (QWidget* w : std::initializer_list<QWidget*>{RadioGroupSORT, CheckBoxAutoEdit, CheckBoxAutoModi})
    w->setFocusPolicy(Qt::NoFocus);
  // A group box does not pass its focus policy on to its children, so the radio buttons need their
  // own.
  RadioZip->setFocusPolicy(Qt::NoFocus);
  RadioEtc->setFocusPolicy(Qt::NoFocus);
  auto* options = new QVBoxLayout;
  options->addWidget(RadioGroupSORT);
  options->addWidget(CheckBoxAutoEdit);
  options->addWidget(CheckBoxAutoModi);
  sideColumn()->addLayout(options);
  sideColumn()->addStretch();

  PopupMenu->addAction(QStringLiteral("&1. 엑셀로 저장하기 - 화면에 보이는 자료를 엑셀파일로 저장합니다"), this,
                       [this] { ExportExcel(); });
  PopupMenu->addAction(QStringLiteral("&2. 폰트지정 - 화면에 보이는  목록의 글씨체와 크기를 변경합니다"), this,
                       [this] { ChangeFont(); });

  // The position in this list is the column number used elsewhere: the widths below count from it,
  // and extraColumnColors colours column 2, the area code.
  setColumns({{QStringLiteral("ZIPCODE"), QStringLiteral("우편번호"), {}, 0},
              {QStringLiteral("ETC"), QStringLiteral("주소"), {}, 0},
              {QStringLiteral("DDD"), QStringLiteral("지역번호"), {}, 0}});
  DBGrid1->setColumnWidth(0, 80);
  DBGrid1->setColumnWidth(1, 420);
  resize(980, 600);

  connect(SpeedButtonAll, &QPushButton::clicked, this, [this] { Rebuild(); });
  // The clicked signal comes once for each click of the user. The toggled signal would come from
  // both buttons at every change, and from setChecked as well.
  connect(RadioZip, &QRadioButton::clicked, this, [this] { ApplySort(); });
  connect(RadioEtc, &QRadioButton::clicked, this, [this] { ApplySort(); });
}

// The text comes from the same function as in Rebuild, so a row saved here and a rebuilt one
// follow the same rule.
QString TFormPostMain::searchText() const {
  return PostSearchText(xEditSIDO->text(), xEditGUGUN->text(), xEditDONG->text(), xEditBUNJI->text());
}

void TFormPostMain::browseExtras() { SpeedButtonAll->setEnabled(xCanSup()); }

void TFormPostMain::extraColumnColors() { xSetColumnColor(DBGrid1, 2, xQColor(16444890)); }

// The order is changed first, then the model reads the rows again and finds the current record in
// the new order.
void TFormPostMain::ApplySort() {
  if (!Table.active()) return;
  Table.setOrderByName(RadioEtc->isChecked() ? QStringLiteral("ETC") : QStringLiteral("ZIPCODE"));
  Model->refresh();
  Model->syncCurrent();
  MarkSortColumn();
}

void TFormPostMain::showEvent(QShowEvent* e) {
  TxAddressTableForm::showEvent(e);
  if (m_shown) return;
  // Set before the table is opened, so a later show event neither opens it twice nor tries again
  // after a failure.
  m_shown = true;
  xApplyFormColor(this);
  try {
    OpenPostCode(xServerPath(), Table, false);
  } catch (const std::exception& err) {
    xEngineErrorMessage(err);
    // The window is still being shown at this point, so closing it is queued and runs once control
    // is back in the event loop.
    QMetaObject::invokeMethod(
        this, [this] { reject(); }, Qt::QueuedConnection);
    return;
  }
  setColumns(Model->columns());
  // The order is set before going to the top, because the first row depends on it.
  Table.setOrderByName(RadioEtc->isChecked() ? QStringLiteral("ETC") : QStringLiteral("ZIPCODE"));
  Table.table().goTop();
  BrowseMode();
  ShowRecord();
  MarkSortColumn();
  CheckBoxAutoEdit->setChecked(xReadFound(QStringLiteral("POSTAUTO")) == 1);
  CheckBoxAutoModi->setChecked(xReadFound(QStringLiteral("POSTMODI")) == 1);
  xReadPosition(this, kPosition, 120, 12);
}

void TFormPostMain::done(int r) {
  // After a failed opening the table is inactive and the check boxes were never loaded. Skipping
  // this block then keeps their unset state from replacing the stored choices.
  if (Table.active()) {
    // The model lets go of the table before it is closed, so the grid cannot read rows from a
    // closed table.
    Model->setTable(nullptr, Model->columns());
    Table.close();
    xWriteFound(QStringLiteral("POSTAUTO"), CheckBoxAutoEdit->isChecked() ? 1 : 0);
    xWriteFound(QStringLiteral("POSTMODI"), CheckBoxAutoModi->isChecked() ? 1 : 0);
    // The vertical position is passed before the horizontal one.
    xWritePosition(this, kPosition, y(), x());
  }
  TxAddressTableForm::done(r);
}

void TFormPostMain::prefillNew() {
  if (CheckBoxAutoEdit->isChecked()) {
    // The current row's values; the postcode keeps its first three
    // characters and the caret waits on the three blanks after "-".
    xEditCODE->setText(xEditCODE->text().left(3) + QStringLiteral("-   "));
    // With 135-080 in the field the text is now \"135-   \". The selection covers the three blanks
    // from position 4, so typing replaces them.
    xEditCODE->setFocus();
    xEditCODE->setSelection(4, 3);
  } else {
    xEditSIDO->setText(QStringLiteral("    "));
    for (TxEdit* e : {xEditGUGUN, xEditDONG, xEditBUNJI, xEditDDD}) e->setText(QStringLiteral(" "));
    xEditCODE->setFocus();
    xEditCODE->selectAll();
  }
}

// Returns the record to go to after a save, or 0 when the automatic step is off or the save was
// not a change of an existing row.
uint32_t TFormPostMain::afterSave(uint32_t saved) {
  if (!CheckBoxAutoModi->isChecked() || Mode() != QStringLiteral("자료수정")) return 0;
  xbase::Table& t = Table.table();
  // The step follows the current order from where the saved row now stands. After the last row it
  // goes back to the bottom, so the result is that last row, and saved itself is used only if no
  // row can be reached.
  t.skip(1);
  if (t.eof()) t.goBottom();
  const uint32_t next = t.eof() ? saved : t.recNo();
  // The table is put back on the saved row; the next one is only reported to the caller.
  t.goTo(saved);
  return next;
}

// The right is checked here too, so the rule does not depend on browseExtras having disabled the
// button.
void TFormPostMain::Rebuild() {
  if (!xCanSup()) {
    xNoAdminMessage();
    return;
  }
  if (!xMessageYN(
          QStringLiteral("이 작업은 지역번호(DDD)와 행정단위주소를 재구성합니다.\r평상시는 이 작업을 하실 필요가 "
                         "없습니다\r\r확실히 실행하겠습니까?")))
    return;
  GroupBoxItem->setTitle(QStringLiteral("자료정리"));
  {
    xWaitCursor wait;
    TFormProgress progress(this);
    progress.SetTitle(QStringLiteral("우편번호 지역번호 재구성작업"));
    // The rebuild reports record numbers, not a count of rows done, so the highest record number
    // is the right maximum.
    progress.SetMax(int(Table.table().recCount()));
    progress.show();
    // The controls are detached while the rebuild moves through the table, so the grid does not
    // follow each step. The matching call stands after the catch and so also runs when the rebuild
    // reports an error.
    setTableControlsEnabled(false);
    try {
      RebuildAreaCodes(Table, [&](uint32_t recno) { progress.SetPosition(int(recno)); });
    } catch (const std::exception& e) {
      xEngineErrorMessage(e);
    }
    setTableControlsEnabled(true);
  }
  // By now the progress window and the wait cursor are gone with their block, and the screen shows
  // the current row with its new values.
  BrowseMode();
  ShowRecord();
}

void TFormPostMain::ExportExcel() {
  TFormDBF2Excel f(this);
  f.SourceKind = QStringLiteral("DBF");
  // The export gets a pointer to the open table, not a copy. The dialog runs modally inside this
  // method, so the table member outlives its use.
  f.SourceTable = &Table.table();
  f.ExportName = QStringLiteral("postcode");
  // The list names seven fields, the separate address parts among them, while the grid shows three
  // columns.
  f.FieldList = {
      {QStringLiteral("ZIPCODE"), QStringLiteral("우편번호")}, {QStringLiteral("SIDO"), QStringLiteral("시도")},
      {QStringLiteral("GUGUN"), QStringLiteral("구군")},       {QStringLiteral("DONG"), QStringLiteral("동")},
      {QStringLiteral("BUNJI"), QStringLiteral("번지")},       {QStringLiteral("DDD"), QStringLiteral("지역번호")},
      {QStringLiteral("ETC"), QStringLiteral("주소")}};
  f.exec();
}

void TFormPostMain::ChangeFont() { xChangeGridFont(DBGrid1); }

void TFormPostMain::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F7) {
    // F7 goes through the button, so it obeys the same enabled state as a click. The key is
    // consumed even when the button is disabled and never reaches the base class.
    if (SpeedButtonAll->isEnabled()) SpeedButtonAll->click();
    return;
  }
  TxAddressTableForm::keyPressEvent(e);
}
