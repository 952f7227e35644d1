// The reason dialog of an interactive cancel on a 1366 x 768 screen: its
// refusal is shown whole, inside the dialog and the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include "cash/uKVECashCancel.h"
#include "foundation/tests/FoundationTestSupport.h"
#include "widgets/xEdit.h"

namespace {

// True when the label shows all of its text in the room it has.
bool showsWhole(const QLabel* label) {
  const QRect room = label->contentsRect();
  const QFontMetrics fm(label->font());
  if (!label->wordWrap()) return fm.horizontalAdvance(label->text()) <= room.width() && fm.height() <= room.height();
  const QRect needed = fm.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, label->text());
  return needed.width() <= room.width() && needed.height() <= room.height();
}

TEST(CashCancelDialog, TheRefusalIsShownWholeAt1366x768) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_EQ(screen.size(), QSize(1366, 768));
  for (const char* typed : {"", "가", "ab"}) {
    SCOPED_TRACE(typed);
    TFormKVECashCancel d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // The room of the message is there from the start: a window that had to
    // grow once shown would depend on the window manager letting it.
    const QSize shown = d.size();
    d.EditReason->setText(QString::fromUtf8(typed));
    QTest::keyClick(&d, Qt::Key_F12);
    QApplication::processEvents();
    EXPECT_EQ(d.size(), shown);
    EXPECT_FALSE(d.result() == QDialog::Accepted);
    EXPECT_EQ(d.LabelMsg->text(), "취소사유를 한글로 2글자 이상 입력하세요");
    EXPECT_TRUE(d.LabelMsg->isVisible());
    EXPECT_TRUE(showsWhole(d.LabelMsg)) << d.LabelMsg->contentsRect().width() << " x "
                                        << d.LabelMsg->contentsRect().height();
    const QRect inDialog(d.LabelMsg->mapTo(&d, QPoint(0, 0)), d.LabelMsg->size());
    EXPECT_TRUE(d.rect().contains(inDialog));
    EXPECT_TRUE(screen.contains(d.frameGeometry()));
    d.close();
  }
}

}  // namespace
