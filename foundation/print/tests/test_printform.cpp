// Print templates: loading, cut markers, filling, inline font codes.
#include <gtest/gtest.h>

#include <QDir>
#include <QHash>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

#include "tests/test_print_support.h"
#include "text/xCodePage.h"
#include "print/xPrintForm.h"
#include "settings/xSettings.h"
#include "testsupport/TestPaths.h"

using namespace printtest;

namespace {

// Each text carries its own index from 0 to count - 1, so a test can tell which line a cut token
// was added to.
QStringList numbered(int count) {
  QStringList lines;
  for (int i = 0; i < count; ++i) lines.append(QStringLiteral("line %1").arg(i));
  return lines;
}

}  // namespace

TEST(PrintForm, MissingTemplateShowsTheMessageAndFails) {
  RecordingMessages msgs;
  QStringList lines;
  const QString path = home() + "/sys/DQPRT#C1.TXT";
  EXPECT_FALSE(xLoadPrintForm(path, lines, 20));
  ASSERT_EQ(msgs.texts.size(), 1);
  // The message names the path just as the caller gave it and separates its lines with a bare \r.
  EXPECT_EQ(msgs.texts[0], "출력양식이 존재하지않습니다: " + path +
                               "\r\r홈페이지를 방문해서 출력양식을 다운받으십시오.\r"
                               "출력양식을 설치해야만 인쇄작업이 가능합니다.\r");
}

TEST(PrintForm, FoundWithoutRegardToCaseAndShortFileLeavesEmptySlots) {
  RecordingMessages msgs;
  QByteArray bytes;
  for (int i = 0; i < 5; ++i)
    bytes += xToCP949(QStringLiteral("줄 %1 .FCUT 아님").arg(i).replace(".FCUT", "x")) + "\r\n";
  // Folder and file name differ in case from what is asked for below, which matters on a file
  // system that tells the cases apart.
  writeFile(home() + "/SYS/dqprt#c1.txt", bytes);
  const QString path = xPrintFormPath("DQPRT#C1");
  EXPECT_TRUE(path.endsWith("/SYS/dqprt#c1.txt")) << path.toStdString();
  QStringList lines;
  ASSERT_TRUE(xLoadPrintForm(path, lines, 20));
  // A count of 20 means slots 0 to 20, so 21 entries. The five lines of the file fill 0 to 4 and
  // the rest must exist as empty strings, so that callers can index up to 20.
  ASSERT_EQ(lines.size(), 21);
  EXPECT_EQ(lines[0], "줄 0 x 아님");
  EXPECT_EQ(lines[4], "줄 4 x 아님");
  for (int i = 5; i <= 20; ++i) EXPECT_TRUE(lines[i].isEmpty()) << i;
  EXPECT_TRUE(msgs.texts.isEmpty());
  // The path given in another case finds the same file.
  ASSERT_TRUE(xLoadPrintForm(home() + "/sys/DQPRT#C1.TXT", lines, 3));
  // The list still held 21 entries from the first load. It is replaced, not extended, and lines of
  // the file beyond slot 3 are dropped.
  EXPECT_EQ(lines.size(), 4);
}

TEST(PrintForm, LongLinesKeep254BytesWithoutSplittingACharacter) {
  const QString ascii(300, 'a');
  const QString hangul = QString(150, QChar(0xAC00));     // 300 bytes
  const QString odd = "a" + QString(150, QChar(0xAC00));  // 301 bytes
  writeTemplate("LONG.TXT", {ascii, hangul, odd});
  QStringList lines;
  ASSERT_TRUE(xLoadPrintForm(home() + "/sys/LONG.TXT", lines, 2));
  EXPECT_EQ(lines[0], QString(254, 'a'));
  EXPECT_EQ(xCP949Length(lines[1]), 254);
  // 127 syllables of 2 bytes fill the 254 bytes exactly.
  EXPECT_EQ(lines[1], QString(127, QChar(0xAC00)));
  // One byte for "a" and 126 x 2 for the syllables make 253; one more syllable would need 255.
  EXPECT_EQ(xCP949Length(lines[2]), 253);  // the 127th syllable would be cut
  // Half a character would decode to U+FFFD, so its absence shows that the cut fell between
  // characters.
  EXPECT_FALSE(lines[2].contains(QChar(0xFFFD)));
}

TEST(PrintForm, CutMarkersMoveDown) {
  struct Case {
    const char* name;
    int markerLine;
    QString marker;
    int n;
    QString kind;
    int target;  // line that must end with the cut token; -1: none
    QString token;
    bool markerStays;
  };
  const Case cases[] = {
      {"fcut line 3", 3, ".FCUT", 20, "98", 8, "#FCUT", false},
      {"fcut on XP", 3, ".FCUT", 20, "XP", 9, "#FCUT", false},
      {"wcut at N-4", 16, ".WCUT", 20, "98", 20, "#WCUT", false},
      {"wcut at N-3 stays", 17, ".WCUT", 20, "98", -1, "", true},
      {"lower case stays", 3, ".fcut", 20, "98", -1, "", true},
      {"fcut past N lands on N", 16, ".FCUT", 20, "98", 20, "#FCUT", false},
  };
  for (const Case& c : cases) {
    // One line more than n, to match the slots 0 to n that the loader makes.
    QStringList lines = numbered(c.n + 1);
    // Text on both sides of the marker shows that just the marker is taken out and its neighbours
    // close up.
    lines[c.markerLine] = "A" + c.marker + "B";
    xMoveCutMarkers(lines, c.n, c.kind);
    EXPECT_EQ(lines[c.markerLine].contains(c.marker), c.markerStays) << c.name;
    if (!c.markerStays) {
      EXPECT_EQ(lines[c.markerLine], "AB") << c.name;
    }
    // Stays -1 if no line ends with a cut token, which is the target given for the cases where the
    // marker stays.
    int found = -1;
    for (int i = 0; i <= c.n; ++i)
      if (lines[i].endsWith("#FCUT") || lines[i].endsWith("#WCUT")) found = i;
    EXPECT_EQ(found, c.target) << c.name;
    if (c.target >= 0) {
      // The token is added behind the text that the target line already has; that text is not
      // replaced.
      EXPECT_EQ(lines[c.target], QStringLiteral("line %1").arg(c.target) + c.token) << c.name;
    }
  }
}

TEST(PrintForm, FcutLineLosesLowerCaseMarkerTooAndSlotStaysWithin255Bytes) {
  QStringList lines = numbered(21);
  // The upper-case .FCUT triggers the move, and the .fcut beside it is then removed too. The
  // blanks around the second one stay, hence the two blanks before "z".
  lines[2] = "x.FCUT y .fcut z .WCUT";
  lines[7] = QString(253, 'q');
  xMoveCutMarkers(lines, 20, "98");
  EXPECT_EQ(lines[2], "x y  z .WCUT");            // only .FCUT handled on a line with both
  EXPECT_EQ(lines[7], QString(253, 'q') + "#F");  // cut off at 255 bytes
  for (const QString& l : lines) EXPECT_EQ(l.count("#WCUT"), 0);
}

TEST(PrintForm, LoaderMovesMarkersOfTheFile) {
  QStringList file = numbered(20);
  file[3] = "컷.FCUT";
  writeTemplate("CUT.TXT", file);
  QStringList lines;
  ASSERT_TRUE(xLoadPrintForm(home() + "/sys/cut.txt", lines, 20));
  EXPECT_EQ(lines[3], "컷");
  EXPECT_EQ(lines[8], "line 8#FCUT");
}

TEST(FillTemplate, Cases) {
  struct Case {
    const char* name;
    QString line;
    TFillList fill;
    QString expected;
  };
  // Tokens match in either case. A shorter value is padded to the token's width; a longer one uses
  // up the blanks behind it, so ".date" and five blanks hold the ten characters of the date. The
  // last blank before another token, a figure or a word is kept, and what does not fit shifts the
  // rest of the line. Before "|" that blank may go too.
  const Case cases[] = {
      {"longer value over blanks keeps later columns",
       "날짜:.date     |끝",
       {{".DATE", "2025.03.08", ""}},
       "날짜:2025.03.08|끝"},
      {"short value is padded", "[.PG]", {{".PG", "12", ""}}, "[12 ]"},
      {"longer without blanks shifts", "[.NAME]", {{".NAME", "홍길동", ""}}, "[홍길동]"},
      {"equal length", "[.NAME]", {{".NAME", "ABCDE", ""}}, "[ABCDE]"},
      {"twice: one widened, one shifted", ".NAME |.NAME|", {{".NAME", "홍길동", ""}}, "홍길동|홍길동|"},
      {"value holding its own token is filled once", "<.DATE>", {{".DATE", "x.DATEy", ""}}, "<x.DATEy>"},
      {"shorter value holding its token", "<.MEMO >", {{".MEMO", ".memo", ""}}, "<.memo >"},
      {"longer token first", ".SUM10 .SUM1 ", {{".SUM10", "10", ""}, {".SUM1", "1", ""}}, "10     1     "},
      {"shorter token first eats the longer", ".SUM10", {{".SUM1", "1", ""}, {".SUM10", "10", ""}}, "1    0"},
      {"empty token changes nothing", "abc", {{"", "x", ""}}, "abc"},
      {"a widened value keeps a blank before the next column",
       ".CNT1 .MON1",
       {{".CNT1", "   111", ""}, {".MON1", "203,136,498", ""}},
       "   111 203,136,498"},
      {"a widened value keeps a blank before a figure", ".SEQ 12", {{".SEQ", "10000", ""}}, "10000 12"},
      {"a widened value takes blanks before a word when one stays", ".SEQ  abc", {{".SEQ", "10000", ""}}, "10000 abc"},
      {"absent token", "abc", {{".X", "1", ""}}, "abc"},
  };
  // The order of the fill list counts: with .SUM1 first, ".SUM10" becomes "1    0", because its
  // first five characters are taken as the shorter token.
  for (const Case& c : cases) EXPECT_EQ(xFillTemplate(c.line, c.fill), c.expected) << c.name;
}

TEST(FillTemplate, HangulValueGrowsLineByOneByte) {
  const QString line = "ab.NAMEcd";
  const QString out = xFillTemplate(line, {{".NAME", "홍길동", ""}});
  // The value has 6 bytes in CP949 against 5 for the token, and with no blank behind it to use up,
  // "cd" moves by one.
  EXPECT_EQ(xCP949Length(out), xCP949Length(line) + 1);
}

TEST(Markup, Cases) {
  struct Case {
    const char* name;
    QString line;
    char kind;
    QVector<TMarkupPiece> pieces;
  };
  // A code is a letter, two digits and a closing #L; with any of these missing the text stays
  // plain, and so does a size starting with 9. If a line has a W code, only that is split off and
  // an F code stays as text, whereas U and J codes on one line are both split.
  const Case cases[] = {
      {"F 20", "#F20 현금영수증(지출증빙)#L", 'F', {{" 현금영수증(지출증빙)", 'F', 20}}},
      {"size 9x is plain", "#F95 abc#L", 0, {{"#F95 abc#L", 0, 0}}},
      {"B 12 with text around", "앞#B12굵게#L뒤", 'B', {{"앞", 0, 0}, {"굵게", 'B', 12}, {"뒤", 0, 0}}},
      {"W handled before F", "a#F08x#L b#W10y#L", 'W', {{"a#F08x#L b", 0, 0}, {"y", 'W', 10}}},
      {"print-form name is no code", "양식 DQPRT#F1 참조 #L", 0, {{"양식 DQPRT#F1 참조 #L", 0, 0}}},
      {"second size character not a digit", "#F1x text#L", 0, {{"#F1x text#L", 0, 0}}},
      {"no #L", "#B12 abc", 0, {{"#B12 abc", 0, 0}}},
      {"two codes", "#U09a#L-#J11b#L", 'U', {{"a", 'U', 9}, {"-", 0, 0}, {"b", 'J', 11}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MarkupKind(c.line), c.kind) << c.name;
    EXPECT_EQ(HasMarkup(c.line), c.kind != 0) << c.name;
    const QVector<TMarkupPiece> got = xSplitMarkup(c.line);
    // Asserted, not just expected, because the loop below indexes both lists by the same i.
    ASSERT_EQ(got.size(), c.pieces.size()) << c.name;
    for (int i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.pieces[i].text) << c.name << " piece " << i;
      EXPECT_EQ(got[i].kind, c.pieces[i].kind) << c.name << " piece " << i;
      EXPECT_EQ(got[i].size, c.pieces[i].size) << c.name << " piece " << i;
    }
    // Stripping keeps every column.
    EXPECT_EQ(xCP949Length(StripMarkup(c.line)), xCP949Length(c.line)) << c.name;
  }
  // Four blanks stand for #B12 and two for #L, so what follows stays in its column.
  EXPECT_EQ(StripMarkup("앞#B12굵게#L뒤"), "앞    굵게  뒤");
}

TEST(PrintForm, RandomLinesKeepTheRulesOfFillingAndStripping) {
  // Seeded random lines built from the pieces the rules care about.
  const QStringList parts = {"#F", "#B", "#U", "#J", "#W", "#L", "PRT", "0",  "1",  "2",
                             "8",  "9",  "x",  "가", " ",  "  ", ".",   ".A", ".a", "똠"};
  // A fixed seed with its own generator gives the same lines on each run, so a failure can be
  // repeated.
  quint32 seed = 12345;
  const auto next = [&seed](int n) {
    // The unsigned product wraps modulo 2^32, which is part of this kind of generator.
    seed = seed * 1103515245u + 12345u;
    // The upper bits are used because the lowest bits of such a generator repeat after very few
    // steps.
    return static_cast<int>((seed >> 16) % static_cast<quint32>(n));
  };
  const auto randomText = [&](int maxParts) {
    QString s;
    // Between 1 and maxParts pieces, so the text is never empty, though it may consist of blanks.
    for (int k = next(maxParts) + 1; k > 0; --k) s += parts[next(parts.size())];
    return s;
  };
  for (int i = 0; i < 3000; ++i) {
    const QString line = randomText(16);
    const QString stripped = StripMarkup(line);
    ASSERT_EQ(xCP949Length(stripped), xCP949Length(line)) << line.toStdString();
    int codes = 0;
    // Plain pieces have kind 0, so only real codes are counted. Splitting and HasMarkup must agree
    // on whether the line has one.
    for (const TMarkupPiece& p : xSplitMarkup(line)) codes += p.kind ? 1 : 0;
    ASSERT_EQ(codes > 0, HasMarkup(line)) << line.toStdString();

    // If the random part is blank or just "#", the token shrinks to a lone ".", which the check
    // below leaves out.
    const QString token = "." + randomText(2).trimmed().remove('#');
    const QString value = randomText(4);
    // The token is sure to occur at least once, with three blanks behind it that a longer value
    // can use up.
    const QString filled = xFillTemplate(line + token + "   " + line, {{token, value, ""}});
    // With no "." in the line or the value, no token can be left over or
    // formed anew: every occurrence is filled, and the filling ends.
    if (!line.contains('.') && !value.contains('.') && token != ".") {
      // Searched without regard to case, since filling matches tokens that way too.
      ASSERT_FALSE(filled.contains(token, Qt::CaseInsensitive))
          << line.toStdString() << " | " << token.toStdString() << " | " << value.toStdString();
    }
  }
}

TEST(PrintForm, TemplateSavedAsUtf8ByALinuxEditorIsReadAlike) {
  const QByteArray body = QStringLiteral("제목 .TITLE\r\n.FCUT\r\n").toUtf8();
  // The byte order mark must be dropped, or it would stand before the title in the first slot and
  // fail the comparison.
  writeFile(home() + "/sys/U1.TXT", "\xEF\xBB\xBF" + body);
  writeFile(home() + "/sys/U2.TXT", body);
  writeFile(home() + "/sys/U3.TXT", xToCP949(QStringLiteral("제목 .TITLE\r\n.FCUT\r\n")));
  for (const char* name : {"U1.TXT", "U2.TXT", "U3.TXT"}) {
    QStringList lines;
    ASSERT_TRUE(xLoadPrintForm(home() + "/sys/" + name, lines, 9)) << name;
    EXPECT_EQ(lines[0], "제목 .TITLE") << name;
    EXPECT_EQ(lines[1], "") << name;
    EXPECT_EQ(lines[6], "#FCUT") << name;
  }
  // Long UTF-8 lines are cut by their CP949 width.
  writeFile(home() + "/sys/U4.TXT", QString(200, QChar(0xAC00)).toUtf8());
  QStringList lines;
  ASSERT_TRUE(xLoadPrintForm(home() + "/sys/U4.TXT", lines, 0));
  // 200 syllables take 600 bytes in UTF-8 and 400 in CP949. The limit leaves 127 of them; counting
  // UTF-8 bytes would leave far fewer.
  EXPECT_EQ(xCP949Length(lines[0]), 254);
}

// Every shipped template, each of its tokens filled with a negative figure
// wider than the token (as the widest amounts come out), keeps at least one
// blank between two values whose tokens only blanks part in the template.
TEST(FillTemplate, ShippedTemplatesNeverRunTwoFiguresTogether) {
  const QRegularExpression tokenRe(QStringLiteral("\\.[A-Za-z][A-Za-z0-9_]*"));
  // Matches the whole token only, such as ".R2C1", so that longer names starting the same way
  // still count as placeholders.
  const QRegularExpression sizeCode(QStringLiteral("^\\.[Rr]\\d[Cc]\\d$"));
  int pairs = 0;
  for (const QFileInfo& f : QDir(QString(SHIPPED_TEMPLATES)).entryInfoList(QDir::Files)) {
    QFile file(f.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    for (QString line : xFromCP949(file.readAll()).split(QLatin1Char('\n'))) {
      line.remove(QLatin1Char('\r'));
      QStringList tokens;  // distinct, in line order
      QVector<QPair<QString, QString>> neighbours;
      QString previous;
      // -1 means that no token has been seen on this line yet, so the first one is not paired.
      int previousEnd = -1;
      for (auto it = tokenRe.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int start = static_cast<int>(m.capturedStart());
        // Part of a word ("www.hometax.go.kr") or a size code: no placeholder.
        if (start > 0 && line.at(start - 1).unicode() < 128 && line.at(start - 1).isLetterOrNumber()) continue;
        // Skipping leaves `previous` and `previousEnd` as they were. The skipped text then lies
        // between the two tokens around it, is not blank, and so keeps them from being paired.
        if (sizeCode.match(m.captured()).hasMatch()) continue;
        const QString token = m.captured().toUpper();
        // At least one blank is required: tokens that touch in the template have no gap that
        // filling could keep.
        if (previousEnd >= 0 && start > previousEnd && line.mid(previousEnd, start - previousEnd).trimmed().isEmpty())
          neighbours.append({previous, token});
        previous = token;
        previousEnd = static_cast<int>(m.capturedEnd());
        // The position in this list becomes the number inside the token's value, so a repeated
        // token must not get a second entry.
        if (!tokens.contains(token)) tokens << token;
      }
      if (neighbours.isEmpty()) continue;
      // Longer tokens first, as the print classes fill them (".SUM10" before ".SUM1").
      QStringList order = tokens;
      // The sort may swap tokens of equal length, which does no harm: two different ones of the
      // same length cannot contain each other.
      std::sort(order.begin(), order.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
      QHash<QString, QString> value;
      TFillList fill;
      // For ".SUM1" as the first token the value is "-10" and 5 + 10 = 15 nines: 18 characters for
      // a token of 5, so the blanks behind it are under pressure.
      for (const QString& t : order) {
        // "-<n>0" and nines: unique, and none is found inside another.
        value[t] = QStringLiteral("-%1").arg(tokens.indexOf(t) + 1) + QLatin1Char('0') +
                   QString(xCP949Length(t) + 10, QLatin1Char('9'));
        fill.push_back({t, value[t], ""});
      }
      const QString out = xFillTemplate(line, fill);
      for (const auto& [a, b] : neighbours) {
        const int at = static_cast<int>(out.indexOf(value[a]));
        const int end = at + static_cast<int>(value[a].size());
        // A value missing from the line would give -1 and make `end` meaningless, so the test
        // stops here and shows the filled line.
        ASSERT_GE(at, 0) << f.fileName().toStdString() << ": " << out.toStdString();
        // The size is compared first, as at() must not be called past the end. A value that ends
        // the line fails too, because its neighbour should follow.
        EXPECT_TRUE(end < out.size() && out.at(end) == QLatin1Char(' '))
            << f.fileName().toStdString() << " " << a.toStdString() << "/" << b.toStdString() << ": "
            << out.toStdString();
        ++pairs;
      }
    }
  }
  // Without this count the test would pass if the folder were empty or the token pattern matched
  // nothing.
  EXPECT_GT(pairs, 300);
}
