#pragma once
// The library-wide engine and mutex behind the C functions.

#include <mutex>

namespace rcptauth {

class AuthEngine;

std::mutex& libraryMutex();
// Made on the first call with the settings of the default folder.
AuthEngine& libraryEngine();

}  // namespace rcptauth
