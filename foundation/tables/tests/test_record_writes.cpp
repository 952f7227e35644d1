// The write bracket of a stored record and the one field writer: a misspelt
// tag raises the engine's error, text CP949 cannot hold is refused with a
// Korean message and nothing is written, texts are cut between characters,
// and the record's lock goes on every path.
#include <gtest/gtest-spi.h>

#include "tests/FoundationTestSupport.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "text/xCodePage.h"
#include "text/xText.h"

namespace {

QString no(int n) { return xPadLeft(QString::number(n), 10); }

// The customer table with one customer, and a second handle of it that
// stands for another PC.
struct Customers {
  xDataSet ds;
  xDataSet other;

  Customers() {
    xDataSet maker;
    xCreateTable(maker, xServerPath() + "/DQM.DBF", "DQM");
    OpenDQMTable(xServerPath(), ds, false, false);
    ftest::appendRow(ds, {{"KVM05", no(1)}, {"KVM01", "홍길동"}});
    OpenDQMTable(xServerPath(), other, false, false);
    other.table().setLockTimeoutMs(50);
  }

  // What another PC reads in the first record.
  QString stored(const char* field) {
    other.table().goTo(1);
    return other.fieldText(QString::fromLatin1(field));
  }

  bool freeToLock(uint32_t r) {
    try {
      other.table().lockRecord(r);
    } catch (const xbase::Error&) {
      return false;
    }
    other.table().unlockRecord(r);
    return true;
  }
};

TEST(RecordWrites, AMisspeltTagRaisesTheEngineErrorNamingTableAndTag) {
  Customers c;
  c.ds.setOrderByName("KVM01");
  for (const char* tag : {"KVM5", "KVM055", "DQM7", "KVM64"}) {
    SCOPED_TRACE(tag);
    EXPECT_FALSE(c.ds.hasTag(tag));
    try {
      c.ds.setOrderByName(tag);
      FAIL() << "a misspelt tag was taken";
    } catch (const xbase::Error& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind(std::string("Tag ") + tag + " does not exist in ", 0), 0u) << what;
      EXPECT_NE(what.find("DQM.DBF"), std::string::npos) << what;
    }
    EXPECT_EQ(c.ds.orderName(), "KVM01") << "the order in force stays";
  }
  EXPECT_TRUE(c.ds.hasTag("kvm05")) << "letter case is ignored";
  c.ds.setOrderByName("kvm05");
  EXPECT_EQ(c.ds.orderName(), "KVM05");
}

TEST(RecordWrites, TextCodePage949CannotHoldIsRefusedAndNothingIsWritten) {
  Customers c;
  c.ds.table().goTo(1);
  try {
    xLockedWrite(c.ds, [&] { c.ds.setFieldText("KVM01", QStringLiteral("홍길동😀")); });
    FAIL() << "the text was taken";
  } catch (const xbase::Error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("DQM.DBF의 KVM01 칸에는 '😀' 문자를 저장할 수 없습니다."));
    EXPECT_EQ(QString::fromUtf8(e.what()), xFieldRefusedMessage("DQM.DBF", "KVM01", QStringLiteral("😀")));
  }
  EXPECT_EQ(c.stored("KVM01"), QStringLiteral("홍길동"));
  EXPECT_TRUE(c.freeToLock(1)) << "the refusal leaves the record unlocked";
}

TEST(RecordWrites, TextIsCutBetweenCharactersToTheFieldsWidth) {
  // KVM01 is 12 bytes wide; a Korean syllable takes two.
  const struct {
    const char* text;
    const char* stored;
  } cases[] = {
      {"가나다라마바사", "가나다라마바"},
      {"abcdefghijk가", "abcdefghijk"},
      {"abcdefghij가", "abcdefghij가"},
      {"김", "김"},
  };
  Customers c;
  c.ds.table().goTo(1);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    xLockedWrite(c.ds, [&] { c.ds.setFieldText("KVM01", QString::fromUtf8(k.text)); });
    EXPECT_EQ(c.stored("KVM01"), QString::fromUtf8(k.stored));
  }
}

TEST(RecordWrites, TheNamedRelaxationsSkipAMissingFieldOrDropWhatCannotBeHeld) {
  Customers c;
  c.ds.table().goTo(1);
  EXPECT_THROW(xLockedWrite(c.ds, [&] { c.ds.setFieldText("NOSUCH", "x"); }), xbase::Error);
  xLockedWrite(c.ds, [&] {
    c.ds.setFieldText("KVM01", QStringLiteral("박😀철수"), kFieldDropUnencodable);
    // A field the table as the program creates it lacks is a misspelling
    // even where a missing field may be left alone: the test binaries' watch
    // over the field writer fails the test that writes it.
    EXPECT_NONFATAL_FAILURE(c.ds.setFieldText("NOSUCH", "x", kFieldSkipMissing), "the code writes field NOSUCH of");
  });
  EXPECT_EQ(c.stored("KVM01"), QStringLiteral("박철수"));
  EXPECT_TRUE(c.freeToLock(1));
}

TEST(RecordWrites, OnlyAWriteThatMayMeetAnOlderTableLeavesAMissingFieldAlone) {
  // The customer table of an older edition, without the search text KVM65.
  std::vector<xbase::Field> older = xEngineFields("DQM");
  std::erase_if(older, [](const xbase::Field& f) { return f.name == "KVM65"; });
  const QString path = xServerPath() + "/DQM.DBF";
  xbase::Table::create(QFile::encodeName(path).toStdString(), older);
  xDataSet ds;
  ds.setDatabaseName(xServerPath());
  ds.setTableName("DQM.DBF");
  ds.open();
  struct Case {
    const char* field;
    unsigned flags;
    bool raises;    // the engine's unknown field
    bool misspelt;  // the watch's failure: the program's own table lacks it
  } cases[] = {
      {"KVM01", 0, false, false},
      {"KVM65", 0, true, false},
      {"KVM65", kFieldSkipMissing, false, false},  // the older table lacks it; the program's has it
      {"KVM56", 0, true, false},
      {"KVM56", kFieldSkipMissing, false, true},  // a field of KVC.DBF, never of DQM.DBF
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.field) + (k.flags ? " skip" : ""));
    auto write = [&] {
      xLockedWrite(ds.table(), xWriteTo::NewRecord, [&] { ds.setFieldText(k.field, "홍길동", k.flags); });
    };
    if (k.raises) {
      EXPECT_THROW(write(), xbase::Error);
    } else if (k.misspelt) {
      EXPECT_NONFATAL_FAILURE(write(), "which the table the program creates (DQM) lacks");
    } else {
      write();
    }
  }
  // The writes that raised appended nothing.
  EXPECT_EQ(ds.table().recCount(), 3u);
  ds.table().goTo(1);
  EXPECT_EQ(ds.fieldText("KVM01").trimmed(), QStringLiteral("홍길동"));
}

TEST(RecordWrites, TheBracketUnlocksWhenTheWriteFailsAndAppendsNothing) {
  Customers c;
  c.ds.table().goTo(1);
  EXPECT_THROW(xLockedWrite(c.ds.table(), [&] { throw xbase::Error("refused"); }), xbase::Error);
  EXPECT_TRUE(c.freeToLock(1));
  EXPECT_THROW(xLockedWrite(c.ds.table(), xWriteTo::NewRecord, [&] { c.ds.setFieldText("KVM01", "😀"); }), xbase::Error);
  c.other.table().refresh();
  EXPECT_EQ(c.other.table().recCount(), 1u);
  EXPECT_TRUE(c.freeToLock(2));
  xLockedWrite(c.ds.table(), xWriteTo::NewRecord, [&] { c.ds.setFieldText("KVM05", no(2)); });
  c.other.table().refresh();
  EXPECT_EQ(c.other.table().recCount(), 2u);
  EXPECT_TRUE(c.freeToLock(2));
}

}  // namespace
