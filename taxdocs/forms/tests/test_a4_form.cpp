// The shared A4 painter: a form's 96-dpi geometry lands on the page at the
// margins, scaled to the device, one page per call; the preview's seam
// prints to a PDF or closes unprinted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "testsupport/TestHome.h"
#include "testsupport/RequiredTools.h"
#include "forms/xA4Form.h"
#include "print/xPageSetupSeam.h"

namespace {

struct Word {
  int page;
  double x, y;  // PDF points from the page's top-left
  QString text;
};

// pdftotext -bbox of a PDF: each word with its page and position.
QVector<Word> wordsOf(const QString& pdf) {
  QProcess p;
  p.start("pdftotext", {"-bbox", pdf, "-"});
  p.waitForFinished(30000);
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  QVector<Word> out;
  int page = 0;
  static const QRegularExpression rx(
      R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re");
  for (auto it = rx.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(0).startsWith("<page")) {
      ++page;
      continue;
    }
    out.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)});
  }
  return out;
}

TA4Form probeForm() {
  TA4Form f;
  f.RoundBox(10, 10, 300, 100);
  f.Rule(10, 55, 300, 55);
  f.Text(20, 20, QStringLiteral("고정문구"));
  f.Label(QStringLiteral("LabelA"), 100, 200);
  f.CenteredLabel(QStringLiteral("Cell"), 400, 400, 16, 20);
  return f;
}

bool havePdfTools() { return !QStandardPaths::findExecutable("pdftotext").isEmpty(); }

}  // namespace

TEST(A4Form, LabelsLandAtMarginPlusScaledPositionOnEveryPage) {
  if (!havePdfTools()) OD_SKIP_WITHOUT_TOOL("pdftotext is not installed");
  const TA4Form form = probeForm();
  const QString pdf = QString::fromStdString(odtest::home()) + "/a4probe.pdf";
  ASSERT_TRUE(xWriteA4Pdf(
      pdf, form, 2,
      [&](QPainter& p, int page) {
        xPaintA4Form(p, form, {{"LabelA", QStringLiteral("VALUE%1").arg(page + 1)}, {"Cell", "7"}});
      },
      "probe"));
  const QVector<Word> words = wordsOf(pdf);
  // 10 mm margin = 28.35 pt; one design pixel = 0.75 pt.
  const double margin = 10 / 25.4 * 72;
  int found = 0;
  for (const Word& w : words) {
    if (!w.text.startsWith("VALUE")) continue;
    ++found;
    EXPECT_EQ(w.text, QStringLiteral("VALUE%1").arg(w.page));
    EXPECT_NEAR(w.x, margin + 100 * 0.75, 1.5);
    EXPECT_NEAR(w.y, margin + 200 * 0.75, 4.0);  // the glyph box starts below the line's top
  }
  EXPECT_EQ(found, 2);
  // A centred label sits inside its cell.
  bool cell = false;
  for (const Word& w : words)
    if (w.text == "7" && w.page == 1) {
      cell = true;
      EXPECT_GT(w.x, margin + 400 * 0.75);
      EXPECT_LT(w.x, margin + 416 * 0.75);
    }
  EXPECT_TRUE(cell);
  EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](const Word& w) { return w.text == "고정문구"; }));
}

TEST(A4Form, ScreenImageScalesWithResolution) {
  // The same routine on an image at 192 dpi draws the rule twice as far down.
  const TA4Form form = probeForm();
  QImage img(QSize(1600, 2300), QImage::Format_RGB32);
  img.fill(Qt::white);
  img.setDotsPerMeterX(qRound(192 / 0.0254));
  img.setDotsPerMeterY(qRound(192 / 0.0254));
  {
    QPainter p(&img);
    p.scale(img.logicalDpiX() / 96.0, img.logicalDpiY() / 96.0);
    xPaintA4Form(p, form, {});
  }
  // The rule at design y 55 is at 110 here; the row above it is clear.
  EXPECT_NE(img.pixelColor(150, 110), QColor(Qt::white));
  EXPECT_EQ(img.pixelColor(150, 104), QColor(Qt::white));
}

TEST(A4Form, CopyMovesDownRecoloursAndRenames) {
  TA4Form f;
  f.Ink = QColor("navy");
  f.Box(0, 0, 10, 10);
  f.Label("QRLabelDoc01", 5, 5);
  const QVector<TA4Item> upper = f.Items;
  f.AddCopy(upper, 522, Qt::red, [](const QString& n) { return QString(n).replace("QRLabel", "QRLabel_"); });
  ASSERT_EQ(f.Items.size(), 4);
  EXPECT_EQ(f.Items[2].rect.top(), 522);
  EXPECT_EQ(f.Items[2].color, QColor(Qt::red));
  EXPECT_EQ(f.Items[3].name, "QRLabel_Doc01");
  EXPECT_EQ(f.Items[3].color, QColor(Qt::black));  // data stays black
  EXPECT_EQ(f.LabelNames(), QStringList({"QRLabelDoc01", "QRLabel_Doc01"}));
  ASSERT_NE(f.FindLabel("QRLabel_Doc01"), nullptr);
  EXPECT_EQ(f.FindLabel("QRLabel_Doc01")->rect.top(), 527);
}

TEST(A4Form, PreviewSeamPrintsToPdfOrClosesUnprinted) {
  const TA4Form form = probeForm();
  const QString pdf = QString::fromStdString(odtest::home()) + "/a4preview.pdf";
  QFile::remove(pdf);
  int drawn = 0;
  const TA4PagePainter painter = [&](QPainter& p, int) {
    ++drawn;
    xPaintA4Form(p, form, {});
  };
  TxPageSetupChoice exitChoice;
  exitChoice.mode = "EXIT";
  xPushPageSetupChoice(exitChoice);
  EXPECT_FALSE(xA4Preview(nullptr, " 시험", form, 3, painter));
  EXPECT_EQ(drawn, 0);
  EXPECT_FALSE(QFile::exists(pdf));

  TxPageSetupChoice print;
  print.mode = "PRT";
  print.pdfFile = pdf;
  xPushPageSetupChoice(print);
  EXPECT_TRUE(xA4Preview(nullptr, " 시험", form, 3, painter));
  EXPECT_EQ(drawn, 3);
  EXPECT_TRUE(QFile::exists(pdf));
  EXPECT_EQ(xPageSetupChoicesLeft(), 0);
}

TEST(A4Form, PreviewDialogIsLargeOnTopAndAtFullSize) {
  const TA4Form form = probeForm();
  xClearPageSetupChoices();
  int drawn = 0;
  QSize size;
  bool onTop = false;
  double zoom = 0;
  QString caption;
  QTimer::singleShot(200, [&] {
    auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    size = dialog->size();
    onTop = dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    caption = dialog->windowTitle();
    if (auto* view = dialog->findChild<QPrintPreviewWidget*>()) zoom = view->zoomFactor();
    dialog->reject();
  });
  EXPECT_FALSE(xA4Preview(nullptr, " 세금계산서", form, 2, [&](QPainter& p, int) {
    ++drawn;
    xPaintA4Form(p, form, {});
  }));
  EXPECT_EQ(size, QSize(1024, 768));
  EXPECT_TRUE(onTop);
  EXPECT_EQ(caption, " 세금계산서");
  EXPECT_NEAR(zoom, 1.0, 0.01);
  EXPECT_GE(drawn, 2);  // the preview drew both pages
}
