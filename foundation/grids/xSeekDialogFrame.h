#pragma once
// What the quick searches over one table share (" 빠른검색" of the
// companies, of the tax invoices' partners and documents, of the cash
// receipts): the search line, the grid with its pop-up menu over the choose
// and cancel buttons, the texts of the result line, and the keys F12, Esc
// and F8. Each dialog keeps its choices, its search and what a choice
// hands back.
#include <QString>
#include <functional>
#include <initializer_list>

class QBoxLayout;
class QDialog;
class QKeyEvent;
class QMenu;
class QPushButton;
class QVBoxLayout;
class QWidget;
class TxEdit;
class xSearchGrid;

// The search line in `row`: with `prompt`, "찾을 자료는[F8]" first; the
// search text `editName` (at most 40 bytes; Enter and the arrows are left to
// the dialog, whose event filter watches the text), stretched; "▷" last.
// The widgets belong to `parent`.
struct xSeekLine {
  QPushButton* prompt = nullptr;
  TxEdit* edit = nullptr;
  QPushButton* seek = nullptr;
};
xSeekLine xAddSeekLine(QDialog* dialog, QWidget* parent, QBoxLayout* row, const QString& editName, bool prompt);

// The grid "DBGrid1" (stretched) with the pop-up menu of `layoutKey`, and
// under it at the right the choose and cancel buttons. Cancel rejects the
// dialog; the choose button and Enter or a double click on a row call
// `choose`.
struct xSeekFoot {
  xSearchGrid* grid = nullptr;
  QMenu* popup = nullptr;
  QPushButton* choose = nullptr;
  QPushButton* cancel = nullptr;
};
xSeekFoot xAddSeekFoot(QDialog* dialog, QVBoxLayout* top, const QString& layoutKey, const QString& chooseCaption,
                       const QString& cancelCaption, const std::function<void()>& choose);

// The dialog's buttons are pressed by keys only: never the default, never
// the focus.
void xSeekButtonsByKeys(std::initializer_list<QPushButton*> buttons);

// The result line: an empty search, no row found, `count` rows found.
QString xSeekBlankText();
QString xSeekNoneText();
QString xSeekCountText(qint64 count);

// F12 presses the choose button, Esc the cancel button, F8 calls `prompt`
// (back to the search text); false for any other key.
bool xSeekDialogKey(const QKeyEvent* e, QPushButton* choose, QPushButton* cancel, const std::function<void()>& prompt);
