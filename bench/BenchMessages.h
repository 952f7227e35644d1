#pragma once
// The message boxes of the benchmarks that run the subsystems' logic: their
// texts go to the standard error instead, and every question is answered no.
#include <QString>

#include <cstdio>

#include "foundation/widgets/xMessageSeam.h"

namespace benchsupport {

class PrintMessages : public TxMessageHandler {
 public:
  void message(const QString& text) override { std::fprintf(stderr, "message: %s\n", qUtf8Printable(text)); }
  bool messageYN(const QString& text) override {
    message(text);
    return false;
  }
};

}  // namespace benchsupport
