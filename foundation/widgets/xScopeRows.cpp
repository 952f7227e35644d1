/*
 * Carries a dialog's condition rows between an INI section, plain arrays and the controls. Read
 * fills the arrays and Show puts them into the controls that Build made; Write stores them, and
 * Join turns the ticked ones into one condition. TxScopeDialog fixes the order: buildRows first,
 * showState on a show the program itself causes, keepState before the dialog closes. The arrays
 * belong to the caller and need room for count rows.
 */
#include "widgets/xScopeRows.h"

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"

// For a row that is no range, to[i] is left as the caller had it.
void TxScopeRows::Read(const QString& iniPath, const QString& section, bool* ticked, QString* from, QString* to) const {
  const xIniFile ini(iniPath);
  for (int i = 0; i < count; ++i) {
    const QString f = QString::fromLatin1(fields[i]);
    ticked[i] = xYes(ini.value(section, "C" + f, QStringLiteral("N")));
    from[i] = ini.value(section, "F" + f, QStringLiteral("_"));
    if (isRange(i)) to[i] = ini.value(section, "T" + f, QStringLiteral("_"));
  }
}

void TxScopeRows::ReadNumbered(const QString& iniPath, const QString& section, bool* ticked, QString* from,
                               QString* to) const {
  Read(iniPath, section, ticked, from, to);
  // Row 0 must be a range, as its second text is padded without asking isRange. A stored "12"
  // comes back as eight spaces and "12", a missing text as nine spaces and "_".
  from[0] = xPadLeft(from[0].trimmed(), 10);
  to[0] = xPadLeft(to[0].trimmed(), 10);
}

std::optional<xbase::Condition> TxScopeRows::Join(const bool* ticked,
                                                  const std::function<xbase::Condition(int)>& term) const {
  std::optional<xbase::Condition> all;
  for (int i = 0; i < count; ++i) {
    if (!ticked[i]) continue;
    const xbase::Condition t = term(i);
    // The first ticked row starts the condition and later ones are added to it: with rows 0 and 2
    // ticked the result is term(0) && term(2).
    all = all ? (*all && t) : t;
  }
  return all;
}

void TxScopeRows::Write(const QString& iniPath, const QString& section, const std::function<bool(int)>& trimmed,
                        const bool* ticked, const QString* from, const QString* to) const {
  xEnsureLogFolder();
  xIniFile ini(iniPath);
  for (int i = 0; i < count; ++i) {
    const QString f = QString::fromLatin1(fields[i]);
    ini.setValue(section, "C" + f, xYN(ticked[i]));
    // Only the first text is ever trimmed; the second is written as it stands, even in a row that
    // trimmed names.
    ini.setValue(section, "F" + f, trimmed(i) ? from[i].trimmed() : from[i]);
    if (isRange(i)) ini.setValue(section, "T" + f, to[i]);
  }
  ini.save();
}

// Leaves to[i] untouched for a row without a range, and Show tests that pointer, so the caller
// must pass in an array whose entries start as null.
void TxScopeRows::Build(QDialog* dialog, QGridLayout* grid, const char* const* captions,
                        const std::function<void(int, TxEdit*)>& shape, QCheckBox** checks, TxEdit** from,
                        TxEdit** to) const {
  for (int i = 0; i < count; ++i) {
    checks[i] = new QCheckBox(QString::fromUtf8(captions[i]), dialog);
    checks[i]->setObjectName(QStringLiteral("Check%1").arg(fields[i]));
    grid->addWidget(checks[i], i, 0);
    const auto make = [&](bool second) {
      auto* e = new TxEdit(dialog);
      e->setObjectName(QStringLiteral("%1%2").arg(second ? "To" : "From", fields[i]));
      shape(i, e);
      // Without this filter the dialog wouldn't see the focus changes that xScopeNumberRange works
      // on.
      e->installEventFilter(dialog);
      return e;
    };
    from[i] = make(false);
    grid->addWidget(from[i], i, 1);
    if (isRange(i)) {
      to[i] = make(true);
      grid->addWidget(new QLabel(QStringLiteral("~"), dialog), i, 2);
      grid->addWidget(to[i], i, 3);
    }
  }
}

void TxScopeRows::Show(QCheckBox* const* checks, TxEdit* const* from, TxEdit* const* to, const bool* ticked,
                       const QString* fromText, const QString* toText) const {
  for (int i = 0; i < count; ++i) {
    checks[i]->setChecked(ticked[i]);
    from[i]->setText(fromText[i]);
    if (to[i]) to[i]->setText(toText[i]);
  }
}

void xAddScopeButtons(QDialog* dialog, QVBoxLayout* top, QPushButton*& ok, QPushButton*& cancel) {
  auto* row = new QHBoxLayout;
  xMakeConfirmButtons(dialog, ok, cancel);
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(cancel);
  top->addLayout(row);
  QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->done(QDialog::Accepted); });
  QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(QDialog::Rejected); });
}

void xScopeNumberRange(QObject* watched, QEvent* e, TxEdit* from, TxEdit* to) {
  if (e->type() == QEvent::FocusIn && watched == from) {
    from->setText(from->text().trimmed());
    to->setText(to->text().trimmed());
  } else if (e->type() == QEvent::FocusOut && (watched == from || watched == to)) {
    // Trimming before padding lets this run again on a text already padded: "12" and its padded
    // form give the same ten characters.
    from->setText(xPadLeft(from->text().trimmed(), 10));
    to->setText(xPadLeft(to->text().trimmed(), 10));
  }
}

bool xScopeDialogKey(QDialog* dialog, QKeyEvent* e, QPushButton* ok) {
  if (xConfirmDialogKey(e, [ok] {
        if (ok->isEnabled()) ok->click();
      }))
    return true;
  if (e->key() == Qt::Key_Escape) {
    dialog->done(QDialog::Rejected);
    return true;
  }
  return false;
}

TxScopeDialog::TxScopeDialog(QWidget* parent, Qt::WindowFlags flags, const char* name, const QString& placeKey, int top,
                             int left)
    : QDialog(parent, flags), m_placeKey(placeKey), m_top(top), m_left(left) {
  setObjectName(QLatin1String(name));
  setWindowTitle(QStringLiteral(" 다중선택 조건 ( ...이면서 ...인 )"));
  setFont(xFormFont(12));
}

void TxScopeDialog::buildRows(const TxScopeRows& rows, const char* const* captions,
                              const std::function<void(int, TxEdit*)>& shape, QCheckBox** checks, TxEdit** from,
                              TxEdit** to, std::initializer_list<const char*> notes) {
  auto* top = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  rows.Build(this, g, captions, shape, checks, from, to);
  // Row 0 must be a range here too, because xScopeNumberRange uses both edits once the first gains
  // or loses the focus.
  m_numberFrom = from[0];
  m_numberTo = to[0];
  top->addLayout(g);
  for (const char* line : notes) top->addWidget(new QLabel(QString::fromUtf8(line), this));
  xAddScopeButtons(this, top, BitBtnOK, BitBtnCancel);
}

void TxScopeDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, as when a minimized window is restored;
  // loading the stored state then would overwrite what the user has typed.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  showState();
  xReadPosition(this, m_placeKey, m_top, m_left);
}

void TxScopeDialog::done(int r) {
  if (!m_closed) {
    m_closed = true;
    // The state is kept before QDialog::done hides the dialog and ends exec, so ConditionText is
    // ready when the caller goes on, after a cancel too.
    keepState();
    xWritePosition(this, m_placeKey, y(), x());
  }
  QDialog::done(r);
}

bool TxScopeDialog::eventFilter(QObject* watched, QEvent* e) {
  xScopeNumberRange(watched, e, m_numberFrom, m_numberTo);
  return QDialog::eventFilter(watched, e);
}

void TxScopeDialog::keyPressEvent(QKeyEvent* e) {
  if (!xScopeDialogKey(this, e, BitBtnOK)) QDialog::keyPressEvent(e);
}

#include "moc_xScopeRows.cpp"
