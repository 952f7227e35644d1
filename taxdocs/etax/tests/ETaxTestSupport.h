#pragma once
// What the e-tax tests share: the fake service on a loopback port, the
// settings that point at it, and short time-outs while a test runs.
#include <QString>
#include <memory>

#include "SoapTestService.h"
#include "etax/ETaxSettings.h"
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
    settings.CERTKEY = QStringLiteral("0A1B2C3D-0000-4000-8000-TESTPARTNER1");
  }
};

// Short connect and total time-outs for the life of the object.
class ShortTimeouts {
 public:
  explicit ShortTimeouts(int connectMs = 1000, int totalMs = 1500) : saved_(xHttpPostTimeouts()) {
    xSetHttpPostTimeouts({connectMs, totalMs});
  }
  ~ShortTimeouts() { xSetHttpPostTimeouts(saved_); }

 private:
  xHttpTimeouts saved_;
};

}  // namespace etaxtest
