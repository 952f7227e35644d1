/*
 * Fills the test day's table and the customer master with a small, fixed set of rows whose sums
 * can be checked by hand. dayFixture goes through addGuests and addOrders, which lay out the data
 * root themselves, so it can be a test's first call. It appends, so a second call in the same root
 * doubles the rows.
 */
#pragma once
// The fixture day of the delivery and order lists: four live orders and a
// cancelled one, two customers.
#include "ReportsTestSupport.h"
#include "orderlib/uLibDQPrt.h"
#include "settings/xIniFile.h"

namespace rtest {

// The live orders add up to 12000 + 8000 + 5500 + 3000 = 28500; the 9000 of the row with DQDK3 "D"
// stays out of that.
inline void dayFixture() {
  addGuests({{{"KVM05", "1"},
              {"KVM01", "홍길동"},
              {"KVM34", "02-123-4567"},
              {"KVM12", "010-1111-2222"},
              {"DQM07", "행복아파트 101동 202호"},
              {"DQM10", "정문 경비실"},
              {"DQM02", "12"},
              {"DQM03", "250000"},
              {"DQM18", "3000"}},
             {{"KVM05", "2"},
              {"KVM01", "성춘향"},
              {"KVM34", "031-555-6666"},
              {"DQM07", "남원로 7"},
              {"DQM02", "3"},
              {"DQM03", "41000"}}});
  // DQD01 is written here already padded to 10, because addOrders pads nothing, while addGuests
  // pads KVM05 itself. Order 4 names customer 9, who is not among the customers above, and has no
  // DQD07.
  addOrders({
      {{"DQD01", "         1"},
       {"DQD1G", "홍길동"},
       {"DQD02", "행복아파트 101동 202호"},
       {"DQD04", "11:05"},
       {"DQD05", "11:40"},
       {"DQD07", "김"},
       {"DQD08", "12000"},
       {"DQD10", "12000"},
       {"DQD14", "짜장면"},
       {"DQD12", "5000"},
       {"DQD13", "2"},
       {"DQD24", "군만두"},
       {"DQD22", "2000"},
       {"DQD23", "1"}},
      {{"DQD01", "         2"},
       {"DQD1G", "성춘향"},
       {"DQD02", "남원로 7"},
       {"DQD04", "11:20"},
       {"DQD07", "이"},
       {"DQD08", "8000"},
       {"DQD10", "8000"},
       {"DQD14", "짬뽕"},
       {"DQD12", "8000"},
       {"DQD13", "1"}},
      {{"DQD01", "         1"},
       {"DQD1G", "홍길동"},
       {"DQD02", "행복아파트 101동 202호"},
       {"DQD04", "12:10"},
       {"DQD07", "김"},
       {"DQD08", "5500"},
       {"DQD10", "5500"},
       {"DQD14", "볶음밥"},
       {"DQD12", "5500"},
       {"DQD13", "1"}},
      {{"DQD01", "         9"},
       {"DQD1G", "손님"},
       {"DQD02", "역앞 약국"},
       {"DQD04", "12:30"},
       {"DQD1C", "회수"},
       {"DQD08", "3000"},
       {"DQD10", "3000"},
       {"DQD14", "그릇"},
       {"DQD12", "3000"},
       {"DQD13", "1"}},
      {{"DQD01", "         1"},
       {"DQD1G", "홍길동"},
       {"DQD04", "12:40"},
       {"DQD07", "김"},
       {"DQD08", "9000"},
       {"DQD10", "9000"},
       {"DQDK3", "D"},
       {"DQD14", "탕수육"},
       {"DQD12", "9000"},
       {"DQD13", "1"}},
  });
}

// Makes the folder first, since the ini file is written on a data root where it may not exist yet.
inline void setLayout(const char* key, const char* value) {
  QDir().mkpath(xLogFolder());
  ASSERT_TRUE(xIniWrite(xDQTypeIniPath(), "SET", key, value));
}

// The record numbers the data set shows, top to bottom.
inline QVector<uint32_t> walk(xDataSet& ds) {
  // Moves the table's own record pointer and leaves it at the end, so a caller must position it
  // again before reading fields.
  QVector<uint32_t> out;
  for (ds.table().goTop(); !ds.table().eof(); ds.table().skip()) out << ds.table().recNo();
  return out;
}

}  // namespace rtest
