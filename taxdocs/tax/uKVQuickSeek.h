#pragma once
// The design the partner search (TFormKVSaupSeek) and the document search
// (TFormKVTaxSeek) share: " 빠른검색", a search field that runs on Enter,
// one or two search choices (Alt + digit), a result line and a grid over a
// table the dialog opens itself, so that searching never moves a caller's
// table.
//
// A search (RunSearch):
//  1. the typed text without any blank; empty: "찾을 자료가 공백입니다...";
//  2. "/" first: the rest right-aligned in 10 is sought in the number tag;
//     the first live row holding exactly that number is selected at once,
//     otherwise the number-not-found line shows;
//  3. otherwise the rows whose search field contains the text (with "-"
//     removed where the choice says) are shown: none gives "해당자료가
//     없습니다...", one is selected at once, more are counted and the grid
//     takes the focus.
#include <QDialog>
#include <optional>

#include "platform/xbase/Expression.h"
#include "tables/uLibKV.h"
#include "tables/xTableModel.h"

class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class TxEdit;
class xSearchGrid;

// The condition of a text search: `field` contains the text with every
// blank removed (and every "-" when asked), joined to `base` when given.
// False when the text is empty or CP949 cannot hold it.
bool xQuickSeekCondition(const QString& field, const QString& typed, bool removeDash,
                         const std::optional<xbase::Condition>& base, std::optional<xbase::Condition>& out);

// The number of a "/" search: the rest of the text without blanks,
// right-aligned in 10. False for a text not beginning with "/", and for a
// number longer than 10 bytes or one CP949 cannot hold (such a number is
// found nowhere).
bool xQuickSeekNumber(const QString& typed, QString& number);

// Goes to the first row of the data set's selected tag whose key is exactly
// `number` and that is live and visible (the data set's filter); true when
// there is one.
bool xSeekLiveNumber(xDataSet& ds, const QString& tag, const QString& number);

class TxQuickSeek : public QDialog {
  Q_OBJECT
 public:
  // choices: the captions of the search choices (one or two).
  TxQuickSeek(QWidget* parent, const QString& formName, const QString& layoutKey, const QStringList& choices,
              const QString& selectCaption, const QString& cancelCaption);
  ~TxQuickSeek() override;

  // Enter in the search field or "▷".
  void RunSearch();
  // The select button: the results from the current row, closed with OK.
  void Choose();
  int choice() const;  // 0-based
  void setChoice(int index);

  xDataSet& table() { return m_table; }
  TxEdit* EditSeek = nullptr;
  QLabel* LabelResult = nullptr;
  QLabel* LabelHint = nullptr;
  QList<QRadioButton*> RadioChoice;
  xSearchGrid* DBGrid1 = nullptr;
  QPushButton* BitBtnPrompt = nullptr;  // "찾을 자료는[F8]"
  QPushButton* BitBtnSeek = nullptr;    // "▷"
  QPushButton* BitBtnChoose = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  QMenu* PopupMenu1 = nullptr;

 public slots:
  void done(int r) override;

 protected:
  // ---- what each dialog sets
  virtual void openTable(xDataSet& ds) = 0;
  virtual QString numberTag() const = 0;
  virtual QString numberMissingText() const = 0;
  virtual QString searchField(int choice) const = 0;
  virtual bool removesDash(int choice) const = 0;
  virtual QList<xGridColumn> gridColumns() const = 0;
  // The caller's condition every search is joined to (none by default).
  virtual std::optional<xbase::Condition> baseCondition() const { return std::nullopt; }
  // Reads the results from the current row.
  virtual void takeResult() = 0;
  // Whether zero matches also select the search text.
  virtual bool selectsTextOnNone() const { return false; }
  // Runs once when the dialog closes, the table still open.
  virtual void closing(int result) { (void)result; }

  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

  void applyFilter(const std::optional<xbase::Condition>& condition);
  void refreshGrid();

 private:
  void focusSearch();

  QString m_layoutKey;
  xDataSet m_table;
  bool m_closed = false;
};
