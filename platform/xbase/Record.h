#pragma once
// Shared vocabulary of the table engine: field descriptors, the engine's
// error and a read-only view of one record's raw bytes.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {

// What kind of failure an Error is, where a program shows it in words of
// its own (the program's messages name the file and what is wrong).
enum class ErrorKind {
  Other,
  TableDamaged,  // a table's header (or records) cannot be what the engine wrote
  MemoDamaged,   // a memo file, or a memo pointer into it, is damaged
  IndexDamaged,  // an index file is damaged (it is rebuilt when the table is free)
  InUse,         // in use by another user: cannot be opened exclusively, or opened exclusively elsewhere
  LockTimeout,   // a lock was not given within the lock time-out
  FieldValue,    // a value its field cannot hold (a number too wide, a text for a number field)
  DiskFull,      // no room left on the disk (or in the user's quota): the write was not made, and can be once there is
  Io,            // the disk or the share failed a read or write (a failing sector, a lost connection): nothing was
                 // decided from it, and the same work can be tried again
};

// Every failure of the engine is one exception type carrying the engine's
// text ("Invalid index expression [...]", "Table must be opened in
// Exclusive mode to perform this operation", ...), and for the kinds above
// the kind and the file it concerns.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  Error(const std::string& what, ErrorKind kind, std::string file, std::string field = std::string())
      : std::runtime_error(what), m_kind(kind), m_file(std::move(file)), m_field(std::move(field)) {}
  ErrorKind kind() const { return m_kind; }
  // The file the error concerns (empty for ErrorKind::Other).
  const std::string& file() const { return m_file; }
  // The field the error concerns (ErrorKind::FieldValue; empty otherwise).
  const std::string& field() const { return m_field; }

 private:
  ErrorKind m_kind = ErrorKind::Other;
  std::string m_file;
  std::string m_field;
};

struct Field {
  std::string name;  // upper case, at most 10 characters
  char type = 'C';   // 'C' character, 'N' numeric, 'M' memo
  int width = 0;     // bytes in the record
  int decimals = 0;  // 'N' only
  int offset = 0;    // position in the record, after the deletion mark
};

// A record as stored: the deletion mark byte followed by the fields,
// blank-padded CP949 bytes. Valid only as long as the table is not moved.
struct RecordView {
  const std::vector<Field>* fields = nullptr;
  const char* data = nullptr;  // points at the deletion mark
  uint32_t recno = 0;          // 1-based; 0 when there is no current record
  bool deleted() const { return data && data[0] == '*'; }
  // Raw padded bytes of field i (no copy).
  std::string_view raw(size_t i) const {
    const Field& f = (*fields)[i];
    return std::string_view(data + 1 + f.offset, static_cast<size_t>(f.width));
  }
  // Index of a field by name without regard to case, or -1.
  int find(std::string_view name) const;
};

// The bytes a value takes in field `f` (its `width` bytes at `dst`), as the
// table's replace functions store them: text cut to the width without
// splitting a two-byte character and padded with blanks; numbers (from a
// double, or from text for N fields) right-aligned with the field's
// decimals, half away from zero. Raises the engine's data type mismatch and
// numeric overflow errors naming `table`; memo fields are refused (their
// bytes are a block pointer the table writes itself).
void encodeField(const Field& f, std::string_view value, char* dst, const std::string& table);
void encodeNumber(const Field& f, double value, char* dst, const std::string& table);

}  // namespace xbase
