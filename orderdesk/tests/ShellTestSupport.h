#pragma once
// Test helpers of the shell's tests: the foundation's recording message
// handler, answering No unless a test queues answers, so no box ever waits.
#include "foundation/tests/FoundationTestSupport.h"

class RecordingMessages : public ftest::RecordingMessages {
 public:
  RecordingMessages() : ftest::RecordingMessages(false) {}
};
