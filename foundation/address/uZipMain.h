#pragma once
// The road-name table ZIPCODE.DBF and the sixteen matching tables ZIPxx.DBF:
// the rules of their screen and the two imports from the postal files, as
// plain classes that run without a window (the screen shows their progress).
#include <QString>
#include <QStringList>
#include <functional>

// Search text ETC of a road-name row as the screen saves it: district, then
// the town (읍/면) when there is one, then the road name.
QString ZipSearchText(const QString& gugun, const QString& dong, const QString& dname);
// The same as the import writes it: followed by " (BNAME,DR)" (either part
// alone) when either is not empty.
QString ZipImportSearchText(const QString& gugun, const QString& dong, const QString& dname, const QString& bname,
                            const QString& dr);

// Telephone area code of a road-name row from its full province name and
// district (the first six bytes of the district, not trimmed); "000" for
// anything unknown (세종 has no row).
QString AreaCodeZip(const QString& sido, const QString& gugun);

// Finds a file of the folder by name without regard to letter case, with
// the name on disk spelt in UTF-8 or in CP949. Empty when there is none.
QString xFindImportFile(const QString& folder, const QString& name);

// What an import did.
struct xImportReport {
  bool done = false;    // false: refused or stopped (the message was shown)
  long lines = 0;       // lines read
  long appended = 0;    // rows written
  long duplicates = 0;  // postal lines whose ETC is already stored
  long notCp949 = 0;    // lines that are no CP949 text (skipped)
  QStringList skipped;  // those lines, by file and line number
};

// Progress of an import: the file being read ("3/ 13 <name>") and the
// number of lines read so far in it. Both may be empty.
struct xImportProgress {
  std::function<void(const QString& head)> file;
  std::function<void(long lines)> line;
};

// The postal service's text files into ZIPCODE.DBF (program's ZIPCODE
// folder). Needs xCanSup. Asks first; checks that all thirteen files are
// in `folder` and readable before anything is touched; the new table is
// built beside the live one (held exclusively meanwhile: one in use stops
// the import with InUseMessage()) and takes its place in one step, so a
// failure or a stop part-way leaves the live table as it was; a line whose
// ETC equals an ETC already read is skipped.
class TxPostalImport {
 public:
  // The thirteen file names in their order.
  static QStringList FileNames();
  static QString InUseMessage();  // "ZIPCODE 데이타베이스 전체삭제가 실패하였습니다\r..."
  xImportReport Run(const QString& folder, const xImportProgress& progress = {});
};

// The matching files into the sixteen ZIPxx.DBF tables (program's ZIPCODE
// folder). Needs xCanSup. Asks first; checks that all sixteen files are in
// `folder` and readable; every live table is held exclusively (one in use
// stops the import with InUseMessage() before anything changes); the
// sixteen new tables are built beside them and take their places together
// in one step. The new tables get ZIPSW.DBF's structure (the schema's when
// it is missing).
class TxMatchingImport {
 public:
  // Province word, table code and file name, in their order.
  struct Source {
    QString province;
    QString table;  // "ZIPSW"
    QString file;   // "서울_대표지번(우편번호포함).txt"
  };
  static QList<Source> Sources();
  static QString InUseMessage();  // "ZIPDATA 데이타베이스 전체삭제가 실패하였습니다\r..."
  xImportReport Run(const QString& folder, const xImportProgress& progress = {});
};

// "파일누락 : " + path
QString xMissingFileMessage(const QString& path);

// ---- the screen " 전국도로명주소" -----------------------------------------------

#include "address/xAddressTableForm.h"

class TFormZipMain : public TxAddressTableForm {
  Q_OBJECT
 public:
  explicit TFormZipMain(QWidget* parent = nullptr);

  QPushButton* SpeedButtonSrt = nullptr;  // "정렬[F6]"
  QLabel* StaticTextHead = nullptr;       // the file being imported
  TxEdit* xEditZipCode = nullptr;
  TxEdit* xEditSido = nullptr;
  TxEdit* xEditGugun = nullptr;
  TxEdit* xEditDong = nullptr;
  TxEdit* xEditDCode = nullptr;
  TxEdit* xEditDName = nullptr;
  TxEdit* xEditDR = nullptr;
  TxEdit* xEditBName = nullptr;
  TxEdit* xEditDDD = nullptr;

  // "정렬[F6]": the sort dialog on the table, then the column colours.
  void Sort();
  // Pop-up 1 and 2 (need xCanSup): a folder, then the import.
  void ImportPostal();
  void ImportMatching();
  // Pop-up 3 and 4.
  void ChangeFont();
  void ResetLayout();
  // The folder dialog of the imports, starting in the program's ZIPCODE
  // folder; empty when cancelled.
  QString ChooseFolder();

 protected:
  bool roadName() const override { return true; }
  QString searchText() const override;
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  void openTable();
  // StaticTextHead and StaticTextRec follow an import.
  xImportProgress importProgress();
  bool m_shown = false;
};
