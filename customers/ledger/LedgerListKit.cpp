#include "ledger/LedgerListKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "GuestHandOffs.h"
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
