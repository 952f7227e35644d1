#include "print/xDBReport.h"

#include <QApplication>
#include <algorithm>

#include "print/uPrtBoard.h"
#include "widgets/xMessage.h"
#include "settings/xSettings.h"
#include "text/xYesNo.h"

namespace {

TxExcelExportHandler& excelHandler() {
  static TxExcelExportHandler h;
  return h;
}

const QString kFromStart = QStringLiteral("처음부터");
const QString kCurrent = QStringLiteral("현재위치");
const QString kFromCurrent = QStringLiteral("현재이하");

bool isOutputMode(const QString& m) {
  return m == QLatin1String("PRT") || m == QLatin1String("SCR") || m == QLatin1String("TXT") ||
         m == QLatin1String("EXC");
}

bool atEnd(xbase::Table* t) { return !t || !t->isOpen() || t->eof(); }

uint32_t currentRecord(xbase::Table* t) { return t && t->isOpen() ? t->recNo() : 0; }

void goRecord(xbase::Table* t, uint32_t recno) {
  if (!t || !t->isOpen()) return;
  if (recno == 0)
    t->goTop();
  else
    t->goTo(recno);
}

void call(const TxReportProc& p) {
  if (p) p();
}

QString pageText(int page) { return QStringLiteral("현재 인쇄중인 페이지 : ") + QString::number(page); }

// The page set-up both report kinds hand on to their printer object.
void copyPageSetUp(const TxPageSetUp& r, TxPrtOn& p) { static_cast<TxPageSetUp&>(p) = r; }

// The end of an output: the preview, the text-file message or the export.
void finishOutput(TxPrtOn& prt, const QString& formName, const QString& spoolFile) {
  prt.EndOutput();
  if (prt.Mode == QLatin1String("SCR")) {
    if (prt.ShowResult) {
      TFormPrtBoard board;
      board.PageCount = prt.PageCount;
      board.SpoolFile = spoolFile;
      board.Preview = prt.Preview;
      board.exec();
    }
  } else if (prt.Mode == QLatin1String("TXT")) {
    xMessage(xTextFileDoneMessage(prt.TextFile));
  } else if (prt.Mode == QLatin1String("EXC")) {
    if (!prt.ShowResult) return;
    if (excelHandler())
      excelHandler()(QStringLiteral("SDF"), formName, spoolFile);
    else
      xMessage(QStringLiteral("엑셀 자료가 생성되었습니다.\r\r") + spoolFile);
  }
}

// A run stopped by an error of the table engine (or of a report's own
// code): the output opened so far is closed, nothing is shown but the error.
void abandonRun(TxPrtOn& prt, std::unique_ptr<TFormPrtStat>& status, const std::exception& e, bool ownOutput) {
  status->hide();
  status.reset();
  if (!ownOutput) prt.EndOutput();
  xEngineErrorMessage(e);
}

// A job's printer object under the report's page set-up, and its spool file.
template <typename Report>
TxPrtOn& startJob(Report& r, const QString& rangeKind, bool autoPrint, bool excelAllowed) {
  r.SpoolFile = xSpoolFilePath();
  r.PrtOn = std::make_unique<TxPrtOn>();
  TxPrtOn& p = *r.PrtOn;
  p.RangeKind = rangeKind;
  p.AutoPrint = autoPrint;
  copyPageSetUp(r, p);
  p.ExcelAllowed = excelAllowed;
  return p;
}

// A run's rows printed under its status window. An error of the table engine
// (or of the report's own code) abandons the output; otherwise the window
// goes and the output ends in the preview, the text-file message or the
// export.
template <typename Report, typename Rows>
void printUnderStatus(Report& r, Rows&& rows) {
  auto status = std::make_unique<TFormPrtStat>(r.Title);
  r.StatusForm = status.get();
  r.StatusForm->show();
  try {
    rows();
  } catch (const std::exception& e) {
    r.StatusForm = nullptr;
    abandonRun(*r.PrtOn, status, e, r.OwnOutput);
    return;
  }
  r.StatusForm->hide();
  r.StatusForm = nullptr;
  status.reset();
  QApplication::processEvents();
  if (!r.OwnOutput) finishOutput(*r.PrtOn, r.FormName, r.SpoolFile);
}

}  // namespace

void xSetExcelExportHandler(TxExcelExportHandler handler) { excelHandler() = std::move(handler); }

QString xTextFileDoneMessage(const QString& path) {
  return QStringLiteral(
             "보고서가 텍스트 화일로 생성되었습니다.\r"
             "편집기(Editor)나 워드프로세서(WordProcessor)에서\r"
             "불러들여 재구성이나 인쇄작업이 가능합니다.\r\r") +
         path;
}

// ---- TxDBReport ---------------------------------------------------------------------------

TxDBReport::TxDBReport() = default;
TxDBReport::~TxDBReport() = default;

void TxDBReport::Execute() {
  const uint32_t remembered = currentRecord(Table);
  TxPrtOn& p = startJob(*this, QStringLiteral("ALL"), false, true);
  for (;;) {
    p.PageSetUp(FormName);
    if (p.Mode == QLatin1String("LOOP")) continue;
    if (p.Mode == QLatin1String("EXIT")) break;
    if (isOutputMode(p.Mode)) {
      if (p.Range == kFromStart)
        run(0);
      else if (p.Range == kFromCurrent)
        run(remembered == 0 ? 1 : remembered);
      // "현재위치" prints nothing in a list report.
    }
    if (!xYes(p.LoopMenu)) break;
    QApplication::processEvents();
  }
  PrtOn.reset();
}

void TxDBReport::pageStatus() {
  if (StatusForm) StatusForm->SetStatus(pageText(PrtOn->PageCount));
}

void TxDBReport::run(uint32_t startRecord) {
  TxPrtOn& p = *PrtOn;
  p.PageCount = 1;
  p.Line = 0;
  if (!OwnOutput && !p.BeginOutput(Title, SpoolFile)) {
    xMessage(p.OutputError());
    return;
  }
  const bool paging = !OwnOutput;
  // An Excel file holds the rows once, whatever the copies of a paper print.
  const int copies = p.Mode == QLatin1String("EXC") ? 1 : std::max(1, p.Copies);
  const auto cancelled = [this] { return StatusForm->Cancelled; };
  printUnderStatus(*this, [&] {
    for (int copy = 0; copy < copies && !cancelled(); ++copy) {
      goRecord(Table, startRecord);
      call(OnStart);
      call(OnPageHeader);
      while (!cancelled()) {
        if (atEnd(Table)) {
          if (OnNextTable) {
            if (!OnNextTable()) break;
            goRecord(Table, 0);
            if (atEnd(Table)) continue;
          } else {
            if (OnLastPageBreak && OnLastPageBreak()) {
              if (paging) p.NewPage();
              call(OnPageHeader);
            }
            call(OnPageFooter);
            break;
          }
        }
        if (p.GetLine() > p.LastLine - FooterLines) {
          call(OnPageFooter);
          if (paging) p.NewPage();
          call(OnPageHeader);
        }
        pageStatus();
        if (cancelled()) break;
        call(OnDetail);
        if (OnSubDetail && !OwnOutput) subLoop();
        if (Table && Table->isOpen()) Table->skip(1);
      }
      if (copy + 1 < copies && !cancelled() && !p.Aborted() && paging) p.NewPage();
    }
  });
}

void TxDBReport::subLoop() {
  TxPrtOn& p = *PrtOn;
  goRecord(SubTable, 0);
  while (!StatusForm->Cancelled && !atEnd(SubTable)) {
    if (p.GetLine() > p.LastLine - FooterLines) {
      call(OnSubFooter);
      p.NewPage();
      call(OnPageHeader);
      pageStatus();
    }
    QApplication::processEvents();
    call(OnSubDetail);
    SubTable->skip(1);
  }
  // A cancel ends the job: no further callback runs.
  if (!StatusForm->Cancelled) call(OnSubFooter);
}

// ---- TxDBReport2 --------------------------------------------------------------------------

TxDBReport2::TxDBReport2() = default;
TxDBReport2::~TxDBReport2() = default;

void TxDBReport2::Execute() {
  const uint32_t remembered = currentRecord(Table);
  TxPrtOn& p = startJob(*this, QStringLiteral("ONE"), AutoPrint, false);
  p.NoPaging = NoPaging;
  for (;;) {
    QApplication::processEvents();
    p.PageSetUp(FormName);
    if (p.Mode == QLatin1String("LOOP")) continue;
    if (p.Mode == QLatin1String("EXIT")) break;
    const bool ran = p.Mode == QLatin1String("PRT") || p.Mode == QLatin1String("SCR") || p.Mode == QLatin1String("TXT");
    if (ran) {
      if (p.Range == kFromStart) {
        goRecord(Table, 0);
        run(true, currentRecord(Table));
      } else if (p.Range == kCurrent) {
        // The record that was current when the job started, also after an
        // earlier run of the job moved the pointer.
        goRecord(Table, remembered);
        run(false, remembered);
      } else if (p.Range == kFromCurrent) {
        goRecord(Table, remembered);
        run(true, remembered);
      }
    }
    // An automatic print runs once, also when the form's set-up repeats.
    if (!xYes(p.LoopMenu) || (AutoPrint && ran)) break;
    QApplication::processEvents();
  }
  PrtOn.reset();
}

void TxDBReport2::run(bool allFromHere, uint32_t record) {
  TxPrtOn& p = *PrtOn;
  p.PageCount = 1;
  p.Line = 0;
  if (!OwnOutput) {
    if (!p.BeginOutput(Title, SpoolFile)) {
      xMessage(p.OutputError());
      return;
    }
    if (p.Mode == QLatin1String("PRT") && p.Bold) {
      const QString name = p.PrinterName.toUpper();
      if ((name.contains(QLatin1String("ADP")) || name.contains(QLatin1String("WTP"))) && p.Canvas())
        p.Canvas()->drawText(0, 0, QString(QChar(0x1B)) + QLatin1Char('E') + QChar(0x01));
    }
  }
  // An Excel file holds the rows once, whatever the copies of a paper print.
  const int copies = p.Mode == QLatin1String("EXC") ? 1 : std::max(1, p.Copies);
  const auto cancelled = [this] { return StatusForm->Cancelled; };
  const auto passes = [this] { return OwnOutput || !OnFilter || OnFilter(); };
  printUnderStatus(*this, [&] {
    if (allFromHere) {
      bool first = true;
      for (int copy = 0; copy < copies && !cancelled(); ++copy) {
        goRecord(Table, record);
        while (!atEnd(Table) && !cancelled()) {
          StatusForm->SetStatus(pageText(p.PageCount));
          if (cancelled()) break;
          call(OnBeforeRecord);
          if (passes()) {
            if (!first && !OwnOutput) p.NewPage();
            first = false;
            call(OnRecord);
          }
          Table->skip(1);
        }
      }
    } else {
      for (int copy = 0; copy < copies; ++copy) {
        StatusForm->SetStatus(pageText(p.PageCount));
        if (cancelled()) break;
        call(OnBeforeRecord);
        if (passes()) call(OnRecord);
        if (copy + 1 < copies && !cancelled() && !OwnOutput) p.NewPage();
      }
    }
  });
}
