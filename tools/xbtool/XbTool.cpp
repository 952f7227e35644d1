/*
 * Runs one table command per call and returns its exit status: 0 for success, 1 for a command that
 * failed, 2 for a wrong command line. The entry function picks the command by the first argument,
 * and the command opens its table itself and writes its report to `out`. An exception from the
 * copy or from a one-table command ends there as one line on `err`. Field values pass through the
 * UTF-8 conversion on their way out, while password handling rests on one environment variable.
 */
#include "XbTool.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <memory>

#include "platform/xbase/DbfHeader.h"
#include "platform/xbase/MemoFile.h"
#include "platform/xbase/Table.h"
#include "platform/xbase/TableCopy.h"
#include "XbToolIndex.h"
#include "XbToolLockTest.h"

namespace xbtool {

// Converts piece by piece through a 4096-byte buffer; `pos` is worked out from what iconv left
// unread, so each round resumes where the last one stopped. Where no CP949 converter can be
// opened, the input comes back unchanged.
std::string toUtf8(const std::string& in) {
  iconv_t cd = iconv_open("UTF-8", "CP949");
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;
  std::string out;
  size_t pos = 0;
  char buf[4096];
  while (pos < in.size()) {
    char* src = const_cast<char*>(in.data() + pos);
    size_t srcLeft = in.size() - pos;
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buf, static_cast<size_t>(dst - buf));
    pos = in.size() - srcLeft;
    // E2BIG only means that buf is full, and the next round goes on from pos. Any other failure
    // stops at in[pos], a byte that begins no valid character or one cut off by the end of the
    // text. Skipping exactly that byte keeps the loop moving: 41 FF 42 comes out as A\xFFB.
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", static_cast<unsigned char>(in[pos]));
      out += esc;
      ++pos;
      // Puts the converter back into its initial state before it goes on behind the bad byte.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

namespace {

void printUsage(std::ostream& o) {
  o << "usage: xbtool info TABLE\n"
       "       xbtool dump TABLE\n"
       "       xbtool check TABLE     (verifies the index tags against the table)\n"
       "       xbtool reindex TABLE   (rebuilds the index; needs exclusive use)\n"
       "       xbtool pack TABLE      (removes deleted records; needs exclusive use)\n"
       "       xbtool copy TABLE... FOLDER (one consistent copy of the tables and their memos)\n"
       "       xbtool locktest FOLDER --hold|--probe [--wait SECONDS]\n"
       "                              (proves that FOLDER carries the locks between two PCs)\n"
       "       xbtool --help\n"
       "(an enciphered table reads its password from XBTOOL_PASSWORD)\n";
}

// A wrong command line: the usage on stderr, exit status 2.
int usage(std::ostream& err) {
  printUsage(err);
  return 2;
}

// An unset variable leaves the password option at its default.
void openTable(xbase::Table& t, const std::string& path) {
  xbase::OpenOptions o;
  o.readOnly = true;
  if (const char* pw = std::getenv("XBTOOL_PASSWORD")) o.password = pw;
  t.open(path, o);
}

int info(const std::string& path, std::ostream& out) {
  xbase::Table t;
  openTable(t, path);
  std::string head(32, '\0');
  if (FILE* f = std::fopen(t.path().c_str(), "rb")) {
    // A short read shrinks `head`, and the size test below then leaves out the three lines made
    // from raw header bytes.
    head.resize(std::fread(head.data(), 1, 32, f));
    std::fclose(f);
  }
  auto* h = reinterpret_cast<const unsigned char*>(head.data());
  char line[160];
  out << "Table:         " << t.path() << "\n";
  if (head.size() == 32) {
    std::snprintf(line, sizeof line, "Version:       0x%02X\n", h[0]);
    out << line;
    // The year byte counts from 1900, so 126 prints as 2026.
    std::snprintf(line, sizeof line, "Last update:   %04d.%02d.%02d\n", 1900 + h[1], h[2], h[3]);
    out << line;
    std::snprintf(line, sizeof line, "Language:      0x%02X%s\n", h[29],
                  h[29] == 0x79 ? " (Korean, code page 949)" : "");
    out << line;
  }
  out << "Records:       " << t.recCount() << "\n";
  out << "Header length: " << t.headerLength() << "\n";
  out << "Record length: " << t.recordLength() << "\n";
  out << "Change count:  " << t.changeCounter() << "\n";
  out << "Enciphered:    " << (t.isEnciphered() ? "yes" : "no") << "\n";
  if (!t.memoPath().empty()) out << "Memo file:     " << t.memoPath() << "\n";
  out << "Fields:        " << t.fields().size() << "\n";
  out << "  #  Name        Type Width Dec Offset\n";
  int i = 0;
  for (const xbase::Field& f : t.fields()) {
    // Field numbers and offsets are printed counting from 1: a Field::offset of 0 shows as 1.
    std::snprintf(line, sizeof line, "%3d  %-10s  %c    %5d %3d %6d\n", ++i, f.name.c_str(), f.type, f.width,
                  f.decimals, f.offset + 1);
    out << line;
  }
  return 0;
}

// Prints every record; a memo that cannot be read is marked in its place
// and the dump goes on. Returns 1 (after the last record) when a memo was
// bad.
int dump(const std::string& path, std::ostream& out, std::ostream& err) {
  xbase::Table t;
  openTable(t, path);
  // Must precede the walk, or goTop() and skip() could pass over the deleted records that are to
  // be marked.
  t.setShowDeleted(true);
  const auto& fields = t.fields();
  size_t nameWidth = 0;
  // The longest name sets the column, which also keeps the unsigned nameWidth - f.name.size()
  // below from wrapping round.
  for (const auto& f : fields) nameWidth = std::max(nameWidth, f.name.size());
  int bad = 0;
  for (t.goTop(); !t.eof(); t.skip()) {
    out << "Record " << t.recNo() << (t.deleted() ? " (deleted)" : "") << "\n";
    for (size_t i = 0; i < fields.size(); ++i) {
      const auto& f = fields[i];
      std::string value;
      if (f.type == 'M') {
        try {
          value = t.memo(static_cast<int>(i));
        } catch (const xbase::Error& e) {
          ++bad;
          out << "  " << f.name << std::string(nameWidth - f.name.size(), ' ') << " : <bad memo: " << e.what() << ">\n";
          continue;
        }
      } else {
        value = t.text(static_cast<int>(i));
      }
      // Numbers lose their leading blanks, so "   12.50" prints as "12.50"; a wholly blank number
      // prints as empty.
      if (f.type == 'N' || f.type == 'F') {
        size_t b = value.find_first_not_of(' ');
        value = b == std::string::npos ? std::string() : value.substr(b);
      }
      out << "  " << f.name << std::string(nameWidth - f.name.size(), ' ') << " : " << toUtf8(value) << "\n";
    }
  }
  if (bad) {
    err << "xbtool: " << bad << (bad == 1 ? " memo" : " memos") << " of " << t.path() << " could not be read\n";
    return 1;
  }
  return 0;
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    printUsage(out);
    return 0;
  }
  // Tested before the rule of exactly two arguments, because copy takes any number of tables. With
  // fewer than three arguments it falls through to the usage.
  if (args.size() >= 3 && args[0] == "copy") {
    try {
      std::vector<xbase::TableCopySpec> specs;
      const std::string folder = args.back();
      for (size_t i = 1; i + 1 < args.size(); ++i) {
        const std::string& src = args[i];
        const size_t slash = src.find_last_of('/');
        // Only the file name of the source is kept: data/CUST.DBF copied to /backup becomes
        // /backup/CUST.DBF.
        xbase::TableCopySpec s{src, folder + "/" + (slash == std::string::npos ? src : src.substr(slash + 1)), {}};
        if (const char* pw = std::getenv("XBTOOL_PASSWORD")) s.password = pw;
        specs.push_back(s);
      }
      // All tables go over in one call; copying them one by one could let a change slip in between
      // two of them.
      xbase::copyTablesConsistently(specs);
      out << "Copied " << specs.size() << " table(s) into " << folder << ".\n";
      return 0;
    } catch (const std::exception& e) {
      err << "xbtool: " << e.what() << "\n";
      return 1;
    }
  }
  if (!args.empty() && args[0] == "locktest") return lockTest({args.begin() + 1, args.end()}, out, err);
  if (args.size() != 2) return usage(err);
  try {
    if (args[0] == "info") return info(args[1], out);
    if (args[0] == "dump") return dump(args[1], out, err);
    if (args[0] == "check") return checkIndex(args[1], out);
    if (args[0] == "reindex") return reindex(args[1], out);
    if (args[0] == "pack") return pack(args[1], out);
  } catch (const std::exception& e) {
    err << "xbtool: " << e.what() << "\n";
    return 1;
  }
  // Reached with two arguments of which the first is no known command.
  return usage(err);
}

}  // namespace xbtool
