// Per-PC settings: INI files, data root, strings, colours, positions, grid
// layouts, directory listing and the case-insensitive path resolver.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QWidget>

#include "tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "text/xCodePage.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"

namespace {

QString settingsHome() { return QString::fromStdString(odtest::home()) + "/"; }

QString logFile(const QString& name) { return settingsHome() + "LOG/" + name; }

}  // namespace

TEST(IniFile, PresentEmptyKeyDiffersFromMissingAndCaseIsIgnored) {
  const QString path = settingsHome() + "KVUSER.INI";
  ftest::writeFile(path, "[server]\r\nservername=\r\nAutoSaveMode = 0 \r\n");
  bool found = false;
  xIniFile ini(path);
  EXPECT_EQ(ini.value("SERVER", "ServerName", &found), QString());
  EXPECT_TRUE(found);
  EXPECT_EQ(ini.value("SERVER", "ServerName", QStringLiteral("default")), QString());
  EXPECT_EQ(ini.value("SERVER", "Missing", QStringLiteral("default")), "default");
  EXPECT_EQ(ini.value("Server", "AUTOSAVEMODE", QStringLiteral("1")), "0");  // trimmed
  EXPECT_EQ(xIniRead(settingsHome() + "NOFILE.INI", "A", "B", "dflt"), "dflt");
}

TEST(IniFile, WritingOneKeyKeepsEveryOtherByte) {
  const QString path = settingsHome() + "T.INI";
  // Comments, odd spacing, LF-only lines, Korean text and no final line end.
  QByteArray before = "; 설정\r\n[SERVER]\r\nServerName = //SRV/DATA\r\nAutoSaveMode=1\n\r\n[COLOR]\r\nColor=3";
  before.replace("설정", xToCP949(QStringLiteral("설정")));
  ftest::writeFile(path, before);

  ASSERT_TRUE(xIniWrite(path, "server", "AUTOSAVEMODE", "0"));
  QByteArray expected = before;
  expected.replace("AutoSaveMode=1\n", "AutoSaveMode=0\n");
  EXPECT_EQ(ftest::readFile(path), expected);

  // A new key joins its section after the last line of that section.
  ASSERT_TRUE(xIniWrite(path, "SERVER", "Extra", "값"));
  xIniFile ini(path);
  EXPECT_EQ(ini.value("SERVER", "Extra", QString()), "값");
  EXPECT_EQ(ini.keys("SERVER"), (QStringList{"ServerName", "AutoSaveMode", "Extra"}));
  EXPECT_EQ(ini.value("COLOR", "Color", QString()), "3");

  // A new section goes to the end; the unterminated last line gets its end.
  ASSERT_TRUE(xIniWrite(path, "NEW", "K", "v"));
  EXPECT_TRUE(ftest::readFile(path).endsWith("Color=3\r\n[NEW]\r\nK=v\r\n"));
}

TEST(IniFile, StoresCP949AndRefusesWhatItCannotHold) {
  const QString path = settingsHome() + "K.INI";
  ASSERT_TRUE(xIniWrite(path, "메모", "이름", "똠햏"));
  const QByteArray bytes = ftest::readFile(path);
  EXPECT_TRUE(bytes.contains("\x8C\x63\xC1\x64"));  // 똠햏 in CP949
  EXPECT_EQ(xIniRead(path, "메모", "이름", QString()), "똠햏");
  // An emoji cannot be stored in CP949: nothing is written, the old value stays.
  EXPECT_FALSE(xIniWrite(path, "메모", "이름", QString::fromUtf8("a\xF0\x9F\x98\x80")));
  EXPECT_EQ(ftest::readFile(path), bytes);
}

TEST(Folders, ProgramFolderLogFolderAndDataRoot) {
  EXPECT_EQ(xProgramFolder(), settingsHome());
  EXPECT_EQ(xLogFolder(), settingsHome() + "LOG/");
  // Without a LOG folder the data root is the program folder.
  EXPECT_EQ(xServerPath() + "/", settingsHome());
  EXPECT_TRUE(xAutoSaveMode());
  ASSERT_TRUE(xEnsureLogFolder());

  struct Case {
    QByteArray ini;
    QString root;
    bool autoSave;
  } cases[] = {
      {"[SERVER]\r\nServerName=\r\n", settingsHome().chopped(1), true},
      {"[SERVER]\r\nServerName=\"    .  .  \"\r\nAutoSaveMode=0\r\n", settingsHome().chopped(1), false},
      {"[server]\r\nservername=/srv/Shop\\Data\\\r\nautosavemode=1\r\n", "/srv/Shop/Data", true},
      {"[SERVER]\r\nServerName=//nas/share\r\n", "//nas/share", true},
  };
  for (const Case& c : cases) {
    ftest::writeFile(logFile("KVUSER.INI"), c.ini);
    EXPECT_EQ(xServerPath(), c.root) << c.ini.constData();
    EXPECT_EQ(xAutoSaveMode(), c.autoSave) << c.ini.constData();
  }
  // Asked again at once after each change (as two programs sharing the
  // folder would): spelled otherwise, changed in place, gone.
  QFile::remove(logFile("KVUSER.INI"));
  EXPECT_EQ(xServerPath() + "/", settingsHome());
  ftest::writeFile(settingsHome() + "LOG/kvuser.ini", "[SERVER]\r\nServerName=/srv/A\r\n");
  EXPECT_EQ(xServerPath(), "/srv/A");
  ftest::writeFile(settingsHome() + "LOG/kvuser.ini", "[SERVER]\r\nServerName=/srv/B\r\n");
  EXPECT_EQ(xServerPath(), "/srv/B");
  QFile::remove(settingsHome() + "LOG/kvuser.ini");
  EXPECT_EQ(xServerPath() + "/", settingsHome());
  // A setting's file is found as LOG spells it, also once made there.
  EXPECT_EQ(xLogFile("KVFOUND.INI"), settingsHome() + "LOG/KVFOUND.INI");
  ftest::writeFile(settingsHome() + "LOG/kvfound.ini", "[SET]\r\nxChangeNo=1\r\n");
  EXPECT_EQ(xLogFile("KVFOUND.INI"), settingsHome() + "LOG/kvfound.ini");
  EXPECT_EQ(xReadFound("xChangeNo"), 1);
}

TEST(Folders, ResolverIgnoresCaseAndKeepsNewSpelling) {
  QDir().mkpath(settingsHome() + "DATA");
  ftest::writeFile(settingsHome() + "DATA/p240305.dbf", "x");
  EXPECT_EQ(xResolvePath("Data\\P240305.DBF", settingsHome()), settingsHome() + "DATA/p240305.dbf");
  EXPECT_EQ(xResolvePath(settingsHome() + "data/P240305.Dbf"), settingsHome() + "DATA/p240305.dbf");
  // A new file keeps the spelling given, in the folder's real spelling.
  EXPECT_EQ(xResolvePath("data\\P240306.DBF", settingsHome()), settingsHome() + "DATA/P240306.DBF");
  EXPECT_EQ(xResolvePath("NEW/Sub/X.DBF", settingsHome()), settingsHome() + "NEW/Sub/X.DBF");
  EXPECT_EQ(xJoinPath("/a/b/", "\\c\\d"), "/a/b/c/d");
}

TEST(StringsAndFound, ReadStringRules) {
  struct Case {
    const char* stored;  // nullptr: nothing stored
    const char* key;
    const char* def;
    const char* expected;
  } cases[] = {
      {nullptr, "SORT", "", "_"},   {"0", "SORT", "", "1"},
      {"0", "sort", "", "0"},       {"abc한글", "K", "", "ABC한글"},
      {nullptr, "K", "def", "DEF"}, {nullptr, "K", "    .  .  ", "_"},
      {"", "K", "x", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString section = QString("S%1").arg(n++);
    if (c.stored) xWriteString(section, c.key, QString::fromUtf8(c.stored));
    EXPECT_EQ(xReadString(section, c.key, QString::fromUtf8(c.def)), QString::fromUtf8(c.expected))
        << section.toStdString();
  }
  EXPECT_EQ(xReadFound("DQDay"), 0);
  xWriteFound("DQDay", 7);
  EXPECT_EQ(xReadFound("dqday"), 7);
  ftest::writeFile(logFile("KVFOUND.INI"), "[SET]\r\nBAD=abc\r\n");
  EXPECT_EQ(xReadFound("BAD"), 0);
}

TEST(Colours, AutomaticPaletteUserColourAndFixedGrey) {
  xEnsureLogFolder();
  const QString file = logFile("KVCOLOR.INI");
  // Nothing stored: the user colour, white.
  EXPECT_EQ(xFormColor(), kDefaultUserColor);

  struct Case {
    const char* color;  // stored Color, nullptr for none
    unsigned int expected;
    const char* written;
  } cases[] = {
      {nullptr, 0x00B8EBCA, "1"}, {"0", 0x00B8EBCA, "1"},  {"1", 0x00B7D0D7, "2"},  {"11", 0x00CFD3BE, "12"},
      {"12", 0x00B8EBCA, "1"},    {"13", 0x00B8EBCA, "1"}, {"-4", 0x00B8EBCA, "1"}, {"99", 0x00B8EBCA, "1"},
  };
  for (const Case& c : cases) {
    QByteArray ini = "[COLOR]\r\nColorMode=2\r\n";
    if (c.color) ini += QByteArray("Color=") + c.color + "\r\n";
    ftest::writeFile(file, ini);
    EXPECT_EQ(xFormColor(), c.expected) << (c.color ? c.color : "none");
    EXPECT_EQ(xIniRead(file, "COLOR", "Color", QString()), c.written);
  }
  // Each call hands out the next colour in turn.
  ftest::writeFile(file, "[COLOR]\r\nColorMode=2\r\nColor=3\r\n");
  EXPECT_EQ(xFormColor(), xPaletteColor(4));
  EXPECT_EQ(xFormColor(), xPaletteColor(5));

  ftest::writeFile(file, "[COLOR]\r\nColorMode=3\r\nColorUser=255\r\n");
  EXPECT_EQ(xFormColor(), 255u);
  ftest::writeFile(file, "[COLOR]\r\nColorMode=1\r\nColorUser=255\r\n");
  EXPECT_EQ(xFormColor(), kFixedGrey);
}

TEST(Positions, DefaultsSentinelAndPullBack) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QWidget sizeable;
  QWidget fixed;
  fixed.setFixedSize(300, 200);

  // No LOG folder: defaults and the current size.
  sizeable.resize(500, 400);
  xReadPosition(&sizeable, "W", 20, 30);
  EXPECT_EQ(sizeable.pos(), QPoint(30, 20));
  EXPECT_EQ(sizeable.size(), QSize(500, 400));

  // LOG folder without a saved entry: the design size stays.
  xEnsureLogFolder();
  xReadPosition(&sizeable, "W", 20, 30);
  EXPECT_EQ(sizeable.size(), QSize(500, 400));
  EXPECT_EQ(sizeable.pos(), QPoint(30, 20));

  const QString file = logFile("KVPOSITION.INI");
  ftest::writeFile(file, QString("[W]\r\nTOP=%1\r\nLEFT=-50\r\nHEIGHT=300\r\nWIDTH=410\r\n[F]\r\nTOP=5\r\nLEFT=6\r\n"
                                 "HEIGHT=900\r\nWIDTH=900\r\n[Z]\r\nTOP=1\r\nLEFT=%2\r\n")
                             .arg(screen.height() + 100)
                             .arg(screen.width())
                             .toLatin1());
  xReadPosition(&sizeable, "W", 0, 0);
  EXPECT_EQ(sizeable.pos(), QPoint(0, 100));  // off the bottom: 100; negative left: 0
  EXPECT_EQ(sizeable.size(), QSize(410, 300));
  xReadPosition(&fixed, "F", 0, 0);
  EXPECT_EQ(fixed.pos(), QPoint(6, 5));
  EXPECT_EQ(fixed.size(), QSize(300, 200));  // fixed size keeps its design size
  xReadPosition(&sizeable, "Z", 0, 0);
  EXPECT_EQ(sizeable.x(), 10);  // off the right edge

  // A default or stored place that would run past the free area is pulled
  // in so the whole window shows; a window larger than the area shrinks.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget tall;
  tall.resize(400, 500);
  xReadPosition(&tall, "Tall", area.height() - 300, area.width() - 100);
  EXPECT_EQ(tall.geometry().bottom(), area.bottom());
  EXPECT_EQ(tall.geometry().right(), area.right());
  EXPECT_EQ(tall.size(), QSize(400, 500));
  ftest::writeFile(file, QString("[Huge]\r\nTOP=0\r\nLEFT=0\r\nHEIGHT=%1\r\nWIDTH=%2\r\n")
                             .arg(area.height() + 300)
                             .arg(area.width() + 300)
                             .toLatin1());
  xReadPosition(&tall, "Huge", 0, 0);
  EXPECT_EQ(tall.size(), area.size());

  sizeable.resize(640, 480);
  xWritePosition(&sizeable, "New", 12, 34);
  xIniFile ini(file);
  EXPECT_EQ(ini.keys("New"), (QStringList{"TOP", "LEFT", "HEIGHT", "WIDTH"}));
  EXPECT_EQ(ini.value("New", "HEIGHT", QString()), "480");
  EXPECT_EQ(ini.value("New", "LEFT", QString()), "34");
}

// A framed window opened, moved, closed and opened again comes back where
// it was left, every time: the place kept is its client area's corner, the
// same kind of corner it is put back at. Places a screen gives as numbers
// are kept as given.
TEST(Positions, AWindowOpenedTenTimesStaysWhereItWasLeft) {
  xEnsureLogFolder();
  QWidget w(nullptr, Qt::Window);
  w.resize(300, 200);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.move(200, 150);  // the frame's corner
  const QRect left = w.geometry();
  for (int open = 0; open < 10; ++open) {
    xWritePosition(&w, "Ten", w.y(), w.x());
    w.hide();
    w.move(0, 0);
    w.show();
    xReadPosition(&w, "Ten", 5, 5);
    ASSERT_EQ(w.geometry(), left) << "open " << open + 1;
  }
  xIniFile ini(logFile("KVPOSITION.INI"));
  EXPECT_EQ(ini.value("Ten", "TOP", QString()), QString::number(left.top()));
  EXPECT_EQ(ini.value("Ten", "LEFT", QString()), QString::number(left.left()));
  xWritePosition(&w, "Given", 330, 360);
  EXPECT_EQ(xIniFile(logFile("KVPOSITION.INI")).value("Given", "TOP", QString()), "330");
  // A kept place past the top edge brings the frame, title bar included, onto the screen.
  xIniWrite(logFile("KVPOSITION.INI"), "Ten", "TOP", "-20");
  xReadPosition(&w, "Ten", 5, 5);
  EXPECT_GE(w.frameGeometry().top(), QGuiApplication::primaryScreen()->availableGeometry().top());
}

namespace {

struct Grid {
  QStandardItemModel model{2, 3};
  QTableView view;
  Grid() {
    const char* fields[] = {"KVM05", "KVM01", "KVM17"};
    for (int c = 0; c < 3; ++c) {
      model.setHeaderData(c, Qt::Horizontal, QString::fromLatin1(fields[c]), kFieldNameRole);
      model.setHeaderData(c, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter), kColumnAlignRole);
    }
    view.setModel(&model);
    for (int c = 0; c < 3; ++c) view.horizontalHeader()->resizeSection(c, 50 + c);
    QFont f = view.font();
    f.setPointSize(10);
    view.setFont(f);
  }
  QString fieldAt(int visual) {
    return model.headerData(view.horizontalHeader()->logicalIndex(visual), Qt::Horizontal, kFieldNameRole).toString();
  }
};

}  // namespace

TEST(GridLayout, RoundTripResetAndFontRules) {
  {
    Grid g;
    xLoadGridLayout("DQGrid", &g.view);  // nothing saved: design stays, STA becomes GO
    EXPECT_EQ(g.fieldAt(0), "KVM05");
    g.view.horizontalHeader()->moveSection(2, 0);  // KVM17 first
    g.view.horizontalHeader()->resizeSection(1, 120);
    g.model.setHeaderData(1, Qt::Horizontal, int(Qt::AlignRight | Qt::AlignVCenter), kColumnAlignRole);
    QFont f = g.view.font();
    f.setPointSize(14);
    g.view.setFont(f);
    xSaveGridLayout("DQGrid", &g.view);
  }
  {
    Grid g;
    xLoadGridLayout("DQGrid", &g.view);
    EXPECT_EQ(g.fieldAt(0), "KVM17");
    EXPECT_EQ(g.fieldAt(1), "KVM05");
    EXPECT_EQ(g.fieldAt(2), "KVM01");
    EXPECT_EQ(g.view.horizontalHeader()->sectionSize(1), 120);
    EXPECT_EQ(g.model.headerData(1, Qt::Horizontal, kColumnAlignRole).toInt() & Qt::AlignHorizontal_Mask,
              int(Qt::AlignRight));
    EXPECT_EQ(g.view.font().pointSize(), 14);
    EXPECT_EQ(g.view.horizontalHeader()->font().pointSize(), 14);
    EXPECT_EQ(xIniRead(logFile("DQGrid.INI"), "VAR", "FNAME", QString()), "굴림체");
  }
  xResetGridLayout("DQGrid");
  EXPECT_EQ(xIniRead(logFile("DQGrid.INI"), "VAR", "STA", QString()), "NO");
  {
    Grid g;
    xLoadGridLayout("DQGrid", &g.view);
    EXPECT_EQ(g.fieldAt(0), "KVM05");          // design columns back
    EXPECT_EQ(g.view.font().pointSize(), 14);  // saved font size still applies
    EXPECT_EQ(xIniRead(logFile("DQGrid.INI"), "VAR", "STA", QString()), "GO");
  }
  xIniWrite(logFile("DQGrid.INI"), "VAR", "FSIZE", "30");
  Grid g;
  xLoadGridLayout("DQGrid", &g.view);
  EXPECT_EQ(g.view.font().pointSize(), 9);
}

TEST(SmallRoutines, ListDirectoryCountRepeatDigits) {
  QDir().mkpath(settingsHome() + "D/SUB.DBF");
  ftest::writeFile(settingsHome() + "D/A.DBF", "12345");
  ftest::writeFile(settingsHome() + "D/b.dbf", "1");
  ftest::writeFile(settingsHome() + "D/EMPTY.DBF", "");
  ftest::writeFile(settingsHome() + "D/C.TXT", "1");
  aDirectory list;
  xListDirectory(settingsHome() + "d\\*.DBF", list);
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0].name, QString("A.DBF").leftJustified(32));
  EXPECT_EQ(list[0].size, 5);
  EXPECT_EQ(list[0].kind, "F");
  EXPECT_EQ(list[0].date.size(), 10);
  EXPECT_EQ(list[0].time.size(), 5);
  EXPECT_EQ(list[1].kind, "D");
  EXPECT_EQ(list[2].name.trimmed(), "b.dbf");
  xListDirectory(settingsHome() + "nowhere/*.*", list);
  EXPECT_TRUE(list.isEmpty());

  aString99 names;
  EXPECT_EQ(xCountStrings(names), 0);
  names[0] = "a";
  names[1] = "b";
  names[3] = "d";
  EXPECT_EQ(xCountStrings(names), 2);
  EXPECT_TRUE(xIsDigits(""));
  EXPECT_TRUE(xIsDigits("0123"));
  EXPECT_FALSE(xIsDigits("12a"));
  EXPECT_EQ(xRepeatStr("ab", 3), "ababab");
  EXPECT_EQ(xRepeatStr("ab", -1), "");
  EXPECT_EQ(xWindowsKind(), "98");
}

// A bigger grid font: the columns still at their design width grow so a
// full date and a 10-digit customer number show, the titles take the same
// font, and a width the user set stays.
TEST(GridLayout, BiggerFontGrowsDesignColumnsOnly) {
  QStandardItemModel model(3, 3);
  const char* titles[] = {"주문일자", "고객번호", "비고"};
  for (int c = 0; c < 3; ++c) model.setHeaderData(c, Qt::Horizontal, QString::fromUtf8(titles[c]));
  for (int r = 0; r < 3; ++r) {
    model.setItem(r, 0, new QStandardItem("2026.12.13"));
    model.setItem(r, 1, new QStandardItem("1234567890"));
    model.setItem(r, 2, new QStandardItem("2026.12.13 1234567890"));
  }
  QTableView view;
  view.setModel(&model);
  QFont small = view.font();
  small.setPointSize(9);
  view.setFont(small);
  view.horizontalHeader()->setFont(small);
  view.resize(900, 300);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.resizeColumnsToContents();
  xLoadGridLayout("FontGrid", &view);             // nothing stored: the design widths
  view.horizontalHeader()->resizeSection(2, 40);  // the user narrows the memo column

  QFont big = view.font();
  big.setPointSize(14);
  xApplyGridFont(&view, big);
  QHeaderView* header = view.horizontalHeader();
  EXPECT_EQ(view.font().pointSize(), 14);
  EXPECT_EQ(header->font().pointSize(), 14);
  const QFontMetrics fm(big);
  for (int c : {0, 1}) {
    EXPECT_GE(view.columnWidth(c), fm.horizontalAdvance(model.item(0, c)->text())) << c;
    EXPECT_GE(view.columnWidth(c), static_cast<QAbstractItemView&>(view).sizeHintForColumn(c)) << c;
    EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << c;
  }
  EXPECT_EQ(view.columnWidth(2), 40);
}
