// Every Excel import of the system, driven through its own import screen
// with a sheet whose middle row cannot be stored (a too-wide amount or
// key, a date that does not exist, a blank required cell): nothing is
// written and the refusal names the row and the column's caption. Where
// the import leaves such a row out as blank, exactly the other rows are
// written and the closing text names it. A good sheet is written whole.
#include <QDir>
#include <QFileInfo>
#include <functional>

#include "ShellTestSupport.h"
#include "contact/MailBulk.h"
#include "contact/uKVMailSend.h"
#include "contact/uKVSMSExcel.h"
#include "corporate/company/uKVCimport.h"
#include "corporate/front/uKVFrontImport.h"
#include "corporate/serials/uKVModelMain.h"
#include "customers/master/uDQMimport.h"
#include "excel/tests/ExcelImportDriver.h"
#include "excel/xXlsWriter.h"
#include "lists/uKVTableData.h"
#include "lists/xKVList.h"
#include "orders/catalog/uDQGimport.h"
#include "planner/books/uKVBankimport.h"
#include "planner/cashbook/uKVCoinImport.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "tables/xFirstStart.h"
#include "testsupport/TestHome.h"
#include "testsupport/TestPaths.h"
#include "text/xCodePage.h"
#include "waybills/uKVSongCodes.h"

namespace {

// Every record of the table (deleted ones too) as its raw bytes.
QStringList everyRecord(xDataSet& ds) {
  QStringList out;
  xbase::Table& t = ds.table();
  const bool shown = t.showDeleted();
  t.setShowDeleted(true);
  std::string bytes;
  for (uint32_t r = 1; r <= t.recCount(); ++r)
    if (t.readRecord(r, bytes)) out << xFromCP949(QByteArray::fromStdString(bytes));
  t.setShowDeleted(shown);
  return out;
}

// One import: how its table is opened and how its screen is run.
struct SheetImport {
  const char* name;
  int cells;  // columns of its layout
  std::function<void(xDataSet&)> open;
  std::function<void(xDataSet&)> run;
};

QString sheetPath() { return QString::fromStdString(odtest::home()) + "/IMPORT.XLS"; }

// A sheet row of `cells` columns with the given cells filled.
QStringList row(int cells, const std::vector<std::pair<int, QString>>& filled) {
  QStringList r;
  for (int i = 0; i < cells; ++i) r << QString();
  for (const auto& [i, v] : filled) r[i] = v;
  return r;
}

const std::vector<SheetImport>& imports() {
  static const std::vector<SheetImport> all = {
      {"cash book", 9, [](xDataSet& ds) { OpenCoinBook(xServerPath(), ds, false, "202612"); },
       [](xDataSet& ds) {
         TKVCoinImport i;
         i.Table = &ds;
         i.Execute();
       }},
      {"bank book", 9, [](xDataSet& ds) { OpenKVBANK(xServerPath(), ds, false); },
       [](xDataSet& ds) {
         TKVBankimport i;
         i.Table = &ds;
         i.Execute();
       }},
      {"customers", 21, [](xDataSet& ds) { OpenDQMTable(xServerPath(), ds, false); },
       [](xDataSet& ds) {
         TDQMimport i;
         i.Table = &ds;
         i.Execute();
       }},
      {"companies", 34, [](xDataSet& ds) { OpenKVC(xServerPath(), ds, false); },
       [](xDataSet& ds) {
         TKVCimport i;
         i.Table = &ds;
         i.ImportCorpExcel();
       }},
      {"consultations", 18, [](xDataSet& ds) { OpenKVFRONT(xServerPath(), ds, false); },
       [](xDataSet& ds) {
         TKVFrontImport i;
         i.Table = &ds;
         i.ImportFrontExcel();
       }},
      {"serial numbers", 9, [](xDataSet& ds) { OpenKVMODEL(xServerPath(), ds, false); },
       [](xDataSet& ds) { ImportModelExcel(ds); }},
      {"products", 11, [](xDataSet& ds) { OpenDQGTable(xServerPath(), ds, false); },
       [](xDataSet& ds) {
         TDQGimport i;
         i.Table = &ds;
         i.Execute();
       }},
      {"courier codes", 16, [](xDataSet& ds) { xOpenKVSongTable(TKVSongKind::HD, xServerPath(), ds, false); },
       [](xDataSet& ds) {
         TKVSongHDimport i(ds);
         i.Execute(nullptr);
       }},
  };
  return all;
}

// Three good rows of each import (sheet rows 2, 3 and 5) and its bad
// middle rows (sheet row 4): what is wrong and what the refusal says.
struct Rows {
  QList<QStringList> good;
  std::vector<std::tuple<const char*, QStringList, QString>> bad;
  std::vector<QStringList> blank;  // rows the import leaves out as blank (named in the closing text)
};

Rows rowsOf(const std::string& name, int n) {
  if (name == "cash book")
    return {
        {row(n, {{0, "1"}, {1, "가스"}, {3, "1000"}}), row(n, {{0, "2"}, {1, "전기"}, {3, "2000"}}),
         row(n, {{0, "5"}, {1, "물"}, {4, "3000"}})},
        {{"amount too wide", row(n, {{0, "3"}, {1, "쌀"}, {3, "99999999999"}}),
          "4행 '지 출' 칸: 9자리를 넘는 숫자입니다 (99999999999)"},
         {"no such day", row(n, {{0, "32"}, {1, "쌀"}, {3, "500"}}), "4행 '일' 칸: 1부터 31까지의 날이 아닙니다 (32)"},
         {"blank day", row(n, {{1, "쌀"}, {3, "500"}}), "4행 '일' 칸: 비어 있습니다"}},
        {}};
  if (name == "bank book")
    return {{row(n, {{0, "2026.12.01"}, {1, "월세"}, {3, "1000"}}), row(n, {{0, "2026.12.02"}, {1, "관리비"}}),
             row(n, {{0, "2026.12.05"}, {1, "이자"}, {4, "30"}})},
            {{"amount too wide", row(n, {{0, "2026.12.03"}, {1, "쌀"}, {4, "-99999999999"}}),
              "4행 '입금액' 칸: 숫자가 너무 큽니다 (-99999999999)"},
             {"no such date", row(n, {{0, "2026.02.30"}, {1, "쌀"}}),
              "4행 '적요일자' 칸: 날짜가 올바르지 않습니다 (2026.02.30)"}},
            {row(n, {{1, "날짜 없는 줄"}, {3, "700"}})}};
  if (name == "customers")
    return {{row(n, {{0, "101"}, {1, "김가"}}), row(n, {{0, "102"}, {1, "이나"}, {18, "5000"}}),
             row(n, {{0, "104"}, {1, "박다"}, {2, "2026.12.01"}})},
            {{"amount too wide", row(n, {{0, "103"}, {1, "최라"}, {18, "99999999999"}}),
              "4행 '누적금액' 칸: 숫자가 너무 큽니다 (99999999999)"},
             {"no such date", row(n, {{0, "103"}, {1, "최라"}, {2, "2026.13.01"}}),
              "4행 '등록일자' 칸: 날짜가 올바르지 않습니다 (2026.13.01)"},
             {"number too wide", row(n, {{0, "12345678901"}, {1, "최라"}}),
              "4행 '고객번호' 칸: 10바이트를 넘습니다 (12345678901)"}},
            {row(n, {{8, "주소만 있는 줄"}})}};
  if (name == "companies")
    return {{row(n, {{0, "201"}, {3, "가상사"}}), row(n, {{0, "202"}, {3, "나상사"}, {13, "1000000"}}),
             row(n, {{0, "204"}, {1, "2026.12.01"}, {3, "라상사"}})},
            {{"amount too wide", row(n, {{0, "203"}, {3, "다상사"}, {13, "99999999999"}}),
              "4행 '년매출액' 칸: 숫자가 너무 큽니다 (99999999999)"},
             {"no such date", row(n, {{0, "203"}, {1, "2026.04.31"}, {3, "다상사"}}),
              "4행 '구분일자' 칸: 날짜가 올바르지 않습니다 (2026.04.31)"}},
            {row(n, {{3, "번호도 날짜도 없는 상사"}})}};
  if (name == "consultations")
    return {{row(n, {{0, "2026.12.01"}, {1, "09:00"}, {2, "갑"}}), row(n, {{0, "2026.12.01"}, {1, "10:00"}, {2, "을"}}),
             row(n, {{0, "2026.12.02"}, {1, "09:00"}, {2, "병"}})},
            {{"customer number too wide", row(n, {{0, "2026.12.01"}, {1, "11:00"}, {2, "정"}, {3, "12345678901"}}),
              "4행 '고객번호' 칸: 10바이트를 넘습니다 (12345678901)"},
             {"no such date", row(n, {{0, "2026.12.32"}, {1, "11:00"}, {2, "정"}}),
              "4행 '상담일자' 칸: 날짜가 올바르지 않습니다 (2026.12.32)"}},
            {row(n, {{2, "일시 없는 상담"}})}};
  if (name == "serial numbers")
    return {{row(n, {{0, "SN-001"}}), row(n, {{0, "SN-002"}, {2, "2026.12.01"}}), row(n, {{0, "SN-004"}})},
            {{"serial too wide", row(n, {{0, "SN-0123456789012345678901"}}),
              "4행 '일련번호(부터)' 칸: 22바이트를 넘습니다 (SN-01234567890123456…)"},
             {"no such date", row(n, {{0, "SN-003"}, {2, "2026.02.29"}}),
              "4행 '출고일자' 칸: 날짜가 올바르지 않습니다 (2026.02.29)"}},
            {row(n, {{2, "2026.12.01"}, {3, "번호 없는 기기"}})}};
  if (name == "products")
    return {{row(n, {{1, "후라이드"}, {2, "18000"}}), row(n, {{1, "양념"}, {2, "19000"}}),
             row(n, {{1, "콜라"}, {2, "2000"}})},
            {{"price too wide", row(n, {{1, "반반"}, {2, "99999999999"}}),
              "4행 '제품단가' 칸: 숫자가 너무 큽니다 (99999999999)"},
             {"price no number", row(n, {{1, "반반"}, {2, "만원"}}), "4행 '제품단가' 칸: 숫자가 아닙니다 (만원)"}},
            {row(n, {{2, "1000"}})}};
  // courier codes
  return {{row(n, {{0, "100"}, {5, "서울"}}), row(n, {{0, "200"}, {5, "부산"}}), row(n, {{0, "400"}, {5, "광주"}})},
          {{"code too wide", row(n, {{0, "3000000000000"}, {5, "대구"}}),
            "4행 '우편번호' 칸: 6바이트를 넘습니다 (3000000000000)"},
           {"terminal name too wide", row(n, {{0, "300"}, {5, "대구터미널"}}),
            "4행 '터미널명' 칸: 4바이트를 넘습니다 (대구터미널)"}},
          {row(n, {{5, "코드 없는 터미널"}})}};
}

class SheetImports : public ::testing::Test {
 protected:
  void SetUp() override { xLayOutDataRoot(xServerPath()); }
  RecordingMessages messages;
};

}  // namespace

TEST_F(SheetImports, ARowThatCannotBeStoredRefusesTheWholeSheetAndWritesNothing) {
  for (const SheetImport& imp : imports()) {
    const Rows rows = rowsOf(imp.name, imp.cells);
    for (const auto& [what, bad, named] : rows.bad) {
      for (const char* mode : {"skip", "over", "init"}) {
        SCOPED_TRACE(std::string(imp.name) + ": " + what + " in " + mode);
        messages.texts.clear();
        messages.answers = {true, true};
        xDataSet ds;
        imp.open(ds);
        const QStringList before = everyRecord(ds);
        TxXlsRows sheet{row(imp.cells, {{0, "머리"}}), rows.good[0], rows.good[1], bad, rows.good[2]};
        ASSERT_TRUE(TxXlsWriter().Write(sheetPath(), sheet));
        {
          xlsdrive::SheetImportDriver drive(sheetPath(), mode);
          imp.run(ds);
          EXPECT_TRUE(drive.saved);
        }
        if (!ds.active()) imp.open(ds);
        EXPECT_EQ(everyRecord(ds), before);
        ASSERT_EQ(messages.texts.size(), 1) << messages.texts.join("|").toStdString();
        EXPECT_TRUE(messages.texts[0].startsWith("저장할 수 없는 자료가 있어 아무 자료도 저장하지 않았습니다."))
            << messages.texts[0].toStdString();
        if (!named.isEmpty()) {
          EXPECT_TRUE(messages.texts[0].endsWith("\r\r" + named)) << messages.texts[0].toStdString();
        }
        EXPECT_TRUE(messages.texts[0].contains("\r\r4행 '")) << messages.texts[0].toStdString();
        ds.close();
      }
    }
  }
}

TEST_F(SheetImports, ARowLeftOutAsBlankIsNamedAndTheOthersAreWritten) {
  for (const SheetImport& imp : imports()) {
    SCOPED_TRACE(imp.name);
    const Rows rows = rowsOf(imp.name, imp.cells);
    messages.texts.clear();
    messages.answers = {true, true};
    xDataSet ds;
    imp.open(ds);
    const int before = int(ds.table().recCount());
    TxXlsRows sheet{row(imp.cells, {{0, "머리"}}), rows.good[0], rows.good[1]};
    for (const QStringList& b : rows.blank) sheet << b;
    sheet << rows.good[2];
    ASSERT_TRUE(TxXlsWriter().Write(sheetPath(), sheet));
    {
      xlsdrive::SheetImportDriver drive(sheetPath(), "over");
      imp.run(ds);
    }
    if (!ds.active()) imp.open(ds);
    EXPECT_EQ(int(ds.table().recCount()), before + 3) << messages.texts.join("|").toStdString();
    ASSERT_FALSE(messages.texts.isEmpty());
    const QString summary = messages.texts.last();
    EXPECT_TRUE(summary.contains("정상적으로 3개의 자료가 처리되었습니다.")) << summary.toStdString();
    if (!rows.blank.empty()) {
      EXPECT_TRUE(summary.contains("공백이라서 제외된 행: 4")) << summary.toStdString();
    }
    ds.close();
  }
}

TEST_F(SheetImports, TheSmsSheetTakesEveryRowOrNone) {
  const QString path = QString::fromStdString(odtest::home()) + "/SMS.XLS";
  std::vector<SmsSheetRow> rows{{"old", "old"}};
  QString refusal;
  ASSERT_TRUE(TxXlsWriter().Write(
      path, {{"010-1111-2222", "김가"}, {"", ""}, {"010-3333-4444", QString(300, 'x')}, {"010-5555-6666", "한글😀"}}));
  EXPECT_FALSE(xSmsReadSheet(path, rows, &refusal));
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(refusal.contains("\r\r3행 '고객명' 칸: 255바이트를 넘습니다")) << refusal.toStdString();
  EXPECT_TRUE(refusal.endsWith("\r4행 '고객명' 칸: 저장할 수 없는 문자가 있습니다 ('😀')")) << refusal.toStdString();
  ASSERT_TRUE(TxXlsWriter().Write(path, {{"010-1111-2222", "김가"}, {"", ""}, {"010-3333-4444", "이나"}}));
  EXPECT_TRUE(xSmsReadSheet(path, rows, &refusal));
  EXPECT_EQ(rows.size(), 3u);
  EXPECT_TRUE(refusal.isEmpty());
}

namespace {

// The named fields of every record, trimmed, in table order.
std::vector<QStringList> storedFields(xDataSet& ds, const QStringList& fields) {
  std::vector<QStringList> out;
  xbase::Table& t = ds.table();
  ds.setOrder(0);
  for (t.goTop(); !t.eof(); t.skip()) {
    QStringList values;
    for (const QString& f : fields) values << ds.fieldText(f).trimmed();
    out.push_back(values);
  }
  return out;
}

QString sheetFixture(const QString& name) { return QString(SHEET_FIXTURES) + "/" + name; }

// The records not marked deleted, as their raw bytes.
QStringList liveRecords(xDataSet& ds) {
  QStringList out;
  xbase::Table& t = ds.table();
  std::string bytes;
  for (uint32_t r = 1; r <= t.recCount(); ++r)
    if (t.readRecord(r, bytes) && !bytes.empty() && bytes[0] != '*')
      out << xFromCP949(QByteArray::fromStdString(bytes));
  return out;
}

// A screen that takes a sheet without a heading row and keeps what it took
// in no table of ours but the pick list: what it holds before the sheet
// (`before`) and after it.
using TakeSheet = std::function<std::vector<QStringList>(const QString& path, std::vector<QStringList>* before)>;

std::vector<QStringList> pickList(xDataSet& ds) {
  TxKVList list(ds, {QStringLiteral("KVB022")});
  std::vector<QStringList> out;
  for (uint32_t r = 1; r <= list.Count(); ++r) out.push_back({list.Value(r)});
  return out;
}

// The pick list of the bank book's descriptions replaced from a sheet
// through its import screen.
std::vector<QStringList> takePickList(const QString& path, std::vector<QStringList>* before) {
  xDataSet ds;
  xOpenKVWith(ds);
  *before = pickList(ds);
  {
    TFormKVTableImport f(path, ds, {QStringLiteral("KVB022")});
    if (f.LoadFile(path)) f.Save();
  }
  return pickList(ds);
}

// The recipients of an SMS window loaded from a sheet.
std::vector<QStringList> takeSmsSheet(const QString& path, std::vector<QStringList>* before) {
  TFormKVSMSExcel f;
  before->clear();
  f.LoadFile(path);
  std::vector<QStringList> out;
  for (const SmsSheetRow& r : f.Rows) out.push_back({r.phone, r.name});
  return out;
}

// The addresses of the mail window loaded from a sheet.
std::vector<QStringList> takeMailSheet(const QString& path, std::vector<QStringList>* before) {
  TFormKVMailSend w;
  w.SetRows({{QStringLiteral("old@example.kr"), QStringLiteral("전")}});
  const auto rows = [&] {
    std::vector<QStringList> out;
    for (const MailRow& r : w.Rows()) out.push_back({r.address, r.name});
    // The grid's blank rows below the list.
    while (!out.empty() && out.back().join(QString()).isEmpty()) out.pop_back();
    return out;
  };
  *before = rows();
  w.ImportFrom(path);
  return rows();
}

}  // namespace

// Workbooks as LibreOffice saves them, through every import of a sheet:
// formula cells come in as the results the sheet shows, a date cell as its
// date, a cell holding an empty string as an empty cell, a cell merged over
// two columns of one row as its one value. A text formula saved with a
// number as its result, a cell merged over two rows and an .xlsx workbook
// are refused as the file loads, naming the cell (by its heading's caption,
// or by its column's letters in a sheet without a heading) or the format,
// and nothing is written.
TEST_F(SheetImports, SheetCellsComeInAsShown) {
  const struct Case {
    const char* file;    // the fixtures' prefix
    const char* import;  // a screen of imports(); null: `take`
    QStringList fields;
    std::vector<QStringList> stored;  // what the good sheet leaves
    QString textCell, mergedCell;     // how the refusals name their cells
    TakeSheet take = {};
  } cases[] = {
      {"cash",
       "cash book",
       {"KVB01", "KVB02", "KVB03", "KVB12", "KVB11", "KVB13", "KVB04"},
       {{"01", "가스", "", "2000", "0", "5000", ""}, {"02", "전기", "비고", "2500", "0", "0", "기타"}},
       "3행 '적 요' 칸",
       "2행 '지 출' 칸"},
      {"bank",
       "bank book",
       {"KVB01", "KVB02", "KVB03", "KVB12", "KVB11", "KVB13"},
       {{"2026.12.01", "월세", "", "1000", "0", "9000"}, {"2026.12.02", "관리비", "국민", "2000", "0", "7000"}},
       "3행 '적요' 칸",
       "2행 '출금액' 칸"},
      {"customers",
       "customers",
       {"KVM05", "KVM01", "DQM01", "DQM03", "DQM02", "DQM18"},
       {{"101", "김가", "2026.12.01", "5000", "3", "0"}, {"102", "이나", "", "5001", "0", "0"}},
       "3행 '고객명' 칸",
       "2행 '누적금액' 칸"},
      {"companies",
       "companies",
       {"KVM05", "KVM07", "KVM01", "KVC12", "KVC13"},
       {{"201", "2026.12.01", "가상사", "1000000", "0"}, {"202", "", "나상사", "1000001", "0"}},
       "3행 '상호' 칸",
       "2행 '년매출액' 칸"},
      {"products",
       "products",
       {"DQG02", "DQG03", "DQG11"},
       {{"후라이드", "18000", "0"}, {"양념", "19000", "0"}},
       "3행 '제품명' 칸",
       "2행 '제품단가' 칸"},
      {"front",
       "consultations",
       {"KVFRONT01", "KVFRONT02", "KVFRONT03", "KVFRONT10", "KVFRONT04", "KVFRONT05", "KVFRONT12", "KVFRONT07"},
       {{"2026.12.01", "09:00", "갑", "101", "김고객", "", "", "2026.12.03"},
        {"2026.12.01", "10:00", "을", "102", "", "", "", ""}},
       "3행 '상담자' 칸",
       "2행 '고객번호' 칸"},
      {"serials",
       "serial numbers",
       {"KVMODEL01", "KVMODEL02", "KVMODEL03", "KVMODEL04", "KVMODEL05", "KVMODEL06", "KVMODEL07"},
       {{"SN-001", "SN-009", "2026.12.01", "모델A", "", "", "1234"}, {"SN-010", "", "", "모델B", "", "", "1235"}},
       "3행 '모델명' 칸",
       "2행 '판매처코드' 칸"},
      {"courier",
       "courier codes",
       {"POST", "POST1", "POST2", "TCODE", "DCODE", "TNAME", "ADDR"},
       {{"12345", "123", "", "T1", "", "서울", "2026.12.01"}, {"12346", "", "", "T2", "", "부산", ""}},
       "3행 '터미널명' 칸",
       "2행 '터미널코드' 칸"},
      {"picklist", nullptr, {}, {{"월세"}, {"2"}, {""}, {"2026.12.01"}}, "2행 A열", "1행 A열", takePickList},
      {"sms",
       nullptr,
       {},
       {{"010-1111-2222", "101"}, {"010-3333-4444", ""}, {"010-5555-6666", ""}, {"010-7777-8888", "2026.12.01"}},
       "2행 B열",
       "1행 A열",
       takeSmsSheet},
      {"mail",
       nullptr,
       {},
       {{"kim@example.kr", "김가"}, {"lee@example.kr", ""}, {"park@example.kr", ""}},
       "2행 C열",
       "1행 B열",
       takeMailSheet},
  };
  const QString xlsxOnly = QStringLiteral("Excel 2007 이후 형식(.xlsx)의 파일입니다. .xls 파일만 가져올 수 있습니다.");
  for (const Case& c : cases) {
    const SheetImport* imp = nullptr;
    if (c.import) {
      for (const SheetImport& i : imports())
        if (std::string(i.name) == c.import) imp = &i;
      ASSERT_NE(imp, nullptr) << c.import;
    }
    const QString prefix = QString::fromLatin1(c.file);
    const struct {
      QString file;
      QString refusal;  // empty: the sheet is written
    } sheets[] = {
        {prefix + "-text.xls",
         c.textCell + QStringLiteral(": 수식입니다 (글자를 만드는 수식인데 저장된 결과가 숫자입니다). "
                                     "값으로 저장한 뒤 다시 가져오십시오")},
        {prefix + "-merged.xls",
         c.mergedCell + QStringLiteral(": %1행부터 %2행까지 병합된 칸입니다. 병합을 풀고 행마다 "
                                       "값을 넣은 뒤 다시 가져오십시오")
                            .arg(c.take ? 1 : 2)
                            .arg(c.take ? 2 : 3)},
        {prefix + "-good.xlsx", xlsxOnly},
        {prefix + "-good.xls", QString()},
    };
    for (const auto& sheet : sheets) {
      SCOPED_TRACE(sheet.file.toStdString());
      messages.texts.clear();
      messages.answers = {true, true};
      const QString path = QString::fromStdString(odtest::home()) + "/" + sheet.file;
      QFile::remove(path);
      ASSERT_TRUE(QFile::copy(sheetFixture(sheet.file), path));
      xDataSet ds;
      QStringList before;
      std::vector<QStringList> held, heldBefore;
      if (imp) {
        imp->open(ds);
        before = everyRecord(ds);
        {
          xlsdrive::SheetImportDriver drive(path, "over");
          imp->run(ds);
        }
        if (!ds.active()) imp->open(ds);
      } else {
        held = c.take(path, &heldBefore);
      }
      if (!sheet.refusal.isEmpty()) {
        ASSERT_EQ(messages.texts.size(), 1) << messages.texts.join("|").toStdString();
        const QString said = messages.texts[0];
        EXPECT_EQ(said, xExcelOpenFailedMessage(path, said.mid(said.indexOf("\r\r") + 2))) << said.toStdString();
        EXPECT_TRUE(said.contains(sheet.refusal)) << said.toStdString();
        EXPECT_FALSE(said.contains("설치")) << said.toStdString();
        if (imp) {
          EXPECT_EQ(everyRecord(ds), before);
        } else {
          EXPECT_EQ(held, heldBefore);
        }
      } else if (imp) {
        ASSERT_EQ(messages.texts.size(), 1) << messages.texts.join("|").toStdString();
        EXPECT_TRUE(messages.texts[0].contains("정상적으로 2개의 자료가 처리되었습니다."))
            << messages.texts[0].toStdString();
        EXPECT_EQ(storedFields(ds, c.fields), c.stored);
      } else {
        EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
        EXPECT_EQ(held, c.stored);
      }
      ds.close();
    }
  }
}

// A sheet value longer than the field it goes into: where the import's
// field is free text that may be cut, it is stored cut and the closing text
// names the row and column; anywhere else the sheet is refused naming them,
// and nothing is written.
TEST_F(SheetImports, AValueWiderThanItsFieldIsRefusedOrSaidToBeCut) {
  const QString longText = QString(1000, QChar(0xAC00));  // 2,000 bytes
  const struct Case {
    const char* import;
    int cell;
    const char* caption;
    std::vector<std::pair<int, QString>> rest;  // the other cells of the row
    bool cut;                                   // cut and said; else refused
  } cases[] = {
      {"customers", 1, "고객명", {{0, "101"}}, true},
      {"cash book", 1, "적 요", {{0, "1"}, {3, "1000"}}, true},
      {"companies", 3, "상호", {{0, "201"}}, false},
      {"bank book", 2, "계좌", {{0, "2026.12.01"}, {1, "월세"}}, false},
      {"products", 1, "제품명", {{2, "1000"}}, false},
      {"consultations", 7, "제목", {{0, "2026.12.01"}, {1, "09:00"}, {2, "갑"}}, false},
      {"serial numbers", 3, "모델명", {{0, "SN-1"}}, false},
      {"courier codes", 13, "전체주소", {{0, "12345"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.import);
    const SheetImport* imp = nullptr;
    for (const SheetImport& i : imports())
      if (std::string(i.name) == c.import) imp = &i;
    ASSERT_NE(imp, nullptr);
    messages.texts.clear();
    messages.answers = {true, true};
    std::vector<std::pair<int, QString>> cells = c.rest;
    cells.emplace_back(c.cell, longText);
    TxXlsRows sheet{row(imp->cells, {{c.cell, QString::fromUtf8(c.caption)}}), row(imp->cells, cells)};
    ASSERT_TRUE(TxXlsWriter().Write(sheetPath(), sheet));
    xDataSet ds;
    imp->open(ds);
    const QStringList before = liveRecords(ds);
    {
      xlsdrive::SheetImportDriver drive(sheetPath(), "over");
      imp->run(ds);
    }
    if (!ds.active()) imp->open(ds);
    ASSERT_FALSE(messages.texts.isEmpty());
    const QString said = messages.texts.last();
    const QString where = QStringLiteral("2행 '%1' 칸: ").arg(QString::fromUtf8(c.caption));
    if (c.cut) {
      EXPECT_TRUE(said.contains("정상적으로 1개의 자료가 처리되었습니다.")) << said.toStdString();
      EXPECT_TRUE(said.contains("다음 값은 칸보다 길어 잘라서 저장하였습니다.\r\r" + where)) << said.toStdString();
      EXPECT_TRUE(said.contains("바이트까지만 저장합니다 (" + longText.left(20) + "…)")) << said.toStdString();
      EXPECT_EQ(liveRecords(ds).size(), before.size() + 1);
    } else {
      EXPECT_TRUE(said.contains(where)) << said.toStdString();
      EXPECT_TRUE(said.contains("바이트를 넘")) << said.toStdString();
      EXPECT_TRUE(said.startsWith("저장할 수 없는 자료가 있어 아무 자료도 저장하지 않았습니다.") ||
                  said.startsWith("엑셀 자료를 저장하지 못하였습니다. 저장하던 자료는 모두 되돌렸습니다."))
          << said.toStdString();
      EXPECT_EQ(liveRecords(ds), before);
    }
    ds.close();
  }
}
