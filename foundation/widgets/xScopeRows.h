#pragma once
// What the multi-condition selection dialogs (" 다중선택 조건 ( ...이면서
// ...인 )") share: one row per condition, a check box with one text or,
// for a range, two; the rows' state kept per PC in a section of an INI
// file as C<field> ("Y"/"N"), F<field> and, for a range, T<field>. Each
// dialog keeps its fields, captions, edit widths and what a ticked row
// means. TxScopeDialog is the frame of such a dialog.
#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <initializer_list>
#include <optional>

#include "platform/xbase/Expression.h"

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
  // The same where the first row is a number range: its texts come back
  // right-aligned in 10.
  void ReadNumbered(const QString& iniPath, const QString& section, bool* ticked, QString* from, QString* to) const;
  // The first texts of the rows `trimmed` names are written trimmed.
  void Write(const QString& iniPath, const QString& section, const std::function<bool(int)>& trimmed,
             const bool* ticked, const QString* from, const QString* to) const;

  // The rows into `grid`: check box Check<field> with its caption, the edit
  // From<field> and, for a range, "~" and To<field>. `shape` sets an edit's
  // format or length; the dialog watches every edit.
  void Build(QDialog* dialog, QGridLayout* grid, const char* const* captions,
             const std::function<void(int, TxEdit*)>& shape, QCheckBox** checks, TxEdit** from, TxEdit** to) const;
  void Show(QCheckBox* const* checks, TxEdit* const* from, TxEdit* const* to, const bool* ticked,
            const QString* fromText, const QString* toText) const;
  // The terms of the ticked rows (`term` of the row) joined by .and.;
  // nullopt with nothing ticked.
  std::optional<xbase::Condition> Join(const bool* ticked, const std::function<xbase::Condition(int)>& term) const;
};

// The stored state of a dialog's `N` rows.
template <int N>
struct TxScopeState {
  static constexpr int kCount = N;
  std::array<bool, N> ticked{};
  std::array<QString, N> from;
  std::array<QString, N> to;
};

// The frame of a multi-condition selection (" 다중선택 조건 ( ...이면서
// ...인 )"): the rows over the dialog's notes and the two buttons, the
// stored state shown at every show, saved and turned into the condition
// at every close (OK or cancel), the window's place kept under its key,
// the first row a number range, the keys.
class TxScopeDialog : public QDialog {
  Q_OBJECT
 public:
  QString ConditionText;  // after the close (OK or cancel)
  QPushButton* BitBtnOK = nullptr;
  QPushButton* BitBtnCancel = nullptr;

  void done(int r) override;

 protected:
  // The dialog `name` kept at `placeKey`, first shown at `top`, `left`.
  TxScopeDialog(QWidget* parent, Qt::WindowFlags flags, const char* name, const QString& placeKey, int top, int left);
  // The rows of `rows` with their captions and shapes, the lines of
  // `notes` under them, then the buttons.
  void buildRows(const TxScopeRows& rows, const char* const* captions, const std::function<void(int, TxEdit*)>& shape,
                 QCheckBox** checks, TxEdit** from, TxEdit** to, std::initializer_list<const char*> notes);
  // The stored state into the controls; the controls' state stored, with
  // ConditionText (and what else the dialog hands back) made of it.
  virtual void showState() = 0;
  virtual void keepState() = 0;

  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QString m_placeKey;
  int m_top, m_left;
  TxEdit* m_numberFrom = nullptr;
  TxEdit* m_numberTo = nullptr;
  bool m_closed = false;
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
