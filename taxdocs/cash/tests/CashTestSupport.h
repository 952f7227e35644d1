#pragma once
// What the cash-receipt tests share: KVECASH.DBF on the test's data root and
// receipts put in as fixtures.
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTest>
#include <QFileInfo>
#include <QString>

#include "rcptauth/tests/FakeApprovalServer.h"
#include "foundation/tests/FoundationTestSupport.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"

namespace cashtest {

inline QString cashPath() { return xServerPath() + QStringLiteral("/KVECASH.DBF"); }

// KVECASH.DBF, created empty when missing, open on the test's data root.
struct CashTable {
  xDataSet ds;
  CashTable() {
    if (!QFileInfo::exists(cashPath())) {
      xDataSet make;
      xCreateTable(make, cashPath(), "KVECASH");
    }
    OpenKVECASH(xServerPath(), ds, false);
  }
};

// A receipt row with the given fields (numbers through the N fields).
inline void addReceipt(xDataSet& ds, const ftest::FieldTexts& fields, bool deleted = false) {
  xbase::Table& t = ds.table();
  t.appendBlank();
  for (const auto& f : fields) {
    const int i = t.fieldIndex(f.first.toStdString());
    ASSERT_GE(i, 0) << f.first.toStdString();
    if (t.fields()[size_t(i)].type == 'N')
      t.replace(i, f.second.toDouble());
    else
      ASSERT_NO_THROW(ds.setFieldText(f.first, f.second)) << f.first.toStdString();
  }
  if (deleted) t.deleteRecord();
  t.commit();
  t.unlockRecord(t.recNo());
}

// The record number of the live row holding receipt number `number`; 0 when none.
inline uint32_t recnoOf(xDataSet& ds, const QString& number) {
  xbase::Table& t = ds.table();
  for (t.goTop(); !t.eof(); t.skip(1))
    if (ds.fieldText(QStringLiteral("KVEC18")) == number) return t.recNo();
  return 0;
}

// RcptAuth reads its own settings from an empty folder of the test, and the
// shop's LOG/KVECASH.INI names the approval server on 127.0.0.1:`port` and
// the merchant number "123-45-67891".
inline void useApprovalServer(int port) {
  const QString conf = xProgramFolder() + QStringLiteral("rcptconf");
  QDir().mkpath(conf);
  qputenv("RCPTAUTH_CONF_DIR", conf.toLocal8Bit());
  QDir().mkpath(xServerPath() + "/LOG");
  xIniFile ini(xServerPath() + "/LOG/KVECASH.INI");
  ini.setValue("ECASH", "HOST", "127.0.0.1");
  ini.setValue("ECASH", "PORT", QString::number(port));
  ini.setValue("ECASH", "NO", "123-45-67891");
  ini.save();
}

// The CP949 bytes of a UTF-8 literal, as the approval server holds them.
inline std::string cp(const char* utf8) { return xToCP949(QString::fromUtf8(utf8)).toStdString(); }

// The approval server's answer: code, approval number and message.
inline rtest::Behaviour answer(const char* code, const char* approvalNo, const char* message) {
  rtest::Behaviour b;
  b.code = code;
  b.approvalNo = approvalNo;
  b.message = cp(message);
  return b;
}

// Replaces the text of an edit by typing, Korean text as the input method
// would send it: a key event with text and no key code.
inline void typeInto(QWidget* w, const QString& text) {
  w->setFocus();
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(w, Qt::Key_Delete);
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
  }
}

}  // namespace cashtest
