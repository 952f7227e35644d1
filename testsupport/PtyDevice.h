#pragma once
// The pseudo-terminal stand-in of a serial device (platform/pty), under the
// name the tests use.
#include "platform/pty/PtyDevice.h"

namespace odtest {
using PtyDevice = pty::PtyDevice;
}  // namespace odtest
