// The screen " 전국도로명주소" over the road-name table ZIPCODE.DBF, with the
// two imports from the postal files.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "address/uZipMain.h"
#include "address/uZipSort.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "widgets/uFontChange.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

namespace {

// Browses and edits the road-name table in a grid with a field per column, and starts the two
// postal imports from the pop-up menu. The first show event opens the table and restores the
// layout; done() saves the layout and closes the table. Both imports run on the calling thread and
// report through callbacks that write to this window's labels. ImportPostal() replaces the very
// table shown here, so it closes and reopens it, while ImportMatching() leaves it open. The
// constant below is the key for both grid layout and window position: changing it abandons what
// users have saved.
const QString kZipMainFormPosition = QStringLiteral("zipmain3");

}  // namespace

TFormZipMain::TFormZipMain(QWidget* parent) : TxAddressTableForm(parent) {
  setObjectName(QStringLiteral("FormZipMain"));
  setWindowTitle(QStringLiteral(" 전국도로명주소"));
  setWindowFlag(Qt::Tool);
  xEditZipCode = addField(QStringLiteral("ZIPCODE"), QStringLiteral("우편번호"), 7, false);
  xEditZipCode->setImeMode(TxEdit::ImeMode::Alpha);
  xEditSido = addField(QStringLiteral("SIDO"), QStringLiteral("시도"), 14);
  xEditGugun = addField(QStringLiteral("GUGUN"), QStringLiteral("시군구"), 18);
  xEditDong = addField(QStringLiteral("DONG"), QStringLiteral("읍면"), 8);
  xEditDCode = addField(QStringLiteral("DCODE"), QStringLiteral("도로명코드"), 12);
  xEditDName = addField(QStringLiteral("DNAME"), QStringLiteral("도로명"), 22);
  xEditDR = addField(QStringLiteral("DR"), QStringLiteral("다량배달처"), 40);
  xEditBName = addField(QStringLiteral("BNAME"), QStringLiteral("법정동"), 12);
  xEditDDD = addField(QStringLiteral("DDD"), QStringLiteral("지역번호"), 5);
  for (TxEdit* e : {xEditSido, xEditGugun, xEditDong, xEditDName, xEditDR, xEditBName})
    e->setImeMode(TxEdit::ImeMode::Hangul);

  SpeedButtonSrt = new QPushButton(QStringLiteral("정렬[F6]"), this);
  SpeedButtonSrt->setToolTip(QStringLiteral("화면에 보이는 자료의 정렬순서를 변경합니다"));
  addBrowseButton(SpeedButtonSrt);
  StaticTextHead = new QLabel(this);
  StaticTextHead->setObjectName(QStringLiteral("StaticTextHead"));
  sideColumn()->addWidget(StaticTextHead);
  sideColumn()->addStretch();

  PopupMenu->addAction(QStringLiteral("&1. 우정사업본부 TXT파일불러오기 - 각 항목은 |로 구분되어있음"), this,
                       [this] { ImportPostal(); });
  PopupMenu->addAction(QStringLiteral("&2. 주소매칭자료 TXT파일불러오기 - 16개 시도별로 자료생성함"), this,
                       [this] { ImportMatching(); });
  PopupMenu->addSeparator();
  PopupMenu->addAction(QStringLiteral("&3. 폰트지정 - 화면에 보이는  목록의 글씨체와 크기를 변경합니다"), this,
                       [this] { ChangeFont(); });
  PopupMenu->addAction(QStringLiteral("&4. 셀순서 초기화 - 이 버튼을 누르고 다시 실행하면 설정한 셀순서가 무시됩니다"),
                       this, [this] { ResetLayout(); });
  resize(1100, 620);
  connect(SpeedButtonSrt, &QPushButton::clicked, this, [this] { Sort(); });
}

// Leaves out the " (BNAME,DR)" tail that ZipImportSearchText() adds to imported rows. An empty
// town adds no extra blank: "강남구", "" and "테헤란로" give "강남구 테헤란로".
QString TFormZipMain::searchText() const {
  return ZipSearchText(xEditGugun->text(), xEditDong->text(), xEditDName->text());
}

// Lets an engine error through, so each caller catches it. Runs at the first show and again after
// a postal import. ETC must stay the second column, because showEvent() widens column 1 by its
// index.
void TFormZipMain::openTable() {
  OpenZipCode(xServerPath(), Table, false);
  setColumns({{QStringLiteral("ZIPCODE"), QStringLiteral("우편번호"), {}, 0},
              {QStringLiteral("ETC"), QStringLiteral("주소"), {}, 0},
              {QStringLiteral("SIDO"), QStringLiteral("시도"), {}, 0},
              {QStringLiteral("GUGUN"), QStringLiteral("시군구"), {}, 0},
              {QStringLiteral("DONG"), QStringLiteral("읍면"), {}, 0},
              {QStringLiteral("DCODE"), QStringLiteral("도로명코드"), {}, 0},
              {QStringLiteral("DNAME"), QStringLiteral("도로명"), {}, 0},
              {QStringLiteral("DR"), QStringLiteral("다량배달처"), {}, 0},
              {QStringLiteral("BNAME"), QStringLiteral("법정동"), {}, 0},
              {QStringLiteral("DDD"), QStringLiteral("지역번호"), {}, 0}});
}

void TFormZipMain::showEvent(QShowEvent* e) {
  TxAddressTableForm::showEvent(e);
  // A window gets a show event each time it reappears; only the first may open the table and load
  // the layout.
  if (m_shown) return;
  m_shown = true;
  xApplyFormColor(this);
  try {
    openTable();
  } catch (const std::exception& err) {
    xEngineErrorMessage(err);
    // Queued, so the dialog closes after this show event has finished. done() then finds the table
    // inactive and saves nothing.
    QMetaObject::invokeMethod(
        this, [this] { reject(); }, Qt::QueuedConnection);
    return;
  }
  Table.table().goTop();
  BrowseMode();
  ShowRecord();
  // The default width goes in before the saved layout is loaded, so that a stored width can
  // replace it.
  DBGrid1->setColumnWidth(1, 320);
  xLoadGridLayout(kZipMainFormPosition, DBGrid1);
  MarkSortColumn();
  xReadPosition(this, kZipMainFormPosition, 120, 12);
}

void TFormZipMain::done(int r) {
  // Without an open table, the stored layout and position stay as they were.
  if (Table.active()) {
    xSaveGridLayout(kZipMainFormPosition, DBGrid1);
    // The model lets go of the table before it closes, so the grid cannot read rows from a closed
    // table.
    Model->setTable(nullptr, Model->columns());
    Table.close();
    xWritePosition(this, kZipMainFormPosition, y(), x());
  }
  TxAddressTableForm::done(r);
}

void TFormZipMain::Sort() {
  {
    // The inner block destroys the sort dialog before the model is refreshed.
    TFormZipSort sort(Table, this);
    sort.exec();
  }
  Model->refresh();
  Model->syncCurrent();
  MarkSortColumn();
}

QString TFormZipMain::ChooseFolder() {
  QString start = xProgramFolder() + QStringLiteral("ZIPCODE");
  start = xResolvePath(start, QStringLiteral("/"));
  QFileDialog dialog(this, windowTitle(), start);
  dialog.setObjectName(QStringLiteral("FolderDialog"));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

xImportProgress TFormZipMain::importProgress() {
  xImportProgress progress;
  progress.file = [this](const QString& head) {
    StaticTextHead->setText(head);
    // Repaints the label during the import but holds back clicks and keys, so the user cannot
    // start another action halfway through.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  progress.line = [this](long lines) {
    StaticTextRec->setText(QString::number(lines));
    // Handling events for each line would slow the import. A file of 450 lines repaints at 200 and
    // 400.
    if (lines % 200 == 0) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  return progress;
}

void TFormZipMain::ImportPostal() {
  // Run() checks this right too; asking here spares the user a pointless folder dialog.
  if (!xCanSup()) {
    xNoAdminMessage();
    return;
  }
  const QString folder = ChooseFolder();
  if (folder.isEmpty()) return;
  // The import takes the table exclusively: the screen lets go of it.
  Model->setTable(nullptr, Model->columns());
  Table.close();
  setTableControlsEnabled(false);
  // The report is not needed: Run() shows its own messages, and the table is reopened whether the
  // import finished or was refused.
  TxPostalImport().Run(folder, importProgress());
  try {
    openTable();
    // Order 1 is the postal-code order that FindZipByCode() also seeks in, so the screen lands on
    // the highest code.
    Table.setOrder(1);
    Table.table().goBottom();
  } catch (const std::exception& e) {
    xEngineErrorMessage(e);
  }
  StaticTextHead->clear();
  setTableControlsEnabled(true);
  BrowseMode();
  ShowRecord();
  MarkSortColumn();
}

void TFormZipMain::ImportMatching() {
  if (!xCanSup()) {
    xNoAdminMessage();
    return;
  }
  const QString folder = ChooseFolder();
  if (folder.isEmpty()) return;
  setTableControlsEnabled(false);
  TxMatchingImport().Run(folder, importProgress());
  StaticTextHead->clear();
  setTableControlsEnabled(true);
  BrowseMode();
  ShowRecord();
}

void TFormZipMain::ChangeFont() { xChangeGridFont(DBGrid1); }

void TFormZipMain::ResetLayout() { xResetGridLayout(kZipMainFormPosition); }

void TFormZipMain::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F6) {
    // Going through the button makes F6 do nothing while the button is disabled; the key is still
    // used up.
    if (SpeedButtonSrt->isEnabled()) SpeedButtonSrt->click();
    return;
  }
  TxAddressTableForm::keyPressEvent(e);
}
