/*
 * Builds the search window and runs each search through the two callbacks it was given, so it
 * needs no knowledge of the table being searched. The button and Enter in the text box both lead
 * to Search, which hands the text and the options to the find callback. On a match it asks the
 * second callback for the result line and then tells the owner through Moved. The two scope
 * buttons carry state from one search to the next: typing sets one, a finished search the other.
 */
#include "finder/xRecordFindDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

TxRecordFindDialog::TxRecordFindDialog(const QString& positionKey, int topPos, int leftPos, const QStringList& hints,
                                       FindFn find, std::function<QString()> foundText, QWidget* parent)
    : TxOrderDialog(positionKey, topPos, leftPos, parent), m_find(std::move(find)), m_foundText(std::move(foundText)) {
  setWindowTitle(QStringLiteral(" 자료찾기"));
  auto* top = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("찾을 자료는[F8]"), this);
  auto* row = new QHBoxLayout(box);
  EditData = new TxEdit(this);
  EditData->setObjectName(QStringLiteral("EditData"));
  EditData->setImeMode(TxEdit::ImeMode::Hangul);
  EditData->setKeyEnter(false);
  ButtonGo = new QPushButton(QStringLiteral("▷"), this);
  // A push button in a QDialog is otherwise an automatic default button, which Enter would click.
  ButtonGo->setAutoDefault(false);
  ButtonGo->setFixedWidth(36);
  row->addWidget(EditData, 1);
  row->addWidget(ButtonGo);
  top->addWidget(box);
  auto* options = new QHBoxLayout;
  CheckCase = new QCheckBox(QStringLiteral("대소문자구분"), this);
  CheckMiddle = new QCheckBox(QStringLiteral("중간문자검색"), this);
  CheckMiddle->setChecked(true);
  auto* scope = new QGroupBox(QStringLiteral("검색범위"), this);
  auto* scopeRow = new QHBoxLayout(scope);
  RadioCurrent = new QRadioButton(QStringLiteral("현재부터"), scope);
  RadioFirst = new QRadioButton(QStringLiteral("처음부터"), scope);
  RadioFirst->setChecked(true);
  scopeRow->addWidget(RadioCurrent);
  scopeRow->addWidget(RadioFirst);
  // Without focus the options can be clicked while the keyboard stays in the text box, so the user
  // can go on typing.
  for (QWidget* w : std::initializer_list<QWidget*>{CheckCase, CheckMiddle, RadioCurrent, RadioFirst})
    w->setFocusPolicy(Qt::NoFocus);
  options->addWidget(CheckCase);
  options->addWidget(CheckMiddle);
  options->addWidget(scope);
  top->addLayout(options);
  LabelResult = new QLabel(this);
  LabelResult->setObjectName(QStringLiteral("LabelResult"));
  top->addWidget(LabelResult);
  for (const QString& hint : hints) {
    auto* l = new QLabel(hint, this);
    l->setStyleSheet(QStringLiteral("color: blue"));
    top->addWidget(l);
  }
  ButtonClose = new QPushButton(QStringLiteral("종료[Esc]"), this);
  ButtonClose->setAutoDefault(false);
  ButtonClose->setFocusPolicy(Qt::NoFocus);
  top->addWidget(ButtonClose, 0, Qt::AlignRight);
  connect(ButtonGo, &QPushButton::clicked, this, [this] { Search(); });
  connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
  // textEdited comes from the user's editing only, not from setText, so filling the box from code
  // leaves the scope as it is.
  connect(EditData, &QLineEdit::textEdited, this, [this] { RadioFirst->setChecked(true); });
  connect(EditData, &QLineEdit::returnPressed, this, [this] { Search(); });
}

bool TxRecordFindDialog::Search() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool found = false;
  // Override cursors stack, so each path out of the search must restore exactly one. A failed
  // search returns from the handler without a beep and with the scope unchanged.
  try {
    found = m_find(EditData->text(), CheckCase->isChecked(), CheckMiddle->isChecked(), RadioFirst->isChecked());
  } catch (const std::exception& error) {
    QApplication::restoreOverrideCursor();
    xEngineErrorMessage(error);
    return false;
  }
  QApplication::restoreOverrideCursor();
  if (found) {
    // The result line is asked for only after a match, because it describes the record the table
    // now stands on.
    LabelResult->setText(m_foundText());
    if (Moved) Moved();
  } else {
    xMessage(QStringLiteral("해당 자료를 찾을수가 없습니다.\r확인후 다시 작업바랍니다."));
  }
  QApplication::beep();
  // This happens after a miss too, so repeating the same text then searches from the current
  // record until the text is edited or the other scope is chosen.
  RadioCurrent->setChecked(true);
  return found;
}

void TxRecordFindDialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F8) {
    EditData->setFocus();
    EditData->selectAll();
    return;
  }
  // Enter stops here and does not reach the base dialog's key handling; the search is started by
  // the box's returnPressed.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
  TxOrderDialog::keyPressEvent(e);
}

#include "moc_xRecordFindDialog.cpp"
