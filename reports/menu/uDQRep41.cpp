/*
 * Takes a sales year and an optional product code and prints the sales history of two years. On OK
 * both inputs become a row condition, which is set as the query on the history table; the print
 * then reads its rows through that table. The filter text and the predicate both come from
 * xRep41Rows, so they select by the same rule. The table must be open from openTables before OK is
 * handled.
 */
#include "menu/uDQRep41.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "platform/xbase/Filter.h"
#include "orderlib/uLibDQPrt.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "menuprints/uDQPrt41.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"

TRepFieldCondition xRep41Rows(const QString& year, const QString& code) {
  // The bounds are text, so the earlier year is padded to four digits to compare correctly: "2024"
  // gives "2023.01.01".
  const QString from = xPadLeft(QString::number(xStrToInt(year) - 1), 4, QLatin1Char('0')) + QStringLiteral(".01.01");
  TRepFieldCondition rows;
  rows.add("DQH01", TRepFieldCondition::Op::Ge, from)
      .add("DQH01", TRepFieldCondition::Op::Le, year + QStringLiteral(".12.31"));
  // A code of blanks alone counts as no code; otherwise it is compared as passed in, untrimmed.
  if (!code.trimmed().isEmpty()) rows.add("DQH04", TRepFieldCondition::Op::Eq, code);
  return rows;
}

std::string xRep41Filter(const QString& year, const QString& code) { return xRep41Rows(year, code).condition().text(); }

QString xRep41Title(const QString& year) { return QStringLiteral("년간판매통계 ( ") + year + QStringLiteral(" )"); }

// The base window gets no date scope, since the year box is the date input here.
TFormDQRep41::TFormDQRep41(QWidget* parent)
    : TFormDQRepBase(QStringLiteral("DQRep41"), QStringLiteral(" 보고서 (년간판매통계)"), QString(), Scopes::None,
                     parent) {
  auto* yearBox = new QGroupBox(QStringLiteral("판매년도지정"));
  auto* yg = new QGridLayout(yearBox);
  xEditYEAR = new TxEdit;
  xEditYEAR->setObjectName(QStringLiteral("xEditYEAR"));
  xEditYEAR->setTextFormat(QStringLiteral("9999"));
  xEditYEAR->setFixedWidth(60);
  yg->addWidget(xEditYEAR, 0, 0, 2, 1);
  yg->addWidget(new QLabel(QStringLiteral("판매년도를 'YYYY'형식으로")), 0, 1);
  yg->addWidget(new QLabel(QStringLiteral("입력하면 됩니다.")), 1, 1);
  body()->addWidget(yearBox);

  const TRepPickGroup g =
      xMakeCodeGroup(QStringLiteral("제품약명 "), QStringLiteral("MaskEdit_ITEM"),
                     {QStringLiteral("제품약명을 지정하면 해당 제품의 "), QStringLiteral("판매통계만을 인쇄합니다."),
                      QStringLiteral("제품약명을 지정하지 않으면 전체"), QStringLiteral("제품의 판매통계를 냅니다.")});
  MaskEdit_ITEM = g.edit;
  MaskEdit_ITEM->setKeyEnter(true);
  Button11 = g.pick;
  SpeedButtonCls = g.clear;
  body()->addWidget(g.box);
  connect(Button11, &QPushButton::clicked, this, &TFormDQRep41::Button11Click);
}

void TFormDQRep41::openTables() {
  OpenDQHTable(xServerPath(), m_dqh, false);
  m_dqh.setOrderByName(QStringLiteral("DQH01"));
}

void TFormDQRep41::closeTables() { m_dqh.close(); }

void TFormDQRep41::afterShow() {
  xEditYEAR->setText(QString::number(xToday().year()));
  xEditYEAR->setFocus();
}

void TFormDQRep41::Button11Click() { xPickProductInto(MaskEdit_ITEM, this); }

void TFormDQRep41::BitBtnOKClick() {
  const QString year = xEditYEAR->text();
  // Upper case lets a typed "a1" look for "A1".
  const QString code = MaskEdit_ITEM->text().toUpper();
  QString title;
  {
    // The cursor object ends with this block, before the print starts.
    xWaitCursor wait;
    title = xRep41Title(year);
    // The print sums the rows in one pass over the file, judging them on
    // their stored bytes; the table is never walked in tag order.
    xbase::setQuery(m_dqh.table(), xRep41Rows(year, code).predicate(m_dqh.table()));
  }
  TDQPrt41 prt;
  // The print borrows the window's data set with the query still on it.
  prt.Table = &m_dqh;
  prt.Year = year;
  prt.Execute(title);
}

#include "moc_uDQRep41.cpp"
