#pragma once
// The benchmarks' tables of the shop's own schemas: the fields of a schema
// and a new table of it, opened alone for filling. For the benchmarks that
// link the foundation.
#include <QAbstractItemModel>
#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "BenchSupport.h"
#include "platform/xbase/Table.h"
#include "tables/uLibKV.h"
#include "tables/xSchema.h"
#include "text/xCodePage.h"

namespace benchsupport {

// The fields of schema `code`, as the engine creates them.
inline std::vector<xbase::Field> schemaFields(std::string_view code) {
  std::vector<xbase::Field> fields;
  for (const xFieldDef& f : xSchema(code).fields) fields.push_back({f.name, f.type, f.width, 0, 0});
  return fields;
}

// A new empty table of schema `code` at `path`, opened alone in `t` at
// commit level Normal, for filling.
inline void openNewTable(xbase::Table& t, const std::string& path, std::string_view code) {
  xbase::Table::create(path, schemaFields(code));
  xbase::OpenOptions o;
  o.exclusive = true;
  t.open(path, o);
  t.setCommitLevel(xbase::CommitLevel::Normal);
}

// A new table of schema `code` at `path` of `count` rows, `fill(t, i)`
// setting the fields of row i, one commit a row.
template <class Fill>
void fillNewTable(const std::string& path, std::string_view code, long count, Fill fill) {
  xbase::Table t;
  openNewTable(t, path, code);
  for (long i = 0; i < count; ++i) {
    t.appendBlank();
    fill(t, i);
    t.commit();
  }
}

// The set of tables of one size, in the folder `base` + size: made by
// `make(folder)` when missing, opened once by `open(set, folder)`.
template <class Set, class Make, class Open>
Set& tablesBySize(const std::string& base, long size, const char* probe, Make make, Open open) {
  const std::string folder = base + std::to_string(size);
  return setBySize<Set>(
      size, folder, probe, [&] { make(folder); }, [&](Set& s) { open(s, QString::fromStdString(folder)); });
}

// A head table and its lines, of one size (the line rows): in the folder
// `base` + size, made by `make(folder)` when missing, opened once.
struct HeadAndLines {
  xDataSet head, lines;
};
using TableOpener = void (*)(const QString&, xDataSet&, bool, bool);
template <class Make>
HeadAndLines& headAndLinesBySize(const std::string& base, long size, const char* probe, Make make, TableOpener openHead,
                                 TableOpener openLines) {
  return tablesBySize<HeadAndLines>(base, size, probe, make, [&](HeadAndLines& s, const QString& folder) {
    openHead(folder, s.head, false, false);
    openLines(folder, s.lines, false, false);
  });
}

// A run that shows nothing is an error; the count is kept.
inline void expectShown(benchmark::State& state, int filled) {
  if (filled == 0) state.SkipWithError("nothing shown");
  benchmark::DoNotOptimize(filled);
}

// The cells of the first `rows` rows of `model` that show a text.
inline int filledCells(const QAbstractItemModel& model, int rows) {
  int filled = 0;
  for (int r = 0; r < rows && r < model.rowCount(); ++r)
    for (int c = 0; c < model.columnCount(); ++c)
      if (!model.data(model.index(r, c)).toString().isEmpty()) ++filled;
  return filled;
}

// A new sales history DQH.DBF in `folder` of `rows` lines: one line in
// rows / `shownLines` belongs to customer `shown` (spread over the table),
// the others to 50,000 other customers.
inline void createSalesHistory(const std::string& folder, long rows, long shown, long shownLines) {
  auto pad = [](long v, int width, char fill) {
    std::string s = std::to_string(v);
    return std::string(width > int(s.size()) ? width - s.size() : 0, fill) + s;
  };
  xbase::Table t;
  openNewTable(t, folder + "/DQH.DBF", "DQH");
  const QByteArray name = xToCP949(QStringLiteral("짜장면"));
  const long step = rows / shownLines;
  for (long i = 0; i < rows; ++i) {
    const long customer = i % step == 0 ? shown : 1000 + (i * 7919) % 50000;
    t.appendBlank();
    t.replace("DQH01", "2025." + pad(1 + i % 12, 2, '0') + "." + pad(1 + i % 28, 2, '0'));
    t.replace("DQH02", pad(customer, 10, ' '));
    t.replace("DQH04", "A" + pad(i % 100, 2, '0'));
    t.replace("DQH05", std::string_view(name.constData(), size_t(name.size())));
    t.replace("DQH06", 1);
    t.replace("DQH08", pad(i % 24, 2, '0') + ":00");
    t.replace("DQH10", 7000);
    t.commit();
  }
  t.close();
}

}  // namespace benchsupport
