// The record an entry window loaded, checked under its lock before the save
// writes: a second handle on the same table plays the other PC (each handle
// locks and reads as another process would).
#include <QDir>
#include <algorithm>

#include "tests/FoundationTestSupport.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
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

// What the window shows and writes with its record besides the record's own
// fields: the lines it owns, compared as a set with their order, and a part
// kept elsewhere (a memo file). Another PC's change to any of them is a
// change named in the clerk's words; one to a field no line shows is none.
TEST(LoadedRecord, LinesAndPartsAreComparedAndNamedByTheirItem) {
  using Write = std::function<void(xDataSet & other, QString & memo)>;
  auto field = [](uint32_t rec, const char* name, const char* text) -> Write {
    return [=](xDataSet& o, QString&) {
      o.table().goTo(rec);
      xLockedWrite(o.table(), [&] { o.setFieldText(name, text); });
    };
  };
  struct Case {
    const char* name;
    Write elsewhere;
    QStringList changed;  // empty: Same
  };
  const Case cases[] = {
      {"untouched", [](xDataSet&, QString&) {}, {}},
      {"a line's item", field(3, "KVM01", "짬짜면"), {"품목 짬뽕"}},
      {"a line's field no line shows", field(3, "KVM99", "표시"), {}},
      {"a line taken away",
       [](xDataSet& o, QString&) {
         o.table().goTo(2);
         xLockedWrite(o.table(), [&] { o.table().deleteRecord(); });
       },
       {"품목 짜장"}},
      {"a line added",
       [](xDataSet& o, QString&) {
         ftest::appendRow(o, {{"KVM03", "L"}, {"KVM27", "3"}, {"KVM01", "탕수육"}});
       },
       {"품목 탕수육"}},
      {"the lines in another order",
       [&](xDataSet& o, QString& m) {
         field(2, "KVM27", "2")(o, m);
         field(3, "KVM27", "1")(o, m);
       },
       {"줄 순서"}},
      {"the memo", [](xDataSet&, QString& memo) { memo = QStringLiteral("다른 메모"); }, {"메모"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(xServerPath() + "/DQM.DBF");
    QFile::remove(xServerPath() + "/DQM.NSX");
    xDataSet ds, other;
    openLoadedDqm(ds);
    ftest::appendRow(ds, {{"KVM05", xPadLeft("7", 10)}, {"KVM01", "가나다"}});
    ftest::appendRow(ds, {{"KVM03", "L"}, {"KVM27", "1"}, {"KVM01", "짜장"}});
    ftest::appendRow(ds, {{"KVM03", "L"}, {"KVM27", "2"}, {"KVM01", "짬뽕"}});
    openLoadedDqm(other);
    QString memo = QStringLiteral("메모 한 줄");
    xLoadedRecord loaded;
    // The lines: the records marked "L", in the order of KVM27; a line shows
    // its item.
    loaded.setLines({&ds,
                     [&ds] {
                       std::vector<std::pair<QString, uint32_t>> found;
                       xbase::Table& t = ds.table();
                       for (uint32_t r = 1; r <= t.recCount(); ++r) {
                         t.goTo(r);
                         if (!t.deleted() && xTrim(ds.fieldText("KVM03")) == "L")
                           found.emplace_back(ds.fieldText("KVM27"), r);
                       }
                       std::stable_sort(found.begin(), found.end());
                       std::vector<uint32_t> out;
                       for (const auto& f : found) out.push_back(f.second);
                       return out;
                     },
                     "KVM01",
                     "품목",
                     {{"KVM01", "품목"}}});
    loaded.addPart(QStringLiteral("메모"), [&memo] { return memo.toStdString(); });
    ds.table().goTo(1);
    loaded.load(ds, QStringLiteral("주문 7"), kLoadedTitles, xLoadedRecord::Compare::Titled);
    c.elsewhere(other, memo);
    const auto state = loaded.check(ds);
    EXPECT_EQ(state, c.changed.isEmpty() ? xLoadedRecord::State::Same : xLoadedRecord::State::Changed);
    EXPECT_EQ(loaded.changed(), c.changed);
    if (!c.changed.isEmpty()) {
      EXPECT_TRUE(loaded.message().startsWith("다른 컴퓨터에서 바뀐 주문 7입니다 (" + c.changed.join(", ") + ")."))
          << loaded.message().toStdString();
      // Agreed to write over it, the next check holds to what was seen.
      loaded.agreeOverwrite();
      EXPECT_EQ(loaded.check(ds), xLoadedRecord::State::Same);
    }
    loaded.release();
  }
}

// A window that found no row for its owner: its save makes one only while
// none was made meanwhile; one another PC made is asked about, naming what
// that PC filled in, and written over only on a yes.
TEST(LoadedRecord, ARowMadeElsewhereForAnOwnerFoundEmptyIsAskedAbout) {
  struct Case {
    const char* name;
    bool madeElsewhere;
    std::deque<bool> answers;
    const char* stored;  // EJDOC03 of the owner's one row afterwards
  };
  const Case cases[] = {
      {"none made", false, {}, "이화면"},
      {"made, written over", true, {true}, "이화면"},
      {"made, kept unsaved", true, {false, false}, "다른PC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& f : QDir(xServerPath()).entryList({"EJDOC.*"}, QDir::Files))
      QFile::remove(xServerPath() + "/" + f);
    {
      xDataSet made;
      xCreateTable(made, xServerPath() + "/EJDOC.DBF", "EJDOC");
    }
    xDataSet ds, other;
    OpenEJDOC(xServerPath(), ds, false);
    OpenEJDOC(xServerPath(), other, false);
    for (xDataSet* d : {&ds, &other}) d->setOrderByName(QStringLiteral("EJDOC01"));
    const QString key = xPadLeft("7", 10) + "C";
    xLoadedRecord loaded;
    ASSERT_FALSE(ds.seek(key) && !ds.table().eof());
    loaded.loadAbsent(ds, QStringLiteral("사업자정보"), {{"EJDOC03", "상호"}, {"EJDOC12", "등록번호"}},
                      xLoadedRecord::Compare::Titled);
    if (c.madeElsewhere) {
      xLoadedRecord none;
      none.loadAbsent(other, QStringLiteral("사업자정보"));
      ASSERT_TRUE(xWriteKeyedRow(none, other, key, [&](bool appended) {
        if (appended) other.setFieldText("EJDOC01", xPadLeft("7", 10));
        if (appended) other.setFieldText("EJDOC35", "C");
        other.setFieldText("EJDOC03", "다른PC");
      }));
    }
    ftest::RecordingMessages messages;
    messages.answers = c.answers;
    xSaveLoadedRecord(
        loaded,
        [&](bool) {
          xWriteKeyedRow(loaded, ds, key, [&](bool appended) {
            if (appended) ds.setFieldText("EJDOC01", xPadLeft("7", 10));
            if (appended) ds.setFieldText("EJDOC35", "C");
            ds.setFieldText("EJDOC03", "이화면");
          });
          return xSaveAnswer{};
        },
        nullptr);
    if (c.madeElsewhere)
      EXPECT_EQ(messages.questions.value(0),
                "다른 컴퓨터에서 만든 사업자정보입니다 (상호).\r\r이 화면의 내용으로 덮어쓰겠습니까 ?");
    else
      EXPECT_TRUE(messages.questions.isEmpty());
    other.table().refresh();
    EXPECT_EQ(other.table().recCount(), 1u);
    other.table().goTo(1);
    EXPECT_EQ(xTrim(other.fieldText("EJDOC03")), QString::fromUtf8(c.stored));
    // Saved, the window stays on its row: a second save is no question.
    if (c.answers.empty() || c.answers.front()) {
      messages.questions.clear();
      loaded.clearCheck();
      EXPECT_TRUE(xWriteKeyedRow(loaded, ds, key, [&](bool) { ds.setFieldText("EJDOC04", "대표"); }));
      EXPECT_TRUE(messages.questions.isEmpty());
      EXPECT_EQ(other.table().recCount(), 1u);
    }
  }
}
