#pragma once
// A small data root for the caller-ID tests: customers and companies
// written through the openers, and a sink that records what the recorder
// asks of the call-log window.
#include <QString>
#include <gtest/gtest.h>
#include <vector>

#include "CallRecorder.h"
#include "CallerSettings.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "testsupport/TestHome.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "tables/xSchema.h"

namespace cdtest {

struct Fields {
  std::vector<std::pair<const char*, QString>> values;
};

inline QString root() { return QString::fromStdString(odtest::home()); }

// A [SET] key of the program folder's LOG/KVCALLER.INI.
inline void setCaller(const char* key, const QString& value) {
  xEnsureLogFolder();
  xIniWrite(xCallerIniPath(), QStringLiteral("SET"), QString::fromLatin1(key), value);
}
// A key of the program folder's LOG/KVUSER.INI.
inline void userIni(const char* section, const char* key, const QString& value) {
  xEnsureLogFolder();
  xIniWrite(xLogFile(QStringLiteral("KVUSER.INI")), QString::fromLatin1(section), QString::fromLatin1(key), value);
}

// Empty DQM.DBF, KVC.DBF, KVCIDT.DBF and KVCID.DBF in the data root when missing (the
// first start of the program lays them out).
inline void prepareRoot() {
  for (const char* code : {"DQM", "KVC", "KVCIDT", "KVCID"}) {
    std::vector<xbase::Field> fields;
    for (const xFieldDef& f : xSchema(code).fields) fields.push_back({f.name, f.type, f.width, 0, 0});
    xbase::Table::createIfMissing(odtest::home() + "/" + code + ".DBF", fields);
  }
}

// Appends one record with the given field texts (numeric fields as text).
inline void addRecord(xDataSet& ds, const Fields& f) {
  xbase::Table& t = ds.table();
  t.appendBlank();
  xCommitLocked(t, [&] {
    for (const auto& [name, value] : f.values) {
      const int idx = t.fieldIndex(name);
      ASSERT_GE(idx, 0) << name;
      if (t.fields()[static_cast<size_t>(idx)].type == 'N')
        t.replace(idx, value.toDouble());
      else
        ASSERT_NO_THROW(ds.setFieldText(QLatin1String(name), value)) << name;
    }
  });
}

inline void addCustomer(const Fields& f) {
  prepareRoot();
  xDataSet ds;
  OpenDQMTable(root(), ds, false);
  addRecord(ds, f);
}

inline void addCompany(const Fields& f) {
  prepareRoot();
  xDataSet ds;
  OpenKVC(root(), ds, false);
  addRecord(ds, f);
}

struct RecordingSink : CallSink {
  struct Appended {
    uint32_t recno;
    CallRow row;
  };
  std::vector<Appended> appended;
  std::vector<std::pair<uint32_t, QString>> updated;
  std::vector<CallNotice> notices;
  int calls() const { return int(appended.size() + updated.size() + notices.size()); }
  void rowAppended(uint32_t recno, const CallRow& row) override { appended.push_back({recno, row}); }
  void rowUpdated(uint32_t recno, const QString& buff) override { updated.emplace_back(recno, buff); }
  void notice(const CallNotice& n) override { notices.push_back(n); }
};

}  // namespace cdtest
