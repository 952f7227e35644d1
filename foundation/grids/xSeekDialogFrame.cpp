/*
 * Assembles the shared parts of a quick search dialog and hands back pointers to the widgets,
 * which their Qt parents own. The dialog adds the search line and the foot to its own layouts,
 * then passes its key events to the key function, which clicks the same buttons a mouse would. The
 * search itself stays with the dialog, reached through the `choose` and `prompt` callbacks.
 */
#include "grids/xSeekDialogFrame.h"

#include <QBoxLayout>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

#include "grids/uSearchGrid.h"
#include "widgets/xEdit.h"

xSeekLine xAddSeekLine(QDialog* dialog, QWidget* parent, QBoxLayout* row, const QString& editName, bool prompt) {
  xSeekLine line;
  // Without `prompt` this pointer stays null, and callers must allow for that.
  if (prompt) line.prompt = new QPushButton(QStringLiteral("찾을 자료는[F8]"), parent);
  line.edit = new TxEdit(parent);
  line.edit->setObjectName(editName);
  line.edit->setMaxLength(40);
  line.edit->setKeyEnter(false);
  line.edit->setKeyArrow(false);
  line.edit->installEventFilter(dialog);
  line.seek = new QPushButton(QStringLiteral("▷"), parent);
  if (line.prompt) row->addWidget(line.prompt);
  row->addWidget(line.edit, 1);
  row->addWidget(line.seek);
  return line;
}

xSeekFoot xAddSeekFoot(QDialog* dialog, QVBoxLayout* top, const QString& layoutKey, const QString& chooseCaption,
                       const QString& cancelCaption, const std::function<void()>& choose) {
  xSeekFoot foot;
  foot.grid = new xSearchGrid(dialog);
  foot.grid->setObjectName(QStringLiteral("DBGrid1"));
  top->addWidget(foot.grid, 1);
  foot.popup = xSearchGridPopup(dialog, foot.grid, layoutKey);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  foot.choose = new QPushButton(chooseCaption, dialog);
  foot.cancel = new QPushButton(cancelCaption, dialog);
  buttons->addWidget(foot.choose);
  buttons->addWidget(foot.cancel);
  top->addLayout(buttons);
  // The callback is copied into each connection, so it may outlive the caller's own; whatever it
  // captures must live as long as the dialog.
  QObject::connect(foot.choose, &QPushButton::clicked, dialog, [choose] { choose(); });
  QObject::connect(foot.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(foot.grid, &xSearchGrid::chosen, dialog, [choose] { choose(); });
  return foot;
}

void xSeekButtonsByKeys(std::initializer_list<QPushButton*> buttons) {
  for (QPushButton* b : buttons) {
    // Skips null, so a search line's missing prompt button can be passed in as it is.
    if (!b) continue;
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }
}

QString xSeekBlankText() { return QStringLiteral("찾을 자료가 공백입니다. 찾을 자료를 다시 입력하세요"); }

QString xSeekNoneText() { return QStringLiteral("해당자료가 없습니다. 찾을 자료를 다시 입력하세요"); }

// A count of 3 gives "해당자료가 3개 존재합니다."
QString xSeekCountText(qint64 count) {
  return QStringLiteral("해당자료가 ") + QString::number(count) + QStringLiteral("개 존재합니다.");
}

// A disabled button ignores click(), yet the key still counts as handled and gives true.
bool xSeekDialogKey(const QKeyEvent* e, QPushButton* choose, QPushButton* cancel, const std::function<void()>& prompt) {
  switch (e->key()) {
    case Qt::Key_F12:
      choose->click();
      return true;
    case Qt::Key_Escape:
      cancel->click();
      return true;
    case Qt::Key_F8:
      prompt();
      return true;
    default:
      return false;
  }
}
