// Opening and saving one tax document of 20 lines seeks its lines by key on
// tag KVTAXB01, so its time must not grow with the line table. The same
// document is loaded and saved with 10,000 and with 1,000,000 lines of
// other documents in KVTAXB.DBF; the ratio is printed and should stay
// under 2.
// XBASE_BENCH_SMALL=1 uses 1,000 and 20,000 lines (CI).
#include "BenchSupport.h"

#include <QString>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "tables/uLibKV.h"
#include "tables/xSchema.h"
#include "tax/uKVTaxDocument.h"
#include "text/xCodePage.h"

namespace {

using benchsupport::small;
long smallRows() { return small() ? 1000 : 10000; }
long largeRows() { return small() ? 20000 : 1000000; }

const std::string& dir() { return benchsupport::dir("taxdoc-bench"); }

std::string pad(long v, int width, char fill = ' ') {
  std::string s = std::to_string(v);
  return std::string(width > int(s.size()) ? width - s.size() : 0, fill) + s;
}

void create(const std::string& path, const char* schema) {
  std::vector<xbase::Field> fields;
  for (const xFieldDef& f : xSchema(schema).fields) fields.push_back({f.name, f.type, f.width, 0, 0});
  xbase::Table::create(path, fields);
}

// `rows` lines of documents of 20 lines each, the shown document "5000-00001"
// among them, with their headers.
void createTables(const std::string& folder, long rows) {
  std::filesystem::create_directories(folder);
  create(folder + "/KVTAX.DBF", "KVTAX");
  create(folder + "/KVTAXB.DBF", "KVTAXB");
  xbase::OpenOptions o;
  o.exclusive = true;
  xbase::Table head, lines;
  head.open(folder + "/KVTAX.DBF", o);
  lines.open(folder + "/KVTAXB.DBF", o);
  const QByteArray item = xToCP949(QStringLiteral("복사용지"));
  const long docs = rows / 20;
  for (long d = 0; d < docs; ++d) {
    const std::string number = d == docs / 2 ? "5000-00001" : "1000-" + pad(d, 5, '0');
    head.appendBlank();
    head.replace("KVTAX01", number);
    head.replace("KVTAX02", "2024.03.05");
    head.commit();
    for (int k = 1; k <= 20; ++k) {
      lines.appendBlank();
      lines.replace("KVTAXB01", number);
      lines.replace("KVTAXB02", xTaxLineKey(k).toStdString());
      lines.replace("KVTAXB03", "2024.03.05");
      lines.replace("KVTAXB04", std::string_view(item.constData(), size_t(item.size())));
      lines.replace("KVTAXB06", 1000);
      lines.replace("KVTAXB07", 1);
      lines.replace("KVTAXB08", 1000);
      lines.replace("KVTAXB09", "N");
      lines.replace("KVTAXB10", 100);
      lines.commit();
    }
  }
}

struct Tables {
  xDataSet head, lines;
};

Tables& tables(long rows) {
  static std::map<long, std::unique_ptr<Tables>> sets;
  auto& t = sets[rows];
  if (!t) {
    const std::string folder = dir() + "/t" + std::to_string(rows);
    if (!std::filesystem::exists(folder + "/KVTAXB.DBF")) createTables(folder, rows);
    t = std::make_unique<Tables>();
    OpenKVTAX(QString::fromStdString(folder), t->head, false);
    OpenKVTAXB(QString::fromStdString(folder), t->lines, false);
  }
  return *t;
}

void BM_OpenAndSaveDocument(benchmark::State& state) {
  Tables& t = tables(state.range(0));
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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setenv("ORDERDESK_HOME", dir().c_str(), 1);
  benchmark::RegisterBenchmark("BM_OpenAndSaveDocument", BM_OpenAndSaveDocument)
      ->Arg(smallRows())
      ->Arg(largeRows())
      ->Unit(benchmark::kMillisecond);
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nOne 20-line tax document, line table of %ld lines / of %ld lines:\n", largeRows(), smallRows());
  reporter.printRatio("open and save one document (should stay under 2)",
                      "BM_OpenAndSaveDocument/" + std::to_string(largeRows()),
                      "BM_OpenAndSaveDocument/" + std::to_string(smallRows()));
  benchmark::Shutdown();
  benchsupport::removeDir(dir());
  return 0;
}
