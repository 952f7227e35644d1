#include "tables/xShownRow.h"

#include <QTableView>

#include "platform/xbase/Filter.h"
#include "tables/xTableModel.h"
#include "widgets/xMessage.h"

namespace {

xTableModel* shownRowModel(QTableView* grid) { return grid ? qobject_cast<xTableModel*>(grid->model()) : nullptr; }

}  // namespace

bool xShownRowOf(QTableView* grid, xShownRow& out) {
  out = xShownRow{};
  xTableModel* model = shownRowModel(grid);
  xbase::Table* t = model ? model->table() : nullptr;
  if (!t || !t->isOpen()) return false;
  // A grid its model follows highlights the table's record; in one it does
  // not, the view's current row is only where the focus put it, and the
  // table's current record is the row the screen acts on.
  const QModelIndex current = grid->currentIndex();
  const int row =
      grid->property("xTableModelFollows").toBool() ? (current.isValid() ? current.row() : -1) : model->currentRow();
  const uint32_t recNo = model->recNoAt(row);
  if (recNo == 0) return false;
  out.grid = grid;
  out.recNo = recNo;
  for (int c = 0; c < model->columnCount(); ++c) out.texts << model->index(row, c).data().toString();
  if (t->recNo() != recNo || t->eof()) t->goTo(recNo);
  return true;
}

xShownRowLock::xShownRowLock(xbase::Table& table, const xShownRow& row) : m_table(table), m_recNo(row.recNo) {
  if (m_recNo == 0) {
    m_state = State::Deleted;
    return;
  }
  m_table.goTo(m_recNo);
  m_lock.emplace(m_table, m_recNo);  // reads the record again
  xTableModel* model = shownRowModel(row.grid);
  if (m_table.eof() || m_table.deleted()) {
    m_state = State::Deleted;
  } else if (model && model->table() == &m_table) {
    // The grid reads its rows again (what the other PC did shows) and the
    // row's cells are compared with what they showed.
    model->refresh();
    const int now = model->rowOfRecNo(m_recNo);
    if (now < 0) {
      m_state = State::Changed;
    } else {
      for (int c = 0; c < model->columnCount() && c < row.texts.size(); ++c)
        if (model->index(now, c).data().toString() != row.texts.at(c))
          m_changed << model->headerData(c, Qt::Horizontal).toString().trimmed();
      if (!m_changed.isEmpty()) m_state = State::Changed;
    }
    if (m_table.recNo() != m_recNo || m_table.eof()) m_table.goTo(m_recNo);
  }
  if (m_state != State::Same) release();
}

void xShownRowLock::release() {
  if (m_lock) m_lock->release();
}

QString xShownRowLock::message() const {
  switch (m_state) {
    case State::Same:
      return QString();
    case State::Deleted:
      return QStringLiteral("다른 컴퓨터에서 삭제된 자료입니다.\r\r작업을 하지 않았습니다. 확인 후 다시 작업바랍니다.");
    case State::Changed:
      break;
  }
  const QString what = m_changed.isEmpty()
                           ? QString()
                           : QStringLiteral(" (") + m_changed.join(QStringLiteral(", ")) + QStringLiteral(")");
  return QStringLiteral("다른 컴퓨터에서 바뀐 자료입니다") + what +
         QStringLiteral(".\r\r작업을 하지 않았습니다. 확인 후 다시 작업바랍니다.");
}

xRowActionLock::xRowActionLock(xbase::Table& table, const xShownRow* shown) {
  if (shown) {
    m_checked.emplace(table, *shown);
  } else {
    const uint32_t recNo = table.recNo();
    table.goTo(recNo);
    m_held.emplace(table, recNo);
  }
}

void xRowActionLock::release() {
  if (m_checked) m_checked->release();
  if (m_held) m_held->release();
}

bool xTakeShownRow(QTableView* grid, xShownRow& row, bool check) {
  if (!xShownRowOf(grid, row)) return false;
  if (!check) return true;
  try {
    xShownRowLock lock(*shownRowModel(grid)->table(), row);
    if (lock.ok()) return true;
    xMessage(lock.message());
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  return false;
}

bool xDeleteShownRow(QTableView* grid, const std::function<QString()>& question, const std::function<void()>& remove) {
  xShownRow row;
  xTableModel* model = shownRowModel(grid);
  if (!model || !model->table() || xbase::visibleCount(*model->table()) == 0 || !xTakeShownRow(grid, row, false)) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return false;
  }
  if (!xMessageYN(question())) return false;
  try {
    // Deleted only while it is the row the list showed, checked under the
    // lock the delete writes under.
    xShownRowLock lock(*model->table(), row);
    if (!lock.ok())
      xMessage(lock.message());
    else
      remove();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  return true;
}
