/*
 * Keeps an owner's documents as files in one folder and as nine slots in a KVDOC row. A chosen
 * file gets its stored name from xDocPrefix and xDocStoredName, is copied by xDocAttach, and its
 * name is then kept in a slot by xSaveDocSlots. xDocOpenablePath turns a slot's name back into a
 * path, or gives the reason for refusing it. Failures of the file functions come back as message
 * texts for the caller to show.
 */
#include "side/DocFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "tables/xUniqueKeys.h"
#include "text/xText.h"

QString xReadDocPathSetting() {
  xEnsureLogFolder();
  const QString v = xTrim(xIniRead(xLogFile(QStringLiteral("KVDOC.INI")), QStringLiteral("KVDOC"),
                                   QStringLiteral("PATH"), QStringLiteral("_")));
  // A stored blank counts as "_" too, so callers have one value to test for "no folder chosen".
  return v.isEmpty() ? QStringLiteral("_") : v;
}

QString xDocFolderProposal() { return xJoinPath(xServerPath(), QStringLiteral("DOCRUN")); }

QString xDocFolder() {
  const QString stored = xReadDocPathSetting();
  if (stored == QLatin1String("_")) return xDocFolderProposal();
  QString path = stored;
  // A path typed with backslashes works as well: "D:\DOC" becomes "D:/DOC".
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return path;
}

QString xDocPrefix(const QString& ownerName) {
  QString p = ownerName;
  // For example "A/B Co" gives "ABCo_".
  p.remove(QRegularExpression(QStringLiteral("[ \\\\/:*?\"<>|]")));
  return p + "_";
}

QString xDocStoredName(const QString& prefix, const QString& sourcePath) {
  QString path = sourcePath;
  // Attaching a file that already has the prefix does not double it: with "ABC_", both
  // "/tmp/Plan.pdf" and "/tmp/abc_Plan.pdf" become "ABC_Plan.pdf".
  path.remove(prefix, Qt::CaseInsensitive);
  return prefix + QFileInfo(path).fileName();
}

QString xDocDescription(const QString& fileName) {
  // The first dot counts, not the last: "plan.v2.pdf" gives "plan".
  const int dot = fileName.indexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : fileName.left(dot);
}

bool xDocAttach(const QString& folder, const QString& sourcePath, const QString& storedName, QString& error) {
  QDir dir(folder);
  // mkdir makes one level only, so the parent folder must exist. It is called directly because
  // errno then gives the reason for the message.
  if (!dir.exists() && ::mkdir(QFile::encodeName(folder).constData(), 0777) != 0) {
    error = QStringLiteral("문서를 복사할 수 없습니다 : ") + sourcePath + "\r" + QStringLiteral("문서폴더 ") + folder +
            " : " + QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  const QString target = dir.filePath(storedName);
  const QFileInfo src(sourcePath), dst(target);
  if (dst.exists() && src.canonicalFilePath() == dst.canonicalFilePath()) return true;
  QFile in(sourcePath);
  const QString temp = dir.filePath(QStringLiteral(".") + storedName + QStringLiteral(".part"));
  // QFile::copy does not overwrite, so a part file left by an earlier attempt would make this copy
  // fail. Copying to a temporary name first means a failed copy has not touched the target.
  QFile::remove(temp);
  if (!in.copy(temp)) {
    error = QStringLiteral("문서를 복사할 수 없습니다 : ") + sourcePath + "\r" + in.errorString();
    QFile::remove(temp);
    return false;
  }
  // QFile::rename does not replace an existing file either, so the old target goes first.
  if (dst.exists() && !QFile::remove(target)) {
    error = QStringLiteral("문서를 복사할 수 없습니다 : ") + target + "\r" +
            QStringLiteral("같은 이름의 파일을 바꿀 수 없습니다.");
    QFile::remove(temp);
    return false;
  }
  QFile part(temp);
  if (!part.rename(target)) {
    error = QStringLiteral("문서를 복사할 수 없습니다 : ") + target + "\r" + part.errorString();
    QFile::remove(temp);
    return false;
  }
  return true;
}

QString xDocOpenablePath(const QString& folder, const QString& fileName, QString& why) {
  const QString name = xTrim(fileName);
  const QString outside = QStringLiteral("문서폴더 밖의 파일은 열 수 없습니다 : ") + name;
  if (name.isEmpty()) {
    why = outside;
    return QString();
  }
  if (name.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive)) {
    why = QStringLiteral("실행할 수 있는 파일은 열지 않습니다 : ") + name;
    return QString();
  }
  // An absolute name is taken as it is by filePath(), so the containment check below has to judge
  // it too.
  const QFileInfo info(QDir(folder).filePath(name));
  if (!info.exists()) {
    why = QStringLiteral("문서파일이 없습니다 : ") + info.filePath();
    return QString();
  }
  // Containment is judged on the real paths: a name may hold ".." as part of
  // a word, and a link inside the folder may lead anywhere.
  const QString realFolder = QFileInfo(folder).canonicalFilePath();
  const QString real = info.canonicalFilePath();
  // The added "/" keeps a neighbour out: for the folder "/data/doc", the file "/data/doc2/a.pdf"
  // does not match.
  if (realFolder.isEmpty() || real.isEmpty() || !real.startsWith(realFolder + QLatin1Char('/'))) {
    why = outside;
    return QString();
  }
  const QFileInfo target(real);
  if (!target.isFile()) {
    why = QStringLiteral("문서파일이 없습니다 : ") + info.filePath();
    return QString();
  }
  // The ending is tested again on the resolved file, because a link named "a.pdf" may point to a
  // ".desktop" file.
  if (target.fileName().endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive) ||
      (target.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ExeUser))) {
    why = QStringLiteral("실행할 수 있는 파일은 열지 않습니다 : ") + name;
    return QString();
  }
  return info.filePath();
}

namespace {
QString slotField(int n, int part) { return QStringLiteral("KVDOC%1%2").arg(n).arg(part); }
}  // namespace

TDocSlots xLoadDocSlots(xDataSet& kvdoc, const QString& ownerKey, xLoadedRecord* loaded, const QString& what) {
  TDocSlots docs;
  if (loaded) loaded->forget();
  if (!kvdoc.active()) return docs;
  kvdoc.setOrderByName(QStringLiteral("KVDOC01"));
  // A seek hit counts only when the row's key equals the whole owner key, trailing blanks aside.
  const bool found = kvdoc.seek(ownerKey) && !kvdoc.table().eof() &&
                     kvdoc.fieldText(QStringLiteral("KVDOC01")) == xTrimRight(ownerKey);
  xLoadedRecord::Titles titles;
  for (int n = 1; n <= 9; ++n) {
    if (found) {
      docs[size_t(n - 1)].Description = xTrim(kvdoc.fieldText(slotField(n, 1)));
      docs[size_t(n - 1)].FileName = xTrim(kvdoc.fieldText(slotField(n, 2)));
    }
    // Both fields of a slot share one title, and the titles are collected even when no row was
    // found, since loadAbsent() takes them as well.
    for (int part : {1, 2}) titles.push_back({slotField(n, part), QStringLiteral("%1번 문서").arg(n)});
  }
  // None yet: the save makes it only while no other PC has meanwhile.
  if (loaded && found) loaded->load(kvdoc, what, titles);
  if (loaded && !found) loaded->loadAbsent(kvdoc, what, titles);
  return docs;
}

int xSaveDocSlots(xDataSet& kvdoc, const QString& ownerKey, const TDocSlots& docs, xLoadedRecord* loaded) {
  kvdoc.setOrderByName(QStringLiteral("KVDOC01"));
  int written = 0;
  xLoadedRecord none;
  const bool stored = xWriteKeyedRow(loaded ? *loaded : none, kvdoc, ownerKey, [&](bool appended) {
    if (appended) kvdoc.setFieldText(QStringLiteral("KVDOC01"), ownerKey);
    // The count starts again inside the callback, so it fits the run that writes the fields.
    written = 0;
    for (const TDocSlot& s : docs) {
      if (xIsBlank(s.FileName)) continue;
      ++written;
      kvdoc.setFieldText(slotField(written, 1), s.Description);
      kvdoc.setFieldText(slotField(written, 2), s.FileName);
    }
    // With files in slots 1 and 3, they are written to 1 and 2, slots 3 to 9 are emptied and
    // KVDOC02 becomes 2. A description without a file name is dropped.
    for (int n = written + 1; n <= 9; ++n) {
      kvdoc.setFieldText(slotField(n, 1), QString());
      kvdoc.setFieldText(slotField(n, 2), QString());
    }
    kvdoc.table().replace("KVDOC02", written);
  });
  return stored ? written : -1;
}
