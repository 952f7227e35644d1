#pragma once
// The couriers' destination-code tables KVSONGCJ.DBF (CJ대한통운 pickup and
// classification codes), KVSONGHD.DBF (현대택배 terminals) and KVSONGLG.DBF
// (로젠택배 branches): where they lie, how they are opened, how a sheet row
// is written into them and how a waybill's destination is looked up. All of
// it works without a window; the screens (uKVSongCodeForm.h) build on it.
#include "excel/xSheetCheck.h"
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <vector>

#include "excel/uDBF2Excel.h"

class QWidget;
class xDataSet;

enum class TKVSongKind { CJ, HD, LG };

// What differs between the three tables and their screens.
struct TKVSongTableDef {
  TKVSongKind kind;
  QString table;                          // "KVSONGHD.DBF"
  QString caption;                        // " 현대택배 일반 도착지터미널 코드관리"
  QString settingsKey;                    // "SongHD2"
  QString searchLabel;                    // "찾을 우편번호/행정동/도착점코드[F10]"
  QString searchField;                    // "ETC"
  QString importTag;                      // "POST"
  bool fullCommit;                        // the screen asks for the full commit level
  QStringList cellFields;                 // fields of sheet cells 0, 1, ...
  QVector<QPair<QString, QString>> grid;  // (field, label) in grid order
  QVector<TxExcelField> exportFields;     // (field, export title)
};
const TKVSongTableDef& xKVSongTable(TKVSongKind kind);

// The folder of a table: the data root, except that KVSONGLG.DBF in the
// program's ZIPCODE folder wins when it is there.
QString xKVSongFolder(TKVSongKind kind, const QString& dataRoot);

// Opens the table of its folder shared, building its two tags first when
// its .NSX is missing, with the full commit level when asked for and
// AutoSaveMode allows it; tag 1 is selected. Raises the engine's error
// (naming the file) when the table cannot be opened.
void xOpenKVSongTable(TKVSongKind kind, const QString& dataRoot, xDataSet& ds, bool fullCommit);

// The words of an address the look-ups search with: the second and third
// blank-separated words (runs of blanks count as one). One word gives it
// twice; two words give the second twice; no word gives two empty texts.
struct TKVSongWords {
  QString second;
  QString third;
};
TKVSongWords xKVSongWords(const QString& address);

// ---- the row writers of the Excel import ------------------------------------------

// One import into an open table: WriteRow is handed every sheet row and
// answers "E" (left out: blank key cell, or text CP949 cannot hold), "D"
// (left out as existing) or "N" (stored). Cells are cut to their field
// widths between characters.
class TKVSongImport {
 public:
  TKVSongImport(TKVSongKind kind, xDataSet& table);
  virtual ~TKVSongImport() = default;
  void WriteRow(const QString& mode, const QStringList& cells, QString& answer);
  // Rows refused because CP949 cannot hold their text (sheet row numbers,
  // the title row being row 1).
  const QList<int>& unencodableRows() const { return m_unencodable; }
  // The summary line naming those rows; empty when there are none.
  QString UnencodableNote() const;
  // What every row must hold before any is written: every cell fits its
  // field whole (the key and the codes and address parts the look-ups match).
  TxSheetCheck Check() const;
  // Runs the Excel import form over the table with this writer (needs
  // xCanSup; otherwise the rights message and nothing is done). The
  // table's order is kept and the import tag selected meanwhile.
  void Execute(QWidget* parent);

 protected:
  TKVSongKind m_kind;
  xDataSet& m_table;
  int m_row = 1;
  QList<int> m_unencodable;
};

class TKVSongCJimport : public TKVSongImport {
 public:
  explicit TKVSongCJimport(xDataSet& t) : TKVSongImport(TKVSongKind::CJ, t) {}
};
class TKVSongHDimport : public TKVSongImport {
 public:
  explicit TKVSongHDimport(xDataSet& t) : TKVSongImport(TKVSongKind::HD, t) {}
};
class TKVSongLGimport : public TKVSongImport {
 public:
  explicit TKVSongLGimport(xDataSet& t) : TKVSongImport(TKVSongKind::LG, t) {}
};

// ---- look-ups -----------------------------------------------------------------------------

// The five destination fields from one table (see RegionCodes.h). The table
// is opened for the call and closed again; a table that cannot be opened
// shows the engine's message and gives five empty fields.
std::array<QString, 5> xKVSongLookup(TKVSongKind kind, const QString& dataRoot, const QString& postcode,
                                     const QString& address1);
