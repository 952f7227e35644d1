#include "settings/xSettings.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <QWidget>
#include <QHash>
#include <QMutex>
#include <sys/stat.h>
#include <ctime>

#include "platform/xbase/Table.h"
#include "text/xCodePage.h"
#include "settings/xIniFile.h"
#include "settings/xScreenFit.h"
#include "settings/xWindowPlace.h"
#include "text/xText.h"

namespace {
// What stat() tells of a file or folder, enough to know it was not changed.
struct Seen {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{}, ctime{};
  bool operator==(const Seen& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

Seen seen(const QString& path) {
  Seen s;
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return s;
  s = {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  return s;
}

// A file's times move in steps of the kernel's clock tick: one changed
// within the last moments may change again without its times moving, so
// what was read from it is not kept (as git's index treats a racy file).
bool settled(const Seen& s) {
  if (!s.exists) return true;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const auto ns = [](const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
  return ns(now) - std::max(ns(s.mtime), ns(s.ctime)) > 100 * 1000000LL;
}

}  // namespace

// ---- folders ---------------------------------------------------------------

QString xProgramFolder() {
  QString home = qEnvironmentVariable("ORDERDESK_HOME");
  if (home.trimmed().isEmpty()) home = QDir::homePath() + "/.local/share/orderdesk";
  home.replace('\\', '/');
  if (!home.endsWith('/')) home += '/';
  return home;
}

QString xLogFolder() { return xProgramFolder() + "LOG/"; }

bool xEnsureLogFolder() {
  QDir dir;
  const QString log = xLogFolder();
  if (dir.exists(log)) return true;  // one look, at every read of a setting
  QDir().mkpath(xProgramFolder());
  dir.mkdir(log);
  return dir.exists(log);
}

QString xLogFile(const QString& name) {
  // The name as the LOG folder spells it, looked for again only when the
  // folder changed: a file missing there (a setting never written) costs a
  // stat, not a listing of the folder, at every read of the setting.
  struct Cache {
    QMutex lock;
    QHash<QString, std::pair<Seen, QString>> names;
  };
  static Cache cache;
  const QString folder = xLogFolder(), path = folder + name;
  const Seen log = seen(folder);
  if (!log.exists) return xResolvePath(path, QString());
  {
    QMutexLocker hold(&cache.lock);
    const auto it = cache.names.constFind(path);
    if (it != cache.names.constEnd() && it->first == log) return it->second;
  }
  const QString resolved = xResolvePath(path, QString());
  QMutexLocker hold(&cache.lock);
  if (settled(log))
    cache.names.insert(path, {log, resolved});
  else
    cache.names.remove(path);
  return resolved;
}

void xAppendLogLine(const QString& name, const QString& line) {
  if (!xEnsureLogFolder()) return;
  QFile log(xLogFile(name));
  if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  log.write(xToCP949(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss  ")) + line) + "\r\n");
}

static bool logFolderExists() { return QFileInfo(xLogFolder()).isDir(); }

namespace {
QString readServerPath() {
  QString root = xProgramFolder();
  if (logFolderExists()) root = xIniRead(xLogFile("KVUSER.INI"), "SERVER", "ServerName", root);
  if (xIsBlank(root)) root = xProgramFolder();
  root.replace('\\', '/');
  while (root.size() > 1 && root.endsWith('/')) root.chop(1);
  return root;
}
}  // namespace

QString xServerPath() {
  // Read again only when the program folder, the LOG folder or KVUSER.INI
  // changed: a few stat calls instead of reading and parsing the file (and
  // instead of a listing of LOG when it is spelled otherwise or missing; a
  // file made, renamed or removed there changes the folder's times).
  struct Cache {
    QMutex lock;
    QString folder, root, other;  // `other`: KVUSER.INI spelled otherwise, when found so
    Seen log, ini, found;
    bool valid = false;
  };
  static Cache cache;
  const QString folder = xProgramFolder();
  const Seen log = seen(folder + "LOG"), ini = seen(folder + "LOG/KVUSER.INI");
  {
    QMutexLocker hold(&cache.lock);
    if (cache.valid && cache.folder == folder && cache.log == log && cache.ini == ini &&
        (ini.exists || cache.other.isEmpty() || cache.found == seen(cache.other)))
      return cache.root;
  }
  QString other;
  Seen found;
  if (!ini.exists && log.exists) {
    const QString resolved = xLogFile("KVUSER.INI");
    found = seen(resolved);
    if (found.exists) other = resolved;
  }
  const QString root = readServerPath();
  QMutexLocker hold(&cache.lock);
  cache.folder = folder;
  cache.root = root;
  cache.other = other;
  cache.log = log;
  cache.ini = ini;
  cache.found = found;
  cache.valid = settled(log) && settled(ini) && settled(found);
  return root;
}

bool xAutoSaveMode() {
  if (!logFolderExists()) return true;
  return xIniRead(xLogFile("KVUSER.INI"), "SERVER", "AutoSaveMode", "1") != "0";
}

QString xJoinPath(const QString& folder, const QString& name) {
  QString f = folder, n = name;
  f.replace('\\', '/');
  n.replace('\\', '/');
  while (f.endsWith('/') && f.size() > 1) f.chop(1);
  while (n.startsWith('/')) n.remove(0, 1);
  if (f.isEmpty()) return n;
  return f + '/' + n;
}

QString xResolvePath(const QString& path, const QString& base) {
  QString p = path;
  p.replace('\\', '/');
  if (!p.startsWith('/')) p = xJoinPath(base.isEmpty() ? xServerPath() : base, p);
  return QFile::decodeName(xbase::resolvePath(QFile::encodeName(p).toStdString()).c_str());
}

// ---- KVSTRING.INI, KVFOUND.INI ---------------------------------------------

static QString upperLatin(const QString& s) {
  QString out = s;
  for (QChar& c : out)
    if (c >= 'a' && c <= 'z') c = QChar(c.unicode() - 32);
  return out;
}

QString xReadString(const QString& section, const QString& key, const QString& def) {
  xEnsureLogFolder();
  const QString d = xIsBlank(def) ? QStringLiteral("_") : def;
  const QString v = upperLatin(xIniRead(xLogFile("KVSTRING.INI"), section, key, d));
  if (key == "SORT" && v == "0") return "1";
  return v;
}

bool xWriteString(const QString& section, const QString& key, const QString& value) {
  xEnsureLogFolder();
  xIniWrite(xLogFile("KVSTRING.INI"), section, key, value);
  return true;
}

int xReadFound(const QString& name) {
  xEnsureLogFolder();
  return xIniReadInt(xLogFile("KVFOUND.INI"), "SET", name, 0);
}

bool xWriteFound(const QString& name, int value) {
  xEnsureLogFolder();
  xIniWrite(xLogFile("KVFOUND.INI"), "SET", name, QString::number(value));
  return true;
}

// ---- KVPOSITION.INI --------------------------------------------------------

bool xIsFixedSize(const QWidget* w) {
  if (w->property("xFixedSize").toBool()) return true;
  return w->minimumSize() == w->maximumSize();
}

bool xReadPosition(QWidget* w, const QString& key, int top0, int left0) {
  int top = top0, left = left0, height = w->height(), width = w->width();
  const bool resizable = !xIsFixedSize(w);
  if (logFolderExists()) {
    const QString file = xLogFile("KVPOSITION.INI");
    xIniFile ini(file);
    auto read = [&](const char* k, int def) {
      const QString v = ini.value(key, k, QStringLiteral("xxx"));
      return v == "xxx" ? def : xStrToInt(v);
    };
    top = read("TOP", top0);
    left = read("LEFT", left0);
    // Without a stored size the window keeps its design size; a stored size
    // counts only for a window the user can resize.
    if (resizable) {
      height = read("HEIGHT", height);
      width = read("WIDTH", width);
    }
  }
  QRect area(0, 0, 1024, 768);
  if (QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen())
    area = screen->availableGeometry();
  if (area.height() < top + 40) top = 100;
  if (area.width() < left + 10) left = 10;
  if (top < 0) top = 0;
  if (left < 0) left = 0;
  if (resizable && height > 0 && width > 0) w->resize(width, height);
  // TOP and LEFT are the client area's corner, as xWritePosition keeps it,
  // so the window opens where it was left.
  xPlaceClient(w, QPoint(left, top), area);
  return true;
}

bool xWritePosition(QWidget* w, const QString& key, int top, int left) {
  // The screens hand in their own x() and y(): kept is the corner of the
  // client area, which xReadPosition puts back, and which Qt always knows;
  // the frame's corner it knows only once it has read the frame from the
  // window manager, which may not have happened yet when a window closes.
  if (w->isWindow() && top == w->y() && left == w->x()) {
    top = w->geometry().top();
    left = w->geometry().left();
  }
  xPlaceTrace(w, QStringLiteral("xWritePosition %1,%2").arg(left).arg(top).toLatin1().constData());
  xEnsureLogFolder();
  xIniFile ini(xLogFile("KVPOSITION.INI"));
  ini.setValue(key, "TOP", QString::number(top));
  ini.setValue(key, "LEFT", QString::number(left));
  ini.setValue(key, "HEIGHT", QString::number(w->height()));
  ini.setValue(key, "WIDTH", QString::number(w->width()));
  ini.save();
  return true;
}

// ---- KVCOLOR.INI -----------------------------------------------------------

unsigned int xPaletteColor(int index) {
  static const unsigned int palette[13] = {0,          0x00B8EBCA, 0x00B7D0D7, 0x00D1E2EF, 0x009BE8E0,
                                           0x00BBCDEA, 0x009CE2F1, 0x0082DFCC, 0x00F0DFC4, 0x00F4DBE9,
                                           0x00B7DBCB, 0x00DED1C5, 0x00CFD3BE};
  if (index < 1 || index > 12) return palette[1];
  return palette[index];
}

unsigned int xFormColor() {
  xEnsureLogFolder();
  const QString file = xLogFile("KVCOLOR.INI");
  xIniFile ini(file);
  auto readInt = [&](const char* k, long long def) {
    bool ok = false;
    const long long n = ini.value("COLOR", k, QString::number(def)).trimmed().toLongLong(&ok);
    return ok ? n : def;
  };
  long long color = readInt("Color", 0);
  const QString mode = ini.value("COLOR", "ColorMode", QStringLiteral("3"));
  const long long user = readInt("ColorUser", kDefaultUserColor);
  if (mode == "2") {
    // Each call hands out the next palette colour; a stored value outside
    // the palette starts again at the first entry.
    color = (color < 0 || color > 12) ? 1 : color + 1;
    if (color > 12) color = 1;
    ini.setValue("COLOR", "Color", QString::number(color));
    ini.save();
    return xPaletteColor(int(color));
  }
  if (mode == "3") return static_cast<unsigned int>(user);
  return kFixedGrey;
}

// ---- grid layouts ----------------------------------------------------------

static QString alignLetter(int align) {
  if (align & Qt::AlignRight) return "R";
  if (align & Qt::AlignHCenter) return "C";
  return "L";
}

static QString fieldNameOf(QAbstractItemModel* m, int logical) {
  const QVariant v = m->headerData(logical, Qt::Horizontal, kFieldNameRole);
  if (v.isValid() && !v.toString().isEmpty()) return v.toString();
  return m->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
}

QString xFontFamily(const QString& storedName) {
  static const struct {
    const char* stored;
    const char* family;
  } map[] = {{"굴림체", "NanumGothicCoding"},
             {"돋움체", "NanumGothicCoding"},
             // The bold waybill templates: the bold face of the same
             // double-width coding font, so template columns still line up.
             {"HY헤드라인M", "NanumGothicCoding"},
             {"굴림", "NanumGothic"},
             {"돋움", "NanumGothic"},
             {"바탕체", "NanumMyeongjo"},
             {"바탕", "NanumMyeongjo"},
             {"나눔고딕", "NanumGothic"},
             {"Arial Narrow", "Liberation Sans Narrow"}};
  const QStringList families = QFontDatabase::families();
  if (families.contains(storedName, Qt::CaseInsensitive)) return storedName;
  for (const auto& m : map)
    if (storedName == QString::fromUtf8(m.stored) && families.contains(QString::fromLatin1(m.family)))
      return QString::fromLatin1(m.family);
  return storedName;
}

namespace {

const char* const kDesignWidths = "xDesignWidths";

// Notes the width of every column as its design width, once per grid and
// model, before a stored layout changes them.
void noteDesignWidths(QTableView* grid) {
  QAbstractItemModel* model = grid->model();
  if (!model) return;
  const QVariantList known = grid->property(kDesignWidths).toList();
  if (known.size() == model->columnCount()) return;
  QVariantList widths;
  for (int c = 0; c < model->columnCount(); ++c) widths << grid->horizontalHeader()->sectionSize(c);
  grid->setProperty(kDesignWidths, widths);
}

}  // namespace

void xApplyGridFont(QTableView* grid, const QFont& font) {
  noteDesignWidths(grid);
  QHeaderView* header = grid->horizontalHeader();
  grid->setFont(font);
  header->setFont(font);
  QAbstractItemModel* model = grid->model();
  if (!model) return;
  QVariantList design = grid->property(kDesignWidths).toList();
  for (int c = 0; c < model->columnCount() && c < design.size(); ++c) {
    if (header->isSectionHidden(c) || header->sectionSize(c) != design[c].toInt()) continue;
    const int need = std::max(static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(c), header->sectionSizeHint(c));
    if (need > header->sectionSize(c)) {
      header->resizeSection(c, need);
      design[c] = need;  // still the design width: a later font change may grow it again
    }
  }
  grid->setProperty(kDesignWidths, design);
}

bool xLoadGridLayout(const QString& key, QTableView* grid) {
  xEnsureLogFolder();
  const QString file = xLogFile(key + ".INI");
  xIniFile ini(file);
  QAbstractItemModel* model = grid->model();
  QHeaderView* header = grid->horizontalHeader();
  noteDesignWidths(grid);
  if (model && ini.value("VAR", "STA", QStringLiteral("NO")) == "GO") {
    const int count = model->columnCount();
    for (int visual = 0; visual < count; ++visual) {
      const int logical = header->logicalIndex(visual);
      const QString idx = QString::number(visual);
      // The column saved at this position, by its field name.
      const QString field = ini.value("FLD", idx, fieldNameOf(model, logical));
      int col = logical;
      for (int c = 0; c < count; ++c)
        if (fieldNameOf(model, c) == field) {
          col = c;
          break;
        }
      if (header->visualIndex(col) != visual) header->moveSection(header->visualIndex(col), visual);
      bool ok = false;
      const int width = ini.value("LEN", idx, QString::number(header->sectionSize(col))).toInt(&ok);
      if (ok && width >= 0) header->resizeSection(col, width);
      const int cur = model->headerData(col, Qt::Horizontal, kColumnAlignRole).toInt();
      const QString letter = ini.value("ALI", idx, alignLetter(cur));
      const int align = letter == "L"   ? int(Qt::AlignLeft | Qt::AlignVCenter)
                        : letter == "R" ? int(Qt::AlignRight | Qt::AlignVCenter)
                                        : int(Qt::AlignCenter);
      model->setHeaderData(col, Qt::Horizontal, align, kColumnAlignRole);
    }
  }
  ini.setValue("VAR", "STA", "GO");
  ini.save();

  int size = xStrToInt(ini.value("VAR", "FSIZE", QString::number(grid->font().pointSize())));
  if (size < 8 || size > 20) size = 9;
  const QString name = ini.value("VAR", "FNAME", QStringLiteral("굴림체"));
  QFont font = grid->font();
  font.setFamily(xFontFamily(name));
  font.setPointSize(size);
  grid->setProperty("xFontName", name);
  xApplyGridFont(grid, font);
  return true;
}

bool xSaveGridLayout(const QString& key, QTableView* grid) {
  xEnsureLogFolder();
  xIniFile ini(xLogFile(key + ".INI"));
  QAbstractItemModel* model = grid->model();
  QHeaderView* header = grid->horizontalHeader();
  if (model) {
    for (int visual = 0; visual < model->columnCount(); ++visual) {
      const int logical = header->logicalIndex(visual);
      const QString idx = QString::number(visual);
      ini.setValue("FLD", idx, fieldNameOf(model, logical));
      ini.setValue("LEN", idx, QString::number(header->sectionSize(logical)));
      ini.setValue("ALI", idx, alignLetter(model->headerData(logical, Qt::Horizontal, kColumnAlignRole).toInt()));
    }
  }
  ini.setValue("VAR", "FSIZE", QString::number(grid->font().pointSize()));
  const QString name = grid->property("xFontName").toString();
  ini.setValue("VAR", "FNAME", name.isEmpty() ? grid->font().family() : name);
  ini.save();
  return true;
}

bool xResetGridLayout(const QString& key) {
  xEnsureLogFolder();
  xIniWrite(xLogFile(key + ".INI"), "VAR", "STA", "NO");
  return true;
}

// ---- small routines ---------------------------------------------------------

void xListDirectory(const QString& pattern, aDirectory& out) {
  out.clear();
  QString p = pattern;
  p.replace('\\', '/');
  const int slash = p.lastIndexOf('/');
  const QString folder = slash >= 0 ? xResolvePath(p.left(slash + 1), "/") : QStringLiteral(".");
  const QString mask = slash >= 0 ? p.mid(slash + 1) : p;
  const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(mask.isEmpty() ? "*" : mask),
                              QRegularExpression::CaseInsensitiveOption);
  QDir dir(folder);
  const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& fi : entries) {
    if (!re.match(fi.fileName()).hasMatch()) continue;
    if (!fi.isDir() && fi.size() == 0) continue;
    aDirectoryEntry e;
    e.kind = fi.isDir() ? "D" : "F";
    e.name = xPadRight(fi.fileName(), 32);
    e.size = fi.isDir() ? 0 : static_cast<qint32>(qMin<qint64>(fi.size(), INT32_MAX));
    const QDateTime t = fi.lastModified();
    e.date = t.toString("yyyy.MM.dd");
    e.time = t.toString("HH:mm");
    out.append(e);
  }
}

int xCountStrings(const aString99& list) {
  int n = 0;
  while (n < int(list.size()) && !list[n].isEmpty()) ++n;
  return n;
}

bool xIsDigits(const QString& text) {
  for (QChar c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

QString xRepeatStr(const QString& text, int count) { return count <= 0 ? QString() : text.repeated(count); }

QString xWindowsKind() { return QStringLiteral("98"); }

QString xUserTablePassword() {
  return xIniRead(xLogFile(QStringLiteral("KVUSER.INI")), QStringLiteral("PASS"), QStringLiteral("UserTablePass"),
                  QString::fromLatin1(kDefaultUserTablePassword));
}

namespace {

QString supportSetting(const char* key) {
  if (!logFolderExists()) return QString();
  return xIniRead(xLogFile(QStringLiteral("KVUSER.INI")), QStringLiteral("SUPPORT"), QString::fromLatin1(key),
                  QString())
      .trimmed();
}

}  // namespace

QString xSupportSiteAddress() { return supportSetting("SiteAddress"); }
QString xRemoteSupportAddress() { return supportSetting("RemotePage"); }
QString xSupportTelephone() { return supportSetting("Telephone"); }

QString xSupportSettingTip(const QString& key) {
  return QStringLiteral("기술지원 주소가 지정되지 않았습니다. 프로그램 폴더의 LOG/KVUSER.INI [SUPPORT] ") + key +
         QStringLiteral(" 에 주소를 지정하십시오.");
}
