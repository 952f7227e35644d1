#pragma once
// The picture of one customer or company: IMAGE/M<key>.OLE in the data root
// and its display setting in IMAGE/KVIMAGE.INI [STAT] (one key per picture
// key: "S" stretch to the window, "C" its own size, clipped).
//
// What this system writes under the .OLE name is a PNG image. A picture
// brought from a Windows data folder is an OLE compound file; its bitmap is
// read from the "\1Ole10Native" stream (the Paint object's BMP) and is
// written back as PNG only when the user saves. A file that is neither is
// reported and never overwritten unless the user saves.
//
// The picture window and CallDesk's large caller display share these.
#include <QByteArray>
#include <QImage>
#include <QString>

struct TPictureLoad {
  enum class Kind {
    Missing,     // no file: the empty page
    Picture,     // an image file (PNG as we write it, or another format Qt reads)
    Compound,    // an OLE compound file, its bitmap taken out
    Unreadable,  // a file that is neither: the empty page, with a message text
    Refused,     // the key cannot be part of a file name: nothing read
  };
  Kind kind = Kind::Missing;
  QImage image;   // the picture, or the empty page
  QString path;   // the file (empty when refused)
  QString error;  // the message for Unreadable and Refused
};

struct KVPictureStore {
  // The empty page a customer without a picture starts from: white, 640 x 480.
  static QImage BlankPage();
  static constexpr int kPageWidth = 640;
  static constexpr int kPageHeight = 480;

  // <data root>/IMAGE (found without regard to letter case); created when
  // missing by EnsureFolder.
  static QString FolderPath();
  static bool EnsureFolder();
  // <data root>/IMAGE/M<key trimmed>.OLE; empty when the key is refused as
  // a file-name key ("/", "\", "..", blank).
  static QString PicturePath(const QString& key);

  static TPictureLoad Load(const QString& key);
  // The bitmap of an OLE compound file's "\1Ole10Native" stream; a null
  // image when the bytes are no compound file or hold no such bitmap.
  static QImage CompoundBitmap(const QByteArray& bytes);
  static bool IsCompoundFile(const QByteArray& bytes);

  // Writes the picture as PNG in place of the key's file (one atomic
  // replace; the folder is created). False with `error` set when the key is
  // refused or the file cannot be written.
  static bool Save(const QString& key, const QImage& image, QString* error = nullptr);

  // KVIMAGE.INI in the IMAGE folder.
  static QString IniPath();
  // The [STAT] value of the key ("S" when absent).
  static QString ReadStat(const QString& key);
  static bool Stretches(const QString& key) { return ReadStat(key) == QLatin1String("S"); }
  // Writes "S" (stretch) or "C".
  static bool WriteStat(const QString& key, bool stretch);
};
