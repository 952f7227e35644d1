// A second program for the kill tests of a table replaced by an import.
//
//   excel_import_peer form <folder> <sheet.xls> <row>
//     runs an "init" import of <folder>/KVTEST.DBF from the sheet through the
//     import screen and kills itself (SIGKILL) as row <row> arrives;
//   excel_import_peer swap <folder> <step>
//     stages KVTEST.DBF with its rows' names changed to "NEW" and kills
//     itself after move <step> of the swap;
//   excel_import_peer rows <folder> <sheet.xls> <skip|over> <step>
//     imports the sheet (code, name) into <folder>/KVTEST.DBF, the data
//     root, in that mode: a code found is left ("skip") or gets the sheet's
//     name ("over"), another is appended. It kills itself at <step>:
//     "row:N" as row N arrives, "line:N" once the N-th write is in the
//     journal and before the table has it, "none" never.
// Exits 0 when it was not killed.
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <functional>

#include "excel/uExcel2DBF.h"
#include "tables/uLibKV.h"
#include "tables/xTableSwap.h"
#include "tables/xWriteJournal.h"
#include "widgets/xMessageSeam.h"
#include "testsupport/FlushKill.h"
#include "testsupport/PeerHelp.h"

namespace {

class YesToAll : public TxMessageHandler {
 public:
  void message(const QString&) override {}
  bool messageYN(const QString&) override { return true; }
};

void die() { ::kill(::getpid(), SIGKILL); }

void open(xDataSet& ds, const QString& folder, bool exclusive) {
  ds.setDatabaseName(folder);
  ds.setTableName(QStringLiteral("KVTEST.DBF"));
  ds.setIndexTags({{"CODE", "CODE", false}});
  ds.setExclusive(exclusive);
  ds.open();
  ds.setOrderByName(QStringLiteral("CODE"));
}

// Appends the sheet's row (code, name) as a new record and answers the
// screen that it was added.
void appendRow(xDataSet& ds, const QStringList& cells, QString& answer) {
  xbase::Table& t = ds.table();
  t.appendBlank();
  ds.setFieldText(QStringLiteral("CODE"), cells[0]);
  ds.setFieldText(QStringLiteral("NAME"), cells[1]);
  t.commit();
  t.unlockRecord(t.recNo());
  answer = QStringLiteral("N");
}

// Loads the sheet and saves it through the import screen, answering the
// screen's question of the mode with the button `mode` picks. 2 when the
// sheet cannot be read.
int importSheet(TFormExcel2DBF& f, const QString& sheet, const std::function<QRadioButton*(TFormExcel2Stat*)>& mode) {
  if (!f.LoadFile(sheet)) return 2;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* d = qobject_cast<TFormExcel2Stat*>(QApplication::activeModalWidget())) {
      mode(d)->setChecked(true);
      d->ButtonOK->click();
    }
  });
  poll.start(5);
  f.Save();
  return 0;
}

int runForm(const QString& folder, const QString& sheet, int killRow) {
  xDataSet ds;
  open(ds, folder, false);
  TFormExcel2DBF f;
  f.TargetTable = &ds;
  int n = 0;
  f.OnRow = [&](void*, const QString&, const QStringList& cells, QString& answer) {
    if (++n == killRow) die();
    appendRow(ds, cells, answer);
  };
  return importSheet(f, sheet, [](TFormExcel2Stat* d) { return d->RadioInit; });
}

int runRows(const QString& folder, const QString& sheet, const QString& mode, const QString& step) {
  // The folder is the data root: the journal of the writes goes there.
  qputenv("ORDERDESK_HOME", QFile::encodeName(folder));
  const int at = step.section(QLatin1Char(':'), 1).toInt();
  if (step.startsWith(QLatin1String("line:")))
    xWriteJournal::setStepHook([at](int line) {
      if (line == at) die();
    });
  const int killRow = step.startsWith(QLatin1String("row:")) ? at : 0;
  xDataSet ds;
  open(ds, folder, false);
  TFormExcel2DBF f;
  f.TargetTable = &ds;
  int n = 0;
  f.OnRow = [&](void*, const QString& m, const QStringList& cells, QString& answer) {
    if (++n == killRow) die();
    xbase::Table& t = ds.table();
    if (ds.seek(cells[0])) {
      if (m == QLatin1String("skip")) {
        answer = QStringLiteral("D");
        return;
      }
      xbase::Table::RecordLock lock(t, t.recNo());
      ds.setFieldText(QStringLiteral("NAME"), cells[1]);
      t.commit();
      answer = QStringLiteral("U");
      return;
    }
    appendRow(ds, cells, answer);
  };
  const bool over = mode == QLatin1String("over");
  return importSheet(f, sheet, [over](TFormExcel2Stat* d) { return over ? d->RadioOver : d->RadioSkip; });
}

int runSwap(const QString& folder, int killStep) {
  xDataSet ds;
  open(ds, folder, false);
  const QStringList files = {ds.filePath(), ds.indexPath()};
  ds.close();
  xTableSwap swap(folder);
  QString why;
  if (!swap.begin(&why) || !swap.stageCopy(files, &why)) {
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return 3;
  }
  {
    xDataSet staged;
    open(staged, swap.stagingFolder(), true);
    xbase::Table& t = staged.table();
    for (t.goTop(); !t.eof(); t.skip(1)) {
      staged.setFieldText(QStringLiteral("NAME"), QStringLiteral("NEW"));
      t.commit();
    }
  }
  if (!swap.commit(&why, [&](int step) {
        if (step == killStep) die();
      })) {
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return 4;
  }
  return 0;
}

}  // namespace

const char kExcelImportPeerUsage[] =
    "usage: excel_import_peer form <folder> <sheet> <row> | swap <folder> <step>\n"
    "       excel_import_peer rows <folder> <sheet> <skip|over> <row:N|line:N|none>\n";

int main(int argc, char** argv) {
  if (odtest::peerHelp(argc, argv, kExcelImportPeerUsage)) return 0;
  odtest::killAtFlushFromEnvironment();
  QApplication app(argc, argv);
  YesToAll answers;
  xSetMessageHandler(&answers);
  const QStringList a = app.arguments();
  if (a.size() == 5 && a[1] == QLatin1String("form")) return runForm(a[2], a[3], a[4].toInt());
  if (a.size() == 6 && a[1] == QLatin1String("rows")) return runRows(a[2], a[3], a[4], a[5]);
  if (a.size() == 4 && a[1] == QLatin1String("swap")) return runSwap(a[2], a[3].toInt());
  std::fputs(kExcelImportPeerUsage, stderr);
  return 1;
}
