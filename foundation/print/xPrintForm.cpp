#include "print/xPrintForm.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "text/xCodePage.h"
#include "widgets/xMessage.h"
#include "settings/xSettings.h"
#include "text/xText.h"

namespace {

QChar asciiUpper(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') ? QChar(char16_t(u - 32)) : c;
}

// Position of `needle` in `hay` at or after `from`, Latin letters compared
// without regard to case; -1 when absent.
int findNoCase(const QString& hay, const QString& needle, int from) {
  const int n = needle.size();
  if (n == 0) return -1;
  for (int i = from < 0 ? 0 : from; i + n <= hay.size(); ++i) {
    int k = 0;
    while (k < n && asciiUpper(hay[i + k]) == asciiUpper(needle[k])) ++k;
    if (k == n) return i;
  }
  return -1;
}

// A line appended to, never longer than a slot.
QString appendToSlot(const QString& line, const QString& tail) { return xCP949Left(line + tail, kPrintFormSlotBytes); }

bool eligible(const QString& text, char kind) {
  const QString code = QStringLiteral("#") + QLatin1Char(kind);
  return text.contains(code) && !text.contains(QStringLiteral("PRT") + code);
}

// The code handled next: kind letter and its position, or kind 0.
struct NextCode {
  char kind = 0;
  int pos = -1;  // position of "#"
  int end = -1;  // position of the "#L" that ends it
  int size = 0;
};

NextCode nextCode(const QString& text) {
  NextCode c;
  if (!text.contains(QStringLiteral("#L"))) return c;
  if (eligible(text, 'W')) {
    c.kind = 'W';
  } else {
    for (char k : {'F', 'B', 'U', 'J'}) {
      if (eligible(text, k)) {
        c.kind = k;
        break;
      }
    }
  }
  if (!c.kind) return c;
  c.pos = text.indexOf(QStringLiteral("#") + QLatin1Char(c.kind));
  const auto digit = [&](int i, char hi) {
    return i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char(hi);
  };
  // The size: a first digit 0..8 and a second digit (a size whose second
  // character is no digit prints the line as plain text).
  if (!digit(c.pos + 2, '8') || !digit(c.pos + 3, '9')) return NextCode{};
  c.end = text.indexOf(QStringLiteral("#L"), c.pos + 4);
  if (c.end < 0) return NextCode{};
  c.size = text.mid(c.pos + 2, 2).toInt();
  return c;
}

}  // namespace

QString xPrintFormPath(const QString& formName) {
  QString name = formName;
  if (!name.contains(QLatin1Char('.'))) name += QStringLiteral(".TXT");
  return xResolvePath(xJoinPath(xJoinPath(xServerPath(), QStringLiteral("sys")), name));
}

void xMoveCutMarkers(QStringList& lines, int n, const QString& windowsKind) {
  const int fcutOffset = windowsKind == QLatin1String("XP") ? 6 : 5;
  for (int i = 0; i <= n - 4 && i < lines.size(); ++i) {
    if (lines[i].contains(QStringLiteral(".FCUT"))) {
      lines[i] = xReplaceAll(lines[i], QStringLiteral(".FCUT"), QString());
      const int target = qMin(i + fcutOffset, n);
      lines[target] = appendToSlot(lines[target], QStringLiteral("#FCUT"));
    } else if (lines[i].contains(QStringLiteral(".WCUT"))) {
      lines[i] = xReplaceAll(lines[i], QStringLiteral(".WCUT"), QString());
      const int target = qMin(i + 4, n);
      lines[target] = appendToSlot(lines[target], QStringLiteral("#WCUT"));
    }
  }
}

bool xLoadPrintForm(const QString& fileName, QStringList& lines, int n) {
  const QString path = xResolvePath(fileName);
  if (!QFileInfo(path).isFile()) {
    xMessage(QStringLiteral("출력양식이 존재하지않습니다: ") + fileName +
             QStringLiteral("\r\r홈페이지를 방문해서 출력양식을 다운받으십시오.\r"
                            "출력양식을 설치해야만 인쇄작업이 가능합니다.\r"));
    return false;
  }
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    xMessage(QStringLiteral("출력양식을 읽을 수 없습니다: ") + fileName + QStringLiteral("\r") + f.errorString());
    return false;
  }
  QByteArray bytes = f.readAll();
  // Templates are CP949. A file that a Linux editor saved as UTF-8 (with a
  // byte-order mark, or not CP949 but valid UTF-8) is read as UTF-8 and
  // measured in CP949 bytes all the same.
  bool utf8 = bytes.startsWith("\xEF\xBB\xBF");
  if (utf8) {
    bytes.remove(0, 3);
  } else {
    bool cp949 = false;
    xFromCP949(bytes, &cp949);
    if (!cp949) {
      QStringDecoder dec(QStringDecoder::Utf8);
      const QString text = dec.decode(bytes);
      utf8 = !dec.hasError();
    }
  }
  lines.clear();
  if (n < 0) n = 0;
  for (int i = 0; i <= n; ++i) lines.append(QString());
  int start = 0;
  for (int i = 0; i <= n && start < bytes.size(); ++i) {
    int eol = bytes.indexOf('\n', start);
    const int next = eol < 0 ? bytes.size() : eol + 1;
    if (eol < 0) eol = bytes.size();
    QByteArray raw = bytes.mid(start, eol - start);
    if (raw.endsWith('\r')) raw.chop(1);
    lines[i] = utf8 ? xCP949Left(QString::fromUtf8(raw), kPrintFormLineBytes)
                    : xFromCP949(xCP949CutBytes(raw, kPrintFormLineBytes));
    start = next;
  }
  xMoveCutMarkers(lines, n, xWindowsKind());
  return true;
}

namespace {
// True when a word or a figure would start right at `pos`, so that a value
// spreading over the blanks before it would run into it ("111" and
// "203,136,498" printed as "111203,136,498"). A token still to be filled
// counts by its value: one that begins with a blank (a right-aligned
// amount) keeps the columns apart by itself.
bool startsWord(const QString& line, int pos, const TFillList& fill, qsizetype next) {
  if (pos >= line.size()) return false;
  const QChar c = line.at(pos);
  if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+'))) return false;
  for (qsizetype i = next; i < fill.size(); ++i) {
    const TFillItem& item = fill.at(i);
    if (item.token.isEmpty() || findNoCase(line, item.token, pos) != pos) continue;
    return !item.value.startsWith(QLatin1Char(' '));
  }
  return true;
}
}  // namespace

QString xFillTemplate(const QString& line, const TFillList& fill) {
  QString out = line;
  for (qsizetype n = 0; n < fill.size(); ++n) {
    const TFillItem& item = fill.at(n);
    if (item.token.isEmpty()) continue;
    const int tokenBytes = xCP949Length(item.token);
    const int valueBytes = xCP949Length(item.value);
    int from = 0;
    int p;
    while ((p = findNoCase(out, item.token, from)) >= 0) {
      int patternChars = item.token.size();
      QString value = item.value;
      if (valueBytes > tokenBytes) {
        const int need = valueBytes - tokenBytes;
        if (out.mid(p + patternChars, need) == QString(need, QLatin1Char(' ')) &&
            !startsWord(out, p + patternChars + need, fill, n + 1))
          patternChars += need;
      } else if (valueBytes < tokenBytes) {
        value = xCP949PadRight(value, tokenBytes);
      }
      out.replace(p, patternChars, value);
      from = p + value.size();
    }
  }
  return out;
}

bool HasMarkup(const QString& text) { return nextCode(text).kind != 0; }

char MarkupKind(const QString& text) { return nextCode(text).kind; }

QVector<TMarkupPiece> xSplitMarkup(const QString& text) {
  QVector<TMarkupPiece> pieces;
  QString rest = text;
  for (NextCode c = nextCode(rest); c.kind; c = nextCode(rest)) {
    if (c.pos > 0) pieces.append({rest.left(c.pos), 0, 0});
    pieces.append({rest.mid(c.pos + 4, c.end - c.pos - 4), c.kind, c.size});
    rest = rest.mid(c.end + 2);
  }
  if (!rest.isEmpty()) pieces.append({rest, 0, 0});
  return pieces;
}

QString StripMarkup(const QString& text) {
  QString out;
  for (const TMarkupPiece& p : xSplitMarkup(text)) {
    if (p.kind)
      out += QStringLiteral("    ") + p.text + QStringLiteral("  ");
    else
      out += p.text;
  }
  return out;
}
