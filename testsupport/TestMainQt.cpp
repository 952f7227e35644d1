#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <cstring>

#include "TestHome.h"

int main(int argc, char** argv) {
  // Screens are tested without a display.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The offscreen screen is the size of a small shop PC's display
  // (1366 x 768), so window placement is tested where it is tight.
  static QByteArray platform;
  if (std::strcmp(std::getenv("QT_QPA_PLATFORM"), "offscreen") == 0) {
    const QString config =
        QDir::tempPath() + QStringLiteral("/orderdesk-offscreen-%1.json").arg(QCoreApplication::applicationPid());
    QFile f(config);
    if (f.open(QIODevice::WriteOnly))
      f.write(R"({"screens":[{"name":"shop","x":0,"y":0,"width":1366,"height":768,)"
              R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    f.close();
    platform = "offscreen:configfile=" + config.toLocal8Bit();
    setenv("QT_QPA_PLATFORM", platform.constData(), 1);
  }
  QApplication app(argc, argv);
  if (!platform.isEmpty()) QFile::remove(QString::fromLocal8Bit(platform.mid(platform.indexOf('=') + 1)));
  ::testing::InitGoogleTest(&argc, argv);
  odtest::installHomeListener();
  return RUN_ALL_TESTS();
}
