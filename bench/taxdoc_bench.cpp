// Opening and saving one tax document of 20 lines seeks its lines by key on
// tag KVTAXB01, so its time must not grow with the line table. The same
// document is loaded and saved with 10,000 and with 1,000,000 lines of
// other documents in KVTAXB.DBF; the ratio is printed and should stay
// under 2.
// Showing the tax-document list (both tables opened, the stored order, the
// last row, the first grid page of 30 rows and 28 columns) must not grow
// with the header table: 2,000 documents against 200,000; the ratio is
// printed and should stay under 2.
// Also the time of re-padding the numbers of 100,000 documents of three
// lines each (printed, no ratio).
// XBASE_BENCH_SMALL=1 uses 1,000 and 20,000 lines, 20,000 listed documents
// and 2,000 re-padded documents (CI).
#include "BenchSchema.h"
#include "BenchSupport.h"

#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "tables/uLibKV.h"
#include "tables/xActionJournal.h"
#include "tables/xSchema.h"
#include "tables/xTableModel.h"
#include "taxdocs/tax/uKVTaxDocument.h"
#include "taxdocs/tax/uKVTaxListOps.h"
#include "taxdocs/tax/uKVTaxMain.h"
#include "widgets/xMessageSeam.h"
#include "text/xCodePage.h"

namespace {

using benchsupport::pad;
using benchsupport::small;
long smallRows() { return small() ? 1000 : 10000; }
long largeRows() { return small() ? 20000 : 1000000; }

const std::string& dir() { return benchsupport::dir("taxdoc-bench"); }

void create(const std::string& path, const char* schema) {
  xbase::Table::create(path, benchsupport::schemaFields(schema));
}

// One record of a schema as the file holds it: the deletion mark, then each
// field blank-padded (texts on the right, numbers on the left).
class RawRecord {
 public:
  explicit RawRecord(const xTableSchema& schema) : m_schema(schema) {
    int length = 1;
    for (const xFieldDef& f : schema.fields) {
      m_offsets.push_back(length);
      length += f.width;
    }
    m_bytes.assign(size_t(length), ' ');
  }
  void clear() { std::fill(m_bytes.begin(), m_bytes.end(), ' '); }
  void text(const char* field, std::string_view v) {
    const int i = m_schema.indexOf(field);
    m_bytes.replace(size_t(m_offsets[size_t(i)]), std::min<size_t>(v.size(), size_t(m_schema.fields[size_t(i)].width)),
                    v);
  }
  void number(const char* field, long v) {
    const int i = m_schema.indexOf(field);
    const std::string n = pad(v, m_schema.fields[size_t(i)].width);
    m_bytes.replace(size_t(m_offsets[size_t(i)]), n.size(), n);
  }
  const std::string& bytes() const { return m_bytes; }

 private:
  const xTableSchema& m_schema;
  std::vector<int> m_offsets;
  std::string m_bytes;
};

// Writes the records after the header of an empty table made by the engine
// and sets the header's record count (the set-up of a large table in one
// sequential write; the engine's own append is what the bench measures).
void fill(const std::string& path, const char* schema, long count, const std::function<void(long, RawRecord&)>& make) {
  create(path, schema);
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  unsigned char head[32];
  if (std::fread(head, 1, 32, f) != 32) std::abort();
  const long headerLength = head[8] | (head[9] << 8);
  std::fseek(f, headerLength, SEEK_SET);
  RawRecord r(xSchema(schema));
  for (long i = 0; i < count; ++i) {
    r.clear();
    make(i, r);
    std::fwrite(r.bytes().data(), 1, r.bytes().size(), f);
  }
  std::fputc(0x1A, f);
  head[4] = count & 0xFF;
  head[5] = (count >> 8) & 0xFF;
  head[6] = (count >> 16) & 0xFF;
  head[7] = (count >> 24) & 0xFF;
  std::fseek(f, 0, SEEK_SET);
  std::fwrite(head, 1, 32, f);
  std::fclose(f);
}

// `rows` lines of documents of 20 lines each, the shown document "5000-00001"
// among them, with their headers.
void createTables(const std::string& folder, long rows) {
  std::filesystem::create_directories(folder);
  const QByteArray itemBytes = xToCP949(QStringLiteral("복사용지"));
  const std::string item(itemBytes.constData(), size_t(itemBytes.size()));
  const long docs = rows / 20;
  auto number = [docs](long d) { return d == docs / 2 ? std::string("5000-00001") : "1000-" + pad(d, 5, '0'); };
  fill(folder + "/KVTAX.DBF", "KVTAX", docs, [&](long d, RawRecord& r) {
    r.text("KVTAX01", number(d));
    r.text("KVTAX02", "2024.03.05");
    for (const char* f : {"KVTAX13", "KVTAX14", "KVTAX15", "KVTAX16", "KVTAX17", "KVTAX18"}) r.number(f, 0);
  });
  fill(folder + "/KVTAXB.DBF", "KVTAXB", docs * 20, [&](long i, RawRecord& r) {
    r.text("KVTAXB01", number(i / 20));
    r.text("KVTAXB02", xTaxLineKey(int(i % 20) + 1).toStdString());
    r.text("KVTAXB03", "2024.03.05");
    r.text("KVTAXB04", item);
    r.number("KVTAXB06", 1000);
    r.number("KVTAXB07", 1);
    r.number("KVTAXB08", 1000);
    r.text("KVTAXB09", "N");
    r.number("KVTAXB10", 100);
  });
}

benchsupport::HeadAndLines& tables(long rows) {
  return benchsupport::headAndLinesBySize(
      dir() + "/t", rows, "KVTAXB.DBF", [rows](const std::string& folder) { createTables(folder, rows); }, OpenKVTAX,
      OpenKVTAXB);
}

void BM_OpenAndSaveDocument(benchmark::State& state) {
  benchsupport::HeadAndLines& t = tables(state.range(0));
  TSGSet settings;
  settings.setValue("SGS_BUGAPER", "10");
  TaxDocumentWriter writer(t.head, t.lines);
  for (auto _ : state) {
    t.head.setOrderByName("KVTAX01");
    if (!t.head.seek("5000-00001")) {
      state.SkipWithError("the document is missing");
      break;
    }
    const uint32_t rec = t.head.table().recNo();
    TaxDocument doc(settings);
    const QString old = xLoadTaxDocument(t.head, t.lines, doc);
    if (doc.row(20).blank()) state.SkipWithError("the document's lines were not all found");
    doc.LeavePrice(1, "1000");
    if (writer.Save(doc, TaxDocumentWriter::Mode::Change, rec, old) != TaxDocumentWriter::Outcome::Saved)
      state.SkipWithError("the save failed");
  }
}

long repadDocuments() { return small() ? 2000 : 100000; }

// Re-padding every number of `docs` documents of three lines each to width
// 10 (each number changes, each row and its lines are rewritten).
void BM_RepadNumbers(benchmark::State& state) {
  const long docs = state.range(0);
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = dir() + "/repad" + std::to_string(run++);
    std::filesystem::create_directories(folder);
    fill(folder + "/KVTAX.DBF", "KVTAX", docs, [](long d, RawRecord& r) {
      r.text("KVTAX01", std::to_string(d + 1));
      r.text("KVTAX02", "2024.03.05");
    });
    fill(folder + "/KVTAXB.DBF", "KVTAXB", docs * 3, [](long i, RawRecord& r) {
      r.text("KVTAXB01", std::to_string(i / 3 + 1));
      r.text("KVTAXB02", xTaxLineKey(int(i % 3) + 1).toStdString());
      r.number("KVTAXB08", 1000);
    });
    auto head = std::make_unique<xDataSet>();
    auto lines = std::make_unique<xDataSet>();
    OpenKVTAX(QString::fromStdString(folder), *head, false);
    OpenKVTAXB(QString::fromStdString(folder), *lines, false);
    TaxNumberRepad repad(*head, *lines);
    state.ResumeTiming();
    if (repad.Run("10") != TaxNumberRepad::Outcome::Done) state.SkipWithError("the run did not finish");
    state.PauseTiming();
    head.reset();
    lines.reset();
    // The run's checkpoint first: its thread removes the run's journals.
    xCheckpointActions();
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
}

long listSmall() { return 2000; }
long listLarge() { return small() ? 20000 : 200000; }

// The list's data root of `docs` documents (no lines).
std::string listFolder(long docs) {
  const std::string folder = dir() + "/list" + std::to_string(docs);
  if (std::filesystem::exists(folder + "/KVTAX.DBF")) return folder;
  std::filesystem::create_directories(folder);
  const QByteArray company = xToCP949(QStringLiteral("좋은상사"));
  const QByteArray state = xToCP949(QStringLiteral("발행완료"));
  fill(folder + "/KVTAX.DBF", "KVTAX", docs, [&](long d, RawRecord& r) {
    r.text("KVTAX01", pad(d + 1, 10, '0'));
    r.text("KVTAX02", "2024.03." + pad(d % 28 + 1, 2, '0'));
    r.text("KVTAX03", pad(d % 500 + 1, 10));
    r.text("KVTAX04", "123-45-67891");
    r.text("KVTAX05", std::string_view(company.constData(), size_t(company.size())));
    r.text("KVTAX29", std::string_view(state.constData(), size_t(state.size())));
    for (const char* f : {"KVTAX13", "KVTAX14", "KVTAX15", "KVTAX16", "KVTAX17", "KVTAX18"}) r.number(f, 1000 + d);
  });
  create(folder + "/KVTAXB.DBF", "KVTAXB");
  // The first open builds the index files, as at the shop's first start.
  xDataSet head, lines;
  OpenKVTAX(QString::fromStdString(folder), head, false);
  OpenKVTAXB(QString::fromStdString(folder), lines, false);
  return folder;
}

void BM_ShowList(benchmark::State& state) {
  const QString folder = QString::fromStdString(listFolder(state.range(0)));
  for (auto _ : state) {
    xDataSet head, lines;
    OpenKVTAX(folder, head, true);
    OpenKVTAXB(folder, lines, true);
    lines.setOrderByName(QStringLiteral("KVTAXB01"));
    head.setOrder(1);
    head.table().goBottom();
    xTableModel model;
    model.setTable(&head.table(), xTaxMainColumns(QStringLiteral("0001")));
    model.syncCurrent();
    benchsupport::expectShown(state, benchsupport::filledCells(model, 30));
    model.setTable(nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The completion message of the re-padding goes nowhere.
  struct Quiet : TxMessageHandler {
    void message(const QString&) override {}
    bool messageYN(const QString&) override { return true; }
  } quiet;
  return benchsupport::runBySize(
      argc, argv, dir(),
      [&quiet] {
        xSetMessageHandler(&quiet);
        benchsupport::registerBySize("BM_OpenAndSaveDocument", BM_OpenAndSaveDocument, smallRows(), largeRows(),
                                     benchmark::kMillisecond);
        benchsupport::registerBySize("BM_ShowList", BM_ShowList, listSmall(), listLarge(), benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_RepadNumbers", BM_RepadNumbers)
            ->Arg(repadDocuments())
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
      },
      [](const benchsupport::RatioReporter& reporter) {
        std::printf("\nOne 20-line tax document, line table of %ld lines / of %ld lines:\n", largeRows(), smallRows());
        reporter.printBySize("open and save one document (should stay under 2)", "BM_OpenAndSaveDocument", largeRows(),
                             smallRows());
        std::printf("\nThe tax-document list, %ld documents / %ld documents:\n", listLarge(), listSmall());
        reporter.printBySize("open, last row and first grid page (should stay under 2)", "BM_ShowList", listLarge(),
                             listSmall());
      });
}
