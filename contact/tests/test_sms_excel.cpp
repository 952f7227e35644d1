// Recipients from .XLS sheets into a gateway window's list.
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>

#include "foundation/tests/FoundationTestSupport.h"
#include "RecordingGateway.h"
#include "testsupport/TestHome.h"
#include "excel/uExcel2DBF.h"
#include "excel/xXlsWriter.h"
#include "uKVSMSExcel.h"
#include "testsupport/TestPaths.h"

namespace {

// CONTACT_FIXTURES is a string macro set by the build, so the sheets are found whatever the
// working directory is.
QString fixture(const char* name) { return QString(CONTACT_FIXTURES) + "/" + name; }

// Runs the gateway's "엑셀불러오기" with the loader choosing `path`.
bool loadThroughWindow(RecordingGateway& gw, const QString& path) {
  // The loader is a modal window and blocks the call below, so the poller has to be in place
  // first. When loading fails it presses Cancel, otherwise the window would stay open and the test
  // would hang.
  ftest::ModalPoller<TFormKVSMSExcel> loader([path](TFormKVSMSExcel& d) {
    if (!d.LoadFile(path)) d.ButtonCancel->click();
  });
  return xSmsLoadExcelInto(gw, nullptr);
}

// Writes one character per recipient, so a whole list of marks compares as a single string. Item()
// counts from 1.
QString marks(const aSMSList& list) {
  QString m;
  for (int i = 1; i <= list.Count(); ++i) m += list.Item(i).Mark;
  return m;
}

}  // namespace

TEST(SmsExcel, LibreOfficeSheetBecomesTheList) {
  RecordingGateway gw;
  ASSERT_TRUE(loadThroughWindow(gw, fixture("recipients.xls")));
  // The title row is recipient 1; empty A cells are skipped; the last of
  // three equal numbers stays unmarked; only the first sheet is read.
  ASSERT_EQ(gw.List.Count(), 5);
  QStringList phones, names;
  for (int i = 1; i <= 5; ++i) {
    phones << gw.List.Item(i).Phone;
    names << gw.List.Item(i).Name;
  }
  EXPECT_EQ(phones, QStringList({QStringLiteral("휴대폰번호"), "010-1111-2222", "010-1111-2222", "010-3333-4444",
                                 "010-1111-2222"}));
  EXPECT_EQ(names, QStringList({QStringLiteral("고객명"), QStringLiteral("홍길동"), QStringLiteral("김 철수 "), "",
                                QStringLiteral("똠얌")}));
  // A row is marked when its number appears again further down, so of rows 2, 3 and 5 only the
  // last stays free. The group list built from a table does the opposite and keeps the first.
  EXPECT_EQ(marks(gw.List), " **  ");
  EXPECT_EQ(gw.List.DupCount, 2);
  EXPECT_EQ(gw.Recipient, QStringLiteral("단체발송(5)"));
  ASSERT_EQ(gw.Lines.size(), 5);
  // The row number takes the five characters after the mark and is right-aligned, hence the trim.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(gw.Lines[i].mid(1, 5).trimmed(), QString::number(i + 1));
  EXPECT_EQ(gw.Lines[2], xSmsRecipientLine(3, '*', "010-1111-2222", QStringLiteral("김 철수 ")));
}

TEST(SmsExcel, OurWriterSheetAndNumbersAsTheyStand) {
  const QString path = QString::fromStdString(odtest::home()) + "/LIST.XLS";
  // Numbers from a sheet are compared as written. Row 2 has the same digits as the others but also
  // dashes, so it is no duplicate, and rows 1 and 3 are marked because of row 4.
  TxXlsRows rows = {{"01012345678", "a"}, {"010-1234-5678", "b"}, {"01012345678", "c"}, {"01012345678", "d"}};
  TxXlsWriter w;
  ASSERT_TRUE(w.Write(path, rows)) << w.Error().toStdString();
  RecordingGateway gw;
  // A count left from an earlier list must be reset by the load, or later reports would speak of
  // recipients no longer there.
  gw.List.ExcludedCount = 4;
  ASSERT_TRUE(loadThroughWindow(gw, path));
  EXPECT_EQ(gw.List.Count(), 4);
  EXPECT_EQ(marks(gw.List), "* * ");
  EXPECT_EQ(gw.List.DupCount, 2);
  EXPECT_EQ(gw.List.ExcludedCount, 0);
  EXPECT_EQ(gw.List.Item(2).Phone, "010-1234-5678");
}

TEST(SmsExcel, UnreadableFilesLeaveTheListAsItWas) {
  const QByteArray good = ftest::readFile(fixture("recipients.xls"));
  // Makes sure that the cut at 1500 bytes really removes part of the sheet.
  ASSERT_GT(good.size(), 2000);
  const QString cut = QString::fromStdString(odtest::home()) + "/CUT.XLS";
  ftest::writeFile(cut, good.left(1500));
  const struct {
    QString path;
    QString reason;
  } files[] = {{cut, QString()}, {fixture("recipients.xlsx.xls"), QStringLiteral(".xls 파일만 가져올 수 있습니다")}};
  for (const auto& [path, reason] : files) {
    SCOPED_TRACE(path.toStdString());
    RecordingGateway gw;
    // The window starts with a list, a line and a recipient, so a load that clears first and fails
    // afterwards would be noticed.
    gw.List.Add({"", "010-0000-0000", "kept", "", ' '});
    gw.Lines = QStringList({"kept line"});
    gw.Recipient = "010-0000-0000";
    ftest::RecordingMessages messages;
    EXPECT_FALSE(loadThroughWindow(gw, path));
    ASSERT_EQ(messages.messages.size(), 1);
    const QString said = messages.messages[0];
    // The file and the reader's reason, never a word about Excel missing.
    EXPECT_TRUE(said.startsWith(xExcelOpenFailedMessage(path, QString()))) << said.toStdString();
    // The message has to be longer than its fixed part, which means a reason was added after the
    // file name.
    EXPECT_GT(said.size(), xExcelOpenFailedMessage(path, QString()).size()) << said.toStdString();
    EXPECT_TRUE(said.contains(reason)) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("설치"))) << said.toStdString();
    EXPECT_EQ(gw.List.Count(), 1);
    EXPECT_EQ(gw.Lines, QStringList({"kept line"}));
    EXPECT_EQ(gw.Recipient, "010-0000-0000");
  }
}

TEST(SmsExcel, AtMost69999Rows) {
  // Six rows more than the list takes. The numbers are all different, so the limit alone decides
  // the count.
  std::vector<SmsSheetRow> rows(70005);
  for (size_t i = 0; i < rows.size(); ++i) rows[i].phone = QString::number(1000000 + i);
  RecordingGateway gw;
  // The return value is the number of rows taken over. The rest are cut off, and the group text
  // shows the same number.
  EXPECT_EQ(xSmsHandOverRows(gw, rows), 69999);
  EXPECT_EQ(gw.Recipient, QStringLiteral("단체발송(69999)"));
}
