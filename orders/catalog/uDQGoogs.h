#pragma once
// The products (" 제품정보등록", TFormDQGoods): DQG.DBF with code, name,
// prices, notes, display order, menu flag and kind; the sort dialog
// (TFormDQGoodsSort), the list print (TDQPrt10), the Excel export and the
// Excel import (TDQGimport). The rules of a product row live in the plain
// functions below, which the screen and the import share.
#include <QString>
#include <QStringList>
#include <QWidget>

#include "catalog/xCatalogFrame.h"
#include "tables/uLibKV.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class TColumnColorDelegate;
class TxEdit;
class xTableModel;

// One product as the screen and the import write it (texts as typed; the
// prices go through the lenient integer rule when written).
struct TDQGoodsRow {
  QString Code;      // DQG01
  QString Name;      // DQG02
  QString Price;     // DQG03
  QString Event;     // DQG11
  QString Member1;   // DQG06
  QString Member2;   // DQG07
  QString Member3;   // DQG08
  QString Notes;     // DQG04
  QString Order;     // DQG09
  QString MenuFlag;  // DQG10: "X" left off the menu boards, "_" on them
  QString Kind;      // DQG05 as shown: "일반" for the empty field
};

// "일반", "적용", "쿠폰", "실적", "무료".
QStringList xProductKinds();
// "일반" is stored as an empty DQG05 and an empty one is shown as "일반".
QString xProductKindStored(const QString& shown);
QString xProductKindShown(const QString& stored);
// "이미 존재하는 제품약명입니다.\r제품약명은 중복해서 입력이 불가능합니다."
QString xDuplicateProductCodeMessage();

// The current row of DQG.DBF (code, name and notes trimmed).
TDQGoodsRow xReadProduct(xDataSet& dqg);
// True when a live row other than record `except` (0: none) holds `code`
// (compared in upper case). A blank code is never taken. The data set's
// order and record stay as they were.
bool xProductCodeTaken(xDataSet& dqg, const QString& code, uint32_t except);
// Writes every field into the current row (locked by the caller): the code
// upper-cased, texts cut to their fields' bytes between characters.
void xWriteProduct(xDataSet& dqg, const TDQGoodsRow& row);

enum class TDQGoodsStore { Stored, DuplicateCode, Elsewhere };
// Stores a product: `adding` appends a row, else the current row is
// changed. A code that another live product holds is refused (nothing
// written). The check and the write run under the table's append lock, so
// two PCs never store one code twice. With `loaded` (the row as the screen
// loaded it) a change is written only while that row is live and as
// loaded, else Elsewhere and nothing written. Engine errors are thrown.
TDQGoodsStore xStoreProduct(xDataSet& dqg, const TDQGoodsRow& row, bool adding, xLoadedRecord* loaded = nullptr);

// Its save button reads "자료저장[F12]", its cancel button "저장취소[Esc]".
class TFormDQGoods : public TxCatalogScreen {
  Q_OBJECT
 public:
  explicit TFormDQGoods(QWidget* parent = nullptr);
  ~TFormDQGoods() override;

  xDataSet& products() { return m_dqg; }
  QGroupBox* GroupEdit = nullptr;  // its title is the mode
  TxEdit* EditCode = nullptr;
  TxEdit* EditName = nullptr;
  TxEdit* EditPrice = nullptr;
  TxEdit* EditEvent = nullptr;
  TxEdit* EditMember[3] = {};
  TxEdit* EditNotes = nullptr;
  TxEdit* EditOrder = nullptr;
  QComboBox* ComboKind = nullptr;
  QCheckBox* CheckExclude = nullptr;   // "메뉴판에서 제외(X)시킵니다."
  QPushButton* ButtonSort = nullptr;   // "정렬[F6]"
  QPushButton* ButtonPrint = nullptr;  // "보고서[F9]"
  QMenu* PopupMenu = nullptr;

  void Add();
  bool Save();
  void Sort();
  void Print();
  void ExportExcel();
  void ImportExcel();
  // The edit fields as a row.
  TDQGoodsRow fieldsRow() const;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void showRow() override;
  void setMode(Mode m) override;
  QString deleteQuestion() const override;
  QString shownName() const override;
  xLoadedRecord::Titles shownTitles() const override;
  void keepSettings() override;
  void colorColumns();
  void reshow();
  QList<TxEdit*> edits() const;
  xDataSet m_dqg;
  TColumnColorDelegate* m_colors = nullptr;
};

// Registers "TFormDQGoods" (long-lived; the main menu's "&2. 제품 정보 등록").
void RegisterProductScreens();
