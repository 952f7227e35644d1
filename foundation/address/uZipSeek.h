#pragma once
// Address search: postcode look-ups in the parcel-number table POSTCODE.DBF
// and the road-name table ZIPCODE.DBF, the search dialog " 주소찾기", the
// road-name conversion of a typed parcel-number address through the
// province tables ZIPxx.DBF, and the split of an address into its region
// and the rest.
//
// Where the tables lie: ZIPCODE.DBF and the ZIPxx.DBF tables in the program
// folder's ZIPCODE folder; POSTCODE.DBF there when that folder holds it,
// else in the data root (OpenPostCode decides).
//
// The rules are plain functions and classes, callable without a window;
// TFormZipSeek is the thin view over them.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;
class TxEdit;
class xDataSet;

// ---- search ---------------------------------------------------------------------

// The two pages of the dialog and the two tables behind them.
enum class xZipPage { Post = 0, Road = 1 };

// Column headers of the pages' grids (8 and 11 columns).
QStringList xZipPostHeaders();
QStringList xZipRoadHeaders();
inline QStringList xZipHeaders(xZipPage page) { return page == xZipPage::Road ? xZipRoadHeaders() : xZipPostHeaders(); }

// One listed row: the grid's cells, column 0 the row number right-aligned in
// four characters, column 1 the postcode, column 2 the search text ETC,
// column 3 the record number; then SIDO, GUGUN, DONG, DDD (parcel numbers)
// or SIDO, GUGUN, DONG, DNAME, DR, BNAME, DDD (road names).
using xZipRow = QStringList;

// The search of both pages.
//  - The text without "-" is digits only (or empty): the postcodes from the
//    first one not below the trimmed text ("-" kept) onwards, in postcode
//    order (an empty text lists from the first postcode).
//  - Any other text: the rows whose ETC holds the trimmed text, literally
//    (quotes, "$" or ".or." are just characters) and only where a
//    character starts, in ETC order.
// At most kMaxRows rows. Deleted rows are never listed.
class xZipSearch {
 public:
  static constexpr int kMaxRows = 1000;

  // Opens the page's table (POSTCODE.DBF through OpenPostCode with the data
  // root, ZIPCODE.DBF through OpenZipCode), searches and closes it. Raises
  // the engine's error when the table cannot be opened.
  static QVector<xZipRow> Run(xZipPage page, const QString& text, const QString& dataRoot);
  // The same on a table that is open with its tags ZIPCODE and ETC; its
  // order and position are changed. A text search tests the keys of the ETC
  // tag; with `fromIndex` false (or a tag that is not the plain field) it
  // makes one pass in record order instead (same rows, same order).
  static QVector<xZipRow> Run(xZipPage page, const QString& text, xDataSet& ds, bool fromIndex = true);
  // True when the text goes to the postcode seek rather than to ETC.
  static bool IsCodeSearch(const QString& text);
};

// ---- choosing a row and the direct look-ups --------------------------------------------

// What a choice hands back to the caller.
struct xZipPick {
  int kind = 0;           // 1: road-name table, 0: parcel-number table
  uint32_t recordNo = 0;  // record number of the row (0: none)
  QString address;
  QString extra;
  QString postCode;
  QString areaCode;
};

// A road-name row: "SIDO GUGUN [DONG ]DNAME " (ending in a blank) and the
// extra "  (BNAME,DR)" (either part alone; empty when both are).
xZipPick PickZipRow(const xZipRow& row);
// A parcel-number row: "SIDO [GUGUN ][DONG ]". An address longer than 40
// bytes keeps its first 40 (no character split) and the rest goes in front
// of the caller's extra address; an extra address that already begins with
// that rest (handed back from an earlier choice) loses it first.
xZipPick PickPostRow(const xZipRow& row, const QString& extraIn);

// Direct look-ups of one postcode (exact, deleted rows not found): false
// and `out` unchanged when there is no such row. `dataRoot` is where
// POSTCODE.DBF lies when the program's ZIPCODE folder does not hold it.
bool FindZipByCode(const QString& code, xZipPick& out);
bool FindPostByCode(const QString& code, const QString& dataRoot, xZipPick& out);

// Road-name mode counts as installed when the program's ZIPCODE.DBF holds
// at least one row.
bool xRoadTableInstalled();
// "자료실에서 전국도로명주소 우편번호를 다운받아 설치하셔야 합니다"
QString xRoadTableMissingMessage();

// ---- the dialog -----------------------------------------------------------------

// " 주소찾기": the parcel-number page " 지번주소 " and the road-name page
// " 도로명 ", the search box, and the keys F5 (search), F8 (to the search
// box), F12 (choose), Esc (cancel), Enter (search in the box, choose in a
// grid), double-click on a row (choose).
class TFormZipSeek : public QDialog {
  Q_OBJECT
 public:
  explicit TFormZipSeek(QWidget* parent = nullptr);

  // Inputs, set before the show.
  bool RoadMode = false;
  QString Keyword;
  QString ExtraIn;
  QString DataRoot;  // empty: the data root of the settings

  // Results after OK.
  int Kind = 0;
  uint32_t RecordNo = 0;
  QString Address;
  QString Extra;
  QString PostCode;
  QString AreaCode;

  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheetPost = nullptr;
  QWidget* TabSheetZip = nullptr;
  QTableWidget* AdvStringGridPost = nullptr;
  QTableWidget* AdvStringGridZip = nullptr;
  QGroupBox* GroupBoxFind = nullptr;
  TxEdit* xEditData = nullptr;
  QLabel* LabelMsg = nullptr;
  QPushButton* AdvSmoothButtonGo = nullptr;
  QPushButton* AdvSmoothButtonOK = nullptr;
  QPushButton* AdvSmoothButtonEsc = nullptr;

  static QString InitialMessage();  // "검색할 자료를 입력하고 ..."
  static QString BlankMessage();    // "공백으로는 검색이 안됩니다"

  xZipPage activePage() const;
  QTableWidget* activeGrid() const;
  // The rows the page lists now.
  const QVector<xZipRow>& listed(xZipPage page) const { return m_rows[int(page)]; }

  // Runs the search of the active page with the box's text (Enter).
  void SearchActivePage();
  // " ▷F5": a blank text only shows BlankMessage().
  void GoClick();
  // " 자료선택[F12]": takes the current row of the active page and closes with
  // OK; does nothing while that page lists no row.
  void OKClick();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  void setupGrid(xZipPage page);
  void fillGrid(xZipPage page);
  bool handleKey(QKeyEvent* e);

  QVector<xZipRow> m_rows[2];
  bool m_shown = false;
};

// ---- the result object -------------------------------------------------------------

// The caller's handle on the dialog and the look-ups: created and freed by
// the caller around one call.
class TxZipCode {
 public:
  uint8_t Kind = 0;  // 1: road-name table, 0: parcel-number table
  QString PostCode;
  QString Address;
  QString Extra;
  QString AreaCode;

  // The dialog, with the keyword searched at once when not blank. True and
  // the fields filled on OK. Road names need the installed road-name table
  // (otherwise xRoadTableMissingMessage(), false).
  bool Seek(const QString& keyword, const QString& extra, bool roadName);
  // Trimmed code blank or "-": the dialog without keyword; exactly seven
  // characters: the direct look-up, no dialog and no message (false when
  // not found); otherwise the dialog with the code as keyword. Extra is
  // always the caller's extra address.
  bool SeekCode(const QString& code, const QString& extra, bool roadName);
  // The dialog without keyword and extra address; the record number of the
  // chosen row, 0 on cancel.
  int Pick(bool roadName);

  // The data root for the look-ups; empty: the settings' data root.
  QString DataRoot;
  // The dialog's parent; empty: the active window.
  QWidget* Parent = nullptr;

 private:
  // Runs the dialog; on OK takes its results (and the record number).
  bool runDialog(const QString& keyword, const QString& extra, bool roadName, uint32_t* recordNo);
  QString root() const;
};

// ---- road-name conversion and address split ---------------------------------------------

// The province table for an address ("ZIPSW" for "서울 ..."); empty when it
// begins with no province word (세종 has no table).
QString xZipAreaTableFor(const QString& address);

// The seek key and rest of the first try (see xRoadAddress).
struct xRoadKey {
  QString key;
  QString rest;
  bool number = false;  // a word of W2..W8 begins with a digit
};
xRoadKey xRoadAddressKey(const QString& address);

// Turns a parcel-number address into its road-name form through the
// province table in folder + "/ZIPCODE" (`folder` is the program folder).
// True with the three outputs filled when a row matches; false with them
// unchanged when the address has no province word, the table is missing,
// empty or unreadable, or nothing matches.
bool xRoadAddress(const QString& folder, const QString& address, QString& roadAddress, QString& rest,
                  QString& postCode);

// Part 1: the region part of the address ("서울시 강남구 역삼동"); any other
// part: the rest ("123-4").
void xSplitAddress(const QString& address, int part, QString& result);
