#pragma once
// Helpers the tests of the foundation (and of the program built on it) share.
#include <QString>
#include <QStringList>
#include <deque>

#include "xMessageSeam.h"

namespace ftest {

// Records every message box instead of showing it, for its lifetime (the
// handler installed before comes back when it goes). Questions are answered
// from `answers` while it holds any, then with `answer`.
class RecordingMessages : public TxMessageHandler {
 public:
  explicit RecordingMessages(bool answerYes = true) : answer(answerYes) { before_ = xSetMessageHandler(this); }
  ~RecordingMessages() override { xSetMessageHandler(before_); }
  RecordingMessages(const RecordingMessages&) = delete;
  RecordingMessages& operator=(const RecordingMessages&) = delete;

  void message(const QString& text) override {
    texts << text;
    messages << text;
  }
  bool messageYN(const QString& text) override {
    texts << text;
    questions << text;
    if (answers.empty()) return answer;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }

  QStringList texts;      // messages and questions, in the order shown
  QStringList messages;   // the information messages alone
  QStringList questions;  // the questions alone
  bool answer;
  std::deque<bool> answers;

 private:
  TxMessageHandler* before_ = nullptr;
};

}  // namespace ftest
