#pragma once
// The memo search without a window: the memo files MEMO/<prefix>-*.TXT of
// one master (names found without regard to letter case, empty files left
// out) that hold every word of a list, each with its owner looked up in the
// master table. A file that cannot be read as CP949 text is a hit showing
// "메모파일오류"; a file whose owner is not (or no longer) in the master is
// not listed.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class xDataSet;

// The words of a search text: trimmed, cut at every ","; every piece as
// typed (blanks kept), an empty piece an empty word, a trailing empty
// piece dropped; at most 100 words (the rest are ignored).
QStringList xMemoScanWords(const QString& text);

// Where the words occur first in a memo text (start, length), in word
// order; empty when a word does not occur (an empty word never does).
QList<QPair<int, int>> xMemoWordHits(const QString& text, const QStringList& words);

// The memo text as rich text: lines as given, the ranges in red.
QString xMemoRichText(const QStringList& lines, const QList<QPair<int, int>>& red);

struct TMemoHit {
  QString file;                // the memo file
  QStringList lines;           // its non-blank lines (or "메모파일오류")
  QList<QPair<int, int>> red;  // ranges of the first occurrences, in the joined lines
  bool error = false;
  QString number;  // owner number, trimmed
  QString name, info, tel, mobile, addr1, addr2;
  uint32_t recNo = 0;  // the owner's record in the master
};

struct TMemoScanSpec {
  QString prefix = QStringLiteral("KVC");  // "KVC" or "DQM"
  std::function<void(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild)> opener;
  QString numberField = QStringLiteral("KVM05");
  QString nameField, infoField, telField, mobileField, addrField1, addrField2;
};

class TMemoScan {
 public:
  static constexpr int kMaxHits = 50000;
  TMemoScanSpec Spec;
  QString DataRoot;  // empty: xServerPath()

  // The memo files of the prefix, sorted by name.
  QStringList Files() const;
  // Scans for the words; `step(i, count)` before file i (0-based) returns
  // false to stop (the hits so far are kept). Raises the engine's error
  // when the master table cannot be opened.
  QList<TMemoHit> Scan(const QString& searchText, const std::function<bool(int, int)>& step = {});
};
