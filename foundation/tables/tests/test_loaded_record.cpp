// The record an entry window loaded, checked under its lock before the save
// writes: a second handle on the same table plays the other PC (each handle
// locks and reads as another process would).
#include "tests/FoundationTestSupport.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/xLoadedRecord.h"
#include "tables/xUniqueKeys.h"
#include "text/xText.h"
#include "widgets/xSaveAsking.h"

namespace {

void openLoadedDqm(xDataSet& ds) {
  const QString path = xServerPath() + "/DQM.DBF";
  if (!QFileInfo::exists(path)) {
    xDataSet maker;
    xCreateTable(maker, path, "DQM");
  }
  OpenDQMTable(xServerPath(), ds, false, false);
}

const xLoadedRecord::Titles kLoadedTitles = {{"KVM01", "고객명"}, {"KVM32", "주소"}};

// A fresh DQM.DBF holding customer 7 ("가나다"), loaded by this PC's screen
// (`ds`, `loaded`); `other` is the other PC's handle, on the same record.
struct LoadedPcs {
  xDataSet ds, other;
  xLoadedRecord loaded;
  LoadedPcs() {
    QFile::remove(xServerPath() + "/DQM.DBF");
    QFile::remove(xServerPath() + "/DQM.NSX");
    openLoadedDqm(ds);
    ftest::appendRow(ds, {{"KVM05", xPadLeft("7", 10)}, {"KVM01", "가나다"}});
    openLoadedDqm(other);
    ds.table().goTo(1);
    loaded.load(ds, QStringLiteral("고객 7"), kLoadedTitles);
    other.table().goTo(1);
  }
};

}  // namespace

TEST(LoadedRecord, CheckTellsWhatAnotherPcDidAndHoldsTheLockOnlyWhenSame) {
  struct Case {
    const char* name;
    std::function<void(xDataSet& other)> elsewhere;
    xLoadedRecord::State state;
    QStringList changed;
    const char* message;  // its start
  };
  auto write = [](const char* field, const char* text) {
    return [field, text](xDataSet& o) { xLockedWrite(o.table(), [&] { o.setFieldText(field, text); }); };
  };
  const Case cases[] = {
      {"untouched", [](xDataSet&) {}, xLoadedRecord::State::Same, {}, ""},
      {"deleted",
       [](xDataSet& o) { xLockedWrite(o.table(), [&] { o.table().deleteRecord(); }); },
       xLoadedRecord::State::Deleted,
       {},
       "다른 컴퓨터에서 삭제된 고객 7입니다."},
      {"titled field",
       write("KVM01", "딴이름"),
       xLoadedRecord::State::Changed,
       {"고객명"},
       "다른 컴퓨터에서 바뀐 고객 7입니다 (고객명)."},
      {"untitled field",
       write("KVM12", "0211112222"),
       xLoadedRecord::State::Changed,
       {},
       "다른 컴퓨터에서 바뀐 고객 7입니다."},
      {"written back as it was", write("KVM01", "가나다"), xLoadedRecord::State::Same, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(xServerPath() + "/DQM.DBF");
    QFile::remove(xServerPath() + "/DQM.NSX");
    xDataSet ds, other;
    openLoadedDqm(ds);
    ftest::appendRow(ds, {{"KVM05", xPadLeft("6", 10)}, {"KVM01", "다른손님"}});
    ftest::appendRow(ds, {{"KVM05", xPadLeft("7", 10)}, {"KVM01", "가나다"}, {"KVM32", "서울"}});
    openLoadedDqm(other);
    ds.table().goTo(2);
    xLoadedRecord loaded;
    loaded.load(ds, QStringLiteral("고객 7"), kLoadedTitles);
    ASSERT_EQ(loaded.recNo(), 2u);
    other.table().goTo(2);
    c.elsewhere(other);
    ds.table().goTo(1);  // the window's table moved meanwhile
    EXPECT_EQ(loaded.check(ds), c.state);
    EXPECT_EQ(loaded.changed(), c.changed);
    if (*c.message)
      EXPECT_TRUE(loaded.message().startsWith(QString::fromUtf8(c.message))) << loaded.message().toStdString();
    else
      EXPECT_TRUE(loaded.message().isEmpty());
    EXPECT_EQ(ds.table().recNo(), 2u);
    // Same: the record's lock is held for the write, so the other PC waits.
    other.table().setLockTimeoutMs(50);
    if (c.state == xLoadedRecord::State::Same)
      EXPECT_ANY_THROW(other.table().lockRecord(2));
    else
      EXPECT_NO_THROW(xRecordLock(other.table(), 2));
    loaded.release();
    EXPECT_NO_THROW(xRecordLock(other.table(), 2));
  }
}

// The screen's run of a save against a record another PC changed: the clerk
// is asked; a yes writes over it (once: the next change asks again), a no
// and a no keep the typed contents unsaved, a no and a yes load it again.
TEST(LoadedRecord, ChangedElsewhereIsAskedAndAnsweredThreeWays) {
  struct Case {
    const char* name;
    std::deque<bool> answers;
    bool ran;  // the save ran to its end
    int reloads;
    const char* stored;  // KVM01 afterwards
  };
  const Case cases[] = {
      {"written over", {true}, true, 0, "화면의이름"},
      {"kept unsaved", {false, false}, false, 0, "딴이름"},
      {"loaded again", {false, true}, false, 1, "딴이름"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedPcs pcs;
    xDataSet &ds = pcs.ds, &other = pcs.other;
    xLoadedRecord& loaded = pcs.loaded;
    xLockedWrite(other.table(), [&] { other.setFieldText("KVM01", "딴이름"); });
    ftest::RecordingMessages messages;
    messages.answers = c.answers;
    int reloads = 0;
    const bool ran = xSaveLoadedRecord(
        loaded,
        [&](bool) {
          if (loaded.check(ds) != xLoadedRecord::State::Same) return xSaveAnswer{};
          xLockedWrite(ds.table(), [&] { ds.setFieldText("KVM01", "화면의이름"); });
          return xSaveAnswer{};
        },
        [&] { ++reloads; });
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(reloads, c.reloads);
    EXPECT_EQ(messages.questions.size(), qsizetype(c.answers.size()));
    EXPECT_TRUE(messages.messages.isEmpty());
    other.table().goTo(1);
    EXPECT_EQ(xTrim(other.fieldText("KVM01")), QString::fromUtf8(c.stored));
  }
}

// A record gone: refused with its name, or saved as a new one where the
// screen can make one.
TEST(LoadedRecord, DeletedElsewhereIsRefusedOrSavedAsNew) {
  for (const bool asNewAgreed : {false, true}) {
    SCOPED_TRACE(asNewAgreed ? "saved as new" : "refused");
    LoadedPcs pcs;
    xDataSet &ds = pcs.ds, &other = pcs.other;
    xLoadedRecord& loaded = pcs.loaded;
    xLockedWrite(other.table(), [&] { other.table().deleteRecord(); });
    ftest::RecordingMessages messages;
    messages.answers = {asNewAgreed};
    bool asNew = false;
    const bool ran = xSaveLoadedRecord(
        loaded,
        [&](bool) {
          if (!asNew && loaded.check(ds) != xLoadedRecord::State::Same) return xSaveAnswer{};
          xLockedWrite(ds.table(), asNew ? xWriteTo::NewRecord : xWriteTo::Current,
                       [&] { ds.setFieldText("KVM01", "화면의이름"); });
          return xSaveAnswer{};
        },
        nullptr, [&] { asNew = true; });
    EXPECT_EQ(ran, asNewAgreed);
    ASSERT_EQ(messages.questions.size(), 1);
    EXPECT_TRUE(messages.questions.first().startsWith("다른 컴퓨터에서 삭제된 고객 7입니다."));
    EXPECT_EQ(other.table().recCount(), asNewAgreed ? 2u : 1u);
    other.table().goTo(1);
    EXPECT_TRUE(other.table().deleted());
    EXPECT_EQ(xTrim(other.fieldText("KVM01")), "가나다");
  }
}

// The screens' store run: a new entry never looks at the record loaded
// before; a writer's own refusal is shown; a record gone and saved as new is
// stored as a new one; a no to writing over a change loads the record again
// with the data set on it.
TEST(LoadedRecord, StoreLoadedEntryAnswersEachWayTheSaveEnds) {
  struct Case {
    const char* name;
    bool deleteElsewhere, changeElsewhere, isNew;
    const char* refusal;  // the writer's own, on a change
    std::deque<bool> answers;
    bool stored;
    std::vector<bool> storedAsNew;  // isNew of each call of the writer
    int asNews, reloads;
    const char* message;  // shown, its start
    uint32_t records;
  };
  const Case cases[] = {
      {"new entry beside a deleted record", true, false, true, "", {}, true, {true}, 0, 0, "", 2},
      {"writer refuses", false, false, false, "거래처가 없습니다.", {}, false, {false}, 0, 0, "거래처가 없습니다.", 1},
      {"gone, saved as new", true, false, false, "", {true}, true, {false, true}, 1, 0, "", 2},
      {"gone, kept", true, false, false, "", {false}, false, {false}, 0, 0, "", 1},
      {"changed, loaded again", false, true, false, "", {false, true}, false, {false}, 0, 1, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedPcs pcs;
    xDataSet &ds = pcs.ds, &other = pcs.other;
    if (c.deleteElsewhere) xLockedWrite(other.table(), [&] { other.table().deleteRecord(); });
    if (c.changeElsewhere) xLockedWrite(other.table(), [&] { other.setFieldText("KVM01", "딴이름"); });
    ds.table().skip(1);  // the screen's grid moved on
    ftest::RecordingMessages messages;
    messages.answers = c.answers;
    std::vector<bool> calls;
    int asNews = 0, reloads = 0;
    const bool stored = xStoreLoadedEntry(
        pcs.loaded, ds, c.isNew,
        [&](bool isNew, QString& refused) {
          calls.push_back(isNew);
          if (*c.refusal) {
            refused = QString::fromUtf8(c.refusal);
            return false;
          }
          return xWriteLoadedRecord(pcs.loaded, ds, isNew, [&] { ds.setFieldText("KVM01", "화면의이름"); });
        },
        [&] {
          ++reloads;
          EXPECT_EQ(ds.table().recNo(), 1u);
        },
        [&] { ++asNews; });
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(calls, c.storedAsNew);
    EXPECT_EQ(asNews, c.asNews);
    EXPECT_EQ(reloads, c.reloads);
    if (*c.message) {
      ASSERT_EQ(messages.messages.size(), 1);
      EXPECT_EQ(messages.messages.first(), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(other.table().recCount(), c.records);
    other.table().goTo(1);
    EXPECT_NE(xTrim(other.fieldText("KVM01")), "화면의이름");
  }
}
