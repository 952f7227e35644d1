/*
 * Asks for the range of the anniversary list in a modal-style dialog. The caller fills Range, the
 * show copies it into the edits, and only OK copies the edits back, so after Cancel or Esc Range
 * still holds the caller's values. The description and the class can also be taken from pick
 * lists, opened by a click on their label or by Enter in a blank edit; both ways are caught in the
 * event filter.
 */
#include "anniversaries/xKVScope94.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "customers/GuestHandOffs.h"
#include "lists/xTable.h"
#include "settings/xSettings.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"

TFormKVScope94::TFormKVScope94(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVScope94"));
  setWindowTitle(QStringLiteral(" 기념일현황 범위설정"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  EditFrom = new TxEdit(this);
  EditTo = new TxEdit(this);
  for (TxEdit* e : {EditFrom, EditTo}) e->setTextFormat(QStringLiteral("9999.99.99"));
  EditDesc = new TxEdit(this);
  EditDesc->setMaxLength(20);
  EditClass = new TxEdit(this);
  EditClass->setMaxLength(10);
  LabelDesc = new QLabel(QStringLiteral("*기념내용"), this);
  LabelClass = new QLabel(QStringLiteral("*고객분류"), this);
  // A QLabel has no click signal, and Enter in an edit must be caught before the edit and the
  // dialog act on it, so these four are watched by the dialog itself.
  for (QObject* o : std::initializer_list<QObject*>{EditDesc, EditClass, LabelDesc, LabelClass})
    o->installEventFilter(this);
  g->addWidget(new QLabel(QStringLiteral("기념일자"), this), 0, 0);
  g->addWidget(EditFrom, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("~"), this), 0, 2);
  g->addWidget(EditTo, 0, 3);
  g->addWidget(LabelDesc, 1, 0);
  g->addWidget(EditDesc, 1, 1, 1, 3);
  g->addWidget(LabelClass, 2, 0);
  g->addWidget(EditClass, 2, 1, 1, 3);
  top->addLayout(g);
  for (const char* line : {"기념내역을 공백으로 하면", "전체기념을 대상으로 합니다.", "나이계산과 음력환산으로 인하여",
                           "동일한 년도만 처리가 가능합니다.", "고객분류를 지정하면 해당", "자료만으로 한정합니다."})
    top->addWidget(new QLabel(QString::fromUtf8(line), this));
  auto* row = new QHBoxLayout;
  BitBtnOK = xDialogButton(this, QStringLiteral("설정[F12]"), QString(), "BitBtnOK");
  BitBtnCancel = xDialogButton(this, QStringLiteral("취소[Esc]"), QString(), "BitBtnCancel");
  row->addStretch(1);
  row->addWidget(BitBtnOK);
  row->addWidget(BitBtnCancel);
  top->addLayout(row);
  connect(BitBtnOK, &QPushButton::clicked, this, [this] {
    Range.from = EditFrom->text();
    Range.to = EditTo->text();
    // Trimming turns a description of blanks into an empty one, which the dialog's text explains
    // as all anniversaries. The class is treated the same way, while the dates are taken just as
    // the edits return them.
    Range.desc = EditDesc->text().trimmed();
    Range.bunru = EditClass->text().trimmed();
    done(QDialog::Accepted);
  });
  connect(BitBtnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TFormKVScope94::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Showing again after a minimise must not overwrite what the user has typed with the old Range.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  EditFrom->setText(Range.from);
  EditTo->setText(Range.to);
  EditDesc->setText(Range.desc);
  EditClass->setText(Range.bunru);
  xReadPosition(this, QStringLiteral("KVScope94"), 300, 360);
}

// Each button and Esc leave through here, so the place is kept on cancelling too.
void TFormKVScope94::done(int r) {
  xWritePosition(this, QStringLiteral("KVScope94"), y(), x());
  QDialog::done(r);
}

// When the selection returns false, the edit keeps its text.
void TFormKVScope94::pick(TxEdit* edit, const QString& list) {
  TxTable t;
  if (t.SelectValue(list, this)) edit->setText(t.Value.trimmed());
}

bool TFormKVScope94::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease) {
    // The release is not consumed: after the pick it still goes on to the base class.
    if (watched == LabelDesc) pick(EditDesc, QStringLiteral("KVMS04"));
    if (watched == LabelClass) pick(EditClass, QStringLiteral("KVM04"));
  }
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
      // Enter opens the list only while the edit is blank; with text in it the key passes on as
      // usual. The key is consumed even when nothing was picked, so it can't also trigger the
      // dialog's own handling of Enter.
      if (watched == EditDesc && xIsBlank(EditDesc->text())) {
        pick(EditDesc, QStringLiteral("KVMS04"));
        return true;
      }
      if (watched == EditClass && xIsBlank(EditClass->text())) {
        pick(EditClass, QStringLiteral("KVM04"));
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, e);
}

void TFormKVScope94::keyPressEvent(QKeyEvent* e) {
  if (xConfirmDialogKey(e, [this] { xPressIfEnabled(BitBtnOK); })) return;
  // Leaves Range untouched, as Cancel does.
  if (e->key() == Qt::Key_Escape) {
    done(QDialog::Rejected);
    return;
  }
  QDialog::keyPressEvent(e);
}

#include "moc_xKVScope94.cpp"
