#pragma once
// Every durable flush of the engine and of the journals above it (the
// action journals, the restore journal, the delete-all mark) goes through
// these functions, so that one seam sees them all: the tests stop or fail a
// program at any one of them (DESIGN.md, "Testing"), and what a flush
// observer counts is what the disk was asked for.
#include <functional>
#include <string>

namespace xbase {

// Flushes `fd` (fdatasync) and tells the observer; throws Error("Cannot
// write <file>: <reason>").
void flushFile(int fd, const std::string& file);
// The same for callers that report a failure their own way: 0, or the
// error number of the failed flush.
int tryFlushFile(int fd, const std::string& file);

// Flushes the folder that holds `path`, so that names made, renamed or
// removed in it reach the disk; a failure throws Error("Cannot write
// <what>: <reason>"). A folder this user may not read cannot be flushed
// from here, and a file system that cannot flush a folder (EINVAL) keeps
// its names by itself: neither is a failure.
void syncFolderOf(const std::string& path, const std::string& what);
// Flushes the folder `folder` as well as it can (the names it holds made
// durable): 0, or the error number of its open or of its flush.
int trySyncFolder(const std::string& folder);

// Test seams. The observer is told after every flush (of a file: its path;
// of a folder: the folder's path), the fault is asked before every flush
// with the same path: an error number other than 0 makes that flush fail
// with it, as a full or failing disk would.
void setFlushObserver(std::function<void(const std::string&)> observer);
void setFlushFault(std::function<int(const std::string&)> fault);

}  // namespace xbase
