/*
 * Builds a usable data root from nothing and can fill it with sample records. The layout goes from
 * folders to empty tables to indexes to print templates, and each step leaves alone what it finds,
 * so it can be repeated over a partly built root. The presence of the customer master decides
 * whether a layout is due, which is why that table is created after the others. The demo part runs
 * the same first start before it opens a table, then adds records through one small writer that
 * also counts them.
 */
#include "tables/xFirstStart.h"

#include "tables/xActionJournal.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "tables/xSchema.h"
#include "settings/xSettings.h"

namespace {

std::string firstStartLocal(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The engine takes paths in the local file encoding, so the path is converted for the lookup and
// back again. Going through this before an existence test lets a file be found under another
// letter case.
QString firstStartResolve(const QString& path) {
  return QFile::decodeName(QByteArray::fromStdString(xbase::resolvePath(firstStartLocal(path))));
}

QString firstStartJoin(const QString& folder, const QString& name) {
  QString f = folder;
  while (f.size() > 1 && f.endsWith(QLatin1Char('/'))) f.chop(1);
  return f + QLatin1Char('/') + name;
}

// Tables that live in the program's ZIPCODE folder rather than the data root.
bool programZipTable(const std::string& code) { return code == "ZIPCODE" || code == "ZIPAREA"; }

// The per-period kinds are created by their openers on first use.
bool periodic(const std::string& code) {
  // The layout skips these codes, so a new root has no such tables until their openers run.
  return code == "DAY" || code == "COIN" || code == "TIME" || code == "BILL" || code == "DOCPAY" || code == "DOCMEM" ||
         code == "DOCAUT";
}

// The caller's option wins, then the environment variable, then the folders near the executable.
// The first two are returned without a look at the disk, so whoever uses the result must test that
// the folder exists. Without an application object the executable's folder is unknown and the
// answer is empty.
QString templatesFolder(const xFirstStartOptions& o) {
  if (!o.templatesFolder.isEmpty()) return o.templatesFolder;
  const QString env = qEnvironmentVariable("ORDERDESK_TEMPLATES");
  if (!env.isEmpty()) return env;
  if (QCoreApplication::instance()) {
    const QString exe = QCoreApplication::applicationDirPath();
    // Installed beside the program, or the source tree's folder seen from a
    // build folder (build/orderdesk/orderdesk).
    for (const QString& c :
         {exe + QStringLiteral("/templates"), exe + QStringLiteral("/../templates"),
          exe + QStringLiteral("/../share/orderdesk/templates"), exe + QStringLiteral("/../../templates")})
      if (QFileInfo(c).isDir()) return QDir(c).absolutePath();
  }
  return QString();
}

}  // namespace

QString xShippedTemplatesFolder() { return templatesFolder({}); }

namespace {

// Creates `name` below `root` unless a folder of that name (any case) exists.
void makeFolder(const QString& root, const QString& name, QStringList& made) {
  const QString path = firstStartResolve(firstStartJoin(root, name));
  if (QFileInfo(path).isDir()) return;
  // A folder that cannot be made ends the whole layout by exception, as the tables that follow may
  // have to go into it. Only folders really created reach `made`.
  if (!QDir().mkpath(path)) throw xbase::Error("Cannot create folder " + firstStartLocal(path));
  made << path;
}

// Writes an empty table unless the file exists; true when it was written.
bool makeTable(const QString& folder, const QString& fileName, const std::string& code, const QString& password,
               QStringList& made) {
  const QString path = firstStartResolve(firstStartJoin(folder, fileName));
  // This test is what protects existing data: a table already there, even one with another layout,
  // is neither opened nor changed.
  if (QFileInfo::exists(path)) return false;
  xbase::CreateOptions o;
  o.password = password.toStdString();
  xbase::Table::create(firstStartLocal(path), xEngineFields(code), o);
  made << path;
  return true;
}

}  // namespace

bool xNeedsFirstStart(const QString& dataRoot) {
  // Only the file's presence counts, not its contents, so an empty customer master still marks a
  // root as laid out.
  return !QFileInfo::exists(firstStartResolve(firstStartJoin(dataRoot, QStringLiteral("DQM.DBF"))));
}

// The order matters: tables need their folders, and the openers that build indexes need the
// tables. An exception at any step leaves the earlier results in place, and a repeated call passes
// over them.
QStringList xLayOutDataRoot(const QString& dataRoot, const xFirstStartOptions& options) {
  QStringList made;
  if (!QFileInfo(dataRoot).isDir() && !QDir().mkpath(dataRoot))
    throw xbase::Error("Cannot create folder " + firstStartLocal(dataRoot));

  for (const char* f : {"DATA", "MEMO", "IMAGE", "sys", "LOG", "BackUp"})
    makeFolder(dataRoot, QString::fromLatin1(f), made);
  // The action journals' folder with its moment file (xActionJournal.h).
  xPrepareActionFolder(dataRoot);

  // Tables of the data root. The customer master, whose file tells a laid
  // out root (xNeedsFirstStart), comes last: a start cut short before it
  // is laid out again at the next start instead of lacking tables for good.
  for (const xTableSchema& s : xAllSchemas()) {
    // Three groups are left out here: tables made on first use, address tables that belong to the
    // program folder, and the customer master, which has to wait.
    if (periodic(s.code) || programZipTable(s.code) || s.code == "DQM") continue;
    // Only KVPASS21 gets a password, from the options if given and otherwise from this PC's
    // setting. The other tables are created with an empty one.
    const QString password = s.code != "KVPASS21"                  ? QString()
                             : options.userTablePassword.isEmpty() ? xUserTablePassword()
                                                                   : options.userTablePassword;
    makeTable(dataRoot, QString::fromStdString(s.code) + QStringLiteral(".DBF"), s.code, password, made);
  }

  // Address tables of the program's ZIPCODE folder. POSTCODE.DBF stays in
  // the data root unless the shop puts its own into that folder.
  const QString program = options.programFolder.isEmpty() ? xProgramFolder() : options.programFolder;
  const QString zip = firstStartResolve(firstStartJoin(program, QStringLiteral("ZIPCODE")));
  // ZIPCODE.DBF stands for the whole address folder: when it exists, the province tables are not
  // created either, even if some are absent. The index loop below therefore checks each file
  // again.
  if (!QFileInfo::exists(firstStartResolve(firstStartJoin(zip, QStringLiteral("ZIPCODE.DBF"))))) {
    makeFolder(program, QStringLiteral("ZIPCODE"), made);
    makeTable(zip, QStringLiteral("ZIPCODE.DBF"), "ZIPCODE", QString(), made);
    for (const std::string& area : xZipAreaTables())
      makeTable(zip, QString::fromStdString(area) + QStringLiteral(".DBF"), "ZIPAREA", QString(), made);
  }
  makeTable(dataRoot, QStringLiteral("DQM.DBF"), "DQM", QString(), made);

  // Empty indexes, each built by the table's own opener.
  for (const xOpenerDef& def : xOpenerMembers()) {
    // Openers without tags have no index to build, and those of another shape than Fixed are not
    // run here.
    if (def.tags.empty() || def.shape != xOpenerShape::Fixed) continue;
    xDataSet ds;
    // This opener serves many tables, so the file name is set on the data set before each run, and
    // it gets the program folder instead of the data root. Closing after each table frees the data
    // set for the next name.
    if (def.folder == xFolderRule::GivenZip) {
      // Every province table of the program's ZIPCODE folder.
      for (const std::string& area : xZipAreaTables()) {
        const QString table = QString::fromStdString(area) + QStringLiteral(".DBF");
        if (!QFileInfo::exists(firstStartResolve(firstStartJoin(zip, table)))) continue;
        ds.setTableName(table);
        xRunOpener(def, program, ds, false);
        ds.close();
      }
      continue;
    }
    // An address folder supplied by the shop may lack this table; the opener is then skipped so
    // that it does not fail on a file that is not there.
    if (def.folder == xFolderRule::ProgramZip &&
        !QFileInfo::exists(firstStartResolve(firstStartJoin(zip, QString::fromStdString(def.table)))))
      continue;
    xRunOpener(def, dataRoot, ds, false);
    ds.close();
  }

  made << xCopyMissingTemplates(dataRoot, options);
  return made;
}

QStringList xCopyMissingTemplates(const QString& dataRoot, const xFirstStartOptions& options) {
  QStringList made;
  const QString from = templatesFolder(options);
  // The folder may come unchecked from an option or the environment. If it does not exist, nothing
  // is copied and the start goes on, since templates are not needed to open tables.
  if (from.isEmpty() || !QFileInfo(from).isDir()) return made;
  const QString sys = firstStartResolve(firstStartJoin(dataRoot, QStringLiteral("sys")));
  QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString src = it.next();
    const QString rel = QDir(from).relativeFilePath(src);
    // The path below the template folder is kept, so forms/a.txt goes to sys/forms/a.txt.
    // Resolving it first lets a file that differs only in letter case count as present.
    const QString dst = firstStartResolve(firstStartJoin(sys, rel));
    if (QFileInfo::exists(dst)) continue;
    // QFile::copy does not create folders, so the target's parent has to exist before it.
    QDir().mkpath(QFileInfo(dst).path());
    // Copied under a passing name and put in place whole, so a start cut
    // short leaves no half template that would never be replaced.
    const QString part = dst + QStringLiteral(".part");
    // QFile::copy refuses to overwrite, so a .part left by an earlier start would block this
    // template at every later one. A copy that fails is not reported; the target is still absent,
    // so the next start tries again.
    QFile::remove(part);
    if (QFile::copy(src, part) && QFile::rename(part, dst))
      made << dst;
    else
      QFile::remove(part);
  }
  return made;
}

// Returns true only after a full layout; restoring templates alone gives false.
bool xFirstStart(const QString& dataRoot, const xFirstStartOptions& options) {
  if (!xNeedsFirstStart(dataRoot)) {
    // A template deleted since (or shipped by a later version) comes back.
    xCopyMissingTemplates(dataRoot, options);
    return false;
  }
  xLayOutDataRoot(dataRoot, options);
  return true;
}

// ---- demo data ----------------------------------------------------------------

namespace {

// Holds a reference to the caller's data set, which must be open and outlive it. The setters write
// to the current record, so they belong inside the function given to `add`, where the new record
// is locked.
struct Writer {
  xDataSet& ds;
  int written = 0;
  // One new record, filled by `fill`, through the write bracket.
  template <typename Fill>
  void add(Fill&& fill) {
    xLockedWrite(ds.table(), xWriteTo::NewRecord, std::forward<Fill>(fill));
    // Counted after the write, so a record whose write throws is not included.
    ++written;
  }
  void set(const char* field, const QString& text) { ds.setFieldText(QString::fromLatin1(field), text); }
  void num(const char* field, double value) { ds.table().replace(std::string_view(field), value); }
};

// Used for search text: 02-123-4567 becomes 021234567.
QString digits(const QString& s) {
  QString out;
  for (QChar c : s)
    if (c.isDigit()) out += c;
  return out;
}

QString noBlanks(QString s) { return s.remove(QLatin1Char(' ')); }

// A few companies for the corporate screen, when it has none yet.
int fillDemoCompanies(const QString& dataRoot) {
  xDataSet kvc;
  OpenKVC(dataRoot, kvc, true);
  // One existing record is enough to leave the table alone, so a second demo run adds no
  // companies.
  if (kvc.table().recCount() > 0) return 0;
  struct Company {
    const char* name;
    const char* ceo;
    const char* ceoMobile;
    const char* contact;
    const char* mobile;
    const char* tel;
    const char* fax;
    const char* zip;
    const char* addr1;
    const char* addr2;
    const char* kind;
  };
  const Company companies[] = {{"가나상사", "홍길동", "010-1234-5678", "김담당", "010-2222-3333", "02-123-4567",
                                "02-123-4568", "04524", "서울 중구 세종대로", "110 5층", "거래처"},
                               {"다라물산", "이대표", "010-4444-5555", "박과장", "010-6666-7777", "031-345-6789",
                                "031-345-6780", "13494", "경기 성남시 분당구 판교역로", "235 3층", "VIP"},
                               {"마바유통", "최사장", "010-8888-9999", "정대리", "010-1212-3434", "032-567-8901", "",
                                "21999", "인천 연수구 송도과학로", "32 501호", "거래처"}};
  Writer w{kvc};
  const QString today = xNow().date().toString(QStringLiteral("yyyy.MM.dd"));
  int n = 0;
  for (const Company& c : companies) {
    ++n;
    auto u = [](const char* t) { return QString::fromUtf8(t); };
    w.add([&] {
      // The number is right aligned in ten characters, so the first company gets nine blanks and
      // then 1. Code that looks up or compares this field needs the same padding.
      w.set("KVM05", QStringLiteral("%1").arg(n, 10));
      w.set("KVM07", today);
      w.set("KVM04", u(c.kind));
      w.set("KVM01", u(c.name));
      w.set("KVC08", u(c.ceo));
      w.set("KVM13", u(c.ceoMobile));
      w.set("KVC18", u(c.contact));
      w.set("KVM12", u(c.mobile));
      w.set("KVM27", u(c.tel));
      w.set("KVM28", u(c.fax));
      w.set("KVM21", u(c.zip));
      w.set("KVM22", u(c.addr1));
      w.set("KVM23", u(c.addr2));
      w.set("KVM17", u(c.zip));
      w.set("KVM39", QStringLiteral("1"));
      w.set("KVM49", QStringLiteral("1"));
      w.set("KVM80", QStringLiteral("N"));
      w.set("KVM90", QStringLiteral("N"));
      // The search text runs date, names and numbers together, with commas after the first number.
      // An absent fax keeps its place: the third company's text ends in 0325678901 and five
      // commas.
      QString search = today + u(c.name) + u(c.ceo) + u(c.contact) + u(c.ceoMobile) + "," + u(c.mobile) + "," +
                       u(c.tel) + "," + u(c.fax) + ",,,,";
      // Blanks and hyphens go, but the dots of the date stay. A phone number must lose its hyphens
      // too before it can match this text.
      search = noBlanks(search).remove(QLatin1Char('-'));
      w.set("KVM65", search);
      // The two address parts join without blanks: "서울 중구 세종대로" and "110 5층" become
      // "서울중구세종대로1105층".
      w.set("KVM66", noBlanks(u(c.addr1) + u(c.addr2)));
    });
  }
  return w.written;
}

}  // namespace

int xFillDemoData(const QString& dataRoot, const xFirstStartOptions& options) {
  xFirstStart(dataRoot, options);

  // Companies depend on their own table only, so they can be added even where customers exist; the
  // early return below then reports just them.
  const int companies = fillDemoCompanies(dataRoot);
  xDataSet dqm;
  OpenDQMTable(dataRoot, dqm, true);
  // The customer master alone decides about the rest: products and staff are added without a look
  // at what their tables hold. On a new root the total is 3 companies, 9 products, 3 staff and 5
  // customers, 20 records.
  if (dqm.table().recCount() > 0) return companies;

  int written = companies;
  {
    struct Product {
      const char* code;
      const char* name;
      int price;
      const char* ord;
    };
    const Product products[] = {
        {"A1", "후라이드치킨", 18000, "001"}, {"A2", "양념치킨", 19000, "002"},    {"A3", "간장치킨", 19000, "003"},
        {"B1", "짜장면", 7000, "004"},        {"B2", "짬뽕", 8000, "005"},         {"B3", "탕수육", 16000, "006"},
        {"C1", "콜라 1.25L", 2500, "007"},    {"C2", "사이다 1.25L", 2500, "008"}, {"D1", "치킨무", 500, "009"}};
    xDataSet dqg;
    OpenDQGTable(dataRoot, dqg, true);
    Writer w{dqg};
    for (const Product& p : products) {
      w.add([&] {
        w.set("DQG01", QString::fromUtf8(p.code));
        w.set("DQG02", QString::fromUtf8(p.name));
        // The same price goes into four fields, so the demo products have no price differences
        // between them.
        w.num("DQG03", p.price);
        w.num("DQG06", p.price);
        w.num("DQG07", p.price);
        w.num("DQG08", p.price);
        w.set("DQG09", QString::fromUtf8(p.ord));
      });
    }
    written += w.written;
  }
  {
    struct Staff {
      const char* name;
      const char* mobile;
    };
    const Staff staff[] = {{"김배달", "010-1234-5678"}, {"이신속", "010-2345-6789"}, {"박안전", "010-3456-7890"}};
    xDataSet dqb;
    OpenDQBTable(dataRoot, dqb, true);
    Writer w{dqb};
    for (const Staff& s : staff) {
      w.add([&] {
        w.set("DQB01", QString::fromUtf8(s.name));
        w.set("DQB02", QString::fromUtf8(s.mobile));
      });
    }
    written += w.written;
  }
  {
    struct Customer {
      const char* name;
      const char* tel;
      const char* mobile;
      const char* zip;
      const char* addr1;
      const char* addr2;
      const char* place;
      const char* info;
    };
    const Customer customers[] = {{"홍길동", "02-123-4567", "010-1111-2222", "04524", "서울 중구 세종대로", "110 101호",
                                   "서울 중구 세종대로 110 101호", "단골, 매운맛 선호"},
                                  {"김영희", "02-234-5678", "010-3333-4444", "06236", "서울 강남구 테헤란로",
                                   "152 12층", "서울 강남구 테헤란로 152 12층", "사무실 배달"},
                                  {"이철수", "031-345-6789", "010-5555-6666", "13494", "경기 성남시 분당구 판교역로",
                                   "235 3층", "경기 성남시 분당구 판교역로 235 3층", ""},
                                  {"박민수", "02-456-7890", "010-7777-8888", "03154", "서울 종로구 종로", "1 1층",
                                   "서울 종로구 종로 1 1층", "현금 결제"},
                                  {"최지우", "032-567-8901", "010-9999-0000", "21999", "인천 연수구 송도과학로",
                                   "32 501호", "인천 연수구 송도과학로 32 501호", "포인트 회원"}};
    Writer w{dqm};
    // The clock is read once, so all the customers share one date and time even if the second
    // changes during the loop.
    const QDateTime now = xNow();
    const QDate today = now.date();
    int n = 0;
    for (const Customer& c : customers) {
      ++n;
      const QString name = QString::fromUtf8(c.name);
      const QString tel = QString::fromUtf8(c.tel);
      const QString mobile = QString::fromUtf8(c.mobile);
      const QString place = QString::fromUtf8(c.place);
      const QString info = QString::fromUtf8(c.info);
      w.add([&] {
        // The shared time alone would give equal values, so the running number is added in three
        // digits: at 09:30:15 the third customer's value ends in 093015003.
        w.set("KVM00", today.toString(QStringLiteral("yyMMdd")) + QStringLiteral("-") +
                           now.time().toString(QStringLiteral("HHmmss")) +
                           QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')));
        w.set("KVM01", name);
        // Padded to ten characters like the company numbers. The demo sales copy this field as it
        // stands into their rows, which ties a sale to its customer.
        w.set("KVM05", QStringLiteral("%1").arg(n, 10));
        w.set("KVM12", mobile);
        w.set("KVM34", tel);
        w.set("KVM31", QString::fromUtf8(c.zip));
        w.set("KVM32", QString::fromUtf8(c.addr1));
        w.set("KVM33", QString::fromUtf8(c.addr2));
        w.set("KVM49", QStringLiteral("Y"));
        w.set("DQM01", today.toString(QStringLiteral("yyyy.MM.dd")));
        w.set("DQM07", place);
        w.set("DQM11", info);
        w.set("DQM16", QStringLiteral("0"));
        w.num("DQM02", 0);
        w.num("DQM03", 0);
        w.num("DQM18", 0);
        w.num("DQM20", 0);
        // Blanks are removed from the whole text, and the two phone numbers are cut to digits and
        // joined without a separator: the first customer's text holds 02123456701011112222 between
        // the note and the address.
        w.set("KVM65", noBlanks(name + info + digits(tel) + digits(mobile) + place));
      });
    }
    written += w.written;
  }
  return written;
}
