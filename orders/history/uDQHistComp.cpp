#include "history/uDQHistComp.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "delivery/uDayRows.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

int xDeleteHistoryRange(xDataSet& history, const QString& customerNo, const QString& start, const QString& end) {
  if (!history.active()) return 0;
  xbase::Table& h = history.table();
  const int order = history.order();
  const bool all = customerNo == QLatin1String("ALL");
  const QString customer = all ? QString() : xPadRight(customerNo, 10);
  std::vector<uint32_t> rows;
  try {
    // The walk gathers first, so deleting never moves it.
    if (all) {
      history.setOrderByName(QStringLiteral("DQH01"));
      history.seek(start);
    } else {
      history.setOrderByName(QStringLiteral("DQH02"));
      history.seek(customer + start);
    }
    for (; !h.eof(); h.skip()) {
      const QString date = history.fieldText(QStringLiteral("DQH01"));
      if (date < start || date > end) break;
      if (!all && xPadRight(history.fieldText(QStringLiteral("DQH02")), 10) != customer) break;
      rows.push_back(h.recNo());
    }
    for (uint32_t r : rows) {
      h.goTo(r);
      if (h.eof() || h.deleted()) continue;
      xLockedWrite(history, [&] { h.deleteRecord(); });
    }
  } catch (...) {
    history.setOrder(order);
    throw;
  }
  history.setOrder(order);
  return static_cast<int>(rows.size());
}

TFormDQHistComp::TFormDQHistComp(xDataSet& history, const QString& customerNo, const QString& name, QWidget* parent)
    : TxOrderDialog(QStringLiteral("DQHistCompress"), 270, 310, parent), m_history(history), m_customer(customerNo) {
  setObjectName(QStringLiteral("FormDQHistComp"));
  setWindowTitle(QStringLiteral("자료정리 ( ") + name.trimmed() + QStringLiteral(" )"));
  EditStart = new TxEdit(this);
  EditStart->setObjectName(QStringLiteral("EditStart"));
  EditStart->setTextFormat(QStringLiteral("9999.99.99"));
  EditEnd = new TxEdit(this);
  EditEnd->setObjectName(QStringLiteral("EditEnd"));
  EditEnd->setMaxLength(10);
  xMakeConfirmButtons(this, ButtonOK, ButtonCancel);
  ButtonOK->setText(QStringLiteral("확인[F12]"));
  ButtonCancel->setText(QStringLiteral("취소[Esc]"));
  F12Button = ButtonOK;
  auto* top = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("판매일자"), this));
  row->addWidget(EditStart);
  row->addWidget(new QLabel(QStringLiteral("~"), this));
  row->addWidget(EditEnd);
  top->addLayout(row);
  for (const char* note :
       {"판매일자 범위를 YYYY.MM.DD 형식으로", "입력하면 해당범위내의 판매자료를 삭제 합니다.",
        "삭제된 일자의 자료는 나타나지 않습니다.", "판매자료를 삭제시 기간별 판매현황등 보고서에",
        "{ 환경정보-시스템점검 }을 하면 삭제표시된 자료는", "물리적으로 완전히 제거되며 디스크공간이 확보됩니다."})
    top->addWidget(new QLabel(QString::fromUtf8(note), this));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  top->addLayout(buttons);
  connect(ButtonOK, &QPushButton::clicked, this, [this] {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
      m_deleted = xDeleteHistoryRange(m_history, m_customer, EditStart->text(), EditEnd->text().trimmed());
    } catch (const std::exception& e) {
      QApplication::restoreOverrideCursor();
      xEngineErrorMessage(e);
      reject();
      return;
    }
    QApplication::restoreOverrideCursor();
    accept();
  });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormDQHistComp::firstShow() { EditStart->setFocus(); }

#include "moc_uDQHistComp.cpp"
