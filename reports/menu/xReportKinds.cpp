/*
 * Provides the choice of a sales kind and sums per weekday for sales reports. xCheckedKind returns
 * the caption of the checked radio, and xRepKindClause turns such a caption into a filter clause.
 * TWeekdaySums collects amounts by date and hands them over as tokens with their text; Clear
 * starts a new round.
 */
#include "menu/xReportKinds.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

#include "reports/uDQPrtFrame.h"
#include "text/xText.h"
#include "menu/xReportScope.h"
#include "customers/analysis/xSalesRange.h"

QStringList xRepKindCaptions(bool withCoupon) {
  QStringList c{QStringLiteral("일 반"), QStringLiteral("적 용"), QStringLiteral("할 인"), QStringLiteral("실 적")};
  if (withCoupon) c << QStringLiteral("쿠 폰");
  // The caption for all kinds has to stay last, as xMakeKindGroup checks the last radio.
  c << QStringLiteral("무 료") << QStringLiteral("전 체");
  return c;
}

std::string xRepKindClause(const QString& caption) {
  const QString kind = xSalesKindOfCaption(caption);
  // All kinds need no restriction, so the clause is empty.
  if (kind == QStringLiteral("전체")) return {};
  return "DQH09 = " + xRepLiteral(kind);
}

// Needs at least one caption. The box owns the radios; the vector only borrows them.
QGroupBox* xMakeKindGroup(const QStringList& captions, QVector<QRadioButton*>& radios) {
  auto* box = new QGroupBox(QStringLiteral("판매구분"));
  auto* h = new QHBoxLayout(box);
  auto* group = new QButtonGroup(box);
  radios.clear();
  for (const QString& c : captions) {
    auto* r = new QRadioButton(c);
    r->setFocusPolicy(Qt::NoFocus);
    group->addButton(r);
    h->addWidget(r);
    radios << r;
  }
  radios.last()->setChecked(true);
  return box;
}

QString xCheckedKind(const QVector<QRadioButton*>& radios) {
  for (QRadioButton* r : radios)
    if (r->isChecked()) return r->text();
  return QStringLiteral("전 체");
}

int xWeekdayNumber(const QString& date) {
  const QDate d = QDate::fromString(date.trimmed(), QStringLiteral("yyyy.MM.dd"));
  if (!d.isValid()) return 0;
  // Qt counts Monday as 1 to Sunday as 7; this turns Sunday into 1, Monday into 2 and Saturday
  // into 7.
  return d.dayOfWeek() % 7 + 1;
}

QString xWeekdayLetter(const QString& date) {
  const QDate d = QDate::fromString(date.trimmed(), QStringLiteral("yyyy.MM.dd"));
  return d.isValid() ? xWeekdayKorean(d) : QString();
}

void TWeekdaySums::Clear() {
  for (int i = 0; i < 7; ++i) m_amount[i] = m_count[i] = 0;
}

// An unreadable date returns 0 and its amount is not added, so it is missing from the total too.
int TWeekdaySums::Add(const QString& date, qint64 amount) {
  const int w = xWeekdayNumber(date);
  if (w > 0) {
    m_amount[w - 1] += amount;
    ++m_count[w - 1];
  }
  return w;
}

TFillList TWeekdaySums::Fill() const {
  // The order must follow xWeekdayNumber, less one: Sunday is at index 0.
  static const char* tokens[7] = {".SUN", ".MON", ".TUE", ".WED", ".THU", ".FRI", ".SAT"};
  TFillList fill;
  qint64 amount = 0, count = 0;
  for (int i = 0; i < 7; ++i) {
    fill.push_back({QLatin1String(tokens[i]),
                    xDQMask(m_amount[i], QStringLiteral("99,999,999")) + QStringLiteral(" ( ") + xDQInt(m_count[i], 3) +
                        QStringLiteral(" )"),
                    QString()});
    amount += m_amount[i];
    count += m_count[i];
  }
  fill.push_back({QStringLiteral(".TOT"),
                  xDQMask(amount, QStringLiteral("9,999,999,999")) + QStringLiteral(" (") + xDQInt(count, 4) +
                      QStringLiteral(" )"),
                  QString()});
  return fill;
}
