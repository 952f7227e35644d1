#include <QSet>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>

#include "CallDeskFixture.h"
#include "CallerDigitIndex.h"
#include "CallerLookup.h"
#include "platform/xbase/Filter.h"
#include "text/xText.h"

using namespace cdtest;

namespace {

// A fixed sequence of numbers (the same on every run).
struct DigitSeq {
  uint32_t state = 12345;
  uint32_t next(uint32_t below) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % below;
  }
  QString digits(int n) {
    QString s;
    for (int i = 0; i < n; ++i) s += QChar(u'0' + char16_t(next(10)));
    return s;
  }
};

const QStringList kNames{"김철수", "이영희", "박민수", "가나다", "최지우", "A상회", "정문앞", "한빛"};

struct DigitRoot {
  QStringList needles;
  int customers = 0;
  int companies = 0;
};

// A master in the manner of a shop's: landlines with and without their
// area codes, mobiles, a number shared by several customers or companies,
// numbers beside Korean text, deleted customers; and the numbers a ring
// may bring: every number a record holds, its short number, pieces of it,
// numbers nobody holds.
DigitRoot makeDigitRoot() {
  prepareRoot();
  DigitRoot out;
  DigitSeq seq;
  QSet<QString> needles;
  auto ring = [&needles](const QString& n) {
    needles.insert(n);
    needles.insert(CallerLookup::shortNumber(n));
    needles.insert(n.mid(1, 6));  // six digits from the middle
    needles.insert(n.right(7));
    needles.insert(n.left(5));  // too short for the index
  };
  xDataSet dqm;
  OpenDQMTable(root(), dqm, false);
  QString shared;
  for (int i = 1; i <= 240; ++i) {
    const QString name = kNames[int(seq.next(uint32_t(kNames.size())))];
    const QString area = i % 3 == 0 ? "02" : i % 3 == 1 ? "031" : "";  // "" a number kept without its area code
    const QString land = area + seq.digits(i % 5 == 0 ? 8 : 7);
    QString mobile = "010" + seq.digits(8);
    if (i % 11 == 0) mobile = shared;  // the same mobile in several records
    if (i % 11 == 1) shared = mobile;
    const QString text = name + land + ",," + (i % 4 == 0 ? "0707" + seq.digits(4) : QString()) + "," + mobile +
                         ",정문앞" + QString::number(i);
    addRecord(dqm, {{{"KVM05", xPadLeft(QString::number(i), 10)}, {"KVM01", name}, {"KVM65", text}}});
    ring(area.isEmpty() ? (i % 2 ? "02" : "031") + land : land);
    ring(mobile);
    if (i % 13 == 0) {
      xbase::Table& t = dqm.table();
      xLockedWrite(t, [&t] { t.deleteRecord(); });
    }
    ++out.customers;
  }
  xDataSet kvc;
  OpenKVC(root(), kvc, false);
  for (int i = 1; i <= 60; ++i) {
    const QString name = kNames[int(seq.next(uint32_t(kNames.size())))] + "상사";
    // Every fifth company shares the number of the one before, under
    // another name: the tag's order is not the record order.
    const QString land = i % 5 == 0 ? out.needles.last() : "031" + seq.digits(7);
    addRecord(kvc, {{{"KVM05", xPadLeft("C" + QString::number(i), 10)}, {"KVM01", name}, {"KVM65", name + land}}});
    out.needles << land;
    ring(land);
    ++out.companies;
  }
  for (const QString& n : out.needles) needles.insert(n);
  for (int i = 0; i < 40; ++i) needles.insert("0" + seq.digits(9));  // nobody's
  needles.insert("010-1234-5678");
  needles.insert(QString());
  out.needles = QStringList(needles.begin(), needles.end());
  out.needles.sort();
  return out;
}

bool sameCaller(const TCallerData& a, const TCallerData& b) {
  return a.CustNo == b.CustNo && a.Name == b.Name && a.Addr1 == b.Addr1 && a.Addr2 == b.Addr2 && a.Info == b.Info &&
         a.Kind == b.Kind;
}

TEST(CallerDigitIndex, AnswersAsTheContainmentScanOverAGeneratedRoot) {
  const DigitRoot made = makeDigitRoot();
  CallerLookup indexed(root());
  CallerLookup scanning(root());
  scanning.setDigitIndex(false);
  indexed.refreshDigitIndex();
  int found = 0, companies = 0, answered = 0;
  for (bool ddd : {true, false}) {
    for (bool curGo : {true, false}) {
      indexed.setOptions(ddd, curGo);
      scanning.setOptions(ddd, curGo);
      for (const QString& n : made.needles) {
        SCOPED_TRACE((n + (ddd ? " DDDNO" : "") + (curGo ? " CurGo" : "")).toStdString());
        const int before = indexed.digitAnswers();
        const TCallerData want = scanning.lookup(n);
        const TCallerData got = indexed.lookup(n);
        EXPECT_TRUE(sameCaller(got, want)) << got.CustNo.toStdString() << " against " << want.CustNo.toStdString();
        if (CallerDigitIndex::answers(n.toStdString())) {
          EXPECT_GT(indexed.digitAnswers(), before);
          ++answered;
        }
        found += want.CustNo.isEmpty() ? 0 : 1;
        companies += want.Kind == QLatin1String("C") ? 1 : 0;
      }
    }
  }
  // The table covers matches of both masters and numbers nobody holds.
  EXPECT_GT(found, 1000);
  EXPECT_GT(companies, 100);
  EXPECT_GT(answered, 1000);
  EXPECT_EQ(scanning.digitAnswers(), 0);
  // Nothing changed: the indexes made at the start answered every ring.
  EXPECT_EQ(indexed.digitBuilds(), 2);
  EXPECT_EQ(xbase::visibleCount(indexed.customers().table()), uint32_t(made.customers - made.customers / 13));
}

// Another PC's writes between two rings: a changed number, a new customer,
// a deleted one. The next ring sees each of them.
TEST(CallerDigitIndex, ChangesOfAnotherWriterAreSeenAtTheNextRing) {
  prepareRoot();
  {
    xDataSet dqm;
    OpenDQMTable(root(), dqm, false);
    addRecord(dqm, {{{"KVM05", "         1"}, {"KVM01", "첫손님"}, {"KVM65", "첫손님0212345678,01011112222"}}});
    addRecord(dqm, {{{"KVM05", "         2"}, {"KVM01", "둘손님"}, {"KVM65", "둘손님0312223333"}}});
  }
  CallerLookup lookup(root());
  lookup.setOptions(true, true);
  lookup.refreshDigitIndex();
  EXPECT_EQ(lookup.lookup("01011112222").CustNo.trimmed(), "1");

  xDataSet other;  // the other PC's handle on the same file
  OpenDQMTable(root(), other, false);
  other.setOrder(0);
  xbase::Table& t = other.table();
  struct Step {
    const char* what;
    std::function<void()> write;
    const char* number;
    const char* custNo;
    bool wrote = true;
  } steps[] = {
      {"number changed",
       [&] {
         t.goTo(2);
         xLockedWrite(t, [&] { other.setFieldText("KVM65", "둘손님0319998888"); });
       },
       "0319998888", "2"},
      {"the old number is gone", [] {}, "0312223333", "", false},
      {"new customer",
       [&] {
         addRecord(other, {{{"KVM05", "         3"}, {"KVM01", "새손님"}, {"KVM65", "새손님01077776666"}}});
       },
       "01077776666", "3"},
      {"deleted customer",
       [&] {
         t.goTo(1);
         xLockedWrite(t, [&] { t.deleteRecord(); });
       },
       "01011112222", ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.write();
    const QString want = QString::fromLatin1(s.number), custNo = QString::fromLatin1(s.custNo);
    // Right at the ring after the write: the index is old, the search texts
    // answer, and nothing is made at the ring.
    int answers = lookup.digitAnswers(), made = lookup.digitBuilds();
    EXPECT_EQ(lookup.lookup(want).CustNo.trimmed(), custNo);
    EXPECT_EQ(lookup.digitBuilds(), made);
    // Once it is made anew (once per write), the index answers the same.
    lookup.refreshDigitIndex();
    EXPECT_EQ(lookup.digitBuilds(), made + (s.wrote ? 1 : 0));
    answers = lookup.digitAnswers();
    EXPECT_EQ(lookup.lookup(want).CustNo.trimmed(), custNo);
    EXPECT_GT(lookup.digitAnswers(), answers);
  }
  const int made = lookup.digitBuilds();
  lookup.refreshDigitIndex();
  EXPECT_EQ(lookup.digitBuilds(), made);
}

// A ring while the index is being made: the ring is answered from the
// search texts at once, whatever the making takes; the index made is taken
// up afterwards and answers the next ring.
TEST(CallerDigitIndex, ARingNeverWaitsForTheIndex) {
  prepareRoot();
  {
    xDataSet dqm;
    OpenDQMTable(root(), dqm, false);
    addRecord(dqm, {{{"KVM05", "         1"}, {"KVM01", "첫손님"}, {"KVM65", "첫손님0212345678"}}});
  }
  // The making waits at the gate until the test opens it (or a minute has
  // passed, so that a ring that waits for the making fails the test
  // instead of hanging it).
  std::promise<void> gate, reached;
  std::shared_future<void> opened = gate.get_future().share();
  std::atomic<int> held{0};
  CallerLookup lookup(root());
  lookup.setOptions(true, true);
  lookup.refreshDigitIndex();
  lookup.setDigitBuildHook([opened, &held, &reached] {
    if (++held == 1) reached.set_value();
    opened.wait_for(std::chrono::minutes(1));
  });
  {
    xDataSet other;
    OpenDQMTable(root(), other, false);
    addRecord(other, {{{"KVM05", "         2"}, {"KVM01", "새손님"}, {"KVM65", "새손님01077776666"}}});
  }
  const int answers = lookup.digitAnswers(), made = lookup.digitBuilds();
  const struct {
    const char* number;
    const char* custNo;
  } rings[] = {{"01077776666", "2"}, {"0212345678", "1"}, {"0319990000", ""}};
  for (const auto& ring : rings) {
    SCOPED_TRACE(ring.number);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(lookup.lookup(QString::fromLatin1(ring.number)).CustNo.trimmed(), QString::fromLatin1(ring.custNo));
    // Against the gate's minute, not a speed: a ring that waited for the
    // making would have taken the whole minute.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
  }
  lookup.pollDigitIndex();  // a poll while it is made does not wait either
  ASSERT_EQ(reached.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
  // Only the companies' index, which nothing changed, answered: the short
  // number of the unknown caller.
  EXPECT_EQ(lookup.digitAnswers(), answers + 1);
  EXPECT_EQ(lookup.digitBuilds(), made);
  EXPECT_EQ(held.load(), 1);  // one making for all the rings
  gate.set_value();
  lookup.refreshDigitIndex();
  EXPECT_EQ(lookup.digitBuilds(), made + 1);
  EXPECT_EQ(lookup.lookup(QStringLiteral("01077776666")).CustNo.trimmed(), "2");
  EXPECT_GT(lookup.digitAnswers(), answers);
}

TEST(CallerDigitIndex, CandidatesHoldEveryRecordWithTheDigits) {
  prepareRoot();
  xDataSet dqm;
  OpenDQMTable(root(), dqm, false);
  for (const char* text : {"가0212345678", "123456", "12345", "x1234567y", "9123456,0", "12-3456"})
    addRecord(dqm, {{{"KVM65", QString::fromUtf8(text)}}});
  const auto index = CallerDigitIndex::build(dqm.table(), dqm.table().fieldIndex("KVM65"));
  EXPECT_EQ(index->records(), 6u);
  EXPECT_EQ(index->counter(), dqm.table().changeCounter());
  EXPECT_EQ(index->candidates("123456"), (std::vector<uint32_t>{1, 2, 4, 5}));
  EXPECT_EQ(index->candidates("1234567"), (std::vector<uint32_t>{1, 4}));
  EXPECT_EQ(index->candidates("0212345678"), (std::vector<uint32_t>{1}));
  EXPECT_TRUE(index->candidates("999999").empty());
  EXPECT_TRUE(CallerDigitIndex::answers("123456"));
  for (const char* no : {"12345", "", "12-3456", "1234567 ", "０１２３４５"})
    EXPECT_FALSE(CallerDigitIndex::answers(no));
}

}  // namespace
