/*
 * Turns the table engine's repair reports into message texts and change-log rows. The installed
 * handler queues each report to the application's thread, where it is shown first and then logged.
 * A collector sets its own handler instead, which only stores reports under a mutex until texts or
 * logAll reads them.
 */
#include "tables/xTableRepairs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include "settings/xSettings.h"
#include "tables/uKVEvent.h"
#include "tables/uLibKV.h"
#include "widgets/xMessageSeam.h"

namespace {

QString kindText(xbase::RepairKind kind) {
  switch (kind) {
    case xbase::RepairKind::CountMended:
      return QStringLiteral("건수수정");
    case xbase::RepairKind::RecordCut:
      return QStringLiteral("잘림보관");
    case xbase::RepairKind::IndexRolledBack:
      return QStringLiteral("색인복원");
    case xbase::RepairKind::IndexRebuilt:
      return QStringLiteral("색인재작성");
    case xbase::RepairKind::PackUndone:
      return QStringLiteral("압축취소");
  }
  return QString();
}

QString tableName(const xbase::Repair& r) {
  // Only the last suffix is dropped: "data/sale.dbf" gives "SALE", "a.b.dbf" gives "A.B".
  return QFileInfo(QFile::decodeName(QByteArray::fromStdString(r.table))).completeBaseName().toUpper();
}

}  // namespace

QString xTableRepairText(const xbase::Repair& r) {
  QString text = QStringLiteral("테이블 %1 을(를) 복구하였습니다.\r%2")
                     .arg(QFile::decodeName(QByteArray::fromStdString(r.table)), QString::fromStdString(r.what));
  if (!r.keptIn.empty())
    text += QStringLiteral("\r잘라낸 자료는 %1 에 보관하였습니다.")
                .arg(QFile::decodeName(QByteArray::fromStdString(r.keptIn)));
  return text;
}

void xReportTableRepair(const xbase::Repair& r) {
  xShowMessage(xTableRepairText(r));
  xLogTableRepair(r);
}

void xLogTableRepair(const xbase::Repair& r) {
  // An exception must not leave here: the call may come from the event loop, or from logAll, whose
  // remaining rows would be lost.
  try {
    xDataSet events;
    OpenKVEVENT(xServerPath(), events, true);
    WriteEvent(tableName(r), QStringLiteral("복구"), tableName(r), kindText(r.kind), events);
    events.close();
  } catch (...) {
  }
}

namespace {
bool gReportsInstalled = false;
}

// The handler holds its own reference, so the mutex and list outlive the collector if a report is
// still running in it.
struct xRepairCollector::Shared {
  mutable std::mutex mutex;
  std::vector<xbase::Repair> repairs;
};

xRepairCollector::xRepairCollector() : m_shared(std::make_shared<Shared>()) {
  std::shared_ptr<Shared> s = m_shared;
  xbase::setRepairHandler([s](const xbase::Repair& r) {
    std::lock_guard<std::mutex> g(s->mutex);
    s->repairs.push_back(r);
  });
}

xRepairCollector::~xRepairCollector() {
  if (gReportsInstalled)
    xInstallTableRepairReports();
  else
    xbase::setRepairHandler(nullptr);
}

QStringList xRepairCollector::texts() const {
  std::lock_guard<std::mutex> g(m_shared->mutex);
  QStringList out;
  for (const xbase::Repair& r : m_shared->repairs) out << xTableRepairText(r);
  return out;
}

void xRepairCollector::logAll() const {
  std::vector<xbase::Repair> copy;
  {
    // Copied so the lock is free while rows are written: opening the log table may itself report a
    // repair, and the handler would then block on this mutex.
    std::lock_guard<std::mutex> g(m_shared->mutex);
    copy = m_shared->repairs;
  }
  for (const xbase::Repair& r : copy) xLogTableRepair(r);
}

void xInstallTableRepairReports() {
  gReportsInstalled = true;
  xbase::setRepairHandler([](const xbase::Repair& r) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // The report is captured by value because it is used after the handler has returned.
    QMetaObject::invokeMethod(
        app, [r] { xReportTableRepair(r); }, Qt::QueuedConnection);
  });
}
