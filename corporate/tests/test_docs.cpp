// Related persons and document files of a company.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QUrl>
#include <deque>

#include "CorporateTestSupport.h"
#include "side/DocFiles.h"
#include "testsupport/TestHome.h"
#include "settings/xIniFile.h"
#include "shell/xHandOff.h"
#include "text/xClock.h"
#include "company/uCorpMain.h"
#include "side/uKVDoc.h"
#include "side/uKVRelMain.h"
#include "grids/uSearchGrid.h"
#include "widgets/xEdit.h"
#include "testsupport/TestPaths.h"

using corptest::addCompany;
using corptest::no;

namespace {

QString home() { return QString::fromStdString(odtest::home()); }

// Fixture for the related-person screen. Four KVREL rows sit under three owner keys: two for
// company 7, one for 12 and one for 17, so a test can tell the owner's rows from its neighbours'.
// The key here is the padded number followed by "C"; the document tests put the "C" in front.
class RelTest : public ::testing::Test {
 protected:
  // Besides the run before each test, the last RelTest calls this itself for each of its cases
  // after removing the KVREL files, so it has to build everything from nothing each time.
  void SetUp() override {
    corptest::createTables();
    xDataSet rel;
    OpenKVREL(xServerPath(), rel, false);
    ftest::appendRow(rel, {{"KVREL01", no(7) + "C"}, {"KVREL03", "칠번가족"}, {"KVREL04", "아들"}});
    ftest::appendRow(rel, {{"KVREL01", no(7) + "C"}, {"KVREL03", "칠번지인"}, {"KVREL04", "소개"}});
    ftest::appendRow(rel, {{"KVREL01", no(12) + "C"}, {"KVREL03", "십이번"}});
    ftest::appendRow(rel, {{"KVREL01", no(17) + "C"}, {"KVREL03", "십칠번"}});
  }
  // Walks the form's own table, so it sees just the rows that the screen's selection leaves
  // visible. The walk moves the current record, which is why the position is remembered and put
  // back; otherwise the keys sent afterwards would act on another row.
  static QStringList names(TFormKVRelMain& d) {
    QStringList out;
    xbase::Table& t = d.table().table();
    const uint32_t keep = t.recNo();
    for (t.goTop(); !t.eof(); t.skip(1)) out << d.table().fieldText("KVREL03");
    t.goTo(keep);
    return out;
  }
  ftest::RecordingMessages messages;
};

// The work is registered before exec(), because exec() does not return until the dialog closes.
// The final Escape is what closes it; without it the test would hang there.
TEST_F(RelTest, OwnerRowsOnlyNewPersonGetsTodayAndMobile) {
  // Fixes today at 2 May 2025, so the date a new person receives can be compared as the literal
  // "2025.05.02".
  xFixedClock clock(QDateTime(QDate(2025, 5, 2), QTime(9, 0)));
  TFormKVRelMain d;
  d.RelOwnerKey = no(7) + "C";
  QStringList seen;
  ftest::whenModal<TFormKVRelMain>([&](TFormKVRelMain* r) {
    // Taken before F2, so it holds the stored rows without the one about to be added. It is
    // compared after exec() has returned.
    seen = names(*r);
    EXPECT_EQ(r->modeCaption(), "자료조회");
    EXPECT_EQ(r->LabelCount->text(), "2");
    QTest::keyClick(r, Qt::Key_F2);
    EXPECT_EQ(r->modeCaption(), "신규입력");
    EXPECT_EQ(r->edit("KVREL02")->text(), "2025.05.02");
    // Just the first two characters are compared, since the masked field may show more than the
    // prefix the new entry starts with.
    EXPECT_EQ(r->edit("KVREL12")->text().left(2), "01");
    r->edit("KVREL03")->setText("새관계인");
    QTest::keyClick(r, Qt::Key_F12);
    EXPECT_EQ(r->modeCaption(), "자료조회");
    EXPECT_EQ(r->LabelCount->text(), "3");
    const QString dir = QString::fromStdString(odtest::artefactDir());
    QDir().mkpath(dir);
    // Lets pending paint events run before the window is grabbed for the picture.
    QTest::qWait(30);
    EXPECT_TRUE(r->grab().save(dir + "/corporate-related-persons.png"));
    QTest::keyClick(r, Qt::Key_Escape);
  });
  d.exec();
  EXPECT_EQ(seen, QStringList({"칠번가족", "칠번지인"}));
  xDataSet rel;
  OpenKVREL(xServerPath(), rel, false);
  // Two fixture rows plus the new one make 3, which also shows that the new person was stored
  // under the owner key given to the form.
  EXPECT_EQ(corptest::countRows(rel, "KVREL01", no(7) + "C"), 3);
  EXPECT_EQ(corptest::countRows(rel, "KVREL12", "01"), 1);  // the emptied mask is not stored
  // Company 17's row is neither listed above nor touched by the save.
  EXPECT_EQ(corptest::countRows(rel, "KVREL01", no(17) + "C"), 1);
}

TEST_F(RelTest, DeleteWithoutRowsSaysSoAndWithARowAsksByName) {
  {
    TFormKVRelMain d;
    // Company 3 has no KVREL row in the fixture, so F4 finds nothing to delete and has to answer
    // with a message instead of a question.
    d.RelOwnerKey = no(3) + "C";
    ftest::whenModal<TFormKVRelMain>([](TFormKVRelMain* r) {
      QTest::keyClick(r, Qt::Key_F4);
      r->reject();
    });
    d.exec();
    EXPECT_EQ(messages.messages, QStringList({"삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."}));
  }
  TFormKVRelMain d;
  d.RelOwnerKey = no(12) + "C";
  ftest::whenModal<TFormKVRelMain>([](TFormKVRelMain* r) {
    QTest::keyClick(r, Qt::Key_F4);
    // No answer was queued in the recorder, and the count still falls from 1 to 0: an unscripted
    // question counts as agreed here. Tests that need a refusal must queue false.
    EXPECT_EQ(r->LabelCount->text(), "0");
    r->reject();
  });
  d.exec();
  // An ASSERT and not an EXPECT, because first() on an empty list would crash the run.
  ASSERT_EQ(messages.questions.size(), 1);
  EXPECT_EQ(messages.questions.first(), "십이번 \r\r 확실히 삭제하겠습니까 ?");
}

// Fixture for the document screen. Files that would be opened are collected in `opened` instead of
// being launched, and messages are recorded, so a test can check both what was opened and what was
// refused.
class DocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corptest::createTables();
    // Returning true reports a successful opening, so the code under test shows no failure message
    // for a file that was merely noted.
    xSetUrlOpener([this](const QUrl& url) {
      opened << url.toLocalFile();
      return true;
    });
  }
  // The opener captures this fixture. Left installed, it would point at a destroyed object as soon
  // as the next test opened something.
  void TearDown() override { xSetUrlOpener({}); }
  // Writes a file to attach in the home's temp folder, apart from the document folder, so that
  // attaching it requires a copy.
  QString source(const QString& name, const QByteArray& bytes = "data") {
    const QString path = home() + "/temp/" + name;
    ftest::writeFile(path, bytes);
    return path;
  }
  // Runs the document screen of company 7 named `owner` with `work`.
  void runDoc(const QString& owner, std::function<void(TFormKVDoc&)> work) {
    TFormKVDoc d;
    // "C" comes first and the padded number second, the reverse of RelOwnerKey. A key built the
    // other way round would find no row.
    d.DocOwnerKey = "C" + no(7);
    d.DocOwnerName = owner;
    ftest::whenModal<TFormKVDoc>([work](TFormKVDoc* doc) {
      work(*doc);
      // The work may have closed the screen itself, as the save test does with F12. If it is still
      // open it must be closed here, or exec() would not return.
      if (doc->isVisible()) doc->reject();
    });
    d.exec();
  }
  QStringList opened;
  ftest::RecordingMessages messages;
};

// The prefix is the company name without blanks and without characters that file names cannot
// hold, plus an underscore: "A/B 상사" loses the slash and the blank and becomes "AB상사_".
TEST_F(DocTest, NamesAndFolder) {
  EXPECT_EQ(xDocPrefix("A/B 상사"), "AB상사_");
  EXPECT_EQ(xDocPrefix("a\\b:c*d?e\"f<g>h|i j"), "abcdefghij_");
  EXPECT_EQ(xDocStoredName("AB상사_", "/tmp/x/contract.hwp"), "AB상사_contract.hwp");
  // The file already carries the prefix, though in lower case. The comparison ignores case and the
  // result takes the prefix as given, so it is neither doubled nor left in the old spelling.
  EXPECT_EQ(xDocStoredName("AB상사_", "/d/DOCRUN/ab상사_contract.hwp"), "AB상사_contract.hwp");
  // The description ends at the first dot, not the last: "contract.v2.hwp" gives "contract". A
  // name without a dot, such as README, gives an empty description.
  EXPECT_EQ(xDocDescription("contract.v2.hwp"), "contract");
  EXPECT_EQ(xDocDescription("README"), "");
  // With nothing stored the setting reads "_", and the folder then falls back to DOCRUN under the
  // server path.
  EXPECT_EQ(xReadDocPathSetting(), "_");
  EXPECT_EQ(xDocFolder(), xServerPath() + "/DOCRUN");
  // The blanks around the path are deliberate: the folder must come back trimmed.
  xIniWrite(xLogFile("KVDOC.INI"), "KVDOC", "PATH", " /srv/docs ");
  EXPECT_EQ(xDocFolder(), "/srv/docs");
}

TEST_F(DocTest, AttachCopiesOnceAndDescribesTheFile) {
  const QString contract = source("contract.hwp", "hwp bytes");
  QString storedFile;
  runDoc("A/B 상사", [&](TFormKVDoc& d) {
    // Replaces the file dialog, which would otherwise wait for a user. AttachDoc takes the
    // returned path as the chosen file.
    d.chooseFile = [&](QWidget*, const QString&) { return contract; };
    d.AttachDoc(0);
    EXPECT_EQ(d.EditFile[0]->text(), "AB상사_contract.hwp");
    EXPECT_EQ(d.EditDesc[0]->text(), "contract");
    // Filled in here because the second chooser below returns this path, which lies in the
    // document folder itself.
    storedFile = d.folder() + "/AB상사_contract.hwp";
    EXPECT_EQ(ftest::readFile(storedFile), "hwp bytes");
    // The stored file attached again: no copy, no double prefix.
    d.chooseFile = [&](QWidget*, const QString&) { return storedFile; };
    // A description typed beforehand must survive the attach; just an empty one, as in slot 0, is
    // filled from the file name.
    d.EditDesc[1]->setText("같은파일");
    d.AttachDoc(1);
    EXPECT_EQ(d.EditFile[1]->text(), "AB상사_contract.hwp");
    EXPECT_EQ(d.EditDesc[1]->text(), "같은파일");
    // Two slots now name the same file, yet the folder holds a single copy.
    EXPECT_EQ(QDir(d.folder()).entryList(QDir::Files), QStringList({"AB상사_contract.hwp"}));
  });
  EXPECT_TRUE(messages.messages.isEmpty());
}

// The copy is made to fail through the target folder, while the source file is good. The slot must
// then stay empty, or a later save would list a document that was never stored.
TEST_F(DocTest, FailedAttachShowsTheReasonAndLeavesTheSlot) {
  // A folder nobody may write into, root included.
  const QString folder = QStringLiteral("/proc");
  xEnsureLogFolder();
  xIniWrite(xLogFile("KVDOC.INI"), "KVDOC", "PATH", folder);
  // The source is real and readable, so the only thing that can fail is writing to the folder.
  const QString file = source("plan.txt");
  runDoc("가나", [&](TFormKVDoc& d) {
    d.chooseFile = [&](QWidget*, const QString&) { return file; };
    d.AttachDoc(2);
    EXPECT_TRUE(d.EditFile[2]->text().isEmpty());
    EXPECT_TRUE(d.EditDesc[2]->text().isEmpty());
  });
  ASSERT_EQ(messages.messages.size(), 1);
  // The message has to contain the full path of the chosen file, so the user can see which attach
  // failed.
  EXPECT_TRUE(messages.messages.first().contains(file));
  EXPECT_FALSE(QFileInfo::exists(folder + "/가나_plan.txt"));
}

// Slots 1 and 4 hold a file and a description, slot 3 a description alone. After saving, the two
// complete slots sit at 0 and 1 in their old order, and the lone description is gone.
TEST_F(DocTest, SaveCompactsTheSlotsAndDropsDescriptionsWithoutFiles) {
  runDoc("가나", [](TFormKVDoc& d) {
    d.EditDesc[1]->setText("둘");
    d.EditFile[1]->setText("가나_2.txt");
    d.EditDesc[3]->setText("설명만");
    d.EditDesc[4]->setText("다섯");
    d.EditFile[4]->setText("가나_5.txt");
    // F12 saves and closes the screen, so runDoc finds it hidden and does not reject it.
    QTest::keyClick(&d, Qt::Key_F12);
    EXPECT_FALSE(d.isVisible());
  });
  xDataSet kvdoc;
  OpenKVDOC(xServerPath(), kvdoc, false);
  const TDocSlots s = xLoadDocSlots(kvdoc, "C" + no(7));
  EXPECT_EQ(s[0].FileName, "가나_2.txt");
  EXPECT_EQ(s[0].Description, "둘");
  EXPECT_EQ(s[1].FileName, "가나_5.txt");
  EXPECT_TRUE(s[2].FileName.isEmpty());
  EXPECT_TRUE(s[2].Description.isEmpty());
  // seek() looks the key up in the active index order, so the KVDOC01 order has to be chosen
  // first.
  kvdoc.setOrderByName("KVDOC01");
  ASSERT_TRUE(kvdoc.seek("C" + no(7)));
  // KVDOC02 holds the number of stored documents: 2, not the three descriptions that were typed.
  EXPECT_EQ(kvdoc.table().number("KVDOC02"), 2);
  // The master screen now reads "문서있음".
  corptest::Tables t;
  // The master screen needs a company 7 to show; its button then reflects the document row saved
  // above.
  addCompany(t.kvc, 7, {{"KVM01", "가나"}});
  TFormCorpMain f;
  f.show();
  EXPECT_EQ(f.ButtonDoc->text(), "문서있음");
  f.close();
}

// Four slots cover one file that opens and three that are refused for different reasons: a path
// leading out of the folder, a desktop entry, and a script with the execute bit set.
TEST_F(DocTest, ViewOpensOnlyPlainHarmlessFilesOfTheFolder) {
  const QString folder = xDocFolder();
  ftest::writeFile(folder + "/가나_ok.txt", "text");
  ftest::writeFile(folder + "/run.desktop", "[Desktop Entry]");
  ftest::writeFile(folder + "/tool.sh", "#!/bin/sh");
  // The execute permission is set explicitly, because writing the file does not by itself make it
  // executable.
  QFile::setPermissions(folder + "/tool.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ftest::writeFile(home() + "/x.txt", "outside");
  {
    xDataSet kvdoc;
    OpenKVDOC(xServerPath(), kvdoc, false);
    // Appended straight to the table, since attaching stores just a bare name and would never
    // produce "../x.txt". Each slot uses two fields: KVDOC11 and KVDOC12 for the first, KVDOC21
    // and KVDOC22 for the second, and so on.
    ftest::appendRow(kvdoc, {{"KVDOC01", "C" + no(7)},
                             {"KVDOC02", "4"},
                             {"KVDOC11", "좋음"},
                             {"KVDOC12", "가나_ok.txt"},
                             {"KVDOC21", "밖"},
                             {"KVDOC22", "../x.txt"},
                             {"KVDOC31", "실행"},
                             {"KVDOC32", "run.desktop"},
                             {"KVDOC41", "스크립트"},
                             {"KVDOC42", "tool.sh"}});
  }
  QStringList viewEnabled;
  runDoc("가나", [&](TFormKVDoc& d) {
    for (int i = 0; i < 4; ++i) {
      viewEnabled << (d.ButtonView[i]->isEnabled() ? "on" : "off");
      // Called directly, even where the button is off, so the refusal inside ViewDoc is tested and
      // not merely the disabled button.
      d.ViewDoc(i);
    }
  });
  // The button state answers a narrower question than opening does: the desktop entry and the
  // script exist in the folder, so their buttons are on, and they are refused only when opened.
  EXPECT_EQ(viewEnabled, QStringList({"on", "off", "on", "on"}));  // an old row's folder part shows red
  EXPECT_EQ(opened, QStringList({folder + "/가나_ok.txt"}));
  // One message for each refused slot: "../x.txt", "run.desktop" and "tool.sh".
  EXPECT_EQ(messages.messages.size(), 3);
}

// The row names a file that was never written to the folder. The slot must still show the name, in
// red, so the user can see which document is lost.
TEST_F(DocTest, MissingFileShowsRedWithViewOff) {
  {
    xDataSet kvdoc;
    OpenKVDOC(xServerPath(), kvdoc, false);
    ftest::appendRow(kvdoc,
                     {{"KVDOC01", "C" + no(7)}, {"KVDOC02", "1"}, {"KVDOC11", "없음"}, {"KVDOC12", "가나_gone.txt"}});
  }
  const QString dir = QString::fromStdString(odtest::artefactDir());
  QDir().mkpath(dir);
  runDoc("가나", [&](TFormKVDoc& d) {
    EXPECT_FALSE(d.ButtonView[0]->isEnabled());
    EXPECT_TRUE(d.EditFile[0]->styleSheet().contains("red"));
    QTest::qWait(30);
    EXPECT_TRUE(d.grab().save(dir + "/corporate-documents.png"));
  });
}

TEST_F(DocTest, PathDialogProposesTheDataRootsDocrunAndTakesAFilesFolder) {
  TFormKVDocPath d;
  ftest::whenModal<TFormKVDocPath>([](TFormKVDocPath* p) {
    // No path has been stored yet, so the dialog proposes the same default that xDocFolder() uses.
    EXPECT_EQ(p->EditPath->text(), xServerPath() + "/DOCRUN");
    // The chooser returns a file, but the setting wants a folder: "a.txt" is cut off and
    // "shared/docs" remains, as the last check confirms.
    p->chooseFile = [](QWidget*, const QString&) { return home() + "/shared/docs/a.txt"; };
    p->BitBtnChange->click();
    QTest::keyClick(p, Qt::Key_F12);
  });
  EXPECT_EQ(d.exec(), QDialog::Accepted);
  EXPECT_EQ(xReadDocPathSetting(), home() + "/shared/docs");
}

// Two PCs (processes) save the first documents of the same companies at once.
TEST_F(DocTest, TwoProcessesSavingTheFirstDocumentsLeaveOneRowPerCompany) {
  {
    xDataSet made;  // the index exists before the PCs start, as after a first start
    OpenKVDOC(xServerPath(), made, false);
  }
  QProcess a, b;
  // Passes the children's error output through to the test's own, so a failure inside a peer can
  // be read in the log.
  for (QProcess* p : {&a, &b}) p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Both peers save for the same 60 companies and differ only in the file name, so they compete to
  // create each company's first row.
  a.start(CORPORATE_PEER, {"doc", "60", "a.txt"});
  b.start(CORPORATE_PEER, {"doc", "60", "b.txt"});
  // Two minutes at most for each peer; a deadlock between them fails the test instead of hanging
  // it.
  ASSERT_TRUE(a.waitForFinished(120000));
  ASSERT_TRUE(b.waitForFinished(120000));
  EXPECT_EQ(a.exitCode(), 0);
  EXPECT_EQ(b.exitCode(), 0);
  xDataSet kvdoc;
  OpenKVDOC(xServerPath(), kvdoc, false);
  QSet<QString> owners;
  int rows = 0;
  for (kvdoc.table().goTop(); !kvdoc.table().eof(); kvdoc.table().skip(1)) {
    ++rows;
    owners.insert(kvdoc.fieldText("KVDOC01"));
  }
  // Both counts are needed. A duplicate gives 61 rows for 60 owners, while a duplicate together
  // with a lost company would still give 60 rows but only 59 owners.
  EXPECT_EQ(rows, 60);
  EXPECT_EQ(owners.size(), 60);
}

}  // namespace

// The document screen holds a company's row while another PC deletes it or
// changes it before F12: a row gone is refused (it goes only with its
// company) with the typing kept; a change is asked about, kept, loaded
// again or written over, and a renumbering written over keeps the row's new
// number. After a refusal KVDOC.DBF is byte for byte as the other PC left it.
TEST_F(DocTest, ADocumentRowDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  const QString owner = "C" + no(7);
  // The shared helper supplies the scenarios. Each case tells what the other PC does, how the
  // questions are answered and what should be on the screen and in the table afterwards.
  const auto cases = corptest::ownerRowCases("문서목록 ( 가나 )", "KVDOC01", owner, "C" + no(8), "KVDOC11", "1번 문서",
                                             "딴설명", "첫문서");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the table together with its companion files, so that no index from the previous case
    // is paired with a new table.
    for (const QString& f : QDir(xServerPath()).entryList({"KVDOC.*"}, QDir::Files))
      QFile::remove(xServerPath() + "/" + f);
    // The framework runs SetUp once per test, not once per case, so it is repeated by hand to
    // rebuild the tables.
    SetUp();
    {
      xDataSet kvdoc;
      OpenKVDOC(xServerPath(), kvdoc, false);
      TDocSlots docs;
      docs[0] = {"하나", "가나_1.txt"};
      docs[1] = {"둘", "가나_2.txt"};
      // The save returns how many documents it stored. This scope then closes the handle before
      // the form opens the table.
      ASSERT_EQ(xSaveDocSlots(kvdoc, owner, docs), 2);
    }
    TFormKVDoc d;
    d.DocOwnerKey = owner;
    d.DocOwnerName = "가나";
    d.show();
    QApplication::processEvents();
    // Makes sure the stored row is loaded before the typing starts. Otherwise the case would test
    // a new list instead of a changed one.
    ASSERT_EQ(d.EditDesc[0]->text(), "하나");
    d.EditDesc[0]->setText("첫문서");
    corptest::f12AfterRowElsewhere(d, messages, "KVDOC.DBF", c.elsewhere, c.answers, c.shown, c.closed);
    EXPECT_EQ(d.EditDesc[0]->text(), c.screen);
    // Slot 1 was not typed into, and whatever the answer, the screen must still show its file.
    EXPECT_EQ(d.EditFile[1]->text(), "가나_2.txt");
    d.reject();
    xDataSet kvdoc;
    OpenKVDOC(xServerPath(), kvdoc, false);
    // recCount() also counts records marked deleted, so 1 means that no case has appended a second
    // row.
    EXPECT_EQ(kvdoc.table().recCount(), 1u);
    // Read under the case's own key, because the other PC may have renumbered the row.
    const TDocSlots row = xLoadDocSlots(kvdoc, c.owner);
    EXPECT_EQ(row[0].Description, c.stored);
    // An empty expected description stands for a row that is gone, where there is no second slot
    // to compare.
    if (!c.stored.isEmpty()) {
      EXPECT_EQ(row[1].FileName, "가나_2.txt");
    }
  }
}

// Containment is judged on the real path: ".." inside a word is a name like
// any other, and a link inside the folder that leads out is refused.
TEST_F(DocTest, OpeningJudgesTheRealPathNotTheName) {
  const QString folder = xDocFolder();
  ftest::writeFile(folder + "/견적..최종.txt", "text");
  ftest::writeFile(folder + "/ABC.._계약.txt", "text");
  ftest::writeFile(folder + "/보통.txt", "text");
  ftest::writeFile(home() + "/secret.txt", "outside");
  // The link lies in the folder but its target does not, so a check of the name alone would let it
  // through.
  ASSERT_TRUE(QFile::link(home() + "/secret.txt", folder + "/link.txt"));
  // The counterpart: a link whose target is in the same folder must still open, so links are not
  // refused as such.
  ASSERT_TRUE(QFile::link(folder + "/보통.txt", folder + "/inner.txt"));
  const struct {
    const char* name;
    bool opens;
  } cases[] = {{"견적..최종.txt", true}, {"ABC.._계약.txt", true}, {"보통.txt", true},
               {"inner.txt", true},      {"link.txt", false},      {"../secret.txt", false}};
  for (const auto& c : cases) {
    QString why;
    // An empty result means refused, and `why` then carries the text shown to the user. The name
    // is converted from UTF-8 because the table holds plain char literals.
    const QString path = xDocOpenablePath(folder, QString::fromUtf8(c.name), why);
    EXPECT_EQ(!path.isEmpty(), c.opens) << c.name;
    if (!c.opens) {
      EXPECT_EQ(why, QStringLiteral("문서폴더 밖의 파일은 열 수 없습니다 : ") + QString::fromUtf8(c.name)) << c.name;
    }
  }
  {
    xDataSet kvdoc;
    OpenKVDOC(xServerPath(), kvdoc, false);
    ftest::appendRow(kvdoc, {{"KVDOC01", "C" + no(7)},
                             {"KVDOC02", "2"},
                             {"KVDOC11", "견적"},
                             {"KVDOC12", "견적..최종.txt"},
                             {"KVDOC21", "밖"},
                             {"KVDOC22", "link.txt"}});
  }
  // The same rule once more through the screen: slot 0 opens, and slot 1 gives the single message
  // checked below.
  runDoc("가나", [&](TFormKVDoc& d) {
    d.ViewDoc(0);
    d.ViewDoc(1);
  });
  EXPECT_EQ(opened, QStringList({folder + "/견적..최종.txt"}));
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_EQ(messages.messages.first(), "문서폴더 밖의 파일은 열 수 없습니다 : link.txt");
}

// A person being changed is deleted or changed by another PC before F12:
// told in Korean, naming the person; refused, the entry stays with what
// was typed and KVREL.DBF is byte for byte as the other PC left it; agreed,
// the typed person is saved as a new row or written over the change; or
// the changed person is loaded again.
TEST_F(RelTest, APersonDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  // Each case gives the other PC's action, the queued answers and the expected outcome. The peer
  // list is either "delete" or a field with its new value. For a changed row the first answer
  // decides about writing over it, and the second, asked after a no, about loading it again.
  const struct {
    const char* name;
    QStringList peer;
    std::deque<bool> answers;
    const char* told;
    const char* mode;   // afterwards
    const char* shown;  // 고객정보 afterwards
    int typedRows;      // live rows holding the typed text
  } cases[] = {
      {"deleted, kept", {"delete"}, {false}, "다른 컴퓨터에서 삭제된 관계인 ", "자료수정", "조카", 0},
      {"deleted, saved as new", {"delete"}, {true}, "다른 컴퓨터에서 삭제된 관계인 ", "자료조회", "조카", 1},
      {"changed, kept", {"KVREL06", "메모"}, {false, false}, "다른 컴퓨터에서 바뀐 관계인 ", "자료수정", "조카", 0},
      {"changed, written over", {"KVREL06", "메모"}, {true}, "다른 컴퓨터에서 바뀐 관계인 ", "자료조회", "조카", 1},
      {"changed, loaded again", {"KVREL04", "딸"}, {false, true}, "다른 컴퓨터에서 바뀐 관계인 ", "자료수정", "딸", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& f : QDir(xServerPath()).entryList({"KVREL.*"}, QDir::Files))
      QFile::remove(xServerPath() + "/" + f);
    SetUp();
    TFormKVRelMain d;
    d.RelOwnerKey = no(7) + "C";
    d.show();
    // Either of company 7's persons may be current when the form opens. The test takes whichever
    // it is and expects that name in the message.
    const QString name = d.table().fieldText("KVREL03").trimmed();
    ASSERT_TRUE(name == "칠번가족" || name == "칠번지인") << name.toStdString();
    // The physical record number makes the other PC hit exactly the row being edited.
    const uint32_t recNo = d.table().table().recNo();
    QTest::keyClick(&d, Qt::Key_F3);
    ASSERT_EQ(d.modeCaption(), "자료수정");
    d.edit("KVREL04")->setText("조카");
    corptest::rowElsewhere("KVREL.DBF", recNo, c.peer);
    const QString path = xServerPath() + "/KVREL.DBF";
    // Read after the other PC's write and before F12, so any later difference in the file was made
    // by this form.
    const QByteArray before = ftest::readFile(path);
    messages.texts.clear();
    messages.answers = c.answers;
    QTest::keyClick(&d, Qt::Key_F12);
    // Guards the first() calls below, which must not run on an empty list.
    ASSERT_FALSE(messages.texts.isEmpty());
    EXPECT_TRUE(messages.texts.first().startsWith(QString::fromUtf8(c.told) + name))
        << messages.texts.first().toStdString();
    EXPECT_EQ(d.modeCaption(), QString::fromUtf8(c.mode));
    EXPECT_EQ(d.edit("KVREL04")->text().trimmed(), QString::fromUtf8(c.shown));
    // Zero typed rows means that nothing was agreed to, so the file must not differ by a single
    // byte. In the other cases the form has written, and comparing would make no sense.
    if (c.typedRows == 0) {
      EXPECT_EQ(ftest::readFile(path), before);
    }
    xDataSet rel;
    OpenKVREL(xServerPath(), rel, false);
    EXPECT_EQ(corptest::countRows(rel, "KVREL04", "조카"), c.typedRows);
    d.reject();
  }
}

// Two PCs open the document list of a company that has none; the other PC
// (corporate_peer) saves first. This PC's F12 never wipes what it saved: it
// is asked about, naming the slot the other PC filled in, and kept
// (KVDOC.DBF byte for byte as the other PC left it), loaded again, or
// written over; the company keeps one row.
TEST_F(DocTest, ADocumentRowMadeElsewhereForACompanyFoundEmptyIsAskedAbout) {
  const QString owner = "C" + no(1);  // the company corporate_peer's "doc 1" saves for
  // The answers work as in the person test: the first is about writing over, the second about
  // loading again. {false, true} therefore leaves the other PC's "doc" on the screen, and {true}
  // stores the typed text.
  const struct {
    const char* name;
    std::deque<bool> answers;
    bool closed;
    const char* screen;  // the first description on the screen afterwards
    const char* stored;  // and in the company's one row
  } cases[] = {
      {"kept", {false, false}, false, "첫문서", "doc"},
      {"loaded again", {false, true}, false, "doc", "doc"},
      {"written over", {true}, true, "첫문서", "첫문서"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& f : QDir(xServerPath()).entryList({"KVDOC.*"}, QDir::Files))
      QFile::remove(xServerPath() + "/" + f);
    SetUp();
    TFormKVDoc d;
    d.DocOwnerKey = owner;
    d.DocOwnerName = "가나";
    d.show();
    QApplication::processEvents();
    // Proves that the form found no row when it opened, so F12 meets one it has never seen.
    ASSERT_TRUE(d.EditDesc[0]->text().isEmpty());
    d.EditDesc[0]->setText("첫문서");
    // A file name goes with the description, since saving drops a slot that has only a
    // description.
    d.EditFile[0]->setText("가나_1.txt");
    odtest::f12AfterRowMadeElsewhere(d, &d, messages, CORPORATE_PEER, {"doc", "1", "a.txt"},
                                     xServerPath() + "/KVDOC.DBF", c.answers,
                                     "다른 컴퓨터에서 만든 문서목록 ( 가나 )입니다 (1번 문서).", c.closed);
    EXPECT_EQ(d.EditDesc[0]->text(), c.screen);
    d.reject();
    xDataSet kvdoc;
    OpenKVDOC(xServerPath(), kvdoc, false);
    // Writing over reuses the other PC's row. A second appended row would make this 2.
    EXPECT_EQ(kvdoc.table().recCount(), 1u);
    EXPECT_EQ(xLoadDocSlots(kvdoc, owner)[0].Description, c.stored);
  }
}
