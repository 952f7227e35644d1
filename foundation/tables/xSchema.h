#pragma once
// The record layouts of every table the system knows, in one place: the
// creators, the first start of a data root, the openers and the tests all
// take their field lists from here.
//
// A schema is named by its table's code: the file name without ".DBF" for the
// tables of fixed name ("DQM", "KVC", "KVCIDT", "ZIPSW", ...) and a kind name
// for the tables that exist once per day, month, year or key:
//   "DAY"     DATA/P<YYMMDD>.DBF   order table of one day (102 fields)
//   "COIN"    COIN/DB<yyyymm>.DBF  cash book of one month
//   "TIME"    TIME/KV<yyyy>.DBF    planner of one year
//   "BILL"    BILL/M<key>.DBF
//   "DOCPAY"  DOCPAY/p<key>.DBF
//   "DOCMEM"  DOCMEM/m<key>.DBF
//   "DOCAUT"  DOCAUT/a<key>.DBF
//   "ZIPAREA" ZIPCODE/ZIPxx.DBF    road-name matching table of one province
#include <string>
#include <string_view>
#include <vector>

struct xFieldDef {
  std::string name;  // as stored in the header (upper case)
  char type = 'C';   // 'C' character, 'N' numeric (0 decimals), 'M' memo
  int width = 0;     // bytes in the record; 'M' fields take 10
};

struct xTableSchema {
  std::string code;
  std::vector<xFieldDef> fields;

  // Index of a field, letter case ignored; -1 when the table has no such field.
  int indexOf(std::string_view name) const;
  // Bytes of one record including the deletion mark.
  int recordLength() const;
  // Bytes of the dBASE header: 32 + 32 per field + the terminator byte.
  int headerLength() const;
  bool hasMemo() const;
};

// Every schema, tables of fixed name first (in catalogue order), then the
// per-period kinds.
const std::vector<xTableSchema>& xAllSchemas();

// The schema of a code ("DQM"), a file name ("dqm.dbf") or a per-period kind
// ("DAY"); letter case ignored. nullptr when unknown.
const xTableSchema* xFindSchema(std::string_view codeOrFileName);

// Same, for codes that must exist (the creators' own kinds); throws
// std::logic_error for an unknown code.
const xTableSchema& xSchema(std::string_view code);

// The names of the sixteen province tables ZIPSW ... ZIPCB (without ".DBF"),
// which all share the "ZIPAREA" layout.
const std::vector<std::string>& xZipAreaTables();
