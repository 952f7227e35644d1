// The .XLS writer read back by FreeXL and LibreOffice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "testsupport/TestHome.h"
#include "excel/xXlsWriter.h"
#include "text/xCodePage.h"
#include "excel/tests/xls_readback.h"

namespace {

QString xlswriterHome() { return QString::fromStdString(odtest::home()); }

// Reads four bytes, lowest first. Each goes through uint8_t because a signed char would extend its
// sign, and the top one is widened to uint32_t so that the shift by 24 cannot reach the sign bit
// of an int. FE FF FF FF gives 0xFFFFFFFE. The caller has to make sure that at + 3 lies inside the
// array.
uint32_t xlswriterLe32(const QByteArray& b, int at) {
  return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

// Korean text with the extension syllables, a 254-byte field and enough
// distinct long strings that the string table runs over many CONTINUE
// records, one- and two-byte forms mixed.
TxXlsRows koreanRows() {
  TxXlsRows rows{{"번호", "이름", "주소", "메모"}};
  const QString field254 = QString(127, QChar(0xB611));  // 똑 x 127 = 254 CP949 bytes
  rows << QStringList{"1", "똠양꿍 햏", field254, "ASCII only"};
  rows << QStringList{"2", "", "서울시 \"강남구\", 역삼동", "a,b;c|d||e"};
  // The row number inside the texts keeps the long strings distinct. In the last column é lies
  // above ASCII but below U+0100, and rows divisible by 7 have an empty cell there.
  for (int i = 3; i < 400; ++i) {
    const QString wide = QStringLiteral("햏똠 가나다라마바사 %1 ").arg(i).repeated(6);
    const QString narrow = QStringLiteral("plain latin text number %1 ").arg(i).repeated(4);
    rows << QStringList{QString::number(i), wide, narrow, i % 7 == 0 ? QString() : QStringLiteral("é%1").arg(i)};
  }
  return rows;
}

// One title row plus n data rows of ten cells, each with its own text: n = 65530 gives 65531 rows
// and 655300 different data strings.
TxXlsRows bigRows(int n) {
  TxXlsRows rows;
  QStringList title;
  for (int c = 0; c < 10; ++c) title << QStringLiteral("제목%1").arg(c + 1);
  rows << title;
  for (int r = 1; r <= n; ++r) {
    QStringList row;
    for (int c = 0; c < 10; ++c) row << QStringLiteral("가%1-%2").arg(r).arg(c);
    rows << row;
  }
  return rows;
}

// EXPECT is used because ASSERT cannot stand in a function that returns a value. After a failed
// write the path still comes back and the caller goes on.
QString writeSheet(const QString& name, const TxXlsRows& rows) {
  const QString path = xlswriterHome() + QLatin1Char('/') + name;
  TxXlsWriter w;
  EXPECT_TRUE(w.Write(path, rows)) << w.Error().toStdString();
  return path;
}

// Trailing empty cells and rows do not count. A failed ASSERT leaves only this helper, not the
// test that called it; the size check comes first so that b[r] stays in range.
void expectSame(const TxXlsRows& got, const TxXlsRows& want) {
  const TxXlsRows a = xlstest::trimmed(got), b = xlstest::trimmed(want);
  ASSERT_EQ(a.size(), b.size());
  for (int r = 0; r < a.size(); ++r) ASSERT_EQ(a[r], b[r]) << "row " << r;
}

}  // namespace

TEST(XlsWriter, KoreanTextAndLongStringTableReadBackByFreeXL) {
  const TxXlsRows rows = koreanRows();
  ASSERT_EQ(xCP949Length(rows[1][2]), 254);
  // The stream is built apart from the file so its records can be counted. The pattern 3C 00 below
  // is the CONTINUE id, low byte first, given with length 2 because a plain C string would end at
  // its zero byte.
  const QByteArray stream = xXlsWorkbookStream(rows);
  // The string table needs CONTINUE records.
  EXPECT_GT(stream.count(QByteArray("\x3C\x00", 2)), 3);
  const QString path = writeSheet("KOREAN.XLS", rows);
  QString error;
  const TxXlsRows back = xlstest::readFreeXL(path, &error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  expectSame(back, rows);
  EXPECT_EQ(back[1][1], QStringLiteral("똠양꿍 햏"));
}

TEST(XlsWriter, StringsSplitAtEveryPlaceOfARecordBoundary) {
  // Strings of growing length move the record boundary through every
  // position: inside the characters, right after the option byte, between
  // length and option byte.
  for (const QString& unit : {QStringLiteral("가"), QStringLiteral("a")}) {
    TxXlsRows rows;
    // Row i adds i characters plus a short string, about 45,000 characters in all, far more than
    // one 8224-byte record even at one byte each. The unit after the number keeps that cell text,
    // as bare digits would become a number cell.
    for (int i = 1; i <= 300; ++i) rows << QStringList{unit.repeated(i), QString::number(i) + unit};
    const QString path = writeSheet(QStringLiteral("SPLIT.XLS"), rows);
    QString error;
    expectSame(xlstest::readFreeXL(path, &error), rows);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  }
}

TEST(XlsWriter, TitleRowOnlyUsesTheMiniStream) {
  const TxXlsRows rows{{"작업일자", "시간", "구분"}};
  const QByteArray stream = xXlsWorkbookStream(rows);
  // A compound file keeps streams below 4096 bytes in the mini stream. Header offset 60, checked
  // below, holds the first mini FAT sector, and 0xFFFFFFFE there would mean there is none.
  EXPECT_LT(stream.size(), 4096);
  const QString path = writeSheet("EMPTY.XLS", rows);
  const QByteArray file = xlstest::readFileBytes(path);
  ASSERT_GE(file.size(), 512);
  EXPECT_NE(xlswriterLe32(file, 60), 0xFFFFFFFEu);  // a mini FAT
  QString error;
  expectSame(xlstest::readFreeXL(path, &error), rows);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

TEST(XlsWriter, SixtyFiveThousandRowsNeedDifatSectors) {
  const TxXlsRows rows = bigRows(65530);
  const QString path = writeSheet("BIG.XLS", rows);
  const QByteArray file = xlstest::readFileBytes(path);
  // With 512-byte sectors one FAT sector maps 128 sectors, or 65536 bytes, and the 109 listed in
  // the header cover 7143424 bytes. A file over 7 MiB (7340032) has to continue the list in DIFAT
  // sectors.
  EXPECT_GT(file.size(), 7 * 1024 * 1024);
  EXPECT_GT(xlswriterLe32(file, 44), 109u);  // FAT sectors beyond the header's list
  EXPECT_GE(xlswriterLe32(file, 72), 1u);    // DIFAT sectors
  QString error;
  const TxXlsRows back = xlstest::readFreeXL(path, &error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  expectSame(back, rows);
}

TEST(XlsWriter, LibreOfficeReadsEveryCell) {
  const TxXlsRows korean = koreanRows();
  const TxXlsRows empty{{"작업일자", "시간", "구분"}};
  const TxXlsRows big = bigRows(65530);
  // The CSV files are named after the base names, so these must differ within one run.
  const QStringList paths{writeSheet("LOKOREAN.XLS", korean), writeSheet("LOEMPTY.XLS", empty),
                          writeSheet("LOBIG.XLS", big)};
  QString error;
  const QVector<TxXlsRows> back = xlstest::readLibreOffice(paths, &error);
  // A failed conversion returns an empty vector, so the size is checked before the elements are
  // used.
  ASSERT_EQ(back.size(), 3) << error.toStdString();
  expectSame(back[0], korean);
  expectSame(back[1], empty);
  expectSame(back[2], big);
}

TEST(XlsWriter, LimitsAndFailuresLeaveNoFile) {
  const QString old = xlswriterHome() + "/OLD.XLS";
  {
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old contents");
  }
  TxXlsWriter w;
  // Too many columns: refused, the old file untouched.
  TxXlsRows wide{QStringList()};
  // One column more than the 256 a BIFF8 sheet can hold.
  for (int c = 0; c < 257; ++c) wide[0] << QStringLiteral("x");
  EXPECT_FALSE(w.Write(old, wide));
  EXPECT_FALSE(w.Error().isEmpty());
  EXPECT_EQ(xlstest::readFileBytes(old), QByteArray("old contents"));
  // Too many rows.
  TxXlsRows tall(kXlsMaxRows + 1, QStringList{"a"});
  EXPECT_FALSE(w.Write(old, tall));
  EXPECT_EQ(xlstest::readFileBytes(old), QByteArray("old contents"));
  // A folder that does not exist: no file, no temporary left behind.
  EXPECT_FALSE(w.Write(xlswriterHome() + "/missing/X.XLS", {{"a"}}));
  EXPECT_FALSE(QFileInfo::exists(xlswriterHome() + "/missing"));
  // Exactly the limits are fine: all rows, all columns.
  TxXlsRows tallest(kXlsMaxRows, QStringList{"a"});
  // A different text in the last row shows that the row read back last is the last one written.
  tallest.back() = QStringList{"last"};
  EXPECT_TRUE(w.Write(xlswriterHome() + "/TALL.XLS", tallest)) << w.Error().toStdString();
  QString error;
  const TxXlsRows back = xlstest::readFreeXL(xlswriterHome() + "/TALL.XLS", &error);
  ASSERT_EQ(back.size(), kXlsMaxRows) << error.toStdString();
  EXPECT_EQ(back.back(), QStringList{"last"});
  TxXlsRows widest{QStringList()};
  for (int c = 0; c < kXlsMaxColumns; ++c) widest[0] << QString::number(c);
  EXPECT_TRUE(w.Write(xlswriterHome() + "/WIDE.XLS", widest)) << w.Error().toStdString();
  EXPECT_EQ(xlstest::readFreeXL(xlswriterHome() + "/WIDE.XLS"), widest);
  // Nothing but the finished files in the folder.
  EXPECT_EQ(QDir(xlswriterHome()).entryList(QStringList{"*.XLS*"}, QDir::Files),
            (QStringList{"OLD.XLS", "TALL.XLS", "WIDE.XLS"}));
}

TEST(XlsWriter, AmountsAndCountsAreNumberCellsCodesStayText) {
  // The number cases have no needless leading zero, commas only between groups of three, and at
  // most 15 digits. The text cases, such as 007, 12,34 or a 16-digit code, have to come back
  // unchanged.
  struct Case {
    const char* text;
    const char* kind;
    const char* value;  // as read back
  } cases[] = {
      {"54500", "number", "54500"},
      {"-1200", "number", "-1200"},
      {"1,234,567", "number", "1234567"},
      {"0", "number", "0"},
      {"999999999999999", "number", "999999999999999"},
      {"0317778888", "text", "0317778888"},  // a telephone number keeps its zero
      {"007", "text", "007"},
      {"1234567890123456", "text", "1234567890123456"},
      {"12,34", "text", "12,34"},
      {"1,2345", "text", "1,2345"},
      {"2026.12.14", "text", "2026.12.14"},
      {"12:30", "text", "12:30"},
      {"-0", "text", "-0"},
      {" 12", "text", " 12"},
      {"김배달", "text", "김배달"},
      {"", "", ""},
  };
  TxXlsRows rows{{}};
  for (const Case& c : cases) rows[0] << QString::fromUtf8(c.text);
  const QString path = writeSheet("KINDS.XLS", rows);
  QString error;
  TxXlsRows kinds;
  const TxXlsRows back = xlstest::readFreeXL(path, &error, &kinds);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  ASSERT_EQ(back.size(), 1);
  for (int i = 0; i < int(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].text);
    // value(i) gives an empty string past the end of the row, so the blank last case passes even
    // if the sheet's dimensions leave that cell out.
    EXPECT_EQ(kinds[0].value(i), QString::fromUtf8(cases[i].kind));
    EXPECT_EQ(back[0].value(i), QString::fromUtf8(cases[i].value));
  }
}
