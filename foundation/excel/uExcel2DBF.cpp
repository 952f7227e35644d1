#include "excel/uExcel2DBF.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "excel/uDBF2Excel.h"
#include "excel/xXlsReader.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "widgets/xHelpButton.h"

namespace {

const QString kStatKey = QStringLiteral("Excel2Stat");

// Copies of a table's files (table, memo, index) taken before "init"
// empties it, put back when the import fails.
class TableCopy {
 public:
  bool take(xDataSet& ds) {
    files_.clear();
    for (const QString& f : {ds.filePath(), QString::fromStdString(ds.table().memoPath()), ds.indexPath()}) {
      if (f.isEmpty() || !QFileInfo::exists(f)) continue;
      const QString copy = f + QStringLiteral(".IMPORTCOPY");
      QFile::remove(copy);
      if (!QFile::copy(f, copy)) {
        drop();
        return false;
      }
      files_ << f;
    }
    return true;
  }
  // The table must be closed.
  bool restore() {
    bool ok = true;
    for (const QString& f : files_) {
      QFile::remove(f);
      ok = QFile::rename(f + QStringLiteral(".IMPORTCOPY"), f) && ok;
    }
    files_.clear();
    return ok;
  }
  void drop() {
    for (const QString& f : files_) QFile::remove(f + QStringLiteral(".IMPORTCOPY"));
    files_.clear();
  }

 private:
  QStringList files_;
};

void reopen(xDataSet& ds, bool exclusive) {
  ds.close();
  ds.setExclusive(exclusive);
  ds.open();
}

// Back to shared use on the first record; an error is shown.
void reopenShared(xDataSet& ds) {
  try {
    reopen(ds, false);
    ds.table().goTop();
  } catch (const std::exception& e) {
    xEngineErrorMessage(e);
  }
}

}  // namespace

QString xExcelOpenFailedMessage() {
  return QStringLiteral("엑셀(Excel)이 설치되어있지 않거나 파일을 열수 없습니다.");
}

QString xExcelImportSummary(int rows, int blank, int existing) {
  return QStringLiteral("전체 자료갯수 %1중에 \r자료가 공백이라서 제외된 자료가 %2개 이고\r"
                        "기존에 존재하는 자료라서 제외된 자료가 %3개 입니다.\r\r정상적으로 %4개의 자료가 처리되었습니다.")
      .arg(rows)
      .arg(blank)
      .arg(existing)
      .arg(rows - blank - existing);
}

QString xExcelFileFilter() { return QStringLiteral("Excel Files (*.[Xx][Ll][Ss])"); }

QString xChooseWorkbook(QWidget* parent, const QString& folder) {
  QFileDialog dialog(parent, parent ? parent->windowTitle() : QString(), folder, xExcelFileFilter());
  dialog.setObjectName(QStringLiteral("OpenDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(QStringLiteral("XLS"));
  dialog.setOptions(QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

bool xLoadWorkbookInto(const QString& path, TxExcelGridModel* model, QTableView* grid, QPushButton* save,
                       const QString& failMessage) {
  TxXlsRows rows;
  bool ok = false;
  {
    xWaitCursor wait;
    ok = TxXlsReader().Read(path, rows);
  }
  model->setRows(ok ? std::move(rows) : TxXlsRows());
  save->setEnabled(ok);
  if (!ok) {
    xMessage(failMessage);
    return false;
  }
  grid->resizeColumnsToContents();
  return true;
}

// ---- the duplicate choice -------------------------------------------------------

TFormExcel2Stat::TFormExcel2Stat(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormExcel2Stat"));
  setWindowTitle(QStringLiteral(" 엑셀자료저장"));
  setFont(xFormFont(12));
  auto* box = new QGroupBox(this);
  auto* label = new QLabel(QStringLiteral("엑셀자료를 저장할 때 다음과 같이 처리합니다"), box);
  RadioSkip = new QRadioButton(QStringLiteral("1. 중복된 자료가 있으면 건너 뜁니다"), box);
  RadioOver = new QRadioButton(QStringLiteral("2. 중복된 자료가 있으면 덮어씁니다"), box);
  RadioInit = new QRadioButton(QStringLiteral("3. 기존 자료를 모두 삭제하고 새로 저장합니다"), box);
  RadioSkip->setChecked(true);
  auto* v = new QVBoxLayout(box);
  for (QWidget* w : std::initializer_list<QWidget*>{label, RadioSkip, RadioOver, RadioInit}) v->addWidget(w);
  ButtonOK = new QPushButton(QStringLiteral("선택[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  for (QPushButton* b : {ButtonOK, ButtonCancel}) b->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* top = new QVBoxLayout(this);
  top->addWidget(box);
  top->addLayout(buttons);
  connect(ButtonOK, &QPushButton::clicked, this, [this] {
    Mode = RadioOver->isChecked() ? QStringLiteral("over")
                                  : RadioInit->isChecked() ? QStringLiteral("init") : QStringLiteral("skip");
    accept();
  });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormExcel2Stat::showEvent(QShowEvent* e) {
  xApplyFormColor(this);
  xReadPosition(this, kStatKey, 200, 200);
  QDialog::showEvent(e);
}

void TFormExcel2Stat::keyPressEvent(QKeyEvent* e) {
  if (xConfirmDialogKey(e, [this] { ButtonOK->click(); })) return;
  QDialog::keyPressEvent(e);
}

void TFormExcel2Stat::done(int r) {
  xWritePosition(this, kStatKey, 200, 200);
  QDialog::done(r);
}

// ---- the import dialog ------------------------------------------------------------

TFormExcel2DBF::TFormExcel2DBF(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormExcel2DBF"));
  setWindowTitle(QStringLiteral(" XLS 관리"));
  setFont(xFormFont(12));
  Grid = new QTableView(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  GridModel = new TxExcelGridModel(this);
  Grid->setModel(GridModel);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->verticalHeader()->setDefaultSectionSize(16);
  Grid->horizontalHeader()->setResizeContentsPrecision(200);
  LabelTitle = new QLabel(this);
  ProgressBar = new QProgressBar(this);
  ProgressBar->hide();
  ButtonOpen = new QPushButton(QStringLiteral("XLS열기[F2]"), this);
  ButtonSave = new QPushButton(QStringLiteral("자료저장[F12]"), this);
  ButtonClose = new QPushButton(QStringLiteral("닫기[Esc]"), this);
  ButtonHelp = new QPushButton(QStringLiteral("도움말[F1]"), this);
  for (QPushButton* b : {ButtonOpen, ButtonSave, ButtonClose, ButtonHelp}) b->setAutoDefault(false);
  ButtonSave->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(LabelTitle, 1);
  buttons->addWidget(ButtonHelp);
  buttons->addWidget(ButtonOpen);
  buttons->addWidget(ButtonSave);
  buttons->addWidget(ButtonClose);
  auto* top = new QVBoxLayout(this);
  top->addWidget(Grid, 1);
  top->addWidget(ProgressBar);
  top->addLayout(buttons);
  resize(900, 600);
  connect(ButtonOpen, &QPushButton::clicked, this, [this] { OpenFile(); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] { Save(); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] { close(); });
  xHelpButton(ButtonHelp, [] { xOpenExcelHelp(QStringLiteral("u_cow135")); });
}

void TFormExcel2DBF::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (shown_) return;
  shown_ = true;
  xApplyFormColor(this);
  LabelTitle->setText(Title);
  // The open step runs as soon as the dialog is up.
  QMetaObject::invokeMethod(this, [this] { OpenFile(); }, Qt::QueuedConnection);
}

void TFormExcel2DBF::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F1:
      ButtonHelp->click();
      return;
    case Qt::Key_F2:
      OpenFile();
      return;
    case Qt::Key_F12:
      if (ButtonSave->isEnabled()) Save();
      return;
    case Qt::Key_Escape:
      close();
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

void TFormExcel2DBF::OpenFile() {
  const QString file = xChooseWorkbook(this);
  if (!file.isEmpty()) LoadFile(file);
}

bool TFormExcel2DBF::LoadFile(const QString& path) {
  return xLoadWorkbookInto(path, GridModel, Grid, ButtonSave, xExcelOpenFailedMessage());
}

void TFormExcel2DBF::Save() {
  QString mode;
  {
    TFormExcel2Stat stat(this);
    stat.exec();
    mode = stat.Mode;
  }
  if (mode == QLatin1String("stop")) return;

  TableCopy copy;
  bool exclusive = false;
  if (mode == QLatin1String("init")) {
    if (!xMessageYN(QStringLiteral("기존 자료를 모두 삭제하고 초기화합니다.\r\r확실히 진행하겠습니까 ?"))) return;
    if (TargetTable) {
      bool emptied = false;
      try {
        reopen(*TargetTable, true);
        // The copy comes first: a failed import puts it back.
        if (copy.take(*TargetTable)) {
          TargetTable->table().zap();
          emptied = true;
        }
      } catch (const std::exception&) {
        emptied = false;
      }
      if (!emptied) {
        copy.drop();
        xMessage(QStringLiteral("데이타베이스를 다른곳에서 사용중이라 실패하였습니다.\r"
                                "모든 프로그램을 종료하고 네트웍상에서 다른 사용자가 있는지 확인하시고\r"
                                "컴퓨터를 껏다 키신후에 다시 실행하십시오."));
        reopenShared(*TargetTable);
        return;
      }
      xMessage(QStringLiteral("관련 자료를 삭제하였습니다"));
      // The table stays exclusive to the last row, so the copy can go back.
      exclusive = true;
      TargetTable->table().goTop();
    }
  }

  const TxXlsRows& rows = GridModel->rows();
  const int dataRows = std::max(0, int(rows.size()) - 1);
  int blank = 0, existing = 0;
  bool failed = false;
  {
    xWaitCursor wait;
    ProgressBar->setRange(0, dataRows);
    ProgressBar->setValue(0);
    ProgressBar->show();
    try {
      for (int r = 1; r <= dataRows; ++r) {
        QApplication::processEvents();
        ProgressBar->setValue(r);
        QStringList cells;
        cells.reserve(kExcelImportCells);
        const QStringList& row = rows[r];
        for (int c = 0; c < kExcelImportCells - 1; ++c) cells << (c < row.size() ? row[c] : QString());
        cells << QString();
        QString answer;
        if (OnRow) OnRow(RowOwner, mode, cells, answer);
        if (answer == QLatin1String("E")) ++blank;
        else if (answer == QLatin1String("D")) ++existing;
      }
    } catch (const std::exception& e) {
      failed = true;
      ProgressBar->hide();
      xEngineErrorMessage(e);
    }
    ProgressBar->hide();
  }
  if (exclusive) {
    if (failed) {
      TargetTable->close();
      copy.restore();
    } else {
      copy.drop();
    }
    reopenShared(*TargetTable);
  }
  if (failed) return;
  QString summary = xExcelImportSummary(dataRows, blank, existing);
  const QString note = SummaryNote ? SummaryNote() : QString();
  if (!note.isEmpty()) summary += QStringLiteral("\r\r") + note;
  xMessage(summary);
  accept();
}
