#pragma once
// Helpers the order-taking tests share.
#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include "foundation/tests/FoundationTestSupport.h"
#include "tables/uLibKV.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"

namespace otest {

// Writes a settings file of the LOG folder from UTF-8 text with "\n" lines,
// stored as CP949 with CR LF.
inline void writeLogIni(const QString& text, const QString& name = QStringLiteral("DQTYPE.INI")) {
  QByteArray bytes = xToCP949(text);
  bytes.replace("\n", "\r\n");
  ftest::writeFile(xLogFolder() + name, bytes);
}

// Key presses that carry text, one a character (Hangul too, which
// QTest::keyClicks cannot send).
inline void typeKeys(QWidget* w, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

// The row of a key in a table's tag (of the table an opener opens; `dayKey`
// names the day table), as a field reader.
struct TableRow {
  xDataSet ds;
  bool found = false;
  TableRow(const QString& opener, const QString& tag, const QString& key, const QString& dayKey = QString()) {
    xCallOpener(opener, xServerPath(), ds, false, false, dayKey);
    ds.setOrderByName(tag);
    found = ds.seek(key);
  }
  QString operator[](const char* f) const { return ds.fieldText(QString::fromLatin1(f)); }
  qint64 n(const char* f) const { return static_cast<qint64>(ds.table().number(f)); }
};

}  // namespace otest
