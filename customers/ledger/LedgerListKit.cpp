#include "ledger/LedgerListKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "customers/GuestHandOffs.h"
#include "grids/uListGrid.h"
#include "settings/xSettings.h"
#include "tables/xMark.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"

QHBoxLayout* xLedgerListHead(QWidget* owner, QPushButton* (&nav)[5], QLabel*& position,
                             const std::function<void(int)>& move) {
  auto* head = new QHBoxLayout;
  const char* captions[5][2] = {{"|◀", "처음"}, {"◀", "이전"}, {"▶", "다음"}, {"▶|", "마지막"}, {"↻", "새로읽기"}};
  for (int i = 0; i < 5; ++i) {
    nav[i] = xDialogButton(owner, QString::fromUtf8(captions[i][0]), QString::fromUtf8(captions[i][1]), "Nav");
    head->addWidget(nav[i]);
    QObject::connect(nav[i], &QPushButton::clicked, owner, [move, i] { move(i); });
  }
  head->addStretch(1);
  position = new QLabel(owner);
  position->setObjectName(QStringLiteral("LabelPosition"));
  head->addWidget(position);
  return head;
}

void xLedgerListMove(xDataSet& ds, int how) {
  if (!ds.active()) return;
  try {
    if (how == 4)
      ds.table().refresh();
    else
      xNavigate(ds, how);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
}

void xLedgerButtonRows(QWidget* owner, QVBoxLayout* top, std::initializer_list<xLedgerButton> row1,
                       std::initializer_list<xLedgerButton> row2) {
  for (const auto* row : {&row1, &row2}) {
    auto* layout = new QHBoxLayout;
    for (const xLedgerButton& b : *row) {
      *b.button = xDialogButton(owner, QString::fromUtf8(b.caption), QString(), b.name);
      layout->addWidget(*b.button);
      QObject::connect(*b.button, &QPushButton::clicked, owner, b.click);
    }
    top->addLayout(layout);
  }
}

xGridColumn* xLedgerColumn(QList<xGridColumn>& cols, const char* field, const char* title) {
  xGridColumn c;
  c.field = QString::fromLatin1(field);
  c.title = QString::fromUtf8(title);
  cols << c;
  return &cols.last();
}

void xLedgerMarkColumn(QList<xGridColumn>& cols, int markIndex, const QString* mark) {
  xLedgerColumn(cols, "KVM99_N", "선택")->calc = [mark, markIndex](const xbase::RecordView& v) {
    if (markIndex < 0 || mark->isEmpty()) return QString();
    return v.raw(size_t(markIndex)) == std::string_view(mark->toLatin1().constData(), 4) ? QStringLiteral("선택")
                                                                                        : QString();
  };
}

void xLedgerOpenAtKeptSort(xDataSet& ds, const QString& key) {
  int tag = xStrToInt(xReadString(key, QStringLiteral("SORT"), QStringLiteral("1")));
  if (tag < 1 || tag > ds.tagNames().size()) tag = 1;
  ds.setOrder(tag);
  ds.table().goBottom();
}

void xLedgerShowGrid(TListGrid* grid, xDataSet& ds, const QList<xGridColumn>& cols) {
  grid->setDataSet(ds.active() ? &ds : nullptr, cols);
  // The three mark columns hold four-character words.
  const int word = grid->fontMetrics().horizontalAdvance(QStringLiteral("선택")) + 12;
  for (int c = 0; c < 3; ++c) grid->setColumnWidth(c, qMax(grid->columnWidth(c), word));
}

void xLedgerListClosing(QWidget* owner, TListGrid* grid, xDataSet& ds, const QString& key,
                        const std::function<void()>& closeTables) {
  if (ds.active()) {
    xWriteString(key, QStringLiteral("SORT"), QString::number(ds.order()));
    grid->saveLayout();
  }
  grid->setDataSet(nullptr, grid->tableModel()->columns());
  closeTables();
  xWritePosition(owner, key, owner->y(), owner->x());
}

void xLedgerOnMarkedRows(xDataSet& ds, const QString& markField, const QString& mark, int count,
                         const QString& condition, const std::function<void()>& refresh,
                         const std::function<void()>& work) {
  if (!ds.active()) return;
  uint32_t recNo = 0;
  try {
    xMarkFilter(ds, markField, mark, count, condition, recNo);
    refresh();
    work();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  try {
    xMarkRestore(ds, condition, !condition.isEmpty(), recNo);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  refresh();
}

bool xLedgerPressKey(const QKeyEvent* e, QPushButton* const (&buttons)[11]) {
  static const int keys[11] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4,  Qt::Key_F5,  Qt::Key_F6,    Qt::Key_F7,
                               Qt::Key_F8, Qt::Key_F9, Qt::Key_F11, Qt::Key_F12, Qt::Key_Escape};
  for (int i = 0; i < 11; ++i)
    if (xPressKeyButton(e, {{keys[i], buttons[i]}})) return true;
  return false;
}

bool xLedgerMarkKey(QObject* watched, TListGrid* grid, QEvent* e, const std::function<void()>& toggle) {
  if (watched != grid || !xIsMarkKey(e)) return false;
  toggle();
  return true;
}
