// libFuzzer target: xBase expression text through the parser and evaluator,
// and any text through the safe literal.
// Input: a mode byte (bit 0: key, else query), then the expression bytes.
// A bad expression must raise xbase::Error; a good one must evaluate on any
// record bytes; a key must have exactly its declared length; the literal of
// any text must read back as that text and never be more than a literal.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Expression.h"

namespace {

const std::vector<xbase::Field>& fields() {
  static const std::vector<xbase::Field> f = [] {
    std::vector<xbase::Field> v = {{"DQH01", 'C', 10}, {"DQH02", 'C', 10},  {"DQH10", 'N', 9},
                                   {"KVM65", 'C', 60}, {"RATE", 'N', 8, 2}, {"DQDK3", 'C', 1}};
    int off = 0;
    for (auto& x : v) {
      x.offset = off;
      off += x.width;
    }
    return v;
  }();
  return f;
}

constexpr size_t kRecord = 1 + 10 + 10 + 9 + 60 + 8 + 1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool key = data[0] & 1;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  // Records: blanks, a plain one, and one made of the input's bytes.
  std::vector<std::string> recs;
  recs.emplace_back(kRecord, ' ');
  recs.push_back(" 2024.03.15      1234    12000" + std::string(60, 'a') + "    1.50 ");
  recs.back().resize(kRecord, ' ');
  std::string mixed(kRecord, ' ');
  for (size_t i = 0; i < kRecord && size > 1; ++i) mixed[i] = static_cast<char>(data[1 + i % (size - 1)]);
  recs.push_back(mixed);

  try {
    xbase::Expression e(text, fields(), key ? xbase::Expression::Purpose::Key : xbase::Expression::Purpose::Query);
    for (size_t i = 0; i < recs.size(); ++i) {
      xbase::RecordView v{&fields(), recs[i].data(), static_cast<uint32_t>(i + 1)};
      if (key) {
        std::string k;
        e.appendKey(v, k);
        if (k.size() != static_cast<size_t>(e.keyLength())) std::abort();
        (void)e.text(v);
        (void)e.number(v);
      } else {
        (void)e.isTrue(v);
      }
    }
  } catch (const xbase::Error&) {
  }

  if (!text.empty() && text.size() <= 200) {
    std::string lit = xbase::quoteLiteral(text);
    xbase::RecordView v{&fields(), recs[1].data(), 1};
    try {
      xbase::Expression back("(" + lit + ")", fields(), xbase::Expression::Purpose::Key);
      if (back.text(v) != text) std::abort();
      xbase::Expression q(lit + " $ KVM65 .and. .F.", fields(), xbase::Expression::Purpose::Query);
      if (q.isTrue(v)) std::abort();  // the literal never escaped into syntax
    } catch (const xbase::Error&) {
      std::abort();  // a literal must always parse
    }
  }
  return 0;
}
