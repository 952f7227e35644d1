#pragma once
// What the e-tax tests share: the fake service on a loopback port, the
// settings that point at it, and short time-outs while a test runs.
#include <QDir>
#include <QString>
#include <memory>

#include "testsupport/SoapTestService.h"
#include "etax/ETaxSettings.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "sync/xHttpPost.h"

namespace etaxtest {

inline constexpr const char* kNs = "http://ws.etax.test/";

// The fake service at "/TI.asmx" and settings that reach it (HOST its base
// address, NS kNs, the membership data of a test shop).
struct Service {
  testsupport::SoapTestService soap{"/TI.asmx", kNs};
  ETaxSettings settings;
  Service() {
    settings = ETaxSettings::Load();  // the test's empty data root: the defaults
    settings.HOST = QString::fromStdString(soap.baseUrl());
    settings.NS = QString::fromLatin1(kNs);
    settings.NO = QStringLiteral("1234567890");
    settings.COMP = QStringLiteral("우리상회");
    settings.CERTKEY = QStringLiteral("0A1B2C3D-0000-4000-8000-TESTPARTNER1");
  }
};

// Writes every key of the settings into the data root's KVETAX.INI, the
// service's address and partner key too (the window saves only its boxes).
inline void saveAll(const ETaxSettings& s, const QString& dataRoot = QString()) {
  const QString root = dataRoot.isEmpty() ? xServerPath() : dataRoot;
  QDir().mkpath(root + "/LOG");
  xIniFile ini(ETaxSettings::Path(root));
  const std::pair<const char*, const QString*> keys[] = {
      {"MODE", &s.MODE}, {"NO", &s.NO},           {"COMP", &s.COMP},       {"NAME", &s.NAME},
      {"POST", &s.POST}, {"ADDR1", &s.ADDR1},     {"ADDR2", &s.ADDR2},     {"UP", &s.UP},
      {"JONG", &s.JONG}, {"CONTACT", &s.CONTACT}, {"JUMIN", &s.JUMIN},     {"TEL1", &s.TEL1},
      {"TEL2", &s.TEL2}, {"MOBILE", &s.MOBILE},   {"EMAIL", &s.EMAIL},     {"ID", &s.ID},
      {"PW", &s.PW},     {"FILE", &s.FILE},       {"ETC1", &s.ETC1},       {"ETC2", &s.ETC2},
      {"HOST", &s.HOST}, {"NS", &s.NS},           {"FTPHOST", &s.FTPHOST}, {"CERTKEY", &s.CERTKEY}};
  for (const auto& [key, value] : keys) ini.setValue("ETAX", QString::fromLatin1(key), *value);
  ini.save();
}

// The n-th call of an operation finds its connection closed without a
// word; the others get `result`.
inline void closeAtCall(testsupport::SoapTestService& soap, const std::string& op, int n, const std::string& result) {
  auto calls = std::make_shared<int>(0);
  soap.answer(op, [&soap, op, n, result, calls](const testsupport::SoapCall&) {
    return ++*calls == n ? testsupport::HttpReply::close() : soap.result(op, result);
  });
}

// Short connect and total time-outs for the life of the object.
class ShortTimeouts {
 public:
  explicit ShortTimeouts(int connectMs = 1000, int totalMs = 1500) : m_saved(xHttpPostTimeouts()) {
    xSetHttpPostTimeouts({connectMs, totalMs});
  }
  ~ShortTimeouts() { xSetHttpPostTimeouts(m_saved); }

 private:
  xHttpTimeouts m_saved;
};

}  // namespace etaxtest
