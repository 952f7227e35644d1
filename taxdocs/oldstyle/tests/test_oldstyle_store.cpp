// Old-style tax documents: the settings file, the partner master with its
// lines, the search and the re-padding of document numbers.
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <functional>

#include "foundation/tests/FoundationTestSupport.h"
#include "platform/xbase/Filter.h"
#include "oldstyle/SGMainSettings.h"
#include "oldstyle/SGPartnerStore.h"
#include "orderlib/uLibDQPrt.h"
#include "settings/xSettings.h"
#include "tables/xActionJournal.h"
#include "foundation/tests/ActionKillSupport.h"
#include "text/xText.h"
#include "testsupport/TestPaths.h"
#include "text/xYesNo.h"

namespace {

// Number fields hold their text right-aligned to ten characters, so "12" is stored as eight blanks
// and "12". A seek or a comparison against EJDOC01 or LST01 has to use this form, as the bare text
// would not equal the stored one.
QString oldstyleStoreKey(const char* n) { return xPadLeft(QString::fromUtf8(n), 10); }

struct Tables {
  xDataSet partners, lines;
  // A table file is created only when it does not exist yet. A second Tables object in the same
  // test therefore opens the rows the first one left, which the kill tests below depend on when
  // they play several PCs in turn.
  Tables() {
    for (const char* name : {"EJDOC", "EJDOCLST"}) {
      const QString path = xServerPath() + "/" + QString::fromLatin1(name) + ".DBF";
      if (!QFileInfo::exists(path)) {
        // The creating data set ends with this block, before the same file is opened again below.
        xDataSet ds;
        xCreateTable(ds, path, name);
      }
    }
    OpenEJDOC(xServerPath(), partners, false);
    OpenEJDOCLST(xServerPath(), lines, false);
  }
  // Further fields follow the two fixed ones, so a caller names only the fields its test looks at.
  void line(const char* partner, const char* number, ftest::FieldTexts more = {}) {
    ftest::FieldTexts f = {{"LST01", oldstyleStoreKey(partner)}, {"LST02", QString::fromUtf8(number)}};
    f.insert(f.end(), more.begin(), more.end());
    ftest::appendRow(lines, f);
  }
  // LST02 of the live lines of a partner, sorted.
  QStringList linesOf(const char* partner) {
    QStringList out;
    xbase::Table& l = lines.table();
    l.refresh();
    for (l.goTop(); !l.eof(); l.skip(1))
      if (lines.fieldText("LST01") == oldstyleStoreKey(partner)) out << lines.fieldText("LST02");
    // Sorted as text, so the result does not depend on the order in force during the walk. Among
    // numbers of unequal length "10" would come before "2".
    out.sort();
    return out;
  }
  int livePartners() { return int(xbase::visibleCount(partners.table())); }
};

class OldStyleStore : public ::testing::Test {
 protected:
  // Must stay declared before store: members are built in this order, and store is built on
  // t.partners.
  Tables t;
  SGPartnerStore store{t.partners};

  SGPartnerStore::SaveResult add(const char* number, const char* company = "회사") {
    TSGPartner p;
    p.Number = QString::fromUtf8(number);
    p.Company = QString::fromUtf8(company);
    return store.Save(SGPartnerMode::New, p);
  }
  // Places the cursor on a partner, which Read, Delete and a Save in Change mode then work on. The
  // assertion leaves only this helper when it fails, so the calling test runs on after the failure
  // is recorded.
  void go(const char* number) {
    t.partners.setOrderByName("EJDOC01");
    ASSERT_TRUE(t.partners.seek(oldstyleStoreKey(number)));
  }
};

TEST_F(OldStyleStore, SettingsWithoutAFileLoadEachReadersDefaults) {
  // The defaults show only while no settings file exists, so this is checked first and the two
  // writes come after the default checks.
  ASSERT_FALSE(QFileInfo::exists(SGMainSettings::IniPath()));
  // The same key has a different default for each reader: with nothing stored, SGS_SLINEOK is "N"
  // for the dialog and "Y" for printing. Folding the two default tables into one would change one
  // of them.
  EXPECT_EQ(SGMainSettings::ReadForDialog("SGS_SLINEOK"), "N");
  EXPECT_EQ(SGMainSettings::ReadForPrint("SGS_SLINEOK"), "Y");
  EXPECT_EQ(SGMainSettings::ReadForDialog("SGS_FRCOMP"), "업체명");
  EXPECT_EQ(SGMainSettings::ReadForPrint("SGS_FRCOMP"), "좋은회사(주)");
  EXPECT_EQ(SGMainSettings::ReadForDialog("SGS_FRTEL1"), "전화번호1");
  const TSGSet set = SGMainSettings::LoadForPrinting();
  EXPECT_EQ(set.value("SGS_SLINEOK"), "Y");
  EXPECT_EQ(set.value("SGS_SLINE"), "_");
  EXPECT_EQ(set.value("SGS_FRADDR2"), "_");
  EXPECT_EQ(set.value("SGS_FRNAME"), "");
  EXPECT_EQ(set.value("SGS_FRJONG"), "소프트웨어개발");
  // Members this module does not fill stay empty.
  for (const char* k : {"SGS_FRTEL1", "SGS_FRNOJONG", "SGS_NODANS", "SGS_ORGDAN", "SGS_NEWDAN", "SGS_BUGAOK",
                        "SGS_BUGAPER", "SGS_DETOK"})
    EXPECT_EQ(set.value(k), "") << k;
  ASSERT_TRUE(SGMainSettings::Write("SGS_FRTEL1", "02-123-4567"));
  ASSERT_TRUE(SGMainSettings::Write("SGS_ZEROHIDE", "y"));
  // The number just written is still absent here, which shows that the empty member comes from
  // LoadForPrinting leaving it out and not from a missing setting.
  EXPECT_EQ(SGMainSettings::LoadForPrinting().value("SGS_FRTEL1"), "");
  EXPECT_FALSE(xYes(SGMainSettings::ReadForPrint("SGS_ZEROHIDE")));  // only "Y" is on
  EXPECT_TRUE(xYes(SGMainSettings::ReadForPrint("SGS_DANOK")));
}

TEST_F(OldStyleStore, NumbersAreRightAlignedAndUniqueOverEveryOwnerKind) {
  EXPECT_EQ(add("123"), SGPartnerStore::SaveResult::Saved);
  EXPECT_EQ(t.partners.fieldText("EJDOC01"), "       123");
  // Blanks around the number do not make it a new one: " 123 " meets the stored "       123".
  EXPECT_EQ(add(" 123 "), SGPartnerStore::SaveResult::Duplicate);
  ftest::appendRow(t.partners, {{"EJDOC01", oldstyleStoreKey("77")}, {"EJDOC35", "M"}});  // a customer's row
  EXPECT_EQ(add("77"), SGPartnerStore::SaveResult::Duplicate);
  ftest::appendRow(t.partners, {{"EJDOC01", oldstyleStoreKey("78")}}, true);  // deleted rows free the number
  EXPECT_EQ(add("78"), SGPartnerStore::SaveResult::Saved);
  // A number of blanks alone is turned down before the count below, so it adds no row.
  EXPECT_EQ(add("  "), SGPartnerStore::SaveResult::Blank);
  // The live rows are 123, the customer's 77 and the newly saved 78; the deleted 78 is not
  // counted.
  EXPECT_EQ(t.livePartners(), 3);
}

TEST_F(OldStyleStore, DeletingAPartnerRemovesExactlyItsLines) {
  add("12");
  add("13");
  // 120 begins with the text 12, so a deletion that matched lines by the start of the number would
  // take its line too.
  add("120");
  for (const char* n : {"1", "2", "3"}) t.line("12", n);
  t.line("13", "9");
  t.line("120", "8");
  go("12");
  store.Delete();
  EXPECT_EQ(t.livePartners(), 2);
  EXPECT_TRUE(t.linesOf("12").isEmpty());
  EXPECT_EQ(t.linesOf("13"), QStringList({"9"}));
  EXPECT_EQ(t.linesOf("120"), QStringList({"8"}));
}

TEST_F(OldStyleStore, RenumberingCarriesTheLinesAndIsRefusedOntoATakenNumber) {
  add("12");
  add("14");
  for (const char* n : {"1", "2", "3"}) t.line("12", n);
  go("12");
  // Reading the whole record first keeps the fields that are not being changed, since Save is
  // handed a complete TSGPartner.
  TSGPartner p = store.Read();
  p.Number = "13";
  ASSERT_EQ(store.Save(SGPartnerMode::Change, p), SGPartnerStore::SaveResult::Saved);
  // Read without a new seek: after a successful renumbering the cursor still stands on the changed
  // row.
  EXPECT_EQ(t.partners.fieldText("EJDOC01"), oldstyleStoreKey("13"));
  EXPECT_EQ(t.linesOf("13"), QStringList({"1", "2", "3"}));
  EXPECT_TRUE(t.linesOf("12").isEmpty());
  go("13");
  p = store.Read();
  p.Number = "14";
  // The name changes along with the refused number, so the checks below can tell that a refusal
  // writes nothing at all, not merely that it keeps the old number.
  p.Company = "바뀐이름";
  EXPECT_EQ(store.Save(SGPartnerMode::Change, p), SGPartnerStore::SaveResult::Duplicate);
  go("13");
  EXPECT_EQ(t.partners.fieldText("EJDOC03"), "회사");
  EXPECT_EQ(t.linesOf("13").size(), 3);
  // The same number again is an ordinary change.
  p.Number = "13";
  // p still carries the changed name from the refused attempt, and with its own number back it
  // goes through. A number held by the row itself is no duplicate.
  EXPECT_EQ(store.Save(SGPartnerMode::Change, p), SGPartnerStore::SaveResult::Saved);
  EXPECT_EQ(t.partners.fieldText("EJDOC03"), "바뀐이름");
}

// A renumbering (the partner 1, its two lines 2-3) or a deletion (the
// same writes) killed at each step, then another PC doing what the clerk
// does next: saving the partner under the new number again, deleting it
// again where it still shows, adding the next partner. Afterwards the
// lines stand under the number their partner holds, none under a number
// no partner holds, and no journal is left.
TEST(OldStyleKill, AKilledRenumberingOrDeletionLeavesNoLineWithoutItsPartner) {
  enum class Kind { Renumber, Delete };
  // Each PC's tables are its own, open only while it works.
  const auto onAnotherPc = [](const QByteArray& number, const std::function<void(SGPartnerStore&)>& work) {
    Tables other;
    SGPartnerStore s{other.partners};
    other.partners.setOrderByName("EJDOC01");
    if (other.partners.seek(oldstyleStoreKey(number.constData())) && !other.partners.table().deleted()) work(s);
  };
  for (const Kind kind : {Kind::Renumber, Kind::Delete}) {
    for (int step = 0; step <= 3; ++step) {
      SCOPED_TRACE("case " + std::to_string(int(kind)) + " killed at step " + std::to_string(step));
      // Each case gets numbers of its own because the rows of earlier rounds stay in the tables. A
      // renumbering at step 2 uses 102, 1027 and 1028, a deletion at step 2 uses 202, 2027 and
      // 2028.
      const QByteArray from = QByteArray::number(100 * (int(kind) + 1) + step), to = from + "7", next = from + "8";
      {
        Tables t;
        TSGPartner p;
        p.Number = QString::fromLatin1(from);
        ASSERT_EQ(SGPartnerStore(t.partners).Save(SGPartnerMode::New, p), SGPartnerStore::SaveResult::Saved);
        for (const char* n : {"1", "2"}) t.line(from.constData(), n);
      }
      // Takes its target from the loop round, so saving it again from the row already under the
      // new number is an ordinary change and must also succeed.
      const auto renumber = [&](SGPartnerStore& s) {
        TSGPartner p = s.Read();
        p.Number = QString::fromLatin1(to);
        ASSERT_EQ(s.Save(SGPartnerMode::Change, p), SGPartnerStore::SaveResult::Saved);
      };
      const auto remove = [](SGPartnerStore& s) { s.Delete(); };
      if (kind == Kind::Renumber) {
        // The assertion makes sure the action really was cut off at this step; a run that simply
        // finished would otherwise pass for a recovered one.
        ASSERT_TRUE(ftest::killedAtStep("sgrenum", step, [&] { onAnotherPc(from, renumber); }));
        // The clerk saves the new number again wherever the partner shows.
        onAnotherPc(from, renumber);
        onAnotherPc(to, renumber);
      } else {
        ASSERT_TRUE(ftest::killedAtStep("sgdel", step, [&] { onAnotherPc(from, remove); }));
        onAnotherPc(from, remove);
      }
      {
        Tables t;
        TSGPartner p;
        p.Number = QString::fromLatin1(next);
        ASSERT_EQ(SGPartnerStore(t.partners).Save(SGPartnerMode::New, p), SGPartnerStore::SaveResult::Saved);
      }
      Tables t;
      EXPECT_TRUE(t.linesOf(from.constData()).isEmpty());
      // A deletion never uses the second number, so no lines may stand there; a renumbering must
      // have brought both.
      EXPECT_EQ(t.linesOf(to.constData()), kind == Kind::Renumber ? QStringList({"1", "2"}) : QStringList());
      t.partners.setOrderByName("EJDOC01");
      // The deleted mark is tested besides the seek, so that a deleted row still found by its key
      // does not count as a partner.
      EXPECT_FALSE(t.partners.seek(oldstyleStoreKey(from.constData())) && !t.partners.table().deleted());
      EXPECT_EQ(t.partners.seek(oldstyleStoreKey(to.constData())) && !t.partners.table().deleted(),
                kind == Kind::Renumber);
      EXPECT_EQ(xActionJournals(xServerPath()), QStringList());
    }
  }
}

TEST_F(OldStyleStore, ARowOfACompanyKeepsItsNumber) {
  ftest::appendRow(t.partners, {{"EJDOC01", oldstyleStoreKey("50")}, {"EJDOC35", "C"}, {"EJDOC03", "법인"}});
  t.line("50", "1");
  go("50");
  EXPECT_TRUE(store.NumberLocked());
  TSGPartner p = store.Read();
  // For a row with a locked number the save succeeds but leaves the number out: 50 stays although
  // 51 is asked for, while the new Ceo is stored. A caller cannot take Saved as proof that the
  // number changed.
  p.Number = "51";
  p.Ceo = "대표";
  ASSERT_EQ(store.Save(SGPartnerMode::Change, p), SGPartnerStore::SaveResult::Saved);
  EXPECT_EQ(t.partners.fieldText("EJDOC01"), oldstyleStoreKey("50"));
  EXPECT_EQ(t.partners.fieldText("EJDOC35"), "C");
  EXPECT_EQ(t.partners.fieldText("EJDOC04"), "대표");
  EXPECT_EQ(t.linesOf("50"), QStringList({"1"}));
}

TEST_F(OldStyleStore, SearchComparesTheJoinedTextAndGoesOnAfterTheRowFound) {
  ftest::appendRow(t.partners,
                   {{"EJDOC01", oldstyleStoreKey("1")}, {"EJDOC02", "2026.01.01"}, {"EJDOC03", "가나상사"}});
  ftest::appendRow(t.partners, {{"EJDOC03", "가나상사"}});
  ftest::appendRow(t.partners, {{"EJDOC01", oldstyleStoreKey("3")}, {"EJDOC03", "다라가나"}});
  // Order 0 is the order in which the rows were appended, and the expected hits below follow it.
  t.partners.setOrder(0);
  t.partners.table().goTop();
  // The cases share one store and one cursor, so their sequence is part of the test. With "가나" the
  // search from the start finds row 1, the next two go on to the blank row and to row 3, and the
  // last finds nothing more.
  struct Case {
    const char* text;
    bool anywhere, fromStart;
    const char* found;
  } cases[] = {
      {"가나상사", false, true, ", , 가나상사"},  // only the row whose number and date are blank
      {"가나", true, true, "1, 2026.01.01, 가나상사"}, {"가나", true, false, ", , 가나상사"},
      {"가나", true, false, "3, , 다라가나"},          {"가나", true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const bool found = store.Find(QString::fromUtf8(c.text), false, c.anywhere, c.fromStart);
    // An empty expected text stands for a search without a hit; FoundText is then not looked at.
    EXPECT_EQ(found, *c.found != 0);
    if (found) {
      EXPECT_EQ(store.FoundText(), QString::fromUtf8(c.found));
    }
  }
}

TEST_F(OldStyleStore, RepaddingPadsShortNumbersAndTheirDates) {
  t.line("1", "9", {{"LST10", ""}, {"LST11", "3"}, {"LST12", "7"}});
  t.line("1", "2000", {{"LST10", ""}, {"LST11", "3"}});
  t.line("1", "98765", {{"LST10", "2024"}, {"LST11", "4"}});
  t.line("1", "12", {{"LST10", "2024"}, {"LST11", "12"}, {"LST12", "01"}});
  // Lists the rows in record order, which stays comparable after the numbers have changed. It
  // leaves the table on order 0.
  auto rows = [&] {
    QStringList out;
    xbase::Table& l = t.lines.table();
    t.lines.setOrder(0);
    for (l.goTop(); !l.eof(); l.skip(1))
      out << t.lines.fieldText("LST02") + "|" + t.lines.fieldText("LST10") + "." + t.lines.fieldText("LST11") + "." +
                 t.lines.fieldText("LST12");
    return out;
  };
  const QStringList before = rows();
  // Above 10: refused; 0 and text that is no number: nothing changes.
  EXPECT_FALSE(xRepadDocNumbers(t.lines, "11"));
  EXPECT_TRUE(xRepadDocNumbers(t.lines, "0"));
  EXPECT_TRUE(xRepadDocNumbers(t.lines, "abc"));
  EXPECT_EQ(rows(), before);
  // Set after the first rows() call, which switches to order 0, and checked before the next one
  // for the same reason. This order bears the name of the field being rewritten, so it is the
  // demanding case for the walk.
  t.lines.setOrderByName("LST02");
  EXPECT_TRUE(xRepadDocNumbers(t.lines, " 4"));
  EXPECT_EQ(t.lines.orderName(), "LST02");  // the order comes back
  // With width 4 the number "9" becomes "0009" and its date 2008.03.07, the blank year being
  // filled as well. "2000" and "98765" are not shorter than 4, so their rows keep even the
  // one-digit months. "12" becomes "0012" with its date already complete.
  EXPECT_EQ(rows(), QStringList({"0009|2008.03.07", "2000|.3.", "98765|2024.4.", "0012|2024.12.01"}));
}

TEST_F(OldStyleStore, ACancelledRepaddingKeepsWhatWasDone) {
  for (const char* n : {"1", "2", "3", "4"}) t.line("1", n);
  uint32_t calls = 0;
  // The callback refuses once done passes 2. The two rows handled before that keep their padding,
  // the others stay "3" and "4", and the call still returns true.
  EXPECT_TRUE(xRepadDocNumbers(t.lines, "3", [&](uint32_t done, uint32_t total) {
    EXPECT_EQ(total, 4u);
    return ++calls, done <= 2;
  }));
  QStringList numbers;
  t.lines.setOrder(0);
  for (t.lines.table().goTop(); !t.lines.table().eof(); t.lines.table().skip(1)) numbers << t.lines.fieldText("LST02");
  EXPECT_EQ(numbers, QStringList({"001", "002", "3", "4"}));
}

TEST_F(OldStyleStore, TwoProcessesAddingTheSameNumbersStoreEachOnce) {
  QProcess a, b;
  // Error output is passed through to the test's own, which leaves standard output holding just
  // the number parsed below.
  for (QProcess* p : {&a, &b}) p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  a.start(TAXDOCS_PEER, {"partners", "60", "A"});
  // Started before the first one is waited for, so that both processes can be adding at the same
  // time.
  b.start(TAXDOCS_PEER, {"partners", "60", "B"});
  ASSERT_TRUE(a.waitForFinished(120000));
  ASSERT_TRUE(b.waitForFinished(120000));
  EXPECT_EQ(a.exitCode(), 0);
  EXPECT_EQ(b.exitCode(), 0);
  // The two counts must add up to 60: a larger sum would mean a number reported as saved by both,
  // a smaller one a number reported by neither.
  EXPECT_EQ(a.readAllStandardOutput().trimmed().toInt() + b.readAllStandardOutput().trimmed().toInt(), 60);
  QSet<QString> numbers;
  xbase::Table& p = t.partners.table();
  // The rows were written by other processes while this table was already open, so it is refreshed
  // before the walk.
  p.refresh();
  for (p.goTop(); !p.eof(); p.skip(1)) numbers.insert(t.partners.fieldText("EJDOC01"));
  EXPECT_EQ(t.livePartners(), 60);
  // As many different numbers as live rows means that no number is held twice.
  EXPECT_EQ(numbers.size(), 60);
}

}  // namespace

// The memo goes with the partner's new number: a renumbering that also
// changes the memo, killed at any step (the partner 1, its two lines 2-3),
// then the next PC's new partner, leaves the partner under its new number
// with the new memo, or under its old one with the old memo.
TEST(OldStyleKill, TheMemoStandsWithTheNewNumberWhereverTheRenumberingIsKilled) {
  ftest::killAtSteps("renumbering with a memo", 5, [](int step, bool& killed) {
    // Numbers depend on the step, since the rows of earlier steps remain: step 2 works with 502,
    // 5027 and 5028.
    const QByteArray from = QByteArray::number(500 + step), to = from + "7", next = from + "8";
    {
      Tables t;
      TSGPartner p;
      p.Number = QString::fromLatin1(from);
      p.Memo = QStringLiteral("옛 메모");
      ASSERT_EQ(SGPartnerStore(t.partners).Save(SGPartnerMode::New, p), SGPartnerStore::SaveResult::Saved);
      for (const char* n : {"1", "2"}) t.line(from.constData(), n);
    }
    // The outcome goes back to killAtSteps through the reference parameter.
    killed = ftest::killedAtStep("sgrenum", step, [&] {
      Tables t;
      t.partners.setOrderByName("EJDOC01");
      ASSERT_TRUE(t.partners.seek(oldstyleStoreKey(from.constData())));
      SGPartnerStore s{t.partners};
      TSGPartner p = s.Read();
      p.Number = QString::fromLatin1(to);
      // The new memo has two lines, so a memo cut short or mixed with the old one would fail the
      // comparison as well.
      p.Memo = QStringLiteral("새 메모\r\n두째 줄");
      s.Save(SGPartnerMode::Change, p);
    });
    Tables t;
    {
      TSGPartner p;
      p.Number = QString::fromLatin1(next);
      // Stands for the next PC's work and has to come before the checks, which describe the state
      // after it.
      ASSERT_EQ(SGPartnerStore(t.partners).Save(SGPartnerMode::New, p), SGPartnerStore::SaveResult::Saved);
    }
    t.partners.setOrderByName("EJDOC01");
    const bool renumbered = t.partners.seek(oldstyleStoreKey(to.constData())) && !t.partners.table().deleted();
    EXPECT_EQ(renumbered, step >= 0) << "a journaled renumbering is finished by the next PC";
    if (!renumbered) {
      // Read takes the row under the cursor. The seek above has already placed it when the new
      // number exists; otherwise it must be moved to the old number here.
      ASSERT_TRUE(t.partners.seek(oldstyleStoreKey(from.constData())));
    }
    EXPECT_EQ(SGPartnerStore(t.partners).Read().Memo,
              renumbered ? QStringLiteral("새 메모\r\n두째 줄") : QStringLiteral("옛 메모"));
    EXPECT_EQ(t.linesOf(renumbered ? to.constData() : from.constData()), QStringList({"1", "2"}));
    EXPECT_EQ(xActionJournals(xServerPath()), QStringList());
  });
}
