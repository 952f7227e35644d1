#pragma once
// What the multi-condition selection dialogs (" 다중선택 조건 ( ...이면서
// ...인 )") share: one row per condition, a check box with one text or,
// for a range, two; the rows' state kept per PC in a section of an INI
// file as C<field> ("Y"/"N"), F<field> and, for a range, T<field>. Each
// dialog keeps its fields, captions, edit widths and what a ticked row
// means.
#include <QString>
#include <functional>

class QCheckBox;
class QDialog;
class QEvent;
class QGridLayout;
class QKeyEvent;
class QObject;
class QPushButton;
class QVBoxLayout;
class TxEdit;

struct TxScopeRows {
  const char* const* fields = nullptr;  // the field of each row
  int count = 0;
  std::function<bool(int)> isRange;

  // Missing ticks read "N", missing texts "_".
  void Read(const QString& iniPath, const QString& section, bool* ticked, QString* from, QString* to) const;
  // The first texts of the rows `trimmed` names are written trimmed.
  void Write(const QString& iniPath, const QString& section, const std::function<bool(int)>& trimmed,
             const bool* ticked, const QString* from, const QString* to) const;

  // The rows into `grid`: check box Check<field> with its caption, the edit
  // From<field> and, for a range, "~" and To<field>. `shape` sets an edit's
  // format or length; the dialog watches every edit.
  void Build(QDialog* dialog, QGridLayout* grid, const char* const* captions,
             const std::function<void(int, TxEdit*)>& shape, QCheckBox** checks, TxEdit** from,
             TxEdit** to) const;
  void Show(QCheckBox* const* checks, TxEdit* const* from, TxEdit* const* to, const bool* ticked,
            const QString* fromText, const QString* toText) const;
};

// "확인[F12]" and "취소[Esc]" right-aligned under the rows, closing the dialog
// through done().
void xAddScopeButtons(QDialog* dialog, QVBoxLayout* top, QPushButton*& ok, QPushButton*& cancel);
// A number range: entering its first edit trims both texts, leaving either
// right-aligns both in 10 characters.
void xScopeNumberRange(QObject* watched, QEvent* e, TxEdit* from, TxEdit* to);
// F12 presses OK (when enabled), Enter is swallowed, Esc closes through
// done(Rejected). True when the key was taken.
bool xScopeDialogKey(QDialog* dialog, QKeyEvent* e, QPushButton* ok);
