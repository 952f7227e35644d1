#pragma once
// The preview of a form against its PDF: the words pdftotext finds on a PDF
// page (their top-left corner in pixels at 96 dpi), the preview a job shows
// (caught from its window), and the check that both put the same texts at
// the same places.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVector>
#include <cmath>

#include "foundation/tests/FoundationTestSupport.h"
#include "print/uPrtBoard.h"
#include "print/xPreviewPage.h"
#include "testsupport/RequiredTools.h"

namespace formtest {

struct PdfWord {
  int page = 0;  // 1-based
  QPointF at;    // top-left, pixels at 96 dpi
  QString text;
};

// The words of a PDF as `pdftotext -bbox` reads them.
inline QVector<PdfWord> pdfWords(const QString& pdf) {
  QVector<PdfWord> out;
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(30000)) return out;
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  static const QRegularExpression tag(QStringLiteral(
      "<page |<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"[-0-9.]+\" yMax=\"[-0-9.]+\">([^<]*)</word>"));
  int page = 0;
  for (auto it = tag.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.captured(0).startsWith(QStringLiteral("<page"))) {
      ++page;
      continue;
    }
    QString text = m.captured(3);
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    out.append({page, QPointF(m.captured(1).toDouble() * 96 / 72, m.captured(2).toDouble() * 96 / 72), text});
  }
  return out;
}

// Catches the preview window of the job that runs while it lives: what it
// was handed and whether page 1 shows as the sheet.
class PreviewCatch {
 public:
  PreviewCatch()
      : m_poller([this](TFormPrtBoard& board) {
          pages = board.Preview;
          sheet = board.ShowsSheet() && board.PageView->isVisible() && !board.SheetImage().isNull();
          board.accept();
        }) {}
  int seen() const { return m_poller.seen; }
  TxPreviewPages pages;
  bool sheet = false;

 private:
  ftest::ModalPoller<TFormPrtBoard> m_poller;
};

// Every run of page 1 of the preview stands where the PDF shows the same
// text, within a pixel at 96 dpi, and the PDF shows no word the preview
// lacks. Returns the number of runs compared.
inline int expectSamePlaces(const TxPreviewPages& preview, const QString& pdf) {
  const QVector<TxPreviewRun> runs = preview.Runs(1, 96);
  QVector<PdfWord> words;
  for (const PdfWord& w : pdfWords(pdf))
    if (w.page == 1) words.append(w);
  EXPECT_FALSE(runs.isEmpty());
  EXPECT_EQ(runs.size(), words.size());
  QVector<bool> used(words.size(), false);
  for (const TxPreviewRun& r : runs) {
    int best = -1;
    double distance = 1e9;
    for (int i = 0; i < words.size(); ++i) {
      if (used[i] || words[i].text != r.text) continue;
      const double d = std::hypot(words[i].at.x() - r.at.x(), words[i].at.y() - r.at.y());
      if (d < distance) {
        distance = d;
        best = i;
      }
    }
    if (best < 0) {
      ADD_FAILURE() << "not in the PDF: " << r.text.toStdString() << " at " << r.at.x() << "," << r.at.y();
      continue;
    }
    used[best] = true;
    EXPECT_LE(std::abs(words[best].at.x() - r.at.x()), 1.0) << r.text.toStdString();
    EXPECT_LE(std::abs(words[best].at.y() - r.at.y()), 1.0) << r.text.toStdString();
  }
  return int(runs.size());
}

}  // namespace formtest
