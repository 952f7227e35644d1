/*
 * Switches a record entry between browsing and typing by changing the group title, the edits and
 * the screen's buttons together. The title is the only record of the state, so state() and
 * browsing() read it back. TxEntryGroup builds its edits from a field table, hands them to its
 * switch and forwards the calls. Controls must be set before browse() or enter() can reach them.
 */
#include "widgets/xEntryGroup.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "settings/xSettings.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

// Compared with the title to tell the state, so no entry may use this word as its own.
QString xEntrySwitch::browseWord() { return QStringLiteral("자료조회"); }

xEntrySwitch::xEntrySwitch(QGroupBox* group, bool offWhileBrowsing)
    : m_group(group), m_offWhileBrowsing(offWhileBrowsing) {}

void xEntrySwitch::setControls(QWidget* grid, std::initializer_list<QPushButton*> browseButtons, QPushButton* exit,
                               QPushButton* save, QPushButton* cancel) {
  m_grid = grid;
  m_browseButtons = browseButtons;
  m_exit = exit;
  m_save = save;
  m_cancel = cancel;
}

QString xEntrySwitch::state() const { return m_group->title(); }

void xEntrySwitch::browse() {
  m_group->setTitle(browseWord());
  for (TxEdit* e : m_edits) {
    e->setReadOnly(true);
    e->setColor(xQColor(kFixedGrey));
  }
  if (m_offWhileBrowsing) m_group->setEnabled(false);
  // Grid, exit, save and cancel may be null and are skipped; the browse buttons are used unchecked
  // in enter() and must exist.
  for (QWidget* w : {m_grid, static_cast<QWidget*>(m_exit)})
    if (w) w->setEnabled(true);
  for (QWidget* w : {m_save, m_cancel})
    if (w) w->setEnabled(false);
}

void xEntrySwitch::enter(const QString& state, std::initializer_list<TxEdit*> fixed) {
  m_group->setTitle(state);
  m_group->setEnabled(true);
  for (QWidget* w : {m_grid, static_cast<QWidget*>(m_exit)})
    if (w) w->setEnabled(false);
  for (QPushButton* b : m_browseButtons) b->setEnabled(false);
  for (QWidget* w : {m_save, m_cancel})
    if (w) w->setEnabled(true);
  for (TxEdit* e : m_edits) {
    const bool keep = std::find(fixed.begin(), fixed.end(), e) != fixed.end();
    e->setReadOnly(keep);
    e->setColor(keep ? xQColor(kFixedGrey) : QColor(Qt::white));
  }
}

// Only the title says browsing after construction; the edits turn read-only and the group goes off
// with the first browse().
TxEntryGroup::TxEntryGroup(QWidget* owner, std::initializer_list<xEntryField> fields, QObject* keys)
    : QGroupBox(xEntrySwitch::browseWord(), owner), m_cells(new QGridLayout(this)), m_switch(this, true) {
  for (const xEntryField& f : fields) {
    const QString field = QString::fromLatin1(f.field);
    auto* label = new QLabel(QString::fromUtf8(f.label), owner);
    auto* e = new TxEdit(owner);
    e->setObjectName(QStringLiteral("xEdit") + field);
    // Reads the first character, so format may be empty but not null.
    if (*f.format)
      e->setTextFormat(QString::fromLatin1(f.format));
    else
      e->setMaxLength(f.bytes);
    e->installEventFilter(keys);
    // Field names must be unique: a repeated one replaces the earlier edit here, and the switch
    // would no longer reach that edit.
    m_edits.insert(field, e);
    m_labels.insert(field, label);
    m_cells->addWidget(label, f.row, f.col);
    m_cells->addWidget(e, f.row, f.col + 1);
  }
  m_switch.setEdits(m_edits.values());
}
