// Random CP949 texts and widths through the cut, pad, split and wrap rules:
// no piece may end or begin inside a two-byte character, and no byte may be
// lost or invented. ORDERDESK_FUZZ_ROUNDS raises the number of rounds,
// ORDERDESK_FUZZ_SEED picks another seed.
#include "text/xCodePage.h"
#include "text/xText.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace {

int envInt(const char* name, int fallback) {
  bool ok = false;
  const int v = qEnvironmentVariableIntValue(name, &ok);
  return ok ? v : fallback;
}

// Every character CP949 holds, as its bytes, split by kind.
struct Pool {
  std::vector<QByteArray> ascii;      // printable, plus "~{|}" often
  std::vector<QByteArray> doubles;    // every two-byte character
  std::vector<QByteArray> extension;  // lead 0x81..0xA0: trail bytes in the Latin range
  std::vector<QByteArray> odd;        // 0x80 and 0xFF stand alone
};

const Pool& pool() {
  static const Pool p = [] {
    Pool p;
    for (char c = 0x20; c < 0x7F; ++c) p.ascii.push_back(QByteArray(1, c));
    for (char c : {'~', '{', '|', '}', '~', '{', '|', '}'}) p.ascii.push_back(QByteArray(1, c));
    for (char32_t c = 0xA0; c < 0x10000; ++c) {
      if (c >= 0xD800 && c < 0xE000) continue;
      bool ok = false;
      const QByteArray bytes = xToCP949(QString(QChar(char16_t(c))), &ok);
      if (!ok) continue;
      if (bytes.size() == 1) {
        p.odd.push_back(bytes);
      } else {
        p.doubles.push_back(bytes);
        if (uchar(bytes[0]) <= 0xA0) p.extension.push_back(bytes);
      }
    }
    p.odd.push_back(QByteArray(1, char(0x80)));
    return p;
  }();
  return p;
}

// A valid CP949 text of up to maxChars characters.
QByteArray randomCP949(std::mt19937& rng, int maxChars, bool withBreaks) {
  const Pool& p = pool();
  auto pick = [&](const std::vector<QByteArray>& v) -> const QByteArray& {
    return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)];
  };
  const int n = std::uniform_int_distribution<int>(0, maxChars)(rng);
  QByteArray out;
  for (int i = 0; i < n; ++i) {
    const int k = std::uniform_int_distribution<int>(0, 99)(rng);
    if (k < 35)
      out += pick(p.ascii);
    else if (k < 60)
      out += pick(p.extension);
    else if (k < 95)
      out += pick(p.doubles);
    else if (k < 97 || !withBreaks)
      out += pick(p.odd);
    else
      out += (k == 97 ? "\r\n" : k == 98 ? "\n" : "\r");
  }
  return out;
}

QByteArray randomBytes(std::mt19937& rng, int maxLen) {
  const int n = std::uniform_int_distribution<int>(0, maxLen)(rng);
  QByteArray out;
  for (int i = 0; i < n; ++i) out.append(char(std::uniform_int_distribution<int>(0, 255)(rng)));
  return out;
}

// Character boundaries of the bytes by the lead-byte rule, scanned from the
// first byte.
std::set<int> boundaries(const QByteArray& b) {
  std::set<int> out{0};
  int i = 0;
  while (i < b.size()) {
    i += (xCP949IsLead(b[i]) && i + 1 < b.size()) ? 2 : 1;
    out.insert(i);
  }
  return out;
}

int floorBoundary(const std::set<int>& bounds, int pos) {
  auto it = bounds.upper_bound(pos);
  return *std::prev(it);
}

QByteArray enc(const QString& s) {
  bool ok = false;
  QByteArray b = xToCP949(s, &ok);
  EXPECT_TRUE(ok);
  return b;
}

}  // namespace

// The byte forms on arbitrary bytes (valid CP949 or not).
TEST(TextFuzz, ByteCutAndPadOnRandomBytes) {
  const int rounds = envInt("ORDERDESK_FUZZ_ROUNDS", 4000);
  std::mt19937 rng(envInt("ORDERDESK_FUZZ_SEED", 949));
  for (int round = 0; round < rounds; ++round) {
    const QByteArray b = randomBytes(rng, 24);
    const std::set<int> bounds = boundaries(b);
    const int w = std::uniform_int_distribution<int>(-2, int(b.size()) + 3)(rng);
    SCOPED_TRACE(b.toHex().toStdString() + " @" + std::to_string(w));

    const QByteArray cut = xCP949CutBytes(b, w);
    ASSERT_TRUE(b.startsWith(cut));
    ASSERT_TRUE(bounds.count(int(cut.size())));
    ASSERT_EQ(cut.size(), w <= 0 ? 0 : floorBoundary(bounds, w));

    if (w <= 0) continue;
    const QByteArray right = xCP949PadRightBytes(b, w);
    const QByteArray left = xCP949PadLeftBytes(b, w);
    const QByteArray centre = xCP949PadCenterBytes(b, w);
    const int fill = w - int(cut.size());
    ASSERT_EQ(right, cut + QByteArray(fill, ' '));
    ASSERT_EQ(left, QByteArray(fill, ' ') + cut);
    ASSERT_EQ(centre, QByteArray(fill / 2, ' ') + cut + QByteArray(fill - fill / 2, ' '));
  }
}

// The QString rules give exactly the bytes of the byte rules, and never
// cut where the bytes have no boundary.
TEST(TextFuzz, CutPadAndMidOnText) {
  const int rounds = envInt("ORDERDESK_FUZZ_ROUNDS", 4000);
  std::mt19937 rng(envInt("ORDERDESK_FUZZ_SEED", 949) + 1);
  for (int round = 0; round < rounds; ++round) {
    const QByteArray b = randomCP949(rng, 14, true);
    bool ok = false;
    const QString text = xFromCP949(b, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(xStrLength(text), b.size());
    const std::set<int> bounds = boundaries(b);
    const int w = std::uniform_int_distribution<int>(0, int(b.size()) + 3)(rng);
    const int start = std::uniform_int_distribution<int>(1, int(b.size()) + 2)(rng);
    SCOPED_TRACE(b.toHex().toStdString() + " @" + std::to_string(start) + "," + std::to_string(w));

    ASSERT_EQ(enc(xCP949Left(text, w)), xCP949CutBytes(b, w));
    ASSERT_EQ(enc(xPadRight(text, w)), xCP949PadRightBytes(b, w));
    ASSERT_EQ(enc(xPadLeft(text, w, QLatin1Char('0'))), xCP949PadLeftBytes(b, w, '0'));
    ASSERT_EQ(enc(xCP949PadCenter(text, w)), xCP949PadCenterBytes(b, w));

    // Mid: the characters wholly inside the byte range, nothing else.
    const QByteArray mid = enc(xCopyBytes(text, start, w));
    const int from = *bounds.lower_bound(std::min(start - 1, int(b.size())));
    const int to = std::max(from, floorBoundary(bounds, std::min(start - 1 + w, int(b.size()))));
    ASSERT_EQ(mid, b.mid(from, to - from));

    const QByteArray copy = enc(xCopyPad(text, start, w));
    ASSERT_LE(copy.size(), w == 0 ? b.size() : w);
    // A start inside the (extended) text always gives the asked width.
    if (w > 0 && start - 1 <= b.size()) {
      ASSERT_EQ(copy.size(), w) << start << "," << w;
    }
  }
}

TEST(TextFuzz, SplitWidthLosesAndInventsNothing) {
  const int rounds = envInt("ORDERDESK_FUZZ_ROUNDS", 4000);
  std::mt19937 rng(envInt("ORDERDESK_FUZZ_SEED", 949) + 2);
  for (int round = 0; round < rounds; ++round) {
    const QByteArray b = randomCP949(rng, 16, true);
    const QString text = xFromCP949(b);
    const std::set<int> bounds = boundaries(b);
    const int w = std::uniform_int_distribution<int>(0, int(b.size()) + 2)(rng);
    const int start = std::uniform_int_distribution<int>(1, std::max(1, int(b.size())))(rng);
    SCOPED_TRACE(b.toHex().toStdString() + " @" + std::to_string(start) + "," + std::to_string(w));

    const xSplitResult r = xSplitWidth(text, start, w);
    const QByteArray part = enc(r.part);
    const QByteArray rest = enc(r.rest);
    const int from = *bounds.lower_bound(start - 1);
    const QByteArray tail = b.mid(from);
    // part + (at most one dropped CR or LF) + rest is the text from start.
    ASSERT_TRUE(tail.startsWith(part));
    ASSERT_TRUE(tail.endsWith(rest));
    const int dropped = int(tail.size() - part.size() - rest.size());
    ASSERT_TRUE(dropped == 0 || dropped == 1);
    if (dropped == 1) {
      const char d = tail.at(part.size());
      ASSERT_TRUE(d == '\r' || d == '\n');
    }
    ASSERT_TRUE(bounds.count(from + int(part.size())));
    // The part holds at most the width plus its line-break bytes, and as
    // much as that allows.
    const int n = w == 0 ? int(b.size()) : w;
    const QByteArray piece = b.mid(start - 1, n);
    const int breaks = int(piece.count('\r') + piece.count('\n'));
    ASSERT_LE(part.size(), n + breaks);
    const int limit = std::min(int(b.size()), start - 1 + n + breaks);
    ASSERT_EQ(from + int(part.size()), std::max(from, floorBoundary(bounds, limit)));
  }
}

TEST(TextFuzz, WrapLosesAndInventsNothing) {
  const int rounds = envInt("ORDERDESK_FUZZ_ROUNDS", 4000);
  std::mt19937 rng(envInt("ORDERDESK_FUZZ_SEED", 949) + 3);
  for (int round = 0; round < rounds; ++round) {
    const QByteArray b = randomCP949(rng, 30, false);
    const QString text = xFromCP949(b);
    const std::set<int> bounds = boundaries(b);
    const int w = std::uniform_int_distribution<int>(2, 12)(rng);
    SCOPED_TRACE(b.toHex().toStdString() + " @" + std::to_string(w));

    const QByteArray out = enc(xWrapTextWidth(text, w));
    // Cut the output at the CR LF the wrap added (the text has none).
    QList<QByteArray> lines = out.split('\n');
    int pos = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
      QByteArray line = lines[i];
      const bool last = i + 1 == lines.size();
      if (!last) {
        ASSERT_TRUE(line.endsWith('\r'));
        line.chop(1);
      }
      if (last && line.isEmpty()) break;
      ASSERT_LE(line.size(), w);
      ASSERT_EQ(b.mid(pos, line.size()), line);  // nothing lost or invented
      pos += int(line.size());
      ASSERT_TRUE(bounds.count(pos));  // no split character
      if (!last) {
        // A line is as long as the width allows.
        ASSERT_EQ(pos, floorBoundary(bounds, std::min(int(b.size()), pos - int(line.size()) + w)));
      }
    }
    // Only a blank remainder may be left over.
    ASSERT_TRUE(xTrim(xFromCP949(b.mid(pos))).isEmpty()) << b.mid(pos).toHex().toStdString();

    // With markers: each line before a marker is a boundary-aligned head
    // of its segment, at most the width long.
    QByteArray marked = b;
    const int at = std::uniform_int_distribution<int>(0, int(b.size()))(rng);
    const int markAt = floorBoundary(bounds, at);
    marked.insert(markAt, "<br>");
    const QString br = xWrapText(xFromCP949(marked), w);
    const QByteArray brOut = enc(br);
    const qsizetype crlf = brOut.indexOf("\r\n");
    if (!b.toLower().contains("<br")) {  // the text itself holds no marker
      ASSERT_GE(crlf, 0);
      const QByteArray head = brOut.left(crlf);
      ASSERT_LE(head.size(), w);
      ASSERT_TRUE(b.startsWith(head));
      ASSERT_TRUE(bounds.count(int(head.size())));
      ASSERT_EQ(brOut.mid(crlf + 2), b.mid(markAt));
    }
  }
}

// Every byte rule given a text with 똠 and 햏 cuts between characters.
TEST(TextFuzz, ExtensionSyllablesStayWhole) {
  const QString text = QString::fromUtf8("똠a햏~똠{햏|");
  const QByteArray b = enc(text);
  const std::set<int> bounds = boundaries(b);
  for (int w = 1; w <= b.size() + 1; ++w) {
    SCOPED_TRACE(w);
    ASSERT_TRUE(bounds.count(int(enc(xCP949Left(text, w)).size())));
    ASSERT_EQ(xStrLength(xPadRight(text, w)), w);
    const xSplitResult r = xSplitWidth(text, 1, w);
    ASSERT_EQ(r.part + r.rest, text);
    ASSERT_TRUE(bounds.count(int(enc(r.part).size())));
    if (w >= 2) {
      ASSERT_EQ(xWrapTextWidth(text, w).remove(QStringLiteral("\r\n")), text);
    }
  }
}
