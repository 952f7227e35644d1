/*
 * Limits a data set to the rows whose field equals one value by laying a filtering order over the
 * active tag. Both ends are found by index seeks, and steps are passed to the tag until a row with
 * another value ends the walk. The active tag must therefore sort by that field first, or matching
 * rows further on would be missed. Clearing the range sets the tag's own order again.
 */
#include "xKeyRange.h"

#include <memory>
#include <string>

#include "platform/xbase/Index.h"
#include "text/xCodePage.h"
#include "text/xText.h"

namespace {

class RangeOrder : public xbase::RecordOrder {
 public:
  RangeOrder(xbase::Table& table, xbase::Index& index, xbase::RecordOrder* tag, int field, std::string value)
      : m_table(table), m_index(index), m_tag(tag), m_field(field), m_value(std::move(value)) {}

  uint32_t first() override { return inRange(locate(m_value)); }
  uint32_t last() override {
    // The record after the range, then one back.
    const uint32_t after = locate(m_value + std::string(1, '\xFF'));
    // No record after the range means that it reaches the end of the tag.
    return inRange(after ? m_tag->prev(after) : m_tag->last());
  }
  uint32_t next(uint32_t r) override { return inRange(m_tag->next(r)); }
  uint32_t prev(uint32_t r) override { return inRange(m_tag->prev(r)); }

 private:
  // The first record whose key is not less than `key` (0: none), found by
  // the index's soft seek; the table goes back to where it stood.
  uint32_t locate(const std::string& key) {
    // The seek moves the table itself, so its place is kept; 0 stands for end of file, restored by
    // going one past the last record.
    const uint32_t at = m_table.eof() ? 0 : m_table.recNo();
    m_index.seek(key, true);
    const uint32_t found = m_table.eof() ? 0 : m_table.recNo();
    if (at)
      m_table.goTo(at);
    else
      m_table.goTo(m_table.recCount() + 1);
    return found;
  }
  uint32_t inRange(uint32_t r) {
    if (r == 0 || !m_table.readRecord(r, m_buf)) return 0;
    const xbase::Field& f = m_table.fields().at(static_cast<size_t>(m_field));
    // The extra 1 skips the deletion mark at the start of each record.
    return std::string_view(m_buf).substr(static_cast<size_t>(1 + f.offset), static_cast<size_t>(f.width)) == m_value
               ? r
               : 0;
  }

  xbase::Table& m_table;
  xbase::Index& m_index;
  xbase::RecordOrder* m_tag;
  int m_field;
  std::string m_value;
  std::string m_buf;
};

}  // namespace

bool xSetKeyRange(xDataSet& ds, const QString& field, const QString& value) {
  if (!ds.active() || ds.order() == 0 || !ds.index()) return false;
  xbase::Table& t = ds.table();
  const int i = t.fieldIndex(field.toStdString());
  if (i < 0) return false;
  bool ok = false;
  QByteArray bytes = xToCP949(value, &ok);
  if (!ok) return false;
  const int width = t.fields().at(static_cast<size_t>(i)).width;
  if (bytes.size() > width) return false;
  // Stored fields are filled with blanks, so the value must have the full width to compare equal.
  bytes.append(QByteArray(width - bytes.size(), ' '));
  ds.setOrder(ds.order());  // the tag's own order under the range
  xbase::RecordOrder* tag = t.order();
  if (!tag) return false;
  t.setOrder(std::make_shared<RangeOrder>(t, *ds.index(), tag, i, bytes.toStdString()));
  return true;
}

void xClearKeyRange(xDataSet& ds) {
  if (ds.active()) ds.setOrder(ds.order());
}
