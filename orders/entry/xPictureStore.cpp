// libgsf pulls in GLib, whose headers must come before Qt's keywords.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <dlfcn.h>

#include "entry/xPictureStore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/xMemoFiles.h"

namespace {

const QString kStat = QStringLiteral("STAT");

// libgsf, and the GLib object system and XML library it brings, are loaded
// by the first compound picture read, not at the program's start: most
// pictures are plain image files.
struct PictureGsfApi {
  GsfInput* (*input_memory_new)(const guint8*, gsf_off_t, gboolean);
  GsfInfile* (*infile_msole_new)(GsfInput*, GError**);
  GsfInput* (*infile_child_by_name)(GsfInfile*, const char*);
  gsf_off_t (*input_size)(GsfInput*);
  const guint8* (*input_read)(GsfInput*, size_t, guint8*);
  void (*object_unref)(gpointer);
  void (*error_free)(GError*);
};

template <typename F>
bool pictureGsfTake(void* lib, const char* name, F& to) {
  // F comes from the table's field, so the field's declaration decides the type of the looked-up
  // function.
  to = reinterpret_cast<F>(dlsym(lib, name));
  return to != nullptr;
}

// Null when the library cannot be loaded: no compound picture is read.
const PictureGsfApi* pictureGsf() {
  // Runs once per program: a failed load is remembered and not tried again, and the library stays
  // open because the pointers are used until the end.
  static const PictureGsfApi* api = []() -> const PictureGsfApi* {
    void* lib = dlopen("libgsf-1.so.114", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static PictureGsfApi a{};
    // One missing function makes the table unusable, so callers need to test only the returned
    // pointer.
    const bool whole =
        pictureGsfTake(lib, "gsf_input_memory_new", a.input_memory_new) &&
        pictureGsfTake(lib, "gsf_infile_msole_new", a.infile_msole_new) &&
        pictureGsfTake(lib, "gsf_infile_child_by_name", a.infile_child_by_name) &&
        pictureGsfTake(lib, "gsf_input_size", a.input_size) && pictureGsfTake(lib, "gsf_input_read", a.input_read) &&
        pictureGsfTake(lib, "g_object_unref", a.object_unref) && pictureGsfTake(lib, "g_error_free", a.error_free);
    return whole ? &a : nullptr;
  }();
  return api;
}

QString keyOf(const QString& key) { return key.trimmed(); }

// Reads an image from bytes of any format Qt knows; null when none.
QImage imageOf(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The bytes carry no file name, so the format has to come from their content.
  reader.setDecideFormatFromContent(true);
  QImage img = reader.read();
  return img;
}

}  // namespace

QImage KVPictureStore::BlankPage() {
  QImage img(kPageWidth, kPageHeight, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

QString KVPictureStore::FolderPath() {
  return xResolvePath(xJoinPath(xServerPath(), QStringLiteral("IMAGE")), QString());
}

bool KVPictureStore::EnsureFolder() {
  const QString dir = FolderPath();
  if (QFileInfo(dir).isDir()) return true;
  return QDir().mkpath(dir);
}

QString KVPictureStore::PicturePath(const QString& key) {
  const QString k = keyOf(key);
  // The empty path is the sign of a refused key that Load and Save test for; " 123 " gives
  // M123.OLE.
  if (!xIsSafeFileKey(k)) return QString();
  return xResolvePath(xJoinPath(FolderPath(), QStringLiteral("M") + k + QStringLiteral(".OLE")), QString());
}

bool KVPictureStore::IsCompoundFile(const QByteArray& bytes) {
  static const char kMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  // Shorter data is refused even with the right first bytes. The length 8 leaves out the string's
  // closing zero.
  return bytes.size() >= 512 && bytes.startsWith(QByteArray(kMagic, 8));
}

QImage KVPictureStore::CompoundBitmap(const QByteArray& bytes) {
  if (!IsCompoundFile(bytes)) return {};
  const PictureGsfApi* gsf = pictureGsf();
  if (!gsf) return {};
  QByteArray native;
  // FALSE keeps ownership of the buffer with the caller; libgsf reads it in place, so bytes must
  // outlive input.
  GsfInput* input = gsf->input_memory_new(reinterpret_cast<const guint8*>(bytes.constData()), bytes.size(), FALSE);
  if (!input) return {};
  GError* err = nullptr;
  GsfInfile* ole = gsf->infile_msole_new(input, &err);
  if (ole) {
    GsfInput* stream = gsf->infile_child_by_name(ole, "\001Ole10Native");
    if (stream) {
      const gsf_off_t size = gsf->input_size(stream);
      // The stream must hold more than its 4-byte length and stay below 1 GiB, which bounds the
      // allocation.
      if (size > 4 && size < (gsf_off_t(1) << 30)) {
        native.resize(static_cast<qsizetype>(size));
        // libgsf copies into the given buffer; after a failed read the cleared array ends in the
        // null image below.
        if (!gsf->input_read(stream, static_cast<size_t>(size), reinterpret_cast<guint8*>(native.data())))
          native.clear();
      }
      gsf->object_unref(stream);
    }
    gsf->object_unref(ole);
  }
  if (err) gsf->error_free(err);
  gsf->object_unref(input);
  if (native.size() <= 4) return {};
  // A 32-bit length, then the object's native data: for a Paint object the
  // BMP file itself.
  const auto* p = reinterpret_cast<const unsigned char*>(native.constData());
  // Put together byte by byte, lowest first, so the host's byte order does not matter: 36 10 0E 00
  // (hex) gives 921654.
  const quint32 length = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
  // A length beyond the stream's end is cut to what is there.
  QByteArray payload = native.mid(4, std::min<qsizetype>(length, native.size() - 4));
  QImage img = imageOf(payload);
  if (img.isNull()) {
    // When the data is not an image from its first byte, the first "BM" after the length is taken
    // as the start of a bitmap.
    const qsizetype bm = native.indexOf("BM", 4);
    if (bm >= 0) img = imageOf(native.mid(bm));
  }
  return img;
}

// The result carries an image on every path, so callers can show it without a null test and read
// the outcome from kind.
TPictureLoad KVPictureStore::Load(const QString& key) {
  TPictureLoad r;
  r.path = PicturePath(key);
  if (r.path.isEmpty()) {
    r.kind = TPictureLoad::Kind::Refused;
    r.image = BlankPage();
    r.error = QStringLiteral("그림파일의 이름으로 쓸 수 없는 번호입니다 : ") + keyOf(key);
    return r;
  }
  QFile f(r.path);
  if (!QFileInfo(r.path).isFile()) {
    r.kind = TPictureLoad::Kind::Missing;
    r.image = BlankPage();
    return r;
  }
  QByteArray bytes;
  // A file that cannot be opened leaves bytes empty and ends as Unreadable, as an empty file does.
  if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
  // A compound file without a usable bitmap is not tried as a plain image.
  if (IsCompoundFile(bytes)) {
    r.image = CompoundBitmap(bytes);
    if (!r.image.isNull()) {
      r.kind = TPictureLoad::Kind::Compound;
      return r;
    }
  } else if (!bytes.isEmpty()) {
    r.image = imageOf(bytes);
    if (!r.image.isNull()) {
      r.kind = TPictureLoad::Kind::Picture;
      return r;
    }
  }
  r.kind = TPictureLoad::Kind::Unreadable;
  r.image = BlankPage();
  r.error = QStringLiteral("그림파일을 읽을 수 없습니다.\r") + QDir::toNativeSeparators(r.path) +
            QStringLiteral("\r저장하기 전에는 이 파일을 바꾸지 않습니다.");
  return r;
}

bool KVPictureStore::Save(const QString& key, const QImage& image, QString* error) {
  const QString path = PicturePath(key);
  if (path.isEmpty()) {
    if (error) *error = QStringLiteral("그림파일의 이름으로 쓸 수 없는 번호입니다 : ") + keyOf(key);
    return false;
  }
  EnsureFolder();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QSaveFile f(path);
  // The image is encoded in memory first, and QSaveFile replaces the old file at commit, so a
  // failure at an earlier step leaves the old picture as it was.
  if (!image.save(&buffer, "PNG") || !f.open(QIODevice::WriteOnly) || f.write(png) != png.size() || !f.commit()) {
    if (error) *error = QStringLiteral("그림파일을 저장할 수 없습니다.\r") + QDir::toNativeSeparators(path);
    return false;
  }
  return true;
}

QString KVPictureStore::IniPath() {
  return xResolvePath(xJoinPath(FolderPath(), QStringLiteral("KVIMAGE.INI")), QString());
}

QString KVPictureStore::ReadStat(const QString& key) {
  return xIniRead(IniPath(), kStat, keyOf(key), QStringLiteral("S"));
}

bool KVPictureStore::WriteStat(const QString& key, bool stretch) {
  // The setting may be written before a picture was saved, when the folder may not exist yet.
  EnsureFolder();
  return xIniWrite(IniPath(), kStat, keyOf(key), stretch ? QStringLiteral("S") : QStringLiteral("C"));
}
