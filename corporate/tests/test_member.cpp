// Company employees: the personal-number proposal, registration into
// KVM.DBF and its search texts, "안함", the refusal of a number another
// individual holds, two PCs registering at once, and the screen's keys.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <set>

#include "LedgerTestSupport.h"
#include "testsupport/TestHome.h"
#include "tables/xUniqueKeys.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "side/uKVCorpMember.h"
#include "grids/uSearchGrid.h"
#include "widgets/xEdit.h"
#include "testsupport/TestPaths.h"

using corptest::no;

namespace {

// The telephone mixes a hyphen with a space and the fax has two hyphens, so the search text of a
// registered employee can show that both separators are dropped.
CorpMemberCompany company() {
  CorpMemberCompany c;
  c.number = no(12);
  c.name = "가나상사";
  c.zip = "100-100";
  c.address = "서울 중구";
  c.detail = "세종대로 1";
  c.tel = "02-123 4567";
  c.fax = "02-123-4568";
  return c;
}

// The number is handed over as typed, for example "1", and the registry aligns it to ten
// characters itself. The choice "등록" asks for a row in KVM.DBF beside the employee row, "안함" for
// the employee row alone.
CorpMemberEntry member(const QString& number, const QString& name, const QString& choice = "등록") {
  CorpMemberEntry e;
  e.number = number;
  e.dept = "영업부";
  e.position = "과장";
  e.name = name;
  e.choice = choice;
  return e;
}

class MemberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ledgertest::createLedgerTables();
    OpenKVM(xServerPath(), kvm, false);
    OpenKVCMEM(xServerPath(), kvcmem, true);
  }
  // The live KVM.DBF row of a number (false when none).
  bool individual(const QString& number) {
    // Stored numbers are right-aligned in ten characters, so the argument is padded before it is
    // looked up. The seek runs only when a live row exists, and it leaves kvm on that row: a test
    // may read its fields straight after a true result.
    kvm.setOrderByName("KVM05");
    return xLiveKeyExists(kvm, "KVM05", xPadLeft(number, 10)) && kvm.seek(xPadLeft(number, 10));
  }
  xDataSet kvm, kvcmem;
  // Collects the texts of message boxes and answers their questions, so no test stops at a dialog.
  ftest::RecordingMessages messages;
  // The registration date comes from this clock, which is why KVM07 and the start of KVM65 can be
  // compared with the literal 2024.05.10.
  xFixedClock clock{QDateTime(QDate(2024, 5, 10), QTime(9, 0))};
};

TEST_F(MemberTest, ProposalsFollowTheHighestNumber) {
  CorpMemberRegistry reg(kvm, kvcmem);
  // With no rows the last number is a right-aligned zero, not an empty text, and the proposal is
  // that plus one.
  EXPECT_EQ(reg.LastNumber(), "         0");
  EXPECT_EQ(reg.ProposeMemberNumber(), "         1");
  // Leading zeros belong to the number's form: after 0099 the proposal is 0100 with four digits,
  // not a bare 100.
  ftest::appendRow(kvm, {{"KVM05", "      0099"}, {"KVM01", "기존"}});
  EXPECT_EQ(reg.LastNumber(), "      0099");
  EXPECT_EQ(reg.ProposeMemberNumber(), "      0100");
  // A deleted highest number is not handed out again.
  ftest::appendRow(kvm, {{"KVM05", "      0150"}}, true);
  EXPECT_EQ(reg.ProposeMemberNumber(), "      0151");
  // The blanks on both sides go first, then the number is padded on the left: " 42 " becomes eight
  // blanks and 42.
  EXPECT_EQ(CorpMemberRegistry::AlignNumber(" 42 "), "        42");
}

TEST_F(MemberTest, RegistrationWritesTheIndividualWithItsSearchTexts) {
  CorpMemberRegistry reg(kvm, kvcmem);
  // The last argument tells a new employee (true) from a change of an existing one (false). Only
  // as a new one is the number checked against the individuals already there.
  ASSERT_EQ(reg.RegisterCorpMember(member("1", "홍길동"), company(), true), CorpMemberResult::Saved);
  ASSERT_TRUE(individual("1"));
  EXPECT_EQ(kvm.fieldText("KVM05"), "         1");
  EXPECT_EQ(kvm.fieldText("KVM07"), "2024.05.10");
  EXPECT_EQ(kvm.fieldText("KVM01"), "홍길동");
  EXPECT_EQ(kvm.fieldText("KVM24"), "가나상사");
  EXPECT_EQ(kvm.fieldText("KVM25"), "영업부");
  EXPECT_EQ(kvm.fieldText("KVM26"), "과장");
  EXPECT_EQ(kvm.fieldText("KVM22"), "서울 중구");
  // Neither helper supplies this value, so the registration fills it in by itself.
  EXPECT_EQ(kvm.fieldText("KVM39"), "1");
  // Date, name and company run together, then come eight telephone fields joined by seven commas.
  // An empty field keeps its comma, so the telephone stands first, the fax seventh, and six commas
  // lie between them.
  EXPECT_EQ(kvm.fieldText("KVM65"), "2024.05.10홍길동가나상사021234567,,,,,,021234568,");
  // Address and detail are joined with their inner blanks removed.
  EXPECT_EQ(kvm.fieldText("KVM66"), "서울중구세종대로1");
  kvcmem.table().goTop();
  EXPECT_EQ(kvcmem.fieldText("KVCMEM01"), "         1");
  EXPECT_EQ(kvcmem.fieldText("KVCMEM05"), "등록");
  // The employee row carries the company's number, which ties it to company 12.
  EXPECT_EQ(kvcmem.fieldText("KVCMEM06"), no(12));
}

TEST_F(MemberTest, SearchTextsAreCutAtTheFieldWidthsBetweenCharacters) {
  // 9 + 20 + 22 + 30 + 10 bytes, then eight fields of 14 bytes and seven
  // commas: byte 160 falls inside the fifth telephone's third character.
  ftest::FieldTexts fields = {{"KVM05", "         5"},
                              {"KVM07", "2024.5.10"},
                              {"KVM01", QString(10, QChar(0xAC00))},
                              {"KVM02", QString(11, QChar(0xB2E4))},
                              {"KVM24", QString(15, QChar(0xB098))},
                              {"KVM04", QString(5, QChar(0xB9C8))},
                              {"KVM22", QString(20, QChar(0xB77C))},
                              {"KVM23", QString(25, QChar(0xB9C8))},
                              {"KVM33", QString(25, QChar(0xBC14))}};
  // Each value is seven Korean characters of two bytes, 14 bytes in all, so the cut lands well
  // inside the list of telephones.
  for (const char* tel : {"KVM27", "KVM29", "KVM34", "KVM36", "KVM12", "KVM13", "KVM28", "KVM35"})
    fields.push_back({tel, QString(7, QChar(0xC0AC))});
  ftest::appendRow(kvm, fields);
  // The search texts are built from the row the table stands on, so the appended row must be the
  // current one.
  kvm.table().goBottom();
  const QString s65 = CorpMemberRegistry::SearchText65(kvm);
  const QString s66 = CorpMemberRegistry::SearchText66(kvm);
  // Lengths are counted in bytes. The leading texts take 91 and four telephones with their commas
  // 60, which makes 151; four more characters reach 159, and the next would need bytes 160 and
  // 161, so it is dropped whole.
  EXPECT_EQ(xStrLength(s65), 159);
  EXPECT_TRUE(s65.endsWith(QString(2, QChar(0xC0AC))));
  // The three address fields give 40 + 50 + 50 = 140 bytes. The cut at 100 falls between two
  // characters here, so the full width is used.
  EXPECT_EQ(xStrLength(s66), 100);
}

TEST_F(MemberTest, AChangeOfAnExistingNumberUpdatesThatRowAndKeepsItsDate) {
  ftest::appendRow(kvm, {{"KVM05", "         3"}, {"KVM07", "2020.01.01"}, {"KVM01", "옛이름"}});
  ftest::appendRow(kvcmem,
                   {{"KVCMEM01", "         3"}, {"KVCMEM04", "옛이름"}, {"KVCMEM05", "등록"}, {"KVCMEM06", no(12)}});
  kvcmem.table().goTop();
  CorpMemberRegistry reg(kvm, kvcmem);
  ASSERT_EQ(reg.RegisterCorpMember(member("3", "새이름"), company(), false), CorpMemberResult::Saved);
  // A count of one shows that the existing row was found and changed; a second row for number 3
  // would make it two.
  EXPECT_EQ(kvm.table().recCount(), 1u);
  ASSERT_TRUE(individual("3"));
  // The clock says 2024.05.10, so the old date can only be there because a change leaves KVM07
  // alone.
  EXPECT_EQ(kvm.fieldText("KVM07"), "2020.01.01");
  EXPECT_EQ(kvm.fieldText("KVM01"), "새이름");
  EXPECT_EQ(kvm.fieldText("KVM24"), "가나상사");
  EXPECT_EQ(kvcmem.table().recCount(), 1u);
  EXPECT_EQ(kvcmem.fieldText("KVCMEM04"), "새이름");
}

TEST_F(MemberTest, NewNumbersHeldByAnotherIndividualOrBlankAreRefused) {
  ftest::appendRow(kvm, {{"KVM05", "         4"}, {"KVM01", "다른사람"}});
  CorpMemberRegistry reg(kvm, kvcmem);
  // The number is typed as "4" but stored with nine blanks before it, so the comparison has to use
  // the aligned form.
  EXPECT_EQ(reg.RegisterCorpMember(member("4", "홍길동"), company(), true), CorpMemberResult::DuplicateNumber);
  // Blanks alone count as no number.
  EXPECT_EQ(reg.RegisterCorpMember(member("  ", "홍길동"), company(), true), CorpMemberResult::BlankNumber);
  QString refused;
  // The name is an emoji, which code page 949 cannot hold. Number 6 is free, so the text is the
  // only reason for the refusal.
  EXPECT_EQ(reg.RegisterCorpMember(member("6", QString::fromUtf8("\xF0\x9F\x98\x80")), company(), true, &refused),
            CorpMemberResult::RefusedText);
  // After three refusals the other individual's row is still the only one, and below no employee
  // row exists either: a refusal must not leave half of a registration behind.
  EXPECT_EQ(kvm.table().recCount(), 1u);
  ASSERT_TRUE(individual("4"));
  EXPECT_EQ(kvm.fieldText("KVM01"), "다른사람");
  EXPECT_EQ(kvcmem.table().recCount(), 0u);
  // The lock is free again afterwards.
  xAppendLock lock(kvm.table());
}

TEST_F(MemberTest, SwitchingARegisteredEmployeeToNoDeletesTheIndividual) {
  CorpMemberRegistry reg(kvm, kvcmem);
  ASSERT_EQ(reg.RegisterCorpMember(member("8", "홍길동"), company(), true), CorpMemberResult::Saved);
  ASSERT_EQ(reg.RegisterCorpMember(member("8", "홍길동", "안함"), company(), false), CorpMemberResult::Saved);
  // The helper looks for live rows only, so a deleted row counts as gone.
  EXPECT_FALSE(individual("8"));
  kvcmem.table().goTop();
  // The employee row outlives the individual and keeps its number; only the choice changes.
  EXPECT_EQ(kvcmem.fieldText("KVCMEM01"), "         8");
  EXPECT_EQ(kvcmem.fieldText("KVCMEM05"), "안함");
  // A new employee without registration writes nothing into KVM.DBF.
  ASSERT_EQ(reg.RegisterCorpMember(member("", "김안함", "안함"), company(), true), CorpMemberResult::Saved);
  EXPECT_EQ(kvcmem.table().recCount(), 2u);
  // The one row is the deleted individual of number 8, which the record count still includes.
  EXPECT_EQ(kvm.table().recCount(), 1u);
}

TEST_F(MemberTest, TwoProcessesRegisterTwoHundredDistinctNumbers) {
  // The fixture lets go of its own tables before the two other processes work on them.
  kvm.close();
  kvcmem.close();
  QProcess a, b;
  for (QProcess* p : {&a, &b}) p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Both processes are started before either is waited for; that makes their registrations
  // overlap. Each is asked for 100.
  a.start(QString(CORPORATE_SIDE_PEER), {"member", "100", "12", "A"});
  b.start(QString(CORPORATE_SIDE_PEER), {"member", "100", "13", "B"});
  ASSERT_TRUE(a.waitForFinished(120000));
  ASSERT_TRUE(b.waitForFinished(120000));
  EXPECT_EQ(a.exitCode(), 0);
  EXPECT_EQ(b.exitCode(), 0);
  OpenKVM(xServerPath(), kvm, false);
  std::set<QString> numbers;
  int live = 0;
  // Rows are walked in record order, not through an index, so a row missing from an index would
  // still be counted.
  kvm.setOrder(0);
  for (kvm.table().goTop(); !kvm.table().eof(); kvm.table().skip(1)) {
    ++live;
    numbers.insert(kvm.fieldText("KVM05"));
  }
  EXPECT_EQ(live, 200);
  // The row count alone would not notice a number given out twice: 200 rows would remain, but the
  // set would hold fewer than 200 numbers.
  EXPECT_EQ(numbers.size(), 200u);
}

// ---- the screen ------------------------------------------------------------------

class MemberScreenTest : public MemberTest {
 protected:
  void SetUp() override {
    MemberTest::SetUp();
    // The base class creates the tables and opens them; they are closed again because the form
    // opens its own.
    kvm.close();
    kvcmem.close();
  }
  void open(TFormKVCorpMember& f) {
    // The company is set before the form is shown, so it is there when the form fills itself.
    f.Company = company();
    f.show();
    QApplication::processEvents();
  }
};

TEST_F(MemberScreenTest, NewRegisteredEmployeeGetsTheProposalAndSaves) {
  TFormKVCorpMember f;
  open(f);
  EXPECT_EQ(f.modeCaption(), "자료조회");
  // Browsing: the grid and the exit on, save and cancel off, the entry off.
  EXPECT_TRUE(f.DBGrid1->isEnabled());
  EXPECT_TRUE(f.BitBtnExit->isEnabled());
  EXPECT_FALSE(f.BitBtnSave->isEnabled());
  EXPECT_FALSE(f.BitBtnCancel->isEnabled());
  EXPECT_FALSE(f.GroupBoxEntry->isEnabled());
  QTest::keyClick(&f, Qt::Key_F2);
  EXPECT_EQ(f.modeCaption(), "신규입력");
  // An entry: the other way round, and the fields typed into.
  EXPECT_FALSE(f.DBGrid1->isEnabled());
  for (QPushButton* b : {f.BitBtnNew, f.BitBtnRep, f.BitBtnDel, f.BitBtnExit}) EXPECT_FALSE(b->isEnabled());
  EXPECT_TRUE(f.BitBtnSave->isEnabled());
  EXPECT_TRUE(f.BitBtnCancel->isEnabled());
  EXPECT_TRUE(f.GroupBoxEntry->isEnabled());
  for (TxEdit* e : {f.EditNo, f.EditDept, f.EditPosition, f.EditName}) EXPECT_FALSE(e->isReadOnly());
  EXPECT_EQ(f.EditNo->text(), "         1");
  // The label shows the highest number in use, the field above the proposal, so on an empty table
  // they read 0 and 1.
  EXPECT_EQ(f.LabelLastNo->text(), "         0");
  f.EditName->setText("홍길동");
  f.EditDept->setText("영업부");
  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_EQ(f.modeCaption(), "자료조회");
  // The choice was left at its preset value, and one save wrote both an employee and an
  // individual.
  EXPECT_EQ(f.members().table().recCount(), 1u);
  EXPECT_EQ(f.individuals().table().recCount(), 1u);
  // "안함" on a new employee empties the number; "등록" again proposes.
  QTest::keyClick(&f, Qt::Key_F2);
  f.ComboChoice->setEditText("안함");
  EXPECT_TRUE(f.EditNo->text().isEmpty());
  f.ComboChoice->setEditText("등록");
  EXPECT_EQ(f.EditNo->text(), "         2");
  // With "등록" chosen an empty number stops the save, and the form stays in entry mode until Esc.
  f.EditNo->clear();
  QTest::keyClick(&f, Qt::Key_F12);
  ASSERT_FALSE(messages.messages.isEmpty());
  EXPECT_EQ(messages.messages.last(), "관리번호는 공백이서는 안됩니다");
  EXPECT_EQ(f.modeCaption(), "신규입력");
  QTest::keyClick(&f, Qt::Key_Escape);
  EXPECT_EQ(f.modeCaption(), "자료조회");
  f.close();
}

TEST_F(MemberScreenTest, ChangeToNoKeepsTheNumberAndDeletesTheIndividual) {
  {
    TFormKVCorpMember f;
    open(f);
    QTest::keyClick(&f, Qt::Key_F2);
    f.EditName->setText("홍길동");
    QTest::keyClick(&f, Qt::Key_F12);
    QTest::keyClick(&f, Qt::Key_F3);
    EXPECT_EQ(f.modeCaption(), "자료수정");
    // The number is locked during a change, so "안함" leaves it in place, whereas in a new entry the
    // same choice empties it.
    EXPECT_FALSE(f.EditNo->isEnabled());
    f.ComboChoice->setEditText("안함");
    EXPECT_EQ(f.EditNo->text(), "         1");
    QTest::keyClick(&f, Qt::Key_F12);
    f.close();
  }
  OpenKVM(xServerPath(), kvm, false);
  EXPECT_FALSE(individual("1"));
  OpenKVCMEM(xServerPath(), kvcmem, false);
  kvcmem.table().goTop();
  EXPECT_EQ(kvcmem.fieldText("KVCMEM01"), "         1");
  EXPECT_EQ(kvcmem.fieldText("KVCMEM05"), "안함");
}

TEST_F(MemberScreenTest, ADuplicateNumberIsRefusedWithTheFocusOnTheNumber) {
  {
    OpenKVM(xServerPath(), kvm, false);
    ftest::appendRow(kvm, {{"KVM05", "         9"}, {"KVM01", "남"}});
    kvm.close();
  }
  TFormKVCorpMember f;
  open(f);
  f.activateWindow();
  QTest::keyClick(&f, Qt::Key_F2);
  // Typed without padding, it must still meet the stored number with its nine leading blanks.
  f.EditNo->setText("9");
  f.EditName->setText("홍길동");
  QTest::keyClick(&f, Qt::Key_F12);
  ASSERT_FALSE(messages.messages.isEmpty());
  EXPECT_EQ(messages.messages.last(), "관리번호는\r중복되어서는 안됩니다.!");
  EXPECT_EQ(f.modeCaption(), "신규입력");
  EXPECT_EQ(f.members().table().recCount(), 0u);
  f.close();
}

}  // namespace

// An employee being changed is deleted or changed by another PC before
// F12: told in Korean, naming the employee; refused, neither the employee
// nor the individual is written (both tables byte for byte as the other PC
// left them) and the entry keeps what was typed; agreed, the change is
// written over the other PC's.
TEST_F(MemberScreenTest, AnEmployeeDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  // One row per case: what the other PC does to the employee, the answers to the questions in
  // order, how the first text must begin, and whether the save is expected to be refused.
  const struct {
    const char* name;
    QStringList peer;
    std::deque<bool> answers;
    const char* told;
    bool refused;
  } cases[] = {
      {"deleted", {"delete"}, {false}, "다른 컴퓨터에서 삭제된 직원 홍길동", true},
      {"changed, kept", {"KVCMEM03", "과장"}, {false, false}, "다른 컴퓨터에서 바뀐 직원 홍길동입니다 (직책명)", true},
      {"changed, written over", {"KVCMEM03", "과장"}, {true}, "다른 컴퓨터에서 바뀐 직원 홍길동입니다 (직책명)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from new tables: the data files and whatever else shares their base name
    // are removed, then the setup creates them again.
    for (const QString& f : QDir(xServerPath()).entryList({"KVCMEM.*", "KVM.*"}, QDir::Files))
      QFile::remove(xServerPath() + "/" + f);
    MemberTest::SetUp();
    kvm.close();
    kvcmem.close();
    TFormKVCorpMember f;
    open(f);
    QTest::keyClick(&f, Qt::Key_F2);
    f.EditName->setText("홍길동");
    QTest::keyClick(&f, Qt::Key_F12);
    ASSERT_EQ(f.modeCaption(), "자료조회");
    QTest::keyClick(&f, Qt::Key_F3);
    ASSERT_EQ(f.modeCaption(), "자료수정");
    f.EditDept->setText("총무부");
    // The other PC writes after F3 and the typing, so the form is still holding the row as it was
    // before.
    corptest::rowElsewhere("KVCMEM.DBF", 1, c.peer);
    // Read after the other PC's write, so a later difference can only come from the form.
    const QByteArray members = ftest::readFile(xServerPath() + "/KVCMEM.DBF");
    const QByteArray individuals = ftest::readFile(xServerPath() + "/KVM.DBF");
    messages.texts.clear();
    messages.answers = c.answers;
    QTest::keyClick(&f, Qt::Key_F12);
    ASSERT_FALSE(messages.texts.isEmpty());
    // Only the start of the text is compared. For a changed row it names the field in brackets,
    // here the position written to KVCMEM03.
    EXPECT_TRUE(messages.texts.first().startsWith(QString::fromUtf8(c.told))) << messages.texts.first().toStdString();
    if (c.refused) {
      EXPECT_EQ(f.modeCaption(), "자료수정");
      EXPECT_EQ(f.EditDept->text(), "총무부");
      EXPECT_EQ(ftest::readFile(xServerPath() + "/KVCMEM.DBF"), members);
      EXPECT_EQ(ftest::readFile(xServerPath() + "/KVM.DBF"), individuals);
    } else {
      EXPECT_EQ(f.modeCaption(), "자료조회");
      // Record 1 is the row the other PC changed, and it now holds the department typed here.
      f.members().table().goTo(1);
      EXPECT_EQ(f.members().fieldText("KVCMEM02").trimmed(), "총무부");
    }
    f.close();
  }
}
