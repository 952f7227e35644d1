#pragma once
// Test helpers of the shell's tests: a message handler that records every
// message and answers questions from a queue, so no box ever waits.
#include <QString>
#include <QStringList>
#include <deque>

#include "xMessageSeam.h"

class RecordingMessages : public TxMessageHandler {
 public:
  RecordingMessages() { m_before = xSetMessageHandler(this); }
  ~RecordingMessages() override { xSetMessageHandler(m_before); }
  void message(const QString& text) override { messages << text; }
  bool messageYN(const QString& text) override {
    questions << text;
    if (answers.empty()) return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
  QStringList messages;
  QStringList questions;
  std::deque<bool> answers;

 private:
  TxMessageHandler* m_before = nullptr;
};
