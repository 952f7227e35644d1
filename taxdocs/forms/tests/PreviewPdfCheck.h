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
#include <algorithm>
#include <cmath>
#include <optional>

#include "foundation/tests/FoundationTestSupport.h"
#include "forms/xA4Form.h"
#include "print/uPrtBoard.h"
#include "print/xPreviewPage.h"
#include "testsupport/PrintedAmount.h"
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

// The words of page `page` of a banded form's PDF inside the boxes of the
// labels named (96 dpi pixels; the band starts at the page's margins),
// joined left to right: a label's text, or a run of one-digit cells read
// as the figure they make (pdftotext may join neighbouring cells into one
// word, which still lands inside the run).
inline QString labelsOnPage(const QVector<PdfWord>& words, const TA4Form& f, const QStringList& names, int page = 1) {
  const double pxPerMm = 96 / 25.4;
  double left = 1e9, right = -1e9, top = 0, pixels = 0;
  for (const QString& name : names) {
    const TA4Item* label = f.FindLabel(name);
    if (!label) continue;
    const double l = f.MarginsMm.left() * pxPerMm + label->rect.left();
    left = std::min(left, l);
    right = std::max(right, l + (label->rect.width() > 0 ? label->rect.width() : 150.0));
    top = f.MarginsMm.top() * pxPerMm + label->rect.top();
    pixels = label->pixels;
  }
  if (right < left) return QString();
  QVector<PdfWord> in;
  for (PdfWord w : words)
    if (w.page == page && w.at.x() > left - 3 && w.at.x() < right && std::abs(w.at.y() - top) < pixels * 0.6) {
      // pdftotext may join Korean across blanks (read as control
      // characters) and give a character in a compatibility form.
      w.text = w.text.normalized(QString::NormalizationForm_KC);
      w.text.removeIf([](QChar c) { return c.unicode() <= 0x20; });
      in << w;
    }
  std::sort(in.begin(), in.end(), [](const auto& a, const auto& b) { return a.at.x() < b.at.x(); });
  QString out;
  for (const PdfWord& w : in) out += w.text;
  return out;
}

inline QString labelOnPage(const QVector<PdfWord>& words, const TA4Form& f, const QString& name, int page = 1) {
  return labelsOnPage(words, f, {name}, page);
}

// The whole number printed in a label (or a run of cells); none when the
// place is blank.
inline std::optional<qint64> amountOnPage(const QVector<PdfWord>& words, const TA4Form& f, const QStringList& names,
                                          int page = 1) {
  const QString text = labelsOnPage(words, f, names, page);
  if (text.isEmpty()) return std::nullopt;
  return odtest::printedAmount(text);
}

inline std::optional<qint64> amountOnPage(const QVector<PdfWord>& words, const TA4Form& f, const QString& name,
                                          int page = 1) {
  return amountOnPage(words, f, QStringList{name}, page);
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
