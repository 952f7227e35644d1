#include "tables/xWriteJournal.h"

#include <algorithm>

xWriteJournal::xWriteJournal(xbase::Table& table) : m_table(table) {
  m_next = table.changeListener();
  table.setChangeListener(this);
  m_attached = true;
}

xWriteJournal::~xWriteJournal() { detach(); }

void xWriteJournal::detach() {
  if (!m_attached) return;
  m_attached = false;
  // Only while still in front: a closed table let every listener go.
  if (m_table.isOpen() && m_table.changeListener() == this) m_table.setChangeListener(m_next);
}

void xWriteJournal::note(uint32_t recno, bool appended, std::string_view before) {
  const auto seen = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.recno == recno; });
  if (seen != m_entries.end()) return;  // the first state is the one to go back to
  m_entries.push_back({recno, appended, appended ? std::string() : std::string(before)});
}

void xWriteJournal::recordAppended(uint32_t recno, std::string_view record) {
  note(recno, true, {});
  if (m_next) m_next->recordAppended(recno, record);
}

void xWriteJournal::recordWritten(uint32_t recno, std::string_view blank, std::string_view record) {
  note(recno, true, {});
  if (m_next) m_next->recordWritten(recno, blank, record);
}

void xWriteJournal::recordChanged(uint32_t recno, std::string_view before, std::string_view after) {
  note(recno, false, before);
  if (m_next) m_next->recordChanged(recno, before, after);
}

void xWriteJournal::tableZapped() {
  m_entries.clear();
  if (m_next) m_next->tableZapped();
}

void xWriteJournal::tablePacked() {
  m_entries.clear();  // record numbers moved: nothing can be taken back
  if (m_next) m_next->tablePacked();
}

void xWriteJournal::prepareWrite(xbase::CommitLevel level) {
  if (m_next) m_next->prepareWrite(level);
}

void xWriteJournal::flushed(xbase::CommitLevel level) {
  if (m_next) m_next->flushed(level);
}

void xWriteJournal::changeFailed() {
  if (m_next) m_next->changeFailed();
}

void xWriteJournal::tableClosing() {
  xbase::ChangeListener* next = m_next;
  m_attached = false;
  if (next) next->tableClosing();
}

// Every change is seen, also one that moves no key of the index.
bool xWriteJournal::keysMoved(std::string_view, std::string_view) { return true; }

bool xWriteJournal::logsWrites(std::string& file) { return m_next && m_next->logsWrites(file); }

void xWriteJournal::collectWrites(xbase::LogEntry& entry) {
  if (m_next) m_next->collectWrites(entry);
}

std::vector<uint32_t> xWriteJournal::undo() {
  std::vector<Entry> entries;
  entries.swap(m_entries);
  detach();  // the writes back are not journalled
  std::vector<uint32_t> failed;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    try {
      m_table.goTo(it->recno);
      if (m_table.eof()) throw xbase::Error("record gone");
      m_table.lockRecord(it->recno);
      try {
        if (it->appended) {
          if (!m_table.deleted()) m_table.deleteRecord();
        } else {
          const std::vector<xbase::Field>& fields = m_table.fields();
          for (size_t i = 0; i < fields.size(); ++i) {
            const xbase::Field& f = fields[i];
            m_table.replaceRaw(int(i), std::string_view(it->before).substr(size_t(1 + f.offset), size_t(f.width)));
          }
          const bool wasDeleted = !it->before.empty() && it->before[0] == '*';
          if (wasDeleted && !m_table.deleted()) m_table.deleteRecord();
          if (!wasDeleted && m_table.deleted()) m_table.recall();
        }
        m_table.commit();
      } catch (...) {
        m_table.unlockRecord(it->recno);
        throw;
      }
      m_table.unlockRecord(it->recno);
    } catch (const std::exception&) {
      failed.push_back(it->recno);
    }
  }
  return failed;
}
