/*
 * Small helpers shared by screens: showing a customer's history, moving through a table, running
 * buttons from keys, building a mark condition and sending one SMS. They keep no state of their
 * own and work on the widgets, events and tables passed in or looked up by name.
 */
#include "GuestHandOffs.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QPushButton>
#include <QWidget>

#include "shell/xHandOff.h"
#include "shell/xSMS.h"
#include "platform/xbase/Expression.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"

bool xGuestHistoryAvailable() { return xScreenInstance(QStringLiteral("FormDQHistScan")) != nullptr; }

bool xShowGuestHistory(const QString& customerNo) {
  QWidget* w = xScreenInstance(QStringLiteral("FormDQHistScan"));
  if (!w) return false;
  w->show();
  w->raise();
  w->activateWindow();
  // The method is found by name at run time, so renaming it breaks no build but makes this return
  // false.
  return QMetaObject::invokeMethod(w, "ShowCustomer", Qt::DirectConnection, Q_ARG(QString, customerNo));
}

void xNavigate(xDataSet& ds, int how) {
  if (!ds.active()) return;
  xbase::Table& t = ds.table();
  switch (how) {
    case 0:
      t.goTop();
      break;
    case 1:
      t.skip(-1);
      // Stepping before the first row returns to it, just as case 2 falls back to the last.
      if (t.bof()) t.goTop();
      break;
    case 2:
      t.skip(1);
      if (t.eof()) t.goBottom();
      break;
    case 3:
      t.goBottom();
      break;
    default:
      break;
  }
}

// Returns true even without a click, so the key still counts as handled.
bool xPressIfEnabled(QPushButton* button) {
  if (button && button->isEnabled()) button->click();
  return true;
}

bool xPressKeyButton(const QKeyEvent* e, std::initializer_list<std::pair<int, QPushButton*>> map) {
  for (const auto& [key, button] : map)
    if (e->key() == key) {
      xPressIfEnabled(button);
      return true;
    }
  return false;
}

bool xIsMarkKey(const QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  const auto* k = static_cast<const QKeyEvent*>(e);
  // Space with Shift or Ctrl is not a mark key.
  return k->key() == Qt::Key_Space && k->modifiers() == Qt::NoModifier;
}

QString xMarkCondition(const char* field, const QString& mark) {
  return xFromCP949(QByteArray::fromStdString(
      xbase::Condition::compare(field, xbase::Condition::Op::ExactEq, mark.toStdString()).text()));
}

void xSendOneSms(QWidget* owner, xDataSet* table, const QString& name, const QString& phone) {
  TxSMS sms;
  sms.Mode = QStringLiteral("P");
  sms.Table = table;
  sms.Name = xTrim(name);
  sms.Phone = xTrim(phone);
  sms.Send(owner);
}
