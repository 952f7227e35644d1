#pragma once
// The message seam of orders_peer: every message and question goes to the
// standard error stream; questions get `answer`.
#include <QString>
#include <cstdio>

#include "widgets/xMessageSeam.h"

class StderrMessages : public TxMessageHandler {
 public:
  explicit StderrMessages(bool answer) : m_answer(answer) {}
  void message(const QString& text) override { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }
  bool messageYN(const QString& text) override {
    message(text);
    return m_answer;
  }

 private:
  bool m_answer;
};
