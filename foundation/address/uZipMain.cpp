// The road-name table's rules and the two imports from the postal files.
#include "address/uZipMain.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/xbase/Table.h"
#include "address/uPostMain.h"
#include "excel/xSheetCheck.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xSchema.h"
#include "tables/xTableSwap.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xMessage.h"

QString ZipSearchText(const QString& gugun, const QString& dong, const QString& dname) {
  QString s = xTrim(gugun);
  if (!xTrim(dong).isEmpty()) s += QStringLiteral(" ") + xTrim(dong);
  return s + QStringLiteral(" ") + xTrim(dname);
}

QString ZipImportSearchText(const QString& gugun, const QString& dong, const QString& dname, const QString& bname,
                            const QString& dr) {
  QString tail = xTrim(bname);
  if (!xTrim(dr).isEmpty()) tail = tail.isEmpty() ? xTrim(dr) : tail + QStringLiteral(",") + xTrim(dr);
  const QString s = ZipSearchText(gugun, dong, dname);
  return tail.isEmpty() ? s : s + QStringLiteral(" (") + tail + QStringLiteral(")");
}

QString xMissingFileMessage(const QString& path) { return QStringLiteral("파일누락 : ") + path; }

namespace {

std::string local(const QString& path) { return QFile::encodeName(path).toStdString(); }

std::string asciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// The raw path of the file `name` in `folder` (name on disk in UTF-8 or
// CP949, letter case ignored); empty when there is none.
std::string findRaw(const QString& folder, const QString& name) {
  const std::string dir = local(xResolvePath(folder));
  const std::string utf8 = asciiLower(name.toUtf8().toStdString());
  const std::string cp949 = asciiLower(xToCP949(name).toStdString());
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
  if (!d) return {};
  while (dirent* e = readdir(d.get())) {
    const std::string n = asciiLower(e->d_name);
    if (n == utf8 || (!cp949.empty() && n == cp949)) return dir + "/" + e->d_name;
  }
  return {};
}

QString unreadableMessage(const QString& folder, const QString& name) {
  return QStringLiteral("파일을 읽을 수 없습니다 : ") + xJoinPath(folder, name);
}

QString zipFolder() { return xJoinPath(xProgramFolder(), QStringLiteral("ZIPCODE")); }

// A regular file that opens and gives its first byte (a folder, a file
// without read permission or one the disk cannot read does not).
bool readable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  char byte;
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::read(fd, &byte, 1) >= 0;
  ::close(fd);
  return ok;
}

// Lines of a CP949 text file: each decoded line to `take`; lines that are
// no CP949 text are counted instead. Blank lines are passed over.
template <typename Take>
bool readLines(const std::string& path, xImportReport& report, Take&& take) {
  if (!readable(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  long number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    bool ok = false;
    const QString text = xFromCP949(QByteArray(line.data(), qsizetype(line.size())), &ok);
    if (!ok) {
      ++report.notCp949;
      report.skipped << QStringLiteral("%1 %2번째 줄")
                            .arg(QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName())
                            .arg(number);
      continue;
    }
    if (xTrim(text).isEmpty()) continue;
    ++report.lines;
    take(text);
  }
  return !in.bad();
}

// The first `count` "|"-separated fields, trimmed; missing ones empty.
// fields[1] is the first.
QStringList splitFields(const QString& line, int count) {
  QStringList parts = line.split(QLatin1Char('|'));
  QStringList out;
  out << QString();
  for (int i = 0; i < count; ++i) out << (i < parts.size() ? xTrim(parts[i]) : QString());
  return out;
}

// The rows of a staged table gather in batches (the table is the import's
// alone, and a killed import leaves the live table); the last batch is
// written here and the close flushes the table.
void finishCommit(xDataSet& ds) {
  ds.table().endAppendBatch();
  ds.table().setCommitLevel(xbase::CommitLevel::Full);
  ds.table().commit();
}

void reportSkipped(const xImportReport& r) {
  if (r.notCp949 > 0)
    xMessage(xNamedRowsNote(QStringLiteral("한글 코드(CP949)로 읽을 수 없는 줄 %1개는 건너뛰었습니다").arg(r.notCp949),
                            r.skipped));
}

// The start both imports share: the right, the question, and every source
// file found in the folder and readable before anything is touched.
bool beginImport(const QString& question, const QString& folder, const QStringList& names,
                 std::vector<std::string>& files) {
  if (!xCanSup()) {
    xNoAdminMessage();
    return false;
  }
  if (!xMessageYN(question)) return false;
  files.clear();
  for (const QString& name : names) {
    files.push_back(findRaw(folder, name));
    if (files.back().empty()) {
      xMessage(xMissingFileMessage(xJoinPath(folder, name)));
      return false;
    }
    if (!readable(files.back())) {
      xMessage(unreadableMessage(folder, name));
      return false;
    }
  }
  return true;
}

// Holds the live tables exclusively from before the new ones are built
// until they have taken their places, so no other PC writes a table that is
// being replaced. False after the message `inUse` when one is in use (the
// ones taken are let go).
bool holdExclusively(const QStringList& paths, std::vector<std::unique_ptr<xbase::Table>>& held, const QString& inUse) {
  held.clear();
  for (const QString& p : paths) {
    if (!QFileInfo::exists(p)) continue;
    auto t = std::make_unique<xbase::Table>();
    xbase::OpenOptions o;
    o.exclusive = true;
    try {
      t->open(local(p), o);
    } catch (const xbase::Error&) {
      held.clear();
      xMessage(inUse);
      return false;
    }
    held.push_back(std::move(t));
  }
  return true;
}

// The fields of a live table, or the schema's when it is missing or
// cannot be read.
std::vector<xbase::Field> fieldsOf(const QString& path, const char* schema) {
  if (QFileInfo::exists(path)) {
    try {
      xbase::Table m;
      xbase::OpenOptions o;
      o.readOnly = true;
      m.open(local(path), o);
      return m.fields();
    } catch (const xbase::Error&) {
    }
  }
  return xEngineFields(schema);
}

void swapFailedMessage(const QString& why) {
  xMessage(QStringLiteral("새 자료로 바꾸지 못하였습니다.\r기존 자료는 그대로 있습니다.\r\r") + why);
}

// The swap's work folder taken; false after the message why not.
bool beginSwap(xTableSwap& swap) {
  QString why;
  if (swap.begin(&why)) return true;
  swapFailedMessage(why);
  return false;
}

// The staged tables take the live ones' places; the import is done only
// then, with its skipped lines told.
void commitSwap(xTableSwap& swap, xImportReport& report) {
  QString why;
  if (!swap.commit(&why)) {
    swapFailedMessage(why);
    return;
  }
  reportSkipped(report);
  report.done = true;
}

}  // namespace

QString xFindImportFile(const QString& folder, const QString& name) {
  const std::string raw = findRaw(folder, name);
  return raw.empty() ? QString() : QFile::decodeName(QByteArray::fromStdString(raw));
}

// ---- postal-service import ------------------------------------------------------------

QStringList TxPostalImport::FileNames() {
  QStringList out;
  for (const char* region :
       {"서울특별시", "경기도", "경상남북도", "인천광역시", "전라남북도", "제주특별자치도", "부산광역시", "울산광역시",
        "충청남북도", "대구광역시", "강원도", "대전광역시", "광주광역시"})
    out << QStringLiteral("20120119_") + QString::fromUtf8(region) + QStringLiteral(".txt");
  return out;
}

QString TxPostalImport::InUseMessage() {
  return QStringLiteral("ZIPCODE 데이타베이스 전체삭제가 실패하였습니다\r원인은 파일이 사용중입니다");
}

xImportReport TxPostalImport::Run(const QString& folder, const xImportProgress& progress) {
  xImportReport report;
  std::vector<std::string> files;
  if (!beginImport(QStringLiteral("[우정사업본부]에서 제공하는 텍스트파일을 읽어들여 데이타베이스로 전환합니다\r"
                                  "이 작업을 하시면 기존 자료가 모두 삭제되고 새로 생성됩니다\r\r"
                                  "확실히 이 작업을 하시겠습니까 ?"),
                   folder, FileNames(), files))
    return report;

  // The new table is built beside the live one, which stays whole (and
  // held, so no other PC writes it) until the new one takes its place.
  QDir().mkpath(zipFolder());
  const QString live = xResolvePath(xJoinPath(zipFolder(), QStringLiteral("ZIPCODE.DBF")));
  std::vector<std::unique_ptr<xbase::Table>> held;
  if (!holdExclusively({live}, held, InUseMessage())) return report;
  const std::vector<xbase::Field> structure = fieldsOf(live, "ZIPCODE");
  xTableSwap swap(xResolvePath(zipFolder()));
  if (!beginSwap(swap)) return report;
  xDataSet ds;
  swap.stageEmptyTable("OpenZipCode", QFileInfo(live).fileName(), structure, ds);
  ds.setOrderByName(QStringLiteral("ETC"));
  ds.table().beginAppendBatch();
  const int etcWidth = ds.table().fields()[size_t(ds.table().fieldIndex("ETC"))].width;
  xbase::Table& t = ds.table();
  const QStringList names = FileNames();
  for (int n = 0; n < names.size(); ++n) {
    if (progress.file) progress.file(QStringLiteral("%1/ 13 %2").arg(n + 1).arg(names[n]));
    long inFile = 0;
    const bool read = readLines(files[size_t(n)], report, [&](const QString& line) {
      if (progress.line) progress.line(++inFile);
      const QStringList f = splitFields(line, 15);
      const QString etc = xCP949Left(ZipImportSearchText(f[4], f[5], f[7], f[13], f[11]), etcWidth);
      // A duplicate only when the whole search text is stored as it is.
      if (ds.seek(xCP949PadRight(etc, etcWidth))) {
        ++report.duplicates;
        return;
      }
      // The new table has the live table's structure, which an older set-up
      // of the postal tables may have made without a field or two.
      xLockedWrite(t, xWriteTo::NewRecord, [&] {
        ds.setFieldText(QStringLiteral("ZIPCODE"), f[1].left(3) + QStringLiteral("-") + f[1].mid(3, 3),
                        kFieldSkipMissing);
        ds.setFieldText(QStringLiteral("SIDO"), f[3], kFieldSkipMissing);
        ds.setFieldText(QStringLiteral("GUGUN"), f[4], kFieldSkipMissing);
        ds.setFieldText(QStringLiteral("DONG"), f[5], kFieldSkipMissing);
        ds.setFieldText(QStringLiteral("DCODE"), f[6], kFieldSkipMissing);
        ds.setFieldText(QStringLiteral("DNAME"), f[7], kFieldSkipMissing);
        ds.setFieldText(QStringLiteral("DR"), f[11], kFieldSkipMissing);
        ds.setFieldText(QStringLiteral("BNAME"), f[13], kFieldSkipMissing);
        ds.setFieldText(QStringLiteral("DDD"), AreaCodeZip(f[3], f[4]), kFieldSkipMissing);
        ds.setFieldText(QStringLiteral("ETC"), etc, kFieldSkipMissing);
      });
      ++report.appended;
    });
    if (!read) {
      // The live table was never touched.
      xMessage(unreadableMessage(folder, names[n]));
      return report;
    }
  }
  finishCommit(ds);
  ds.close();
  commitSwap(swap, report);
  return report;
}

// ---- matching import -----------------------------------------------------------------

QList<TxMatchingImport::Source> TxMatchingImport::Sources() {
  static const char* const kRows[][2] = {{"서울", "ZIPSW"}, {"강원", "ZIPKW"}, {"경기", "ZIPGG"}, {"경남", "ZIPKN"},
                                         {"경북", "ZIPKB"}, {"광주", "ZIPKJ"}, {"대구", "ZIPDG"}, {"대전", "ZIPDJ"},
                                         {"부산", "ZIPBS"}, {"울산", "ZIPUS"}, {"인천", "ZIPIC"}, {"전남", "ZIPJN"},
                                         {"전북", "ZIPJB"}, {"제주", "ZIPJJ"}, {"충남", "ZIPCN"}, {"충북", "ZIPCB"}};
  QList<Source> out;
  for (const auto& r : kRows)
    out.push_back({QString::fromUtf8(r[0]), QString::fromLatin1(r[1]),
                   QString::fromUtf8(r[0]) + QStringLiteral("_대표지번(우편번호포함).txt")});
  return out;
}

QString TxMatchingImport::InUseMessage() {
  return QStringLiteral("ZIPDATA 데이타베이스 전체삭제가 실패하였습니다\r원인은 파일이 사용중입니다");
}

xImportReport TxMatchingImport::Run(const QString& folder, const xImportProgress& progress) {
  xImportReport report;
  const QList<Source> sources = Sources();
  QStringList names;
  for (const Source& s : sources) names << s.file;
  std::vector<std::string> files;
  if (!beginImport(
          QStringLiteral("[도로명주소 안내시스템]에서 제공하는 텍스트파일을 읽어들여 데이타베이스로 전환합니다\r"
                         "확실히 이 작업을 하시겠습니까 ?"),
          folder, names, files))
    return report;

  // The structure every table gets: ZIPSW.DBF's (the schema's when it is
  // missing). All sixteen are built beside the live ones, which stay whole
  // (and held) until the new ones take their places together.
  QDir().mkpath(zipFolder());
  const QString model = xResolvePath(xJoinPath(zipFolder(), QStringLiteral("ZIPSW.DBF")));
  const std::vector<xbase::Field> structure = fieldsOf(model, "ZIPAREA");
  QStringList livePaths;
  for (const Source& s : sources) livePaths << xResolvePath(xJoinPath(zipFolder(), s.table + QStringLiteral(".DBF")));
  std::vector<std::unique_ptr<xbase::Table>> held;
  if (!holdExclusively(livePaths, held, InUseMessage())) return report;
  xTableSwap swap(xResolvePath(zipFolder()));
  if (!beginSwap(swap)) return report;

  for (int n = 0; n < sources.size(); ++n) {
    const Source& s = sources[n];
    if (progress.file) progress.file(QStringLiteral("%1/ 16 %2").arg(n + 1).arg(s.file));
    xDataSet ds;
    swap.stageEmptyTable("OpenZipArea", QFileInfo(livePaths[n]).fileName(), structure, ds);
    xbase::Table& t = ds.table();
    t.beginAppendBatch();
    long inFile = 0;
    const bool read = readLines(files[size_t(n)], report, [&](const QString& line) {
      if (progress.line) progress.line(++inFile);
      const QStringList f = splitFields(line, 23);
      QString dong = f[4];
      dong.removeIf([](QChar c) { return c >= u'0' && c <= u'9'; });
      QString etc = f[3];
      for (const QString& p : {dong, f[5], f[7], f[8]})
        if (!p.isEmpty()) etc += QStringLiteral(" ") + p;
      // The new tables have ZIPSW.DBF's structure, which an older set-up of
      // the postal tables may have made without a field or two.
      xLockedWrite(t, xWriteTo::NewRecord, [&] {
        ds.setFieldText(QStringLiteral("SIDO"), f[2], kFieldSkipMissing);
        ds.setFieldText(QStringLiteral("GUGUN"), f[3], kFieldSkipMissing);
        ds.setFieldText(QStringLiteral("DONG"), dong, kFieldSkipMissing);
        ds.setFieldText(QStringLiteral("RI"), f[5], kFieldSkipMissing);
        ds.setFieldText(QStringLiteral("SAN"), f[6], kFieldSkipMissing);
        ds.setFieldText(QStringLiteral("GBON"), f[7], kFieldSkipMissing);
        ds.setFieldText(QStringLiteral("GBU"), f[8], kFieldSkipMissing);
        ds.setFieldText(QStringLiteral("DNAME"), f[10], kFieldSkipMissing);
        ds.setFieldText(QStringLiteral("SUB"), f[11], kFieldSkipMissing);
        ds.setFieldText(QStringLiteral("KBON"), f[12], kFieldSkipMissing);
        ds.setFieldText(QStringLiteral("KBU"), f[13], kFieldSkipMissing);
        ds.setFieldText(QStringLiteral("KNAME"), f[14], kFieldSkipMissing);
        ds.setFieldText(QStringLiteral("ZIPCODE"), f[20], kFieldSkipMissing);
        ds.setFieldText(QStringLiteral("ETC"), etc, kFieldSkipMissing);
      });
      ++report.appended;
    });
    finishCommit(ds);
    ds.close();
    if (!read) {
      // No live table was touched.
      xMessage(unreadableMessage(folder, s.file));
      return report;
    }
  }
  commitSwap(swap, report);
  return report;
}

#include "moc_uZipMain.cpp"
