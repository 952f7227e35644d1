/*
 * Finds the memo files that hold every word of a search text and turns memo lines into rich text
 * with the words in red. Scan cuts the search text into words, walks the files that Files() lists,
 * tests their bytes, decodes the likely ones and looks up the owner by the number in the file
 * name. The red ranges count characters in the lines joined by one line feed; xMemoRichText joins
 * them the same way, so both joins must stay alike.
 */
#include "MemoScan.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "platform/xbase/Expression.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"

QStringList xMemoScanWords(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return {};
  QStringList words = t.split(QLatin1Char(','));
  // Only one trailing empty piece goes: "a," gives the word "a", while "a,,b" keeps an empty word
  // in the middle, which no text can match.
  if (words.size() > 1 && words.last().isEmpty()) words.removeLast();
  if (words.size() > 100) words = words.mid(0, 100);
  return words;
}

QList<QPair<int, int>> xMemoWordHits(const QString& text, const QStringList& words) {
  QList<QPair<int, int>> out;
  for (const QString& w : words) {
    const int at = w.isEmpty() ? -1 : int(text.indexOf(w, 0, Qt::CaseSensitive));
    // One missing word empties the whole result, so an empty list means that the text is no hit.
    if (at < 0) return {};
    out << qMakePair(at, int(w.size()));
  }
  return out;
}

QString xMemoRichText(const QStringList& lines, const QList<QPair<int, int>>& red) {
  const QString text = lines.join(QLatin1Char('\n'));
  // One mark per character lets ranges overlap: (0,3) and (2,3) become a single red run over
  // characters 0 to 4. Ranges reaching past the end are cut off there.
  QVector<bool> mark(text.size(), false);
  for (const auto& r : red)
    for (int i = r.first; i < r.first + r.second && i < text.size(); ++i) mark[i] = true;
  QString html;
  bool inRed = false;
  for (int i = 0; i < text.size(); ++i) {
    if (mark[i] != inRed) {
      html += mark[i] ? QStringLiteral("<font color=\"red\">") : QStringLiteral("</font>");
      inRed = mark[i];
    }
    const QChar c = text[i];
    if (c == QLatin1Char('\n'))
      html += QStringLiteral("<br>");
    else if (c == QLatin1Char('<'))
      html += QStringLiteral("&lt;");
    else if (c == QLatin1Char('>'))
      html += QStringLiteral("&gt;");
    else if (c == QLatin1Char('&'))
      html += QStringLiteral("&amp;");
    else if (c == QLatin1Char(' '))
      html += QStringLiteral("&nbsp;");
    else
      html += c;
  }
  if (inRed) html += QStringLiteral("</font>");
  return html;
}

namespace {
// Bytes that are plain CP949 as far as their form goes: ASCII, or a lead
// byte 0x81-0xFE followed by a trail byte 0x41-0x5A, 0x61-0x7A or
// 0x81-0xFE (0x80 and 0xFF stand alone).
bool looksLikeCP949(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x81 || c == 0xFF) continue;
    // A lead byte at the very end has no trail byte, so the text is cut inside a character.
    if (i + 1 >= s.size()) return false;
    const unsigned char t = static_cast<unsigned char>(s[++i]);
    if (!((t >= 0x41 && t <= 0x5A) || (t >= 0x61 && t <= 0x7A) || (t >= 0x81 && t <= 0xFE))) return false;
  }
  return true;
}
}  // namespace

QStringList TMemoScan::Files() const {
  const QString root = DataRoot.isEmpty() ? xServerPath() : DataRoot;
  const QString dir = xResolvePath(xJoinPath(root, QStringLiteral("MEMO")), QString());
  QStringList out;
  // The prefix is escaped so that its characters are matched literally; "KVC" accepts
  // "kvc-12.txt".
  const QRegularExpression name(QStringLiteral("^%1-.*\\.TXT$").arg(QRegularExpression::escape(Spec.prefix)),
                                QRegularExpression::CaseInsensitiveOption);
  for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files, QDir::Name))
    if (f.size() > 0 && name.match(f.fileName()).hasMatch()) out << f.absoluteFilePath();
  return out;
}

QList<TMemoHit> TMemoScan::Scan(const QString& searchText, const std::function<bool(int, int)>& step) {
  QList<TMemoHit> hits;
  const QStringList words = xMemoScanWords(searchText);
  if (words.isEmpty() || !Spec.opener) return hits;
  const QString root = DataRoot.isEmpty() ? xServerPath() : DataRoot;
  xDataSet master;
  Spec.opener(root, master, false, false);
  master.setOrderByName(Spec.numberField);
  std::vector<std::string> needles;
  for (const QString& w : words) {
    bool ok = false;
    const QByteArray b = xToCP949(w, &ok);
    // A word that CP949 cannot hold becomes an empty needle, which the byte test below counts as
    // missing from every file.
    needles.push_back(ok ? std::string(b.constData(), size_t(b.size())) : std::string());
  }
  const QStringList files = Files();
  for (int i = 0; i < files.size(); ++i) {
    if (step && !step(i, int(files.size()))) break;
    if (hits.size() >= kMaxHits) break;
    const QString base = QFileInfo(files[i]).fileName();
    TMemoHit h;
    h.file = files[i];
    // Takes off four characters at each end, so the prefix must be three long: "KVC-12.TXT" has 10
    // characters, and mid(4, 2) leaves "12".
    h.number = base.mid(4, base.size() - 8).trimmed();
    QFile f(files[i]);
    if (!f.open(QIODevice::ReadOnly)) {
      h.error = true;
    } else {
      const QByteArray raw = f.readAll();
      // Most files lack a word: looked for in the CP949 bytes first (whole
      // characters), and only a file that holds every word, or whose bytes
      // are not plain CP949, is decoded.
      const std::string_view hay(raw.constData(), size_t(raw.size()));
      bool all = true;
      for (const std::string& w : needles)
        if (w.empty() || !xbase::containsText(hay, w)) {
          all = false;
          break;
        }
      const bool plain = looksLikeCP949(hay);
      // A file lacking a word is skipped undecoded only when its bytes look plain; otherwise it is
      // decoded first, since an unreadable file is listed whatever the words are.
      if (!all && plain) continue;
      bool ok = false;
      const QString text = xFromCP949(raw, &ok);
      if (!ok) {
        h.error = true;
      } else {
        if (!all) continue;
        for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
          if (!line.trimmed().isEmpty()) h.lines << line;
        // The words are sought again because positions must count in the joined lines, without the
        // blank ones. A word found only in a dropped line makes the file no hit.
        h.red = xMemoWordHits(h.lines.join(QLatin1Char('\n')), words);
        if (h.red.isEmpty()) continue;
      }
    }
    if (h.error) {
      h.lines = QStringList{QStringLiteral("메모파일오류")};
      // The range covers all six characters of the error text.
      h.red = {qMakePair(0, 6)};
    }
    // The key is right-aligned like the stored number: "12" becomes eight blanks and "12".
    // Comparing the field after the seek makes sure that the record found is exactly the owner's;
    // error files need an owner too.
    const QString key = xPadLeft(h.number, 10);
    if (h.number.isEmpty() || !master.seek(key) || master.table().eof() || master.fieldText(Spec.numberField) != key)
      continue;
    auto field = [&](const QString& name) { return name.isEmpty() ? QString() : master.fieldText(name); };
    h.name = field(Spec.nameField);
    h.info = field(Spec.infoField);
    h.tel = field(Spec.telField);
    h.mobile = field(Spec.mobileField);
    h.addr1 = field(Spec.addrField1).trimmed();
    h.addr2 = field(Spec.addrField2).trimmed();
    h.recNo = master.table().recNo();
    hits << h;
  }
  master.close();
  return hits;
}
