#pragma once
// The menu boards: the shop's products as clickable cells with a quantity
// each, so that a whole order is put together by clicks.
//
// MenuBoard is the model (no window): the products of DQG.DBF in display
// order without the hidden ("X") ones, the merge of the order's lines, the
// clicks, and the lines handed back on OK. TMenuBoardView is the window
// both boards share; TFormDQDayList (107 cells with codes) and
// TFormDQDayList2 (172 cells) set it up.
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QString>
#include <vector>

#include "orderlib/uLibDQPrt.h"

class QPushButton;
class xDataSet;

struct MenuCell {
  QString code;  // DQG01 as read, blank-padded to 4 characters; empty: unused cell
  QString name;  // DQG02
  int quantity = 0;
  bool used() const { return !code.isEmpty(); }
};

class MenuBoard {
 public:
  explicit MenuBoard(int cells);

  int cellCount() const { return static_cast<int>(m_cells.size()); }
  // Cells that hold a product (1..usedCells()).
  int usedCells() const { return m_used; }
  // Cell i, 1-based.
  const MenuCell& cell(int i) const { return m_cells.at(static_cast<size_t>(i - 1)); }

  // Reads the products of an open DQG.DBF into cells 1, 2, ...: tag DQG09
  // (display order), without the products whose DQG10 is "X", until the
  // table ends or the board is full. Quantities start at 0. The table's
  // order and restriction are put back afterwards.
  void LoadProducts(xDataSet& dqg);
  // The same on the data root's DQG.DBF (opened and closed here).
  void LoadProducts(const QString& dataRoot);

  // Adds the quantity of every line with a code to the first cell of the
  // same code (trailing blanks ignored). A line whose product has no cell
  // is not shown.
  void Merge(const TLibMenuRecord& lines);

  // A click on a name or code: +1. False for an unused cell.
  bool AddOne(int i);
  // A click on a quantity: -1, never below 0. False for an unused cell.
  bool TakeOne(int i);
  void SetQuantity(int i, int quantity);

  // The lines handed back on OK: the cells with a quantity above 0, in cell
  // order, become lines 1, 2, ... (code without trailing blanks and
  // quantity; name, unit price, kind and amount stay as the copy has them
  // on that line); cells after the 14th are dropped; the lines after the
  // last filled one are emptied.
  TLibMenuRecord Result(const TLibMenuRecord& copy) const;

 private:
  std::vector<MenuCell> m_cells;
  int m_used = 0;
};

// One cell control of a board: kind (code, name or quantity) and the cell
// number it carries as its tag.
class TMenuCellLabel : public QLabel {
  Q_OBJECT
 public:
  enum class Kind { Code, Name, Quantity };
  TMenuCellLabel(Kind kind, int tag, QWidget* parent);
  Kind kind() const { return m_kind; }
  int tag() const { return m_tag; }
  void setBackground(const QColor& c);
  QColor background() const { return m_bg; }

 signals:
  void pressed(TMenuCellLabel* cell);
  void clicked(TMenuCellLabel* cell);
  void entered(TMenuCellLabel* cell);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;

 private:
  Kind m_kind;
  int m_tag;
  QColor m_bg;
};

// A panel of cells; the pointer moving over it (between cells) turns every
// name and code cell grey again.
class TMenuPanel : public QFrame {
  Q_OBJECT
 public:
  using QFrame::QFrame;
 signals:
  void pointerMoved();

 protected:
  void mouseMoveEvent(QMouseEvent* e) override;
};

class TMenuBoardView : public QDialog {
  Q_OBJECT
 public:
  // Colours of the cells.
  static QColor Red();
  static QColor Grey();  // RGB 235, 235, 235
  static QColor White();

  // The order's lines (a copy); Lines holds the result after OK.
  TLibMenuRecord Lines;

  MenuBoard& board() { return m_board; }
  // The controls of cell i ("001".."nnn"); the code control only on the
  // board that shows codes.
  TMenuCellLabel* codeCell(int i) const;
  TMenuCellLabel* nameCell(int i) const;
  TMenuCellLabel* quantityCell(int i) const;
  QList<TMenuPanel*> panels() const { return m_panels; }

  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonCancel = nullptr;

 protected:
  TMenuBoardView(int cells, int panels, bool showCodes, const QString& positionKey, const QString& okText,
                 const QString& cancelText, QWidget* parent);

  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  void build(int panels);
  void fillCells();
  void paintQuantity(int i);
  void onPressed(TMenuCellLabel* c);
  void onClicked(TMenuCellLabel* c);
  void onEntered(TMenuCellLabel* c);
  void greyAll();
  void confirm();

  MenuBoard m_board;
  bool m_showCodes;
  QString m_positionKey;
  bool m_loaded = false;
  std::vector<TMenuCellLabel*> m_codes, m_names, m_quantities;
  QList<TMenuPanel*> m_panels;
};
