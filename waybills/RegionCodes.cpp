#include "RegionCodes.h"

#include <QStringList>
#include <memory>
#include <vector>

#include "uKVSongCodeForm.h"

namespace {

// One row of a region table as written: the province words ("충남|충북"),
// a word the address must also contain (the 용인 row of layout 07) and the
// keyword list. The list is a run of groups separated by ";", each group a
// run of keywords separated by "," or "/" and followed by its code; "a+b"
// needs both words. "every address: c" gives c without a test; "any other
// address: c" is the code when no keyword matched. "w: [ list THEN list ]"
// leads word w into its own two lists, and " THEN " splits a row's list
// into a first and a second list (a match in the second replaces the code).
struct RegionRowText {
  const char* provinces;
  const char* alsoContains;
  const char* list;
};

#include "RegionTables.inc"

struct List;

struct Group {
  std::vector<QStringList> alternatives;  // any one; each needs all its words
  QString code;
  std::shared_ptr<List> sub;  // the word leads into its own lists
  std::shared_ptr<List> subSecond;
};

struct List {
  std::vector<Group> groups;
};

struct Row {
  QStringList provinces;
  QString alsoContains;
  List first;
  List second;
  QString every;
  QString otherwise;
};

struct Table {
  std::vector<Row> rows;
};

QStringList words(const QString& text, const QString& separators) {
  QStringList out;
  QString cur;
  for (QChar c : text) {
    if (separators.contains(c)) {
      if (!cur.trimmed().isEmpty()) out << cur.trimmed();
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.trimmed().isEmpty()) out << cur.trimmed();
  return out;
}

// "kw1, kw2+kw3/kw4 CODE"
Group parseGroup(const QString& text) {
  Group g;
  const QString t = text.trimmed();
  const int sp = t.lastIndexOf(QLatin1Char(' '));
  g.code = t.mid(sp + 1);
  for (const QString& alt : words(t.left(sp), QStringLiteral(",/")))
    g.alternatives.push_back(words(alt, QStringLiteral("+")));
  return g;
}

List parseList(const QString& text) {
  List l;
  for (const QString& part : words(text, QStringLiteral(";"))) {
    const int colon = part.indexOf(QLatin1String(": ["));
    if (colon > 0) {
      // "중구: [ a/b 131 THEN c/d 137 ]"
      Group g;
      g.alternatives.push_back(QStringList{part.left(colon).trimmed()});
      QString inner = part.mid(colon + 3);
      inner = inner.left(inner.lastIndexOf(QLatin1Char(']')));
      const int then = inner.indexOf(QLatin1String(" THEN "));
      g.sub = std::make_shared<List>(parseList(then < 0 ? inner : inner.left(then)));
      g.subSecond = std::make_shared<List>(then < 0 ? List{} : parseList(inner.mid(then + 6)));
      l.groups.push_back(g);
    } else {
      l.groups.push_back(parseGroup(part));
    }
  }
  return l;
}

Row parseRow(const RegionRowText& r) {
  Row row;
  row.provinces = QString::fromUtf8(r.provinces).split(QLatin1Char('|'));
  row.alsoContains = QString::fromUtf8(r.alsoContains);
  QString list = QString::fromUtf8(r.list).trimmed();
  const QString every = QStringLiteral("every address: ");
  if (list.startsWith(every)) {
    row.every = list.mid(every.size()).trimmed();
    return row;
  }
  const QString other = QStringLiteral("any other address: ");
  const int o = list.indexOf(other);
  if (o >= 0) {
    row.otherwise = list.mid(o + other.size()).trimmed();
    list = list.left(o);
  }
  // A row-level THEN lies outside the brackets.
  int then = -1;
  int depth = 0;
  for (int i = 0; i + 6 <= list.size(); ++i) {
    if (list[i] == QLatin1Char('[')) ++depth;
    if (list[i] == QLatin1Char(']')) --depth;
    if (depth == 0 && list.mid(i, 6) == QLatin1String(" THEN ")) {
      then = i;
      break;
    }
  }
  row.first = parseList(then < 0 ? list : list.left(then));
  if (then >= 0) row.second = parseList(list.mid(then + 6));
  return row;
}

template <size_t N>
Table parseTable(const RegionRowText (&rows)[N]) {
  Table t;
  for (const RegionRowText& r : rows) t.rows.push_back(parseRow(r));
  return t;
}

// A QString holds whole characters, so a match always starts where a
// character starts (never across two Korean characters).
bool containsAll(const QString& address, const QStringList& need) {
  for (const QString& w : need)
    if (!address.contains(w)) return false;
  return true;
}

// The first group of the list that matches: its code, or "xxx" when it
// leads into lists that place nothing. Null when no group matched.
bool evalList(const List& list, const QString& address, QString& code) {
  for (const Group& g : list.groups) {
    bool hit = false;
    for (const QStringList& alt : g.alternatives)
      if (containsAll(address, alt)) {
        hit = true;
        break;
      }
    if (!hit) continue;
    if (g.sub) {
      QString c = QStringLiteral("xxx");
      evalList(*g.sub, address, c);
      evalList(*g.subSecond, address, c);
      code = c;
    } else {
      code = g.code;
    }
    return true;
  }
  return false;
}

QString evalTable(const Table& table, const QString& address) {
  for (const Row& row : table.rows) {
    bool applies = false;
    for (const QString& p : row.provinces)
      if (address.startsWith(p)) applies = true;
    if (applies && !row.alsoContains.isEmpty() && !address.contains(row.alsoContains)) applies = false;
    if (!applies) continue;
    if (!row.every.isEmpty()) return row.every;
    QString code = QStringLiteral("xxx");
    if (!evalList(row.first, address, code) && !row.otherwise.isEmpty()) code = row.otherwise;
    evalList(row.second, address, code);
    return code;
  }
  return QStringLiteral("xxx");
}

const Table& table07() {
  static const Table t = parseTable(kLayout07);
  return t;
}
const Table& table08() {
  static const Table t = parseTable(kLayout08);
  return t;
}
const Table& table09() {
  static const Table t = parseTable(kLayout09);
  return t;
}

}  // namespace

QString RegionCode07(const QString& address) { return evalTable(table07(), address); }
QString RegionCode08(const QString& address) { return evalTable(table08(), address); }
QString RegionCode09(const QString& address) { return evalTable(table09(), address); }

TDestination LookupDestination(const QString& layout, const QString& postcode, const QString& address1,
                               const QString& dataRoot) {
  TDestination d;
  if (layout == QLatin1String("07")) {
    d[0] = RegionCode07(address1);
  } else if (layout == QLatin1String("08")) {
    d[0] = RegionCode08(address1);
  } else if (layout == QLatin1String("09")) {
    d[0] = RegionCode09(address1);
  } else if (layout == QLatin1String("01") || layout == QLatin1String("23") || layout == QLatin1String("27")) {
    d = TFormKVSongHD::LookupCode(dataRoot, postcode, address1);
  } else if (layout == QLatin1String("28") || layout == QLatin1String("29")) {
    d = TFormKVSongCJ::LookupCode(dataRoot, postcode, address1);
  } else if (layout == QLatin1String("06") || layout == QLatin1String("14")) {
    d = TFormKVSongLG::LookupCode(dataRoot, postcode, address1);
  }
  return d;
}
