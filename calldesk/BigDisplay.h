#pragma once
// The text and file rules of the large caller display, without a window.
#include <QRect>
#include <QString>

// The caller's name in a look-up's information text: after the label
// "고객성명", else "업 체 명", else "고 객 명", to the end of that line,
// without ":" and trimmed. Empty when no label is there.
QString xBigCallerName(const QString& info);
// The rest of the line of "고객정보" the same way; empty when absent.
QString xBigInfoLine(const QString& info);
// The centre text: the head (number and name lines), the information line
// when `inf`, the address when `adr`, else an empty line in front.
QString xBigCenterText(const QString& head, const QString& infoLine, const QString& address, bool inf, bool adr);

// The picture of a caller: the file and the key of its fit setting.
struct TBigPicture {
  QString path;
  QString fitKey;
  bool exists = false;
};
// Kind "C": MC<no>.OLE; others: M<no>.OLE, else MP<no>.OLE; when none is
// there, the M<no>.OLE path.
TBigPicture xBigPicture(const QString& custNo, const QString& kind);
// "S" fits the picture to the frame; the default is "N" (its own size).
bool xBigPictureFits(const QString& fitKey);

// [BIG] of the data root's LOG/KVCALLER.INI.
struct TBigSettings {
  bool inf = false, adr = false, tim = false, pic = false;
  QString fontTop = QStringLiteral("굴림체");
  int sizeTop = 28;
  QString fontCenter = QStringLiteral("굴림체");
  int sizeCenter = 36;
  QRect geometry{10, 10, 800, 600};  // left, top, width, height

  static QString iniPath();
  static TBigSettings load();
  bool save() const;
};

// A window rectangle kept on the screen: negative top or left become 0; a
// window taller (wider) than the screen takes its height (width) at 0.
QRect xKeepOnScreen(const QRect& window, const QRect& screen);
