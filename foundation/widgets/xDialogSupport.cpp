/*
 * Gives dialogs a common look and behaviour: the form's colour and font, buttons that Enter in an
 * edit does not press, and a background colour for a table column.
 */
#include "widgets/xDialogSupport.h"

#include <QColor>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QPushButton>
#include <QWidget>

#include "widgets/xMessage.h"
#include "settings/xSettings.h"

void xApplyFormColor(QWidget* w) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, xQColor(xFormColor()));
  w->setPalette(p);
}

QFont xFormFont(int pixelSize) {
  QFont f(xFontFamily(QStringLiteral("굴림체")));
  f.setPixelSize(pixelSize);
  return f;
}

void xMakeConfirmButtons(QWidget* parent, QPushButton*& ok, QPushButton*& cancel) {
  ok = new QPushButton(QStringLiteral("확인[F12]"), parent);
  cancel = new QPushButton(QStringLiteral("취소[Esc]"), parent);
  // A push button in a QDialog is auto-default unless told otherwise, and Enter in an edit could
  // then press it.
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);
}

namespace {

class ColumnColorDelegate : public QStyledItemDelegate {
 public:
  ColumnColorDelegate(const QColor& color, QObject* parent) : QStyledItemDelegate(parent), m_color(color) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(o, index);
    // Set after the base class has filled the option, so the column's colour wins; selected cells
    // are left out so that the selection still shows.
    if (!(o->state & QStyle::State_Selected)) o->backgroundBrush = QBrush(m_color);
  }

 private:
  QColor m_color;
};

}  // namespace

void xSetColumnColor(QTableView* grid, int column, const QColor& color) {
  // The view does not own its column delegates, so the replaced one is deleted here. The cast
  // gives null for a delegate of another class, which is not deleted. An invalid colour takes the
  // colouring away.
  auto* old = dynamic_cast<ColumnColorDelegate*>(grid->itemDelegateForColumn(column));
  grid->setItemDelegateForColumn(column, color.isValid() ? new ColumnColorDelegate(color, grid) : nullptr);
  if (old) old->deleteLater();
  grid->viewport()->update();
}

QPushButton* xDialogButton(QWidget* parent, const QString& caption, const QString& hint, const char* name) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  if (!hint.isEmpty()) b->setToolTip(hint);
  b->setAutoDefault(false);
  b->setDefault(false);
  // A click leaves the focus where it was, for example in an edit.
  b->setFocusPolicy(Qt::TabFocus);
  return b;
}
