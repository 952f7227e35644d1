#include "tables/xMark.h"

#include <QApplication>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <memory>
#include <vector>

#include "platform/xbase/Expression.h"
#include "platform/xbase/RecordBatch.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "widgets/xMessageSeam.h"

namespace {

std::function<int()>& drawFunction() {
  static std::function<int()> f;
  return f;
}

int drawNumber() {
  const auto& f = drawFunction();
  const int n = f ? f() : static_cast<int>(QRandomGenerator::global()->bounded(9999));
  return n < 0 ? 0 : n % 9999;
}

QString markText(int n) { return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')); }

std::string bytesOf(const QString& text) { return xToCP949(text).toStdString(); }

void writeField(xDataSet& ds, const QString& field, const QString& value) {
  xLockedWrite(ds, [&] { ds.setFieldText(field, value); });
}

}  // namespace

void xSetFilter(xDataSet& ds, const QString& expression) {
  xbase::Table& t = ds.table();
  if (expression.trimmed().isEmpty()) {
    t.setFilter({});
    return;
  }
  bool ok = false;
  const QByteArray bytes = xToCP949(expression, &ok);
  if (!ok) throw xbase::Error("Invalid Query Expression [" + expression.toStdString() + "]");
  auto e = std::make_shared<xbase::Expression>(bytes.toStdString(), t.fields(), xbase::Expression::Purpose::Query);
  t.setFilter([e](const xbase::RecordView& r) { return e->isTrue(r); });
}

void xSetMarkRandom(std::function<int()> draw) { drawFunction() = std::move(draw); }

namespace {

int markFieldOf(xbase::Table& t, const QString& markField) {
  const int field = t.fieldIndex(markField.toStdString());
  if (field < 0) throw xbase::Error("Field not found: " + markField.toStdString());
  return field;
}

// Notes the mark a record carries (marks in use anywhere in the table,
// deleted and filtered records too).
void noteMark(std::vector<bool>& used, std::string_view v) {
  if (v.size() < 4) return;
  int n = 0;
  for (size_t i = 0; i < 4; ++i) {
    if (v[i] < '0' || v[i] > '9') return;
    n = n * 10 + (v[i] - '0');
  }
  if (n < 9999) used[static_cast<size_t>(n)] = true;
}

// Draws a mark that `used` says no record carries.
QString pickMark(xDataSet& ds, int field, const QString& markField, const std::vector<bool>& used) {
  xbase::Table& t = ds.table();
  const uint32_t count = t.recCount();
  int n = drawNumber();
  for (int tries = 0; used[n] && tries < 64; ++tries) n = drawNumber();
  if (used[n]) {
    // Few marks left: take the first free one after the drawn number.
    for (int i = 1; i < 9999; ++i)
      if (!used[(n + i) % 9999]) {
        n = (n + i) % 9999;
        break;
      }
  }
  const QString mark = markText(n);
  if (used[n]) {
    // Every mark is taken (9999 records with distinct marks): clear this one.
    const uint32_t keep = t.recNo();
    const bool shown = t.showDeleted();
    t.setShowDeleted(true);
    for (uint32_t r = 1; r <= count; ++r) {
      t.goTo(r);
      if (t.eof()) break;
      if (QString::fromLatin1(t.text(field).c_str()) == mark) writeField(ds, markField, QString());
    }
    t.setShowDeleted(shown);
    t.goTo(keep);
  }
  return mark;
}

}  // namespace

QString xDrawMark(xDataSet& ds, const QString& markField) {
  xbase::Table& t = ds.table();
  const int field = markFieldOf(t, markField);
  std::vector<bool> used(9999, false);
  const uint32_t count = t.recCount();
  if (count > 0)
    t.scanRecords(1, count, [&](const xbase::RecordView& rec) {
      noteMark(used, rec.raw(static_cast<size_t>(field)));
      return true;
    });
  return pickMark(ds, field, markField, used);
}

bool xMarkFiltered(xDataSet& ds, const QString& markField, const QString& filter, QString& mark, int& count,
                   QString& savedFilter, int& count2) {
  if (!ds.active()) return false;
  int marked = 0;
  xbase::Table& t = ds.table();
  {
    xWaitCursor wait;
    const int field = markFieldOf(t, markField);
    count = 0;
    savedFilter = filter;
    xSetFilter(ds, filter);
    // One read of the table in large pieces gives the marks in use (for a
    // new one) and the record numbers to mark (first: writing the mark may
    // move a record in the order).
    std::vector<bool> used(9999, false);
    std::vector<uint32_t> records;
    const uint32_t total = t.recCount();
    if (total > 0)
      t.scanRecords(1, total, [&](const xbase::RecordView& rec) {
        noteMark(used, rec.raw(static_cast<size_t>(field)));
        if (t.isVisible(rec)) records.push_back(rec.recno);
        return true;
      });
    mark = pickMark(ds, field, markField, used);
    const std::string bytes = bytesOf(mark);
    // The rows are written in batches: each batch (a run of records under
    // one range lock) is one commit at the normal level, so other PCs see
    // the marks as they come; the last one is committed at the full level,
    // which puts the whole pass on the disk. A row another PC holds is
    // waited for on its own, as a single write waits.
    xbase::RecordBatch batch(t);
    marked = static_cast<int>(batch.run(records, [&](xbase::RecordEdit& r) {
      r.replace(field, bytes);
      return true;
    }));
    t.goTop();
    count = marked;
    count2 = marked;
  }
  xShowMessage(QStringLiteral("전체 ") + QString::number(t.recCount()) + QStringLiteral("개중에\r\r") +
               QString::number(marked) + QStringLiteral("개의 자료가 선택되었습니다.\r"));
  return true;
}

bool xMarkBegin(xDataSet& ds, const QString& markField, QString& mark, int& count, QString& savedFilter) {
  if (!ds.active()) return false;
  mark = xDrawMark(ds, markField);
  count = 0;
  xSetFilter(ds, QString());
  savedFilter.clear();
  ds.table().goBottom();
  return true;
}

bool xMarkFilter(xDataSet& ds, const QString& markField, const QString& mark, int count, const QString& extraFilter,
                 uint32_t& recNo) {
  if (!ds.active()) return false;
  xbase::Table& t = ds.table();
  {
    xWaitCursor wait;
    recNo = t.recNo();
    if (count > 0) {
      std::string cond = xbase::Condition::equals(markField.toStdString(), bytesOf(mark)).text();
      QString expr = xFromCP949(QByteArray::fromStdString(cond));
      if (!extraFilter.trimmed().isEmpty()) expr += QStringLiteral(" .and. (") + extraFilter + QLatin1Char(')');
      xSetFilter(ds, expr);
      t.goTop();
      if (t.eof()) {
        xSetFilter(ds, extraFilter);
        t.goTo(recNo);
      }
    }
  }
  QCoreApplication::processEvents();
  return true;
}

bool xMarkRestore(xDataSet& ds, const QString& filter, bool restoreFilter, uint32_t recNo) {
  if (!ds.active()) return false;
  xWaitCursor wait;
  xSetFilter(ds, restoreFilter ? filter : QString());
  ds.table().goTo(recNo);
  return true;
}

bool xMarkToggle(xDataSet& ds, const QString& markField, const QString& mark, int& count) {
  if (!ds.active()) return false;
  xbase::Table& t = ds.table();
  if (t.eof()) return true;
  // The record as it is now, under its lock until the mark is written: one
  // that another PC deleted since the list showed it is left alone.
  xRecordLock lock(t, t.recNo());
  if (t.deleted()) {
    lock.release();
    xMessage(xMarkGoneMessage());
    return true;
  }
  QString value;
  if (ds.fieldText(markField) != mark) {
    value = mark;
    ++count;
  } else {
    --count;
  }
  xCommitLocked(t, [&] { ds.setFieldText(markField, value); });
  t.skip(1);
  return true;
}

QString xMarkGoneMessage() {
  return QStringLiteral("다른 컴퓨터에서 삭제된 자료입니다.\r\r선택표시를 하지 않았습니다. 확인 후 다시 작업바랍니다.");
}
