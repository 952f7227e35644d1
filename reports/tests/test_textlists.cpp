// The day's lists written straight to LPT1: golden bytes of the shipped
// templates, SUMOK and SPCOK, the 22-byte delivery place, every
// placeholder filled (also by the serial list printer), a port that cannot
// be opened.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRegularExpression>

#include "ListsFixture.h"
#include "orderlib/uDQPrtRegistry.h"
#include "settings/xPorts.h"
#include "text/xClock.h"
#include "orders/delivery/uDQDayBill.h"
#include "uDQPrtClasses.h"
#include "uDQPrtFrame.h"
#include "daylists/uDQScope31.h"
#include "widgets/xEdit.h"

using namespace rtest;

namespace {

// The clock is frozen at 13:00 on the fixture day in the tests of this file, so dates in the
// output can be compared with fixed bytes.
const QDateTime kTextlistsNow(kDay, QTime(13, 0));

// Points LPT1 at a plain file for the length of a test. The list classes are registered here
// because the dispatchers look them up by name, and the destructor empties that registry so
// nothing carries over to the next test. The file is created empty before the port is set to it.
struct TextListRun {
  TextListRun() {
    RegisterDQPrtClasses();
    port = home() + "/lpt1.bin";
    ftest::writeFile(port, {});
    EXPECT_TRUE(xSetPortDevice("LPT1", port));
  }
  ~TextListRun() { xClearOrderLibRegistry(); }
  // Reading also empties the file, so after several prints in one test the next call returns the
  // bytes of the latest print alone.
  QByteArray take() {
    const QByteArray b = ftest::readFile(port);
    ftest::writeFile(port, {});
    return b;
  }
  QString port;
};

// Queues the answer to the scope dialog. It has to be called before the print, which blocks in
// that modal dialog. The lambda copies name and flags because it runs after this function has
// returned.
void textlistsAnswerScope(const QString& name, bool sumOK, bool spcOK) {
  ftest::whenModal<TFormDQScope31>([=](TFormDQScope31* d) {
    d->xEditMan->setText(name);
    d->CheckBoxSumOK->setChecked(sumOK);
    d->CheckBoxSpcOK->setChecked(spcOK);
    d->BitBtnOK->click();
  });
}


// A placeholder left in the text: "." and a capital letter.
QStringList leftovers(const QByteArray& bytes) {
  QStringList out;
  // The pattern wants a capital and at least one more capital, digit or underscore after the dot.
  // So ".SUM10" is caught while the date "2025.03.08" is not. Decoding first matters, since the
  // second byte of a CP949 character may have the value of an ASCII letter.
  auto it = QRegularExpression("\\.[A-Z][A-Z0-9_]+").globalMatch(xFromCP949(bytes));
  while (it.hasNext()) out << it.next().captured();
  return out;
}

}  // namespace

// Prints the same day three times with different scope answers: sum without SPCOK, sum with SPCOK,
// and neither. The first run is compared byte for byte, the other two by what must be missing or
// changed.
TEST(TextLists, DeliveryListOnLpt1WithAndWithoutSumAndRemarks) {
  xFixedClock clock(kTextlistsNow);
  ftest::RecordingMessages msgs;
  dayFixture();
  setLayout("DQS_CFORM", "3");
  installTemplate("dqprt#C4.txt");
  TextListRun run;
  Board b;
  // A page set-up choice is queued afresh before each print. The file it names must not appear
  // afterwards, which proves that the bytes went to the port instead.
  const QString ignored = printToText("not-used.txt");  // the page set-up's choice does not matter
  textlistsAnswerScope("", true, false);
  PrintDeliveryList(b.guests, b.day, false, kDay, false);
  const QByteArray all = run.take();
  expectGolden(all, "c4_day.bin");
  EXPECT_FALSE(QFile::exists(ignored));
  EXPECT_TRUE(leftovers(all).isEmpty()) << leftovers(all).join(" ").toStdString();
  EXPECT_TRUE(xFromCP949(all).contains("판매총액:     28,500"));

  printToText("not-used.txt");
  textlistsAnswerScope("", true, true);
  PrintDeliveryList(b.guests, b.day, false, kDay, false);
  const QString spc = xFromCP949(run.take());
  EXPECT_FALSE(spc.contains("회수"));
  EXPECT_FALSE(spc.contains("손님"));
  // With SPCOK the two remark words are gone and the total is 3,000 lower than in the first run:
  // 28,500 becomes 25,500.
  EXPECT_TRUE(spc.contains("판매총액:     25,500"));

  printToText("not-used.txt");
  textlistsAnswerScope("", false, false);
  PrintDeliveryList(b.guests, b.day, false, kDay, false);
  const QByteArray plain = run.take();
  EXPECT_FALSE(xFromCP949(plain).contains("판매총액"));
  // Without SUMOK only the five blank lines and the cut follow the last order.
  EXPECT_TRUE(plain.endsWith(xToCP949("비고: 회수\r\n") + xDQTextEnd())) << plain.right(40).toHex().toStdString();
  EXPECT_TRUE(msgs.messages.isEmpty()) << msgs.messages.join("|").toStdString();
}

// No scope answer is queued here, unlike for the delivery list.
TEST(TextLists, OrderListOnLpt1) {
  xFixedClock clock(kTextlistsNow);
  ftest::RecordingMessages msgs;
  dayFixture();
  setLayout("DQS_DFORM", "4");
  installTemplate("dqprt#D4.txt");
  TextListRun run;
  Board b;
  printToText("not-used.txt");
  PrintOrderList(b.guests, b.day, false, kDay, false);
  const QByteArray bytes = run.take();
  expectGolden(bytes, "d4_day.bin");
  EXPECT_TRUE(leftovers(bytes).isEmpty()) << leftovers(bytes).join(" ").toStdString();
}

TEST(TextLists, AnEmptyDayWritesHeadingClosingLinesAndCut) {
  xFixedClock clock(kTextlistsNow);
  ftest::RecordingMessages msgs;
  ensureRoot();
  addOrders({});
  setLayout("DQS_DFORM", "4");
  writeTemplate("dqprt#D4.txt", {"H1 .DATE", "H2", "ROW .SEQ", "F4 .SUM10", "F5", "F6"});
  TextListRun run;
  Board b;
  printToText("not-used.txt");
  PrintOrderList(b.guests, b.day, false, kDay, false);
  EXPECT_EQ(run.take(), xDQTextStart() + "H1 2025.03.08\r\nH2\r\nF4          0\r\nF5\r\nF6\r\n" + xDQTextEnd());
}

TEST(TextLists, TheDeliveryPlaceIsCutAt22BytesBeforeASplitCharacter) {
  xFixedClock clock(kTextlistsNow);
  ftest::RecordingMessages msgs;
  // In CP949 the "A" takes one byte and each Hangul syllable two. "A" and ten syllables make 21
  // bytes; an eleventh would fill bytes 22 and 23, so it is dropped whole.
  addOrders({{{"DQD02", "A가나다라마바사아자차카타"}, {"DQD10", "1234567"}}});
  setLayout("DQS_DFORM", "4");
  // Blank heading lines leave just two line ends before the row. The brackets show the exact width
  // of each field: .D10_06 pads 1,234,567 to ten characters, .D10 leaves it at nine.
  writeTemplate("dqprt#D4.txt", {"", "", "[.D02_22]<.D10_06><.D10>", "", "", ""});
  TextListRun run;
  Board b;
  printToText("not-used.txt");
  PrintOrderList(b.guests, b.day, false, kDay, false);
  const QByteArray bytes = run.take();
  const QByteArray head = xDQTextStart() + "\r\n\r\n";
  ASSERT_TRUE(bytes.startsWith(head));
  const QByteArray line = bytes.mid(head.size(), bytes.indexOf("\r\n", head.size()) - head.size());
  EXPECT_EQ(line, xToCP949("[A가나다라마바사아자차]< 1,234,567><1,234,567>"));
  // The opening bracket is byte 0, so the index of the closing one less 1 is the byte length of
  // the place. It is 21 and not 22, as the field is not padded after the cut.
  EXPECT_EQ(line.indexOf(']') - 1, 21);
}

TEST(TextLists, TheShippedTemplatesLeaveNoPlaceholderThroughTheSerialListPrinter) {
  xFixedClock clock(kTextlistsNow);
  ftest::RecordingMessages msgs;
  dayFixture();
  installTemplate("dqprt#C4.txt");
  installTemplate("dqprt#D4.txt");
  Board b;
  QVector<QHash<QString, QString>> orders;
  // The renderer takes no table but one hash per order, keyed by field name, so the whole day is
  // copied out first.
  for (b.day.table().goTop(); !b.day.table().eof(); b.day.table().skip()) {
    QHash<QString, QString> o;
    for (const xbase::Field& f : b.day.table().fields())
      o.insert(QString::fromStdString(f.name), b.day.fieldText(QString::fromStdString(f.name)));
    orders << o;
  }
  for (const char* file : {"dqprt#C4.txt", "dqprt#D4.txt"}) {
    SCOPED_TRACE(file);
    QStringList lines;
    ASSERT_TRUE(xLoadPrintForm(xPrintFormPath(file), lines, 98));
    // file[6] is the letter after "#", which picks the kind: "C4" gives 2 and "D4" gives 3.
    const QByteArray bytes = DayListRenderer(lines, orders, file[6] == 'C' ? 2 : 3, true, false, kTextlistsNow);
    EXPECT_TRUE(leftovers(bytes).isEmpty()) << leftovers(bytes).join(" ").toStdString();
  }
}

TEST(TextLists, AMissingDeviceGivesTheMessageAndTheNextPrintWorks) {
  xFixedClock clock(kTextlistsNow);
  ftest::RecordingMessages msgs;
  dayFixture();
  setLayout("DQS_DFORM", "4");
  installTemplate("dqprt#D4.txt");
  TextListRun run;
  Board b;
  // The folder "gone" does not exist, so the device cannot be opened. Setting the port still
  // succeeds; the failure shows up at the print.
  const QString missing = home() + "/gone/lp0";
  ASSERT_TRUE(xSetPortDevice("LPT1", missing));
  printToText("not-used.txt");
  PrintOrderList(b.guests, b.day, false, kDay, false);
  ASSERT_EQ(msgs.messages.size(), 1);
  EXPECT_TRUE(msgs.messages[0].startsWith("LPT1 (" + missing + ")")) << msgs.messages[0].toStdString();
  ASSERT_TRUE(xSetPortDevice("LPT1", run.port));
  printToText("not-used.txt");
  PrintOrderList(b.guests, b.day, false, kDay, false);
  // The count is still 1, so the second print raised no message of its own. The start and end
  // sequences then show that a complete list reached the port after the failure.
  EXPECT_EQ(msgs.messages.size(), 1);
  const QByteArray bytes = run.take();
  EXPECT_TRUE(bytes.startsWith(xDQTextStart()));
  EXPECT_TRUE(bytes.endsWith(xDQTextEnd()));
}
