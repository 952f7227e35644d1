// " 견적서 환경설정" driven by keys from the quote list's "환경설정", and the
// list's "견적서출력[F9]" reaching the quote printer through the registry.
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "QuoteTestSupport.h"
#include "testsupport/TestHome.h"
#include "finder/tests/ScreenTestSupport.h"
#include "quote/QuoteReportForm.h"
#include "quote/QuoteSettings.h"
#include "quote/uKVGJMain.h"
#include "quote/uKVGJSet.h"
#include "quote/uKVPrtE0.h"
#include "quote/uQuoteScreens.h"
#include "receivers/xTaxReceivers.h"
#include "settings/xIniFile.h"
#include "shell/xHandOff.h"
#include "widgets/xEdit.h"

using qtest::addQuote;

namespace {

// SetUp registers the real quote screens, which is what enables the list's settings and print
// buttons here. TearDown withdraws the settings screen, the printer and the preview hook, so that
// tests expecting none of them are not affected.
class QuoteSettingsScreen : public ::testing::Test {
 protected:
  qtest::QuoteTables t;
  ftest::RecordingMessages messages;
  void SetUp() override { RegisterQuoteScreens(); }
  void TearDown() override {
    xRegisterScreen(QStringLiteral("TFormKVGJSet"), {});
    xRegisterQuotePrinter({});
    xSetQuotePreview({});
  }
  // Opens the settings from the list's button and lets `work` drive them.
  void fromList(const std::function<void(TFormKVGJSet&)>& work) {
    TFormKVGJMain list;
    list.show();
    QApplication::setActiveWindow(&list);
    ASSERT_TRUE(list.SpeedButtonSet->isEnabled());
    // click() does not return until the settings dialog has closed, so the poller must be in place
    // first. Its count of one then proves that the dialog really opened and `work` ran.
    ftest::ModalPoller<TFormKVGJSet> poller([&](TFormKVGJSet& d) {
      QApplication::setActiveWindow(&d);
      work(d);
    });
    list.SpeedButtonSet->click();
    EXPECT_EQ(poller.seen, 1);
    list.close();
  }
};

// Starts without stored settings, so what the dialog shows are its built-in words. F12 writes all
// eleven keys, including those nobody touched: SGS_FRNAME comes out as "대표자".
TEST_F(QuoteSettingsScreen, WithoutTheFileTheDialogShowsItsWordsAndF12WritesElevenKeys) {
  fromList([](TFormKVGJSet& d) {
    EXPECT_EQ(d.windowTitle(), " 견적서 환경설정");
    EXPECT_EQ(d.PageControl->currentIndex(), 0);
    EXPECT_EQ(d.PageControl->tabText(0), " 1.기본설정  ");
    EXPECT_EQ(d.PageControl->tabText(1), " 2.공급자정보 ");
    EXPECT_EQ(d.ListBoxForm->count(), 5);
    EXPECT_EQ(d.ListBoxForm->currentRow(), 0);
    EXPECT_EQ(d.xEditFrComp->text(), "업체명");
    EXPECT_EQ(d.xEditFrTel->text(), "전화번호");
    tdtest::shoot(&d, "quote_settings");
    // The fourth layout, by keys.
    d.ListBoxForm->setFocus();
    // The list starts on row 0; three steps down reach row 3, and that zero-based row is the
    // stored value "3".
    for (int i = 0; i < 3; ++i) QTest::keyClick(d.ListBoxForm, Qt::Key_Down);
    // The page has to be turned before its fields are used, because a field on a hidden page
    // cannot take the typing focus.
    d.PageControl->setCurrentIndex(1);
    d.xEditFrComp->setFocus();
    d.xEditFrComp->selectAll();
    tdtest::typeText(d.xEditFrComp, QStringLiteral("우리상회"));
    d.xEditFrTel->setFocus();
    d.xEditFrTel->selectAll();
    QTest::keyClicks(d.xEditFrTel, "02-123-4567");
    QTest::keyClick(&d, Qt::Key_F12);
  });
  const QString ini = xQuoteSettingsPath();
  xIniFile file(ini);
  EXPECT_EQ(file.keys("KVGJ").size(), 11);
  EXPECT_EQ(file.value("KVGJ", "SGS_GFORM", "?"), "3");
  EXPECT_EQ(file.value("KVGJ", "SGS_FRCOMP", "?"), "우리상회");
  EXPECT_EQ(file.value("KVGJ", "SGS_FRTEL", "?"), "02-123-4567");
  EXPECT_EQ(file.value("KVGJ", "SGS_FRNAME", "?"), "대표자");
  // The next print takes them.
  EXPECT_EQ(xReadQuoteSettings(QuoteDefaults::Printer).value("SGS_FRCOMP"), "우리상회");
  EXPECT_EQ(xReadQuoteSettings(QuoteDefaults::Printer).GForm(), "3");
}

// The section must stay without any key at all: opening the dialog may not write its default words
// either.
TEST_F(QuoteSettingsScreen, EscWritesNothing) {
  fromList([](TFormKVGJSet& d) {
    d.PageControl->setCurrentIndex(1);
    d.xEditFrComp->setFocus();
    d.xEditFrComp->selectAll();
    tdtest::typeText(d.xEditFrComp, QStringLiteral("바뀐이름"));
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  EXPECT_TRUE(xIniFile(xQuoteSettingsPath()).keys("KVGJ").isEmpty());
}

// "9" matches none of the five layouts, so no row is selected. Saving in that state has to leave
// the stored value alone and not replace it with a row index such as -1 or 0.
TEST_F(QuoteSettingsScreen, StoredValuesShowAndAnUnknownLayoutIsKept) {
  const QString ini = xQuoteSettingsPath();
  ASSERT_TRUE(xIniWrite(ini, "KVGJ", "SGS_GFORM", "9"));
  ASSERT_TRUE(xIniWrite(ini, "KVGJ", "SGS_FRDAM", "박과장"));
  fromList([](TFormKVGJSet& d) {
    EXPECT_EQ(d.ListBoxForm->currentRow(), -1);
    EXPECT_EQ(d.xEditFrDam->text(), "박과장");
    QTest::keyClick(&d, Qt::Key_F12);
  });
  EXPECT_EQ(xIniRead(ini, "KVGJ", "SGS_GFORM", "?"), "9");
}

// The quotes have two and three lines, so three printed names show that the current quote was
// printed and not the first. The stored layout 3 selects the form whose name ends in E3.
TEST_F(QuoteSettingsScreen, F9PrintsTheCurrentQuoteThroughTheRegisteredPrinter) {
  addQuote(t, 1, 2);
  addQuote(t, 2, 3);
  ASSERT_TRUE(xIniWrite(xQuoteSettingsPath(), "KVGJ", "SGS_GFORM", "3"));
  QStringList names;
  // The hook takes the finished form in place of a preview window. If it were never called,
  // `names` would stay empty and the comparison below would fail.
  xSetQuotePreview([&](TQuoteReportForm& form, QWidget*) {
    EXPECT_EQ(form.Name(), "TFormKVGJQuickE3");
    // Reads one row more than the quote has, to see that the row after the last line is blank.
    for (int n = 1; n <= 4; ++n) names << form.Labels.value(xQuoteRowLabel("NAME", n));
  });
  TFormKVGJMain list;
  list.show();
  QApplication::setActiveWindow(&list);
  ASSERT_TRUE(list.SpeedButtonPrt->isEnabled());
  QTest::keyClick(&list, Qt::Key_F9);  // the list stands on the last quote
  EXPECT_EQ(names, QStringList({"품목1", "품목2", "품목3", ""}));
  // Afterwards the line grid still shows the quote's lines.
  EXPECT_EQ(list.lineModel()->rowCount(), 3);
  list.close();
}

}  // namespace
