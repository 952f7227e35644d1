/*
 * Holds what catalog screens share: free functions that lay out buttons and grid and handle keys,
 * and the base class that runs the edit cycle. A screen is viewing, adding or changing. Change
 * takes a snapshot of the row in m_loaded, saveEntry writes through a function the screen
 * supplies, and Abandon or a written entry returns to viewing. The derived screen must have
 * created its model and buttons before this cycle runs.
 */
#include "catalog/xCatalogFrame.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "grids/xGridSupport.h"
#include "tables/uLibKV.h"
#include "tables/xTableModel.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xSaveAsking.h"

void xCatalogLayout(const xCatalogFrame& frame, QBoxLayout* right, int leftStretch, int rightStretch,
                    std::initializer_list<xCatalogButtonSpec> buttons) {
  auto* row = new QHBoxLayout;
  for (const xCatalogButtonSpec& spec : buttons) {
    auto* b = new QPushButton(QString::fromUtf8(spec.caption), frame.owner);
    b->setAutoDefault(false);
    // Without focus the buttons are skipped by Tab, and a click leaves the cursor in the field
    // being typed in.
    b->setFocusPolicy(Qt::NoFocus);
    *spec.button = b;
    row->addWidget(b);
  }
  auto* nav = new QHBoxLayout;
  xAddNavigatorButtons(frame.owner, nav, *frame.ds, frame.model, frame.viewing, frame.showRow);
  nav->addWidget(frame.position);
  nav->addStretch();
  auto* left = new QVBoxLayout;
  left->addLayout(nav);
  left->addWidget(frame.grid);
  auto* middle = new QHBoxLayout;
  middle->addLayout(left, leftStretch);
  middle->addLayout(right, rightStretch);
  auto* top = new QVBoxLayout(frame.owner);
  top->addLayout(middle);
  top->addLayout(row);
  // connect keeps its own copy of each function, which matters because the list of specs ends with
  // the call.
  for (const xCatalogButtonSpec& spec : buttons)
    QObject::connect(*spec.button, &QPushButton::clicked, frame.owner, spec.click);
}

void xCatalogFollowGrid(const xCatalogFrame& frame, QPushButton* change, const std::function<void()>& changeRow) {
  QObject::connect(frame.grid, &QTableView::doubleClicked, frame.owner, [change, changeRow](const QModelIndex& i) {
    if (i.isValid() && change->isEnabled()) changeRow();
  });
  // The lambda copies frame, since the caller's may be a local. The mode test keeps a row change
  // from overwriting fields that are being typed in.
  QObject::connect(frame.model, &xTableModel::currentRowChanged, frame.owner, [frame] {
    if (frame.viewing()) frame.showRow();
  });
}

bool xCatalogKey(const QKeyEvent* e, bool viewing, QPushButton* save, QPushButton* close, QPushButton* cancel,
                 const std::vector<std::pair<int, QPushButton*>>& viewKeys) {
  auto press = [](QPushButton* b) {
    if (b->isEnabled()) b->click();
  };
  switch (e->key()) {
    case Qt::Key_F12:
      press(save);
      // F12 and Esc count as handled even when their button is disabled, so they do not go on to
      // the base class handler.
      return true;
    case Qt::Key_Escape:
      press(viewing ? close : cancel);
      return true;
    default:
      break;
  }
  if (!viewing) return false;  // while adding or changing only F12 and Esc act
  for (const auto& [key, button] : viewKeys)
    if (e->key() == key) {
      press(button);
      return true;
    }
  return false;
}

void xCatalogModeButtons(bool viewing, QPushButton* save, QPushButton* close, QPushButton* cancel, bool hideIdle,
                         QTableView* grid, TxEdit* firstEdit) {
  close->setEnabled(viewing);
  save->setEnabled(!viewing);
  cancel->setEnabled(!viewing);
  // Close and cancel share Esc, so with hideIdle one of the two is visible at a time.
  if (hideIdle) {
    close->setVisible(viewing);
    cancel->setVisible(!viewing);
  }
  if (viewing) {
    grid->setFocus();
  } else {
    firstEdit->setFocus();
    firstEdit->selectAll();
  }
}

bool xCatalogFirstShow(QWidget* owner, bool& opened) {
  if (opened) return false;
  opened = true;
  xApplyFormColor(owner);
  owner->setAutoFillBackground(true);
  return true;
}

QString xCatalogModeCaption(bool adding, bool changing) {
  return adding ? QStringLiteral("신규입력") : changing ? QStringLiteral("자료수정") : QStringLiteral("자료조회");
}

// ---- the frame of the two screens ---------------------------------------------------------

TxCatalogScreen::TxCatalogScreen(QWidget* parent, xDataSet& rows) : QWidget(parent, Qt::Window), m_rows(rows) {}

void TxCatalogScreen::Change() {
  if (!ButtonChange->isEnabled() || !m_rows.active() || m_rows.table().eof()) return;
  showRow();
  // The snapshot comes from the same row that showRow just put in the fields; saving later
  // compares the table with it.
  m_loaded.load(m_rows, shownName(), shownTitles(), xLoadedRecord::Compare::Titled);
  setMode(Mode::Changing);
}

bool TxCatalogScreen::saveEntry(const std::function<bool(xLoadedRecord* loaded)>& write) {
  if (m_mode == Mode::Viewing || !m_rows.active()) return false;
  // A new entry must not carry the record of an earlier Change.
  if (m_mode == Mode::Adding) m_loaded.forget();
  bool written = false;
  const bool ran = xSaveLoadedRecord(
      m_loaded,
      [&](bool) {
        // The mode is read on each call, because the last callback can switch a change to an
        // addition, and a repeated write then has to append.
        written = write(m_mode == Mode::Adding ? nullptr : &m_loaded);
        return xSaveAnswer{};
      },
      [this] {
        m_rows.table().goTo(m_loaded.recNo());
        showRow();
        m_loaded.load(m_rows, shownName(), shownTitles(), xLoadedRecord::Compare::Titled);
      },
      [this] { setMode(Mode::Adding); });
  // A finished run is not enough: the writer can have refused the entry, as with a duplicate code,
  // and the screen then stays in edit mode.
  if (!ran || !written) return false;
  Model->refresh();
  Model->syncCurrent();
  setMode(Mode::Viewing);
  showRow();
  return true;
}

void TxCatalogScreen::Abandon() {
  setMode(Mode::Viewing);
  showRow();
}

void TxCatalogScreen::Delete() {
  if (!ButtonDelete->isEnabled() || !m_rows.active() || m_rows.table().eof()) return;
  if (!xMessageYN(deleteQuestion())) return;
  xbase::Table& t = m_rows.table();
  try {
    xLockedWrite(t, [&] { t.deleteRecord(); });
  } catch (const std::exception& err) {
    xEngineErrorMessage(err);
  }
  // Moves off the deleted row to the next one, or to the last when none follows.
  t.skip();
  if (t.eof()) t.goBottom();
  Model->refresh();
  Model->syncCurrent();
  setMode(Mode::Viewing);
  showRow();
}

void TxCatalogScreen::keyPressEvent(QKeyEvent* e) {
  if (!xCatalogKey(e, m_mode == Mode::Viewing, ButtonSave, ButtonClose, ButtonCancel, m_viewKeys))
    QWidget::keyPressEvent(e);
}

void TxCatalogScreen::closeEvent(QCloseEvent* e) {
  if (m_mode != Mode::Viewing) {
    e->ignore();
    return;
  }
  // keepSettings reads the active order from the open data set, so it comes before the close.
  keepSettings();
  if (m_rows.active()) {
    Model->setTable(nullptr);
    m_rows.close();
  }
  m_opened = false;
  e->accept();
}

#include "moc_xCatalogFrame.cpp"
