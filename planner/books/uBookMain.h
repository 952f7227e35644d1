#pragma once
// The book screen of the bank, loan and card books: one form configured
// per book (TBookConfig: fields, columns, tinted column, tags, keys,
// buttons with their rights, pickers, positions, new-entry defaults,
// trimming, pop-up items), and the master editor, picker, find and sort
// dialogs built once and configured the same way.
//   TFormBankMain " 예금관리", TFormLentMain " 대출관리", TFormCardMain " 카드관리";
//   TFormBankData/TFormLentData/TFormCardData  the master editors;
//   TFormBankSeek/TFormLentSeek/TFormCardSeek  the pickers (SelectedName);
//   TFormBankFound/..., TFormBankSort/...      find and sort;
//   TFormBankStat " 예금관리(환경설정)"         the bank book's settings.
// The rules live in MoneyBook; the forms read the boxes and show results.
#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "books/MoneyBook.h"
#include "tables/xLoadedRecord.h"
#include "search/uBookSearch.h"
#include "tables/xTableModel.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class TxEdit;
class TBookPrint;

// One box of an entry group or master editor.
struct TBookBox {
  enum Kind { Text, Date, Month, Amount };
  const char* field;
  QString label;  // a leading "*" opens the box's picker
  int maxLength = 0;
  Kind kind = Text;
  QString format;  // display format of an amount box
  bool trimmedOnShow = false;
  QString newDefault;  // text after "신규입력[F2]"
};

// A grid column with its display format for amounts ("###,###,###").
struct TBookColumn {
  const char* field;
  QString title;
  QString format;
};

// A master table: editor, picker and the book rows' account name.
struct TBookMasterConfig {
  QString editorCaption, editorKey;
  int editorTop, editorLeft;
  QList<TBookBox> boxes;
  QList<TBookColumn> editorColumns;
  QString saveCaption, cancelCaption;
  QStringList questionFields;  // the delete question
  QString pickerCaption, pickerKey;
  int pickerTop, pickerLeft;
  QList<TBookColumn> pickerColumns;
  int pickerTint;            // 0-based
  bool pickerLayout = true;  // the picker keeps a grid layout
};

struct TBookConfig {
  TBookKind kind;
  QString className, caption, key;  // "TFormBankMain", " 예금관리", "BankMain"
  int top, left;
  bool storesSort;
  QList<TBookBox> boxes;  // KVB09 is the memo, always last
  QList<TBookColumn> columns;
  int tint;  // 0-based, painted light blue after the tag's column
  QString accountLabel;
  bool descriptionPick;
  // Find: the texts looked at, the result line, the hints, the position.
  QStringList findFields, resultFields;
  QString findHint, findKey;
  int findTop, findLeft;
  QStringList sortChoices;
  QString sortKey;
  int sortTop, sortLeft;
  // Reports and keys.
  QString reportCaption;  // "적요별 ..." is F9; the bank book also has F8
  QString filterCaption, clearCaption;
  int filterKey, clearKey;  // Qt keys
  QString masterCaption;
  bool showPositionAfterSave;
  enum Popup { BankItems, LentItems, CardItems } popup;
  TBookMasterConfig master;
};

const TBookConfig& xBookConfig(TBookKind kind);

// The grid model of the book grids: amounts in their display formats and
// the colours of MarkSortColumn.
class TBookGridModel : public xTableModel {
  Q_OBJECT
 public:
  using xTableModel::xTableModel;
  void setColumns(xbase::Table* table, const QList<TBookColumn>& columns);
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // The current tag's column yellow, every other white, then the tinted one.
  void MarkSortColumn(const QString& tagName, int tint);

 private:
  QStringList m_formats;
  QList<QColor> m_colours;
};

// An amount shown through its display format ("###,###,###" shows 0 as
// blank, "##0" as 0), digits beyond it kept.
QString xBookAmountText(qint64 v, const QString& format);

class TFormBookMain : public QWidget {
  Q_OBJECT
 public:
  TFormBookMain(TBookKind kind, QWidget* parent = nullptr);
  ~TFormBookMain() override;

  const TBookConfig& Config;
  xDataSet Book;
  QString AccountFilter;
  bool PerAccount = true;
  bool AutoBalance = true;

  QTableView* Grid = nullptr;
  TBookGridModel* Model = nullptr;
  QGroupBox* GroupBoxItem = nullptr;
  QHash<QString, TxEdit*> Boxes;  // by field
  QPlainTextEdit* Memo09 = nullptr;
  QLabel* StaticTextRec = nullptr;
  QLabel* LabelHint = nullptr;
  QHash<QString, QPushButton*> Pickers;  // the "*" labels, by field
  QPushButton* SpeedButtonAdd = nullptr;
  QPushButton* SpeedButtonRep = nullptr;
  QPushButton* SpeedButtonDel = nullptr;
  QPushButton* SpeedButtonFnd = nullptr;
  QPushButton* SpeedButtonSrt = nullptr;
  QPushButton* SpeedButtonCom = nullptr;  // bank only
  QPushButton* SpeedButtonP93 = nullptr;  // bank only (F8)
  QPushButton* SpeedButtonP94 = nullptr;  // the F9 report of every book
  QPushButton* SpeedButtonFil = nullptr;
  QPushButton* SpeedButtonCls = nullptr;
  QPushButton* SpeedButtonSet = nullptr;  // bank only
  QPushButton* SpeedButtonTab = nullptr;
  QPushButton* BitBtnSaveOk = nullptr;
  QPushButton* BitBtnSaveCancel = nullptr;
  QPushButton* BitBtnExit = nullptr;

  QString Mode() const;
  bool IsBrowse() const;
  void OpenBook();
  void SetBrowseMode();
  void SetEntryMode(const QString& caption);
  void ClearEntry();
  void ShowCurrentRow();
  void ShowRecordPosition();
  void MarkSortColumn();
  void StoreEntry();
  void DeleteEntry();
  void FindEntry();
  void SortEntries();
  void RecalcBalance();
  void ChooseAccountFilter();
  void ClearFilter();
  void EditMaster();
  void EditSettings();
  void PrintPeriodList();  // F8 of the bank book
  void PrintReport();      // the F9 report
  void ExportExcel();
  void ImportExcel();
  void PickDate(TxEdit* box);
  void PickDescription();
  void PickAccount();
  // The grid's pop-up menu (its items as the book has them).
  void FillPopup(QMenu& menu);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  template <typename Work>
  bool guarded(Work work);
  void refreshGrid();
  // Notes the current row as a change starts from it.
  void LoadCurrentRow();
  TBookEntry entryOfBoxes() const;
  void printWith(TBookPrint& p, const TBookScope& scope, const QString& words);
  bool m_open = false;
  // The row a "자료수정" entry loaded (its entry fields count; the balance
  // is moved by other PCs' saves).
  xLoadedRecord m_loaded;
};

class TFormBankMain : public TFormBookMain {
  Q_OBJECT
 public:
  explicit TFormBankMain(QWidget* parent = nullptr) : TFormBookMain(TBookKind::Bank, parent) {}
};
class TFormLentMain : public TFormBookMain {
  Q_OBJECT
 public:
  explicit TFormLentMain(QWidget* parent = nullptr) : TFormBookMain(TBookKind::Lent, parent) {}
};
class TFormCardMain : public TFormBookMain {
  Q_OBJECT
 public:
  explicit TFormCardMain(QWidget* parent = nullptr) : TFormBookMain(TBookKind::Card, parent) {}
};

// ---- master editor -----------------------------------------------------------------

class TFormBookData : public QDialog {
  Q_OBJECT
 public:
  TFormBookData(TBookKind kind, QWidget* parent = nullptr);
  ~TFormBookData() override;
  const TBookConfig& Config;
  xDataSet Master;
  QTableView* Grid = nullptr;
  TBookGridModel* Model = nullptr;
  QGroupBox* GroupBoxItem = nullptr;
  QHash<QString, TxEdit*> Boxes;
  QLabel* StaticTextRec = nullptr;
  QPushButton* ButtonAdd = nullptr;
  QPushButton* ButtonRep = nullptr;
  QPushButton* ButtonDel = nullptr;
  QPushButton* ButtonSave = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QPushButton* ButtonExit = nullptr;

  QString Mode() const;
  void SetBrowseMode();
  void SetEntryMode(const QString& caption);
  void ShowCurrentRow();
  void Store();
  void Delete();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  // The row a "자료수정" entry loaded.
  xLoadedRecord m_loaded;
};

class TFormBankData : public TFormBookData {
  Q_OBJECT
 public:
  explicit TFormBankData(QWidget* parent = nullptr) : TFormBookData(TBookKind::Bank, parent) {}
};
class TFormLentData : public TFormBookData {
  Q_OBJECT
 public:
  explicit TFormLentData(QWidget* parent = nullptr) : TFormBookData(TBookKind::Lent, parent) {}
};
class TFormCardData : public TFormBookData {
  Q_OBJECT
 public:
  explicit TFormCardData(QWidget* parent = nullptr) : TFormBookData(TBookKind::Card, parent) {}
};

// ---- picker ------------------------------------------------------------------------

class TFormBookSeek : public QDialog {
  Q_OBJECT
 public:
  TFormBookSeek(TBookKind kind, QWidget* parent = nullptr);
  ~TFormBookSeek() override;
  const TBookConfig& Config;
  xDataSet Master;
  QTableView* Grid = nullptr;
  TBookGridModel* Model = nullptr;
  QPushButton* ButtonChoose = nullptr;  // "자료선택[F12]"
  QPushButton* ButtonCancel = nullptr;  // "작업취소[Esc]"
  // The chosen name at its full field width (trailing blanks kept).
  QString SelectedName;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;
};

class TFormBankSeek : public TFormBookSeek {
  Q_OBJECT
 public:
  explicit TFormBankSeek(QWidget* parent = nullptr) : TFormBookSeek(TBookKind::Bank, parent) {}
};
class TFormLentSeek : public TFormBookSeek {
  Q_OBJECT
 public:
  explicit TFormLentSeek(QWidget* parent = nullptr) : TFormBookSeek(TBookKind::Lent, parent) {}
};
class TFormCardSeek : public TFormBookSeek {
  Q_OBJECT
 public:
  explicit TFormCardSeek(QWidget* parent = nullptr) : TFormBookSeek(TBookKind::Card, parent) {}
};

// ---- find and sort -------------------------------------------------------------------

class TFormMoneyFound : public TFormBookFound {
  Q_OBJECT
 public:
  TFormMoneyFound(TBookKind kind, QWidget* parent = nullptr);
};
class TFormBankFound : public TFormMoneyFound {
  Q_OBJECT
 public:
  explicit TFormBankFound(QWidget* parent = nullptr) : TFormMoneyFound(TBookKind::Bank, parent) {}
};
class TFormLentFound : public TFormMoneyFound {
  Q_OBJECT
 public:
  explicit TFormLentFound(QWidget* parent = nullptr) : TFormMoneyFound(TBookKind::Lent, parent) {}
};
class TFormCardFound : public TFormMoneyFound {
  Q_OBJECT
 public:
  explicit TFormCardFound(QWidget* parent = nullptr) : TFormMoneyFound(TBookKind::Card, parent) {}
};

class TFormMoneySort : public TFormBookSort {
  Q_OBJECT
 public:
  TFormMoneySort(TBookKind kind, QWidget* parent = nullptr);
};
class TFormBankSort : public TFormMoneySort {
  Q_OBJECT
 public:
  explicit TFormBankSort(QWidget* parent = nullptr) : TFormMoneySort(TBookKind::Bank, parent) {}
};
class TFormLentSort : public TFormMoneySort {
  Q_OBJECT
 public:
  explicit TFormLentSort(QWidget* parent = nullptr) : TFormMoneySort(TBookKind::Lent, parent) {}
};
class TFormCardSort : public TFormMoneySort {
  Q_OBJECT
 public:
  explicit TFormCardSort(QWidget* parent = nullptr) : TFormMoneySort(TBookKind::Card, parent) {}
};

// ---- settings of the bank book --------------------------------------------------------

class TFormBankStat : public QDialog {
  Q_OBJECT
 public:
  explicit TFormBankStat(QWidget* parent = nullptr);
  QRadioButton* RadioPerAccount = nullptr;  // "거래은행구분"
  QRadioButton* RadioAll = nullptr;         // "구분안함"
  QCheckBox* CheckAuto = nullptr;
  QPushButton* ButtonOK = nullptr;  // "확인[Esc]"
  // "확인[Esc]", Esc, Enter and F12: writes and closes.
  void Confirm();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;
};
