/*
 * Describes the three destination-code tables, opens them, fills them from spreadsheet rows and
 * looks up a destination by postcode or address. The table definitions drive the rest: the
 * position in cellFields is the sheet column, and the same entries give the grid, the export and
 * the import check. The import writes a combined ETC field for HD and LG, and the screen's search
 * and the look-up both search that field. Execute() must select the import tag before rows arrive,
 * since WriteRow() seeks in the current order.
 */
#include "uKVSongCodes.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>
#include <string>

#include "platform/xbase/Filter.h"
#include "excel/uExcel2DBF.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xMessage.h"

namespace {

using Pairs = QVector<QPair<QString, QString>>;

// The two lists run in parallel by position. The grid and the export name the first column
// differently: KVCJ_A is 우편번호 in the grid and 순번 in the exported sheet.
TKVSongTableDef makeCJ() {
  TKVSongTableDef d{TKVSongKind::CJ,
                    QStringLiteral("KVSONGCJ.DBF"),
                    QStringLiteral(" CJ대한통운 택배 집하점코드관리"),
                    QStringLiteral("SongCJ"),
                    QStringLiteral("찾을 주소[F10]"),
                    QStringLiteral("KVCJ_B"),
                    QStringLiteral("KVCJ_A"),
                    true,
                    {},
                    {},
                    {}};
  const Pairs rows = {{"KVCJ_A", "우편번호"}, {"KVCJ_B", "주소"},   {"KVCJ_C", "주소약칭"}, {"KVCJ_D", "분류코드"},
                      {"KVCJ_E", "시도"},     {"KVCJ_F", "시군구"}, {"KVCJ_G", "읍면동"},   {"KVCJ_H", "리명"}};
  const QStringList titles = {"순번", "주소", "주소약칭", "분류코드", "시도", "시군구", "읍면동", "리명"};
  for (int i = 0; i < rows.size(); ++i) {
    d.cellFields << rows[i].first;
    d.grid << rows[i];
    d.exportFields << TxExcelField{rows[i].first, titles[i]};
  }
  return d;
}

// The three lists must keep the same length and order, since one index reads them all. WriteRow()
// also takes cells by fixed position, 0 for POST, 4 for DCODE and 13 for ADDR, so moving a field
// here changes what goes into ETC.
TKVSongTableDef makeHD() {
  TKVSongTableDef d{TKVSongKind::HD,
                    QStringLiteral("KVSONGHD.DBF"),
                    QStringLiteral(" 현대택배 일반 도착지터미널 코드관리"),
                    QStringLiteral("SongHD2"),
                    QStringLiteral("찾을 우편번호/행정동/도착점코드[F10]"),
                    QStringLiteral("ETC"),
                    QStringLiteral("POST"),
                    true,
                    {},
                    {},
                    {}};
  // (field, grid label or "" for none, export title)
  const QStringList f = {"POST", "POST1", "POST2", "TCODE", "DCODE", "TNAME", "SIDO", "SIGUNGU",
                         "GU",   "UP",    "BIL",   "BUN1",  "BUN2",  "ADDR",  "JUGI", "DNAME"};
  const QStringList g = {"우편번호", "",   "",     "터미널",   "도착지", "터미널명", "시도",     "시군구",
                         "구",       "읍", "빌딩", "시작번지", "끝번지", "전체주소", "배달주기", "배달점소명"};
  const QStringList t = {"우편번호", "우편번호앞", "우편번호뒤", "터미널코드", "도착지코드", "터미널명",
                         "시도",     "시군구",     "구",         "읍면동",     "빌딩리",     "시작번지",
                         "끝번지",   "전체주소",   "배달주기",   "배달점소명"};
  for (int i = 0; i < f.size(); ++i) {
    d.cellFields << f[i];
    // POST1 and POST2 have an empty label, so they stay out of the grid but are still imported and
    // exported.
    if (!g[i].isEmpty()) d.grid << qMakePair(f[i], g[i]);
    d.exportFields << TxExcelField{f[i], t[i]};
  }
  return d;
}

// ETC is left out of the lists because WriteRow() computes it. That method reads positions 0, 1, 3
// and 4 as POST, DONG, TNAME and BCODE, so the order here must hold.
TKVSongTableDef makeLG() {
  TKVSongTableDef d{TKVSongKind::LG,
                    QStringLiteral("KVSONGLG.DBF"),
                    QStringLiteral(" 로젠택배 도착지 코드관리"),
                    QStringLiteral("SongLG2"),
                    QStringLiteral("찾을 우편번호/주소/도착지코드/도착지점명[F10]"),
                    QStringLiteral("ETC"),
                    QStringLiteral("POST"),
                    false,
                    {},
                    {},
                    {}};
  // Table order: POST, DONG, TCODE, TNAME, (ETC), BCODE, TCODE2, TCODE3.
  const QStringList f = {"POST", "DONG", "TCODE", "TNAME", "BCODE", "TCODE2", "TCODE3"};
  const QStringList g = {"우편번호", "행정구역", "지점코드", "지점명", "분류", "항공", "도서"};
  const QStringList t = {"우편번호", "행정구역", "지점코드", "지점명", "분류코드", "항공", "도서"};
  for (int i = 0; i < f.size(); ++i) {
    d.cellFields << f[i];
    d.grid << qMakePair(f[i], g[i]);
    d.exportFields << TxExcelField{f[i], t[i]};
  }
  return d;
}

QString join(const QString& folder, const QString& name) { return xJoinPath(folder, name); }

bool fileExists(const QString& path) { return QFileInfo::exists(xResolvePath(path)); }

int fieldWidth(xDataSet& ds, const QString& field) {
  const xbase::Table& t = ds.table();
  const int i = t.fieldIndex(field.toStdString());
  // A field the table lacks gives width 0 instead of an invalid index.
  return i < 0 ? 0 : t.fields()[static_cast<size_t>(i)].width;
}

// The text cut to the field's width between characters.
QString fit(xDataSet& ds, const QString& field, const QString& text) {
  return xCopyBytes(text, 1, fieldWidth(ds, field));
}

}  // namespace

// Each definition is built on the first call and lives until the program ends, so callers may keep
// the reference. A kind other than CJ or HD gets the LG table.
const TKVSongTableDef& xKVSongTable(TKVSongKind kind) {
  static const TKVSongTableDef cj = makeCJ();
  static const TKVSongTableDef hd = makeHD();
  static const TKVSongTableDef lg = makeLG();
  switch (kind) {
    case TKVSongKind::CJ:
      return cj;
    case TKVSongKind::HD:
      return hd;
    default:
      return lg;
  }
}

// LG prefers the ZIPCODE folder under the program folder when KVSONGLG.DBF exists there, and falls
// back to dataRoot. The screen and the look-up both open through xOpenKVSongTable(), so they agree
// on the folder.
QString xKVSongFolder(TKVSongKind kind, const QString& dataRoot) {
  if (kind == TKVSongKind::LG) {
    const QString zip = join(xProgramFolder(), QStringLiteral("ZIPCODE"));
    if (fileExists(join(zip, QStringLiteral("KVSONGLG.DBF")))) return xResolvePath(zip);
  }
  return dataRoot;
}

void xOpenKVSongTable(TKVSongKind kind, const QString& dataRoot, xDataSet& ds, bool fullCommit) {
  const TKVSongTableDef& t = xKVSongTable(kind);
  xOpenerDef def;
  def.name = "OpenKVSong";
  def.table = t.table.toStdString();
  def.shape = xOpenerShape::Fixed;
  def.folder = xFolderRule::Given;
  def.flags = kOpenClosesFirst;
  def.selected = 1;
  // The tags must include the definition's importTag, KVCJ_A or POST, because Execute() selects it
  // by name.
  if (kind == TKVSongKind::CJ)
    def.tags = {{"KVCJ_A", "KVCJ_A", false}, {"KVCJ_B", "KVCJ_B", false}};
  else
    def.tags = {{"POST", "POST", false}, {"ETC", "ETC", false}};
  xRunOpener(def, xKVSongFolder(kind, dataRoot), ds, fullCommit);
}

// Picks the second and third words of an address, as the first one is too broad to search for. "서울
// 강남구 역삼동" gives 강남구 and 역삼동; "서울 중구" gives 중구 twice; a blank address gives two empty words, which
// match nothing.
TKVSongWords xKVSongWords(const QString& address) {
  const QStringList w = xTrim(address).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  TKVSongWords r;
  if (w.isEmpty()) return r;
  // Without a blank there is no first word to drop: the word itself is searched.
  r.second = w.size() == 1 ? w[0] : w[1];
  r.third = w.size() >= 3 ? w[2] : r.second;
  return r;
}

// ---- import -----------------------------------------------------------------------------

TKVSongImport::TKVSongImport(TKVSongKind kind, xDataSet& table) : m_kind(kind), m_table(table) {}

// Handles one sheet row and reports through answer: E for a refused row, D for an existing
// postcode left alone, N for a row written, whether appended or overwritten. The row counter rises
// before any test, so refused rows count too and the numbers in UnencodableNote() follow the order
// in which rows arrive.
void TKVSongImport::WriteRow(const QString& mode, const QStringList& cells, QString& answer) {
  ++m_row;
  const TKVSongTableDef& def = xKVSongTable(m_kind);
  // A row may have fewer cells than the table has fields; the absent ones read as empty.
  const auto cell = [&](int i) { return i < cells.size() ? cells[i] : QString(); };
  if (xIsBlank(cell(0))) {
    answer = QStringLiteral("E");
    return;
  }
  QStringList values;
  for (int i = 0; i < def.cellFields.size(); ++i) {
    QString v = cell(i);
    // POST is the seek key of HD and LG, so it is stored in the same trimmed form that is looked
    // for below.
    if (i == 0 && m_kind != TKVSongKind::CJ) v = xTrim(v);
    // All cells are tested before anything is written, so one bad character refuses the whole row
    // and no half-filled record results.
    if (!xCanEncodeCP949(v)) {
      m_unencodable << m_row;
      answer = QStringLiteral("E");
      return;
    }
    values << v;
  }
  QString etc;
  // Joins the parts people search by into one field, for example "04524,서울 중구 명동,A12" for HD. The
  // commas keep the end of one part from running into the start of the next and forming a false
  // match.
  if (m_kind == TKVSongKind::HD)
    etc = xTrim(values[0]) + QLatin1Char(',') + xTrim(values[13]) + QLatin1Char(',') + xTrim(values[4]);
  else if (m_kind == TKVSongKind::LG)
    etc = xTrim(values[0]) + QLatin1Char(',') + xTrim(values[1]) + QLatin1Char(',') + xTrim(values[3]) +
          QLatin1Char(',') + xTrim(values[4]);

  xbase::Table& t = m_table.table();
  bool found = false;
  if (m_kind != TKVSongKind::CJ) {
    const QString key = xTrim(cell(0));
    // A hit counts only when POST equals the key exactly, so a record that merely begins with the
    // key is no duplicate. The seek relies on the POST order set by Execute().
    found = m_table.seek(key) && !t.eof() && m_table.fieldText(QStringLiteral("POST")) == key;
    // The modes differ by kind: HD keeps an existing record unless the mode is "over", LG only
    // when it is "skip".
    const bool skipExisting = m_kind == TKVSongKind::HD ? mode != QLatin1String("over") : mode == QLatin1String("skip");
    if (found && skipExisting) {
      answer = QStringLiteral("D");
      return;
    }
    if (m_kind == TKVSongKind::LG) found = false;  // LG appends in the other modes
  }
  // An existing record is rewritten only for HD in mode "over"; CJ rows are appended without a
  // duplicate test. The fields and ETC go in under a single locked write.
  xLockedWrite(t, found ? xWriteTo::Current : xWriteTo::NewRecord, [&] {
    for (int i = 0; i < def.cellFields.size(); ++i) m_table.setFieldText(def.cellFields[i], values[i]);
    if (m_kind != TKVSongKind::CJ)
      m_table.setFieldText(QStringLiteral("ETC"), fit(m_table, QStringLiteral("ETC"), etc));
  });
  answer = QStringLiteral("N");
}

QString TKVSongImport::UnencodableNote() const {
  if (m_unencodable.isEmpty()) return QString();
  // Ten rows by number, then how many more.
  QStringList rows;
  for (int r : m_unencodable.mid(0, 10)) rows << QString::number(r);
  QString note =
      QStringLiteral("한글 코드(CP949)로 저장할 수 없는 글자가 있어서 제외된 줄: ") + rows.join(QStringLiteral(", "));
  // With 13 refused rows the note lists ten numbers and ends in " 외 3줄".
  if (m_unencodable.size() > 10) note += QStringLiteral(" 외 %1줄").arg(m_unencodable.size() - 10);
  return note;
}

TxSheetCheck TKVSongImport::Check() const {
  // Every cell is a code or a part of an address the look-ups match: cut,
  // the first would fall on another row and the others match what the
  // courier did not write. A cell longer than its field refuses the sheet.
  const TKVSongTableDef& def = xKVSongTable(m_kind);
  QList<TxSheetColumn> columns;
  for (int i = 0; i < def.cellFields.size(); ++i) {
    const QString& field = def.cellFields[i];
    // The grid label wins over the export title where there is one, so messages name a column as
    // the screen does. POST1 has no grid label and keeps 우편번호앞.
    QString caption = i < def.exportFields.size() ? def.exportFields[i].title : field;
    for (const auto& [name, label] : def.grid)
      if (name == field) caption = label;
    columns.append({i, caption, field, TxCell::Code});
  }
  if (columns.isEmpty()) return {};
  return TxSheetCheck(columns, m_table.active() ? &m_table.table() : nullptr, {0});
}

// Runs the import dialog, which hands each row back to WriteRow(). The user's rights are tested
// first, so without them neither the order nor the table is touched.
void TKVSongImport::Execute(QWidget* parent) {
  if (!xCanSup()) {
    xNoAdminMessage();
    return;
  }
  const TKVSongTableDef& def = xKVSongTable(m_kind);
  // The screen's sort order is put aside, because the import needs its own tag for the seeks, and
  // is restored below if the table is still open.
  const int order = m_table.order();
  m_table.setOrderByName(def.importTag);
  {
    TFormExcel2DBF form(parent);
    form.Title = QStringLiteral("표준") + QStringLiteral(" 엑셀포맷을 지원합니다.");
    form.RowOwner = this;
    form.TargetTable = &m_table;
    // The callback captures nothing and gets the importer back through RowOwner, so this object
    // must outlive the form, as it does while exec() blocks here.
    form.OnRow = [](void* owner, const QString& mode, const QStringList& cells, QString& answer) {
      static_cast<TKVSongImport*>(owner)->WriteRow(mode, cells, answer);
    };
    // Evaluated when the form asks for it, so it covers the rows refused up to that moment.
    form.SummaryNote = [this] { return UnencodableNote(); };
    form.Check = Check();
    form.exec();
  }
  if (m_table.active()) m_table.setOrder(order);
}

// ---- look-ups ---------------------------------------------------------------------------

namespace {

// Records (visible, in record order) whose field holds every needle, where
// a character starts. No needle, or an empty one, matches nothing.
std::vector<uint32_t> matching(xbase::Table& t, int field, const QStringList& needles) {
  std::vector<QByteArray> bytes;
  for (const QString& n : needles) {
    if (n.isEmpty()) return {};
    bool ok = false;
    bytes.push_back(xToCP949(n, &ok));
    // A word that CP949 cannot express cannot occur in the table's text, so the whole query finds
    // nothing.
    if (!ok) return {};
  }
  if (bytes.empty()) return {};
  // Each word is looked for on its own (the engine's scan reads only that
  // field, in large pieces); the records holding every word remain.
  std::vector<uint32_t> hits;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // An address of one or two words gives the same word twice; a second scan would change
    // nothing.
    if (i > 0 && bytes[i] == bytes[i - 1]) continue;
    const std::string_view n(bytes[i].constData(), static_cast<size_t>(bytes[i].size()));
    std::vector<uint32_t> found = xbase::findContaining(t, field, n);
    if (i == 0) {
      hits = std::move(found);
    } else {
      std::vector<uint32_t> both;
      // Both lists must be in ascending record order for this. {3, 8, 12} and {8, 12, 40} leave
      // {8, 12}.
      std::set_intersection(hits.begin(), hits.end(), found.begin(), found.end(), std::back_inserter(both));
      hits = std::move(both);
    }
    if (hits.empty()) break;
  }
  return hits;
}

// The first of the records in the order of `orderField` (its bytes, then
// the record number), as a tag on that field would give them; 0 when none.
uint32_t firstInOrder(xbase::Table& t, const std::vector<uint32_t>& recs, int orderField) {
  if (recs.empty()) return 0;
  // Without an order field the first entry is the lowest record number, as the list is in record
  // order.
  if (orderField < 0) return recs.front();
  const xbase::Field& f = t.fields()[static_cast<size_t>(orderField)];
  uint32_t best = 0;
  std::string bestKey, rec;
  for (uint32_t r : recs) {
    if (!t.readRecord(r, rec)) continue;
    // The extra 1 skips the deletion flag that starts each DBF record.
    std::string key = rec.substr(1 + f.offset, static_cast<size_t>(f.width));
    // The strict comparison keeps the earlier record on equal keys: with records 5 and 9 alike, 5
    // stays. Record numbers start at 1, so 0 can mean that none is chosen yet.
    if (best == 0 || key < bestKey) {
      best = r;
      bestKey = std::move(key);
    }
  }
  return best;
}

}  // namespace

// Returns five texts whose meaning depends on the kind; CJ fills just the first two. They stay
// empty when nothing matches.
std::array<QString, 5> xKVSongLookup(TKVSongKind kind, const QString& dataRoot, const QString& postcode,
                                     const QString& address1) {
  std::array<QString, 5> out;
  const TKVSongWords w = xKVSongWords(address1);
  xDataSet ds;
  try {
    xOpenKVSongTable(kind, dataRoot, ds, false);
    xbase::Table& t = ds.table();
    if (kind == TKVSongKind::CJ) {
      // Natural record order; both words in the address column.
      const uint32_t r = firstInOrder(t, matching(t, t.fieldIndex("KVCJ_B"), {w.second, w.third}), -1);
      if (r) {
        t.goTo(r);
        out[0] = ds.fieldText(QStringLiteral("KVCJ_D"));
        out[1] = ds.fieldText(QStringLiteral("KVCJ_C"));
      }
    } else {
      const int etc = t.fieldIndex("ETC");
      // Hyphens are dropped, so "135-080" is searched as "135080".
      const QString digits = xTrim(postcode).remove(QLatin1Char('-'));
      uint32_t r = 0;
      // An empty postcode is no condition: the word query decides.
      if (!xTrim(digits).isEmpty()) r = firstInOrder(t, matching(t, etc, {xTrim(digits)}), etc);
      // Reached without a postcode and also when the postcode matched nothing. Among several
      // matches the lowest ETC wins, and as ETC starts with the postcode, that is the lowest
      // postcode.
      if (!r) r = firstInOrder(t, matching(t, etc, {w.third, w.second}), etc);
      if (r) {
        t.goTo(r);
        const auto f = [&](const char* name) { return xTrim(ds.fieldText(QString::fromLatin1(name))); };
        // The slots differ here: the first holds terminal code and name run together for HD, but
        // BCODE for LG, so a caller must know the kind to read them.
        if (kind == TKVSongKind::HD) {
          out = {f("TCODE") + f("TNAME"), f("DCODE"), f("SIDO"), f("SIGUNGU"), f("UP")};
        } else {
          out = {f("BCODE"), f("TNAME"), f("TCODE"), f("TCODE2"), f("TCODE3")};
        }
      }
    }
  } catch (const std::exception& e) {
    // A failure at any step closes the table, shows the message and returns five empty texts, the
    // same result as no match.
    ds.close();
    xEngineErrorMessage(e);
    return {};
  }
  ds.close();
  return out;
}
