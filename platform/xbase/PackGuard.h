#pragma once
// Keeps a pack safe against a crash. Before Table::pack moves a record, the
// bytes it will overwrite or cut off (every record from the first deleted
// one to the end of the file) and the 32-byte table header are copied into
// a side file <NAME>.DBF.pack, flushed and renamed into place; the side
// file is removed once the packed table is on the disk. A side file found
// later belongs to a pack that was cut short: the next open of the table
// (any open, before it reads anything) writes the saved bytes back, which
// gives the table exactly as it was before that pack, and reports the
// repair. An index built during the cut pack becomes stale (the change
// counter moves on), so its opener builds it anew.
//
// Internal to the engine.
#include <cstdint>
#include <string>

namespace xbase::packguard {

// "<dbf>.pack" and the name it is written under before it is complete.
std::string sideFile(const std::string& dbf);
std::string sideFileInProgress(const std::string& dbf);

// Copies the header and bytes [from, size) of the table open on `fd` into
// the side file and makes it durable (the file, its rename and its folder).
void save(int fd, const std::string& dbf, uint64_t from, uint64_t size);
// The pack is on the disk: the side file goes.
void finish(const std::string& dbf);

// True when a cut pack of `dbf` was undone now. Takes the table's open gate
// and its exclusive usage lock on a handle of its own; when another handle
// holds the table (the pack is still running), nothing is done.
bool recover(const std::string& dbf);

}  // namespace xbase::packguard
