#pragma once
// Qt's own command-line options, which QApplication reads and removes
// itself ("-platform offscreen", "-style=fusion", "-reverse"). The programs
// read their options before the application object exists (so "--help"
// needs no display); these words are let through instead of being taken
// for unknown options.
#include <QString>
#include <QStringList>

// The number of words of `args` from `i` on that are one Qt option (1, or 2
// with its value), or 0 when args[i] is none.
inline int xQtOptionWords(const QStringList& args, qsizetype i) {
  static const QStringList withValue = {
      QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
      QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
      QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
      QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
      QStringLiteral("style"),           QStringLiteral("stylesheet"),
      QStringLiteral("display"),         QStringLiteral("geometry"),
      QStringLiteral("title"),
  };
  static const QStringList flags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
                                    QStringLiteral("dograb"), QStringLiteral("sync")};
  const QString& a = args[i];
  if (!a.startsWith(QLatin1Char('-'))) return 0;
  QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
  if (flags.contains(name)) return 1;
  const qsizetype eq = name.indexOf(QLatin1Char('='));
  if (eq > 0) return withValue.contains(name.left(eq)) ? 1 : 0;
  if (withValue.contains(name)) return i + 1 < args.size() ? 2 : 0;
  return 0;
}
