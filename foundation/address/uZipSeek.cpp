// The rules of the address search: the search of both pages, the row
// composition, the direct look-ups, the road-name conversion and the
// address split. The dialog and the result object are in uZipSeekForm.cpp.
#include "address/uZipSeek.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/xbase/Expression.h"
#include "platform/xbase/Index.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"

namespace {

const QString kBlank = QStringLiteral(" ");

QString digitsRemoved(QString text) {
  text.remove(QRegularExpression(QStringLiteral("[0-9]")));
  return text;
}

bool startsWithDigit(const QString& text) {
  return !text.isEmpty() && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
}

// The text of a field of a record (trailing blanks removed).
QString fieldOf(const xbase::RecordView& r, const char* name) {
  const int i = r.find(name);
  if (i < 0) return QString();
  std::string_view raw = r.raw(size_t(i));
  while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\0')) raw.remove_suffix(1);
  return xFromCP949(QByteArray(raw.data(), qsizetype(raw.size())));
}

xZipRow makeRow(const xbase::RecordView& r, xZipPage page, int n) {
  static const char* const kPost[] = {"SIDO", "GUGUN", "DONG", "DDD"};
  static const char* const kRoad[] = {"SIDO", "GUGUN", "DONG", "DNAME", "DR", "BNAME", "DDD"};
  xZipRow row;
  row << xIntPadLeft(n, 4) << fieldOf(r, "ZIPCODE") << fieldOf(r, "ETC") << QString::number(r.recno);
  if (page == xZipPage::Road) {
    for (const char* f : kRoad) row << fieldOf(r, f);
  } else {
    for (const char* f : kPost) row << fieldOf(r, f);
  }
  return row;
}

// A listed record: its number and its bytes (deletion mark + fields).
struct Found {
  uint32_t recno = 0;
  std::string record;
};

void selectTag(xDataSet& ds, const char* name) { ds.setOrderByName(QString::fromLatin1(name)); }

// Keys of the ETC tag looked at before a text search turns to one pass in
// record order: the tag's pages are read one at a time, the table in large
// blocks, so a rare text is found sooner by the pass.
constexpr size_t kKeyBudget = 100000;

// Record numbers of the first `limit` rows, in ETC order, whose ETC holds
// `needle` (CP949 bytes) where a character starts. The ETC tag holds the
// whole field, so the test runs on its keys first; when they do not settle
// it (or without such a tag, or when asked) one pass in record order keeps
// the `limit` smallest (key, record number) pairs, which is the tag's own
// order.
std::vector<Found> containsInEtcOrder(xDataSet& ds, const std::string& needle, size_t limit, bool fromIndex) {
  xbase::Table& t = ds.table();
  const int etc = t.fieldIndex("ETC");
  if (etc < 0) throw xbase::Error("Field ETC does not exist in " + ds.filePath().toStdString());
  auto holds = [&needle](std::string_view text) { return xbase::containsText(text, needle); };
  selectTag(ds, "ETC");
  const int tag = ds.order();
  xbase::Index* index = ds.index();
  if (fromIndex && index && xTrim(ds.tagKey(tag)).compare(QLatin1String("ETC"), Qt::CaseInsensitive) == 0 &&
      !ds.tagDescending(tag)) {
    bool complete = false;
    std::vector<std::string> records;
    const std::vector<uint32_t> recnos = index->matchKeys(tag, holds, limit, kKeyBudget, &complete, &records);
    if (complete) {
      std::vector<Found> out(recnos.size());
      for (size_t i = 0; i < recnos.size(); ++i) out[i] = {recnos[i], std::move(records[i])};
      return out;
    }
  }

  struct Entry {
    std::string key;
    uint32_t recno;
    std::string record;
    bool operator<(const Entry& o) const { return key < o.key || (key == o.key && recno < o.recno); }
  };
  std::vector<Entry> heap;  // max-heap on (key, recno)
  heap.reserve(limit + 1);
  ds.setOrder(0);
  for (t.goTop(); !t.eof(); t.skip()) {
    const xbase::RecordView r = t.current();
    const std::string_view key = r.raw(size_t(etc));
    if (!holds(key)) continue;
    if (heap.size() == limit) {
      const Entry& top = heap.front();
      const int c = key.compare(top.key);
      if (c > 0 || (c == 0 && r.recno > top.recno)) continue;
      std::pop_heap(heap.begin(), heap.end());
      heap.pop_back();
    }
    heap.push_back({std::string(key), r.recno, std::string(r.data, size_t(t.recordLength()))});
    std::push_heap(heap.begin(), heap.end());
  }
  std::sort_heap(heap.begin(), heap.end());
  std::vector<Found> out;
  for (Entry& e : heap) out.push_back({e.recno, std::move(e.record)});
  return out;
}

QString cellOf(const xZipRow& row, int column) { return column < row.size() ? row[column] : QString(); }

QString roadAddressOf(const QString& sido, const QString& gugun, const QString& dong, const QString& dname) {
  QString a = xTrim(sido) + kBlank + xTrim(gugun);
  if (!xTrim(dong).isEmpty()) a += kBlank + xTrim(dong);
  return a + kBlank + xTrim(dname) + kBlank;
}

QString postAddressOf(const QString& sido, const QString& gugun, const QString& dong) {
  return xTrim(sido) + kBlank + xIIF(xIsBlank(gugun), QString(), xTrim(gugun) + kBlank) +
         xIIF(xIsBlank(dong), QString(), xTrim(dong) + kBlank);
}

}  // namespace

// ---- search -------------------------------------------------------------------------

QStringList xZipPostHeaders() {
  return {QStringLiteral("순번"), QStringLiteral("우편번호"), QStringLiteral("지번주소"), QStringLiteral("자료위치"),
          QStringLiteral("시도"), QStringLiteral("구군"),     QStringLiteral("동"),       QStringLiteral("DDD")};
}

QStringList xZipRoadHeaders() {
  return {QStringLiteral("순번"),     QStringLiteral("우편번호"), QStringLiteral("도로명주소"),
          QStringLiteral("자료위치"), QStringLiteral("시도"),     QStringLiteral("구군"),
          QStringLiteral("동"),       QStringLiteral("도로명"),   QStringLiteral("대량배달처"),
          QStringLiteral("법정동"),   QStringLiteral("DDD")};
}

bool xZipSearch::IsCodeSearch(const QString& text) {
  QString k = xTrim(text);
  k.remove(QLatin1Char('-'));
  return xIsDigits(k);
}

QVector<xZipRow> xZipSearch::Run(xZipPage page, const QString& text, const QString& dataRoot) {
  xDataSet ds;
  if (page == xZipPage::Road)
    OpenZipCode(dataRoot, ds, false);
  else
    OpenPostCode(dataRoot, ds, false);
  QVector<xZipRow> rows = Run(page, text, ds);
  ds.close();
  return rows;
}

QVector<xZipRow> xZipSearch::Run(xZipPage page, const QString& text, xDataSet& ds, bool fromIndex) {
  QVector<xZipRow> rows;
  xbase::Table& t = ds.table();
  const QString typed = xTrim(text);
  if (IsCodeSearch(text)) {
    selectTag(ds, "ZIPCODE");
    if (typed.isEmpty())
      t.goTop();
    else
      ds.seek(typed);
    for (; !t.eof() && rows.size() < kMaxRows; t.skip()) rows << makeRow(t.current(), page, int(rows.size()) + 1);
    return rows;
  }
  bool ok = false;
  const QByteArray needle = xToCP949(typed, &ok);
  // Text CP949 cannot hold is in no stored row.
  if (!ok || needle.isEmpty()) return rows;
  const std::vector<Found> found = containsInEtcOrder(ds, needle.toStdString(), size_t(kMaxRows), fromIndex);
  for (const Found& f : found)
    rows << makeRow(xbase::RecordView{&t.fields(), f.record.data(), f.recno}, page, int(rows.size()) + 1);
  return rows;
}

// ---- choosing a row and the direct look-ups ------------------------------------------------

xZipPick PickZipRow(const xZipRow& row) {
  xZipPick p;
  p.address = roadAddressOf(cellOf(row, 4), cellOf(row, 5), cellOf(row, 6), cellOf(row, 7));
  QString extra = xTrim(cellOf(row, 9));
  const QString dr = xTrim(cellOf(row, 8));
  if (!dr.isEmpty()) extra = extra.isEmpty() ? dr : extra + QStringLiteral(",") + dr;
  if (!extra.isEmpty()) extra = QStringLiteral("  (") + extra + QStringLiteral(")");
  p.extra = extra;
  p.postCode = cellOf(row, 1);
  p.areaCode = cellOf(row, 10);
  p.kind = 1;
  p.recordNo = xTrim(cellOf(row, 3)).toUInt();
  return p;
}

xZipPick PickPostRow(const xZipRow& row, const QString& extraIn) {
  xZipPick p;
  p.address = postAddressOf(cellOf(row, 4), cellOf(row, 5), cellOf(row, 6));
  p.postCode = cellOf(row, 1);
  p.areaCode = cellOf(row, 7);
  p.kind = 0;
  p.recordNo = xTrim(cellOf(row, 3)).toUInt();
  if (xStrLength(p.address) <= 40) {
    p.extra = extraIn;
    return p;
  }
  const xSplitResult split = xSplitWidth(p.address, 1, 40);
  p.address = split.part;
  QString in = extraIn;
  // An extra address handed back from an earlier choice already begins with
  // the rest: it is not doubled. Text elsewhere in it stays as it is.
  if (!split.rest.isEmpty() && in.startsWith(split.rest)) in = in.mid(split.rest.size());
  p.extra = split.rest + in;
  return p;
}

bool FindZipByCode(const QString& code, xZipPick& out) {
  xDataSet ds;
  OpenZipCode(QString(), ds, false);
  ds.setOrder(1);
  if (!ds.seek(code) || ds.table().eof()) return false;
  xZipPick p;
  p.kind = 1;
  p.address = roadAddressOf(ds.fieldText(QStringLiteral("SIDO")), ds.fieldText(QStringLiteral("GUGUN")),
                            ds.fieldText(QStringLiteral("DONG")), ds.fieldText(QStringLiteral("DNAME")));
  p.postCode = ds.fieldText(QStringLiteral("ZIPCODE"));
  p.areaCode = ds.fieldText(QStringLiteral("DDD"));
  p.recordNo = ds.table().recNo();
  out = p;
  return true;
}

bool FindPostByCode(const QString& code, const QString& dataRoot, xZipPick& out) {
  xDataSet ds;
  OpenPostCode(dataRoot, ds, false);
  ds.setOrder(1);
  if (!ds.seek(code) || ds.table().eof()) return false;
  xZipPick p;
  p.kind = 0;
  p.address = postAddressOf(ds.fieldText(QStringLiteral("SIDO")), ds.fieldText(QStringLiteral("GUGUN")),
                            ds.fieldText(QStringLiteral("DONG")));
  p.postCode = ds.fieldText(QStringLiteral("ZIPCODE"));
  p.areaCode = ds.fieldText(QStringLiteral("DDD"));
  p.recordNo = ds.table().recNo();
  out = p;
  return true;
}

bool xRoadTableInstalled() {
  const QString path = xResolvePath(xJoinPath(xProgramFolder(), QStringLiteral("ZIPCODE/ZIPCODE.DBF")));
  if (!QFileInfo::exists(path)) return false;
  try {
    xDataSet ds;
    OpenZipCode(QString(), ds, false);
    ds.table().goTop();
    return !ds.table().eof();
  } catch (const xbase::Error&) {
    return false;
  }
}

QString xRoadTableMissingMessage() {
  return QStringLiteral("자료실에서 전국도로명주소 우편번호를 다운받아 설치하셔야 합니다");
}

// ---- road-name conversion -------------------------------------------------------------------

QString xZipAreaTableFor(const QString& address) {
  static const char* const kWords[][2] = {
      {"서울", "ZIPSW"},     {"부산", "ZIPBS"},     {"대구", "ZIPDG"},     {"인천", "ZIPIC"},     {"광주", "ZIPKJ"},
      {"대전", "ZIPDJ"},     {"울산", "ZIPUS"},     {"경기", "ZIPGG"},     {"강원", "ZIPKW"},     {"충북", "ZIPCB"},
      {"충청북도", "ZIPCB"}, {"충남", "ZIPCN"},     {"충청남도", "ZIPCN"}, {"전북", "ZIPJB"},     {"전라북도", "ZIPJB"},
      {"전남", "ZIPJN"},     {"전라남도", "ZIPJN"}, {"경북", "ZIPKB"},     {"경상북도", "ZIPKB"}, {"경남", "ZIPKN"},
      {"경상남도", "ZIPKN"}, {"제주", "ZIPJJ"}};
  const QString a = xTrim(address);
  for (const auto& w : kWords)
    if (a.startsWith(QString::fromUtf8(w[0]))) return QString::fromLatin1(w[1]);
  return QString();
}

namespace {

// Up to eight words, each ending at the next blank. The first time the
// text left begins with a digit, the number ends at its "-" (when the "-"
// comes before the next blank), or "-0" is put before that blank so a bare
// number is followed by the word "0".
QStringList numberWords(QString rem) {
  QStringList w;
  bool numberSeen = false;
  while (w.size() < 8) {
    if (!numberSeen && startsWithDigit(rem)) {
      numberSeen = true;
      const int blank = int(rem.indexOf(QLatin1Char(' ')));
      const int dash = int(rem.indexOf(QLatin1Char('-')));
      if (dash >= 0 && (blank < 0 || dash < blank)) {
        w << rem.left(dash);
        rem = rem.mid(dash + 1);
        continue;
      }
      if (blank >= 0) {
        rem.insert(blank, QStringLiteral("-0"));
        w << rem.left(blank);
        rem = rem.mid(blank + 1);
        continue;
      }
    }
    const int blank = int(rem.indexOf(QLatin1Char(' ')));
    if (blank < 0) {
      w << rem;
      rem.clear();
    } else {
      w << rem.left(blank);
      rem = rem.mid(blank + 1);
    }
  }
  return w;
}

QStringList plainWords(QString rem) {
  QStringList w;
  while (w.size() < 8) {
    const int blank = int(rem.indexOf(QLatin1Char(' ')));
    w << (blank < 0 ? rem : rem.left(blank));
    rem = blank < 0 ? QString() : rem.mid(blank + 1);
  }
  return w;
}

// The matching row as the three outputs.
void takeAreaRow(xDataSet& ds, const QString& restIn, QString& roadAddress, QString& rest, QString& postCode) {
  auto f = [&](const char* name) { return xTrim(ds.fieldText(QString::fromLatin1(name))); };
  const QString kbu = f("KBU");
  // A building without a sub-number is stored with "0" (or nothing).
  roadAddress = f("SIDO") + kBlank + f("GUGUN") + kBlank + f("DNAME") + kBlank + f("KBON") +
                ((kbu.isEmpty() || kbu == QLatin1String("0")) ? QString() : QStringLiteral("-") + kbu);
  const QString kname = f("KNAME");
  rest = restIn + QStringLiteral(" (") + f("DONG") + (kname.isEmpty() ? QString() : QStringLiteral(",") + kname) +
         QStringLiteral(")");
  const QString zip = f("ZIPCODE");
  postCode = zip.left(3) + QStringLiteral("-") + zip.mid(3, 3);
}

bool startsWithBytes(const QString& text, const QByteArray& prefix) { return xToCP949(text).startsWith(prefix); }

}  // namespace

xRoadKey xRoadAddressKey(const QString& address) {
  QString r = xTrim(address);
  r.replace(QStringLiteral("번지"), kBlank);
  QStringList w = numberWords(r);  // w[0] is W1
  w.prepend(QString());            // 1-based: w[1] .. w[8]
  if (w[3].contains(QRegularExpression(QStringLiteral("[0-9]")))) w[3] = digitsRemoved(w[3]);
  int n = 0;
  for (int i = 2; i <= 8; ++i)
    if (startsWithDigit(w[i])) {
      n = i;
      break;
    }
  const int keyLast = n == 0 ? 5 : std::min(n + 1, 8);
  const int restFirst = n == 0 ? 6 : n + 2;
  xRoadKey k;
  k.number = n > 0;
  for (int i = 2; i <= keyLast; ++i) k.key += w[i] + kBlank;
  k.key = xTrim(k.key);
  if (restFirst <= 8) {
    k.rest = w[restFirst];
    for (int i = restFirst + 1; i <= 8; ++i)
      if (!w[i].isEmpty()) k.rest += kBlank + w[i];
  }
  return k;
}

bool xRoadAddress(const QString& folder, const QString& address, QString& roadAddress, QString& rest,
                  QString& postCode) {
  const QString table = xZipAreaTableFor(address);
  if (table.isEmpty()) return false;
  const QString file = table + QStringLiteral(".DBF");
  if (!QFileInfo::exists(xResolvePath(xJoinPath(xJoinPath(folder, QStringLiteral("ZIPCODE")), file)))) return false;
  try {
    xDataSet ds;
    ds.setTableName(file);
    OpenZipArea(folder, ds, false);
    if (!ds.hasTag(QStringLiteral("ETC"))) return false;
    ds.setOrderByName(QStringLiteral("ETC"));

    // First try: district, town and the parcel number. Without a number
    // the key would only name a town, and its first row is no answer.
    const xRoadKey first = xRoadAddressKey(address);
    if (first.number && ds.seek(first.key)) {
      takeAreaRow(ds, first.rest, roadAddress, rest, postCode);
      return true;
    }

    // Second try: the building name among the rows of district and town.
    QString r = xTrim(address);
    r.remove(QStringLiteral("아파트"));
    const QStringList w = plainWords(r);  // w[0] is W1
    const QString town = digitsRemoved(xTrim(w[2]));
    const QString key = xTrim(w[1]) + kBlank + town;
    const QString building = xTrim(w[3]);
    if (xTrim(w[1]).isEmpty() || town.isEmpty() || building.isEmpty()) return false;
    QString restIn;
    for (int i = 4; i < 8; ++i)
      if (!w[i].isEmpty()) restIn += kBlank + w[i];
    bool ok = false;
    const QByteArray keyBytes = xToCP949(key, &ok);
    if (!ok) return false;
    ds.seek(key);
    xbase::Table& t = ds.table();
    for (; !t.eof(); t.skip()) {
      if (!startsWithBytes(ds.fieldText(QStringLiteral("ETC")), keyBytes)) return false;
      if (ds.fieldText(QStringLiteral("KNAME")).contains(building)) {
        takeAreaRow(ds, restIn, roadAddress, rest, postCode);
        return true;
      }
    }
    return false;
  } catch (const xbase::Error&) {
    return false;
  }
}

// ---- address split ----------------------------------------------------------------------

void xSplitAddress(const QString& address, int part, QString& result) {
  static const char* const kRows[12][3] = {{"시 ", "구 ", "동 "},   {"구 ", "동 ", nullptr}, {"시 ", "구 ", "가 "},
                                           {"구 ", "가 ", nullptr}, {"도 ", "시 ", "읍 "},   {"시 ", "읍 ", nullptr},
                                           {"도 ", "시 ", "군 "},   {"시 ", "군 ", nullptr}, {"시 ", "동 ", nullptr},
                                           {"시 ", "면 ", nullptr}, {"군 ", "읍 ", "리 "},   {"군 ", "면 ", "리 "}};
  const char* const* chosen = nullptr;
  for (const auto& row : kRows) {
    bool all = true;
    for (const char* m : row)
      if (m && !address.contains(QString::fromUtf8(m))) all = false;
    if (all) {
      chosen = row;
      break;
    }
  }
  if (!chosen) {
    const xSplitResult s = xSplitWidth(address, 1, 40);
    result = part == 1 ? s.part : s.rest;
    return;
  }
  QString region;
  QString t = address;
  for (int i = 0; i < 3; ++i) {
    if (!chosen[i]) {
      // No third marker: its part is the blank the remainder begins with.
      region += t.left(1);
      t = t.mid(1);
      continue;
    }
    const int p = int(t.indexOf(QString::fromUtf8(chosen[i])));
    if (p < 0) continue;  // the marker lies before the previous one: no part
    region += t.left(p + 1);
    t = t.mid(p + 1);
  }
  result = part == 1 ? xTrim(region) : xTrim(t);
}

#include "moc_uZipSeek.cpp"
