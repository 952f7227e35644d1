// Writes a few sound tables as seed inputs of fuzz_table.
#include <cstdio>
#include <fstream>
#include <string>

#include "Table.h"

// Builds one four-record table without a memo field and one with, closes each, then reads its
// files back whole and packs them into one corpus file per flag value. The tables stay in the work
// folder.
static std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

static void emit(const std::string& dir, const std::string& name, unsigned char flags, const std::string& dbf,
                 const std::string& smt) {
  std::ofstream out(dir + "/" + name, std::ios::binary);
  out.put(static_cast<char>(flags));
  // Low byte first, as fuzz_table reads it: 300 goes out as 44, 1. Two bytes hold at most 65535,
  // so the tables must stay small.
  out.put(static_cast<char>(dbf.size() & 0xFF));
  out.put(static_cast<char>((dbf.size() >> 8) & 0xFF));
  out << dbf << smt;
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string work = argv[1], corpus = argv[2];
  int n = 0;
  for (bool memo : {false, true}) {
    std::string p = work + "/S" + std::to_string(n) + ".DBF";
    std::remove(p.c_str());
    std::remove((work + "/S" + std::to_string(n) + ".SMT").c_str());
    std::vector<xbase::Field> fields = {{"NAME", 'C', 6}, {"AMT", 'N', 5, 1}};
    if (memo) fields.push_back({"NOTE", 'M'});
    xbase::Table::create(p, fields);
    xbase::Table t;
    t.open(p, {.exclusive = true});
    for (int i = 0; i < 4; ++i) {
      t.appendBlank();
      t.replace("NAME", "\xC8\xAB" + std::to_string(i));
      t.replace("AMT", i * 1.5);
      // Memo lengths 0, 20, 40 and 60, so the first is empty.
      if (memo) t.replace("NOTE", std::string(static_cast<size_t>(i * 20), 'm'));
      if (i == 2) t.deleteRecord();
      t.commit();
    }
    t.close();
    std::string smt = memo ? slurp(work + "/S" + std::to_string(n) + ".SMT") : std::string();
    // Bits as fuzz_table tests them: 1 exclusive, 2 writes, 4 show deleted, 8 full commit. So 6
    // writes without pack, while 3 and 11 also pack.
    for (unsigned char flags : {0, 1, 3, 6, 11})
      emit(corpus, "seed" + std::to_string(n) + "-" + std::to_string(flags), flags, slurp(p), smt);
    ++n;
  }
  return 0;
}
