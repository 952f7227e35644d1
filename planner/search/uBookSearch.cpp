/*
 * Holds the find and sort dialogs, which work on a table handed to them through Table. FindNext
 * takes its options from the widgets, lets xFindRow walk the table and reports through LabelResult
 * or a message. Choose switches the table's order at once, so closing the sort dialog has nothing
 * left to apply or undo. Both dialogs read their window position in the constructor and write it
 * back in done() under the same key.
 */
#include "search/uBookSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

QString xNotFoundMessage() { return QStringLiteral("해당 자료를 찾을수가 없습니다.\r확인후 다시 작업바랍니다."); }

TFormBookFound::TFormBookFound(const QString& positionKey, QWidget* parent) : QDialog(parent), m_key(positionKey) {
  setWindowTitle(QStringLiteral(" 자료찾기"));
  auto* g = new QGridLayout(this);
  EditFind = new TxEdit(this);
  EditFind->setObjectName(QStringLiteral("EditFind"));
  CheckCase = new QCheckBox(QStringLiteral("대소문자구분"), this);
  CheckPartial = new QCheckBox(QStringLiteral("중간문자검색"), this);
  CheckPartial->setChecked(true);
  ComboScope = new QComboBox(this);
  ComboScope->addItems({QStringLiteral("현재부터"), QStringLiteral("처음부터")});
  ComboScope->setCurrentIndex(1);
  LabelResult = new QLabel(this);
  LabelHint = new QLabel(this);
  ButtonNext = new QPushButton(QStringLiteral("▷"), this);
  ButtonClose = new QPushButton(QStringLiteral("종료[Esc]"), this);
  g->addWidget(new QLabel(QStringLiteral("검색어"), this), 0, 0);
  g->addWidget(EditFind, 0, 1, 1, 2);
  g->addWidget(ButtonNext, 0, 3);
  g->addWidget(CheckCase, 1, 1);
  g->addWidget(CheckPartial, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("검색범위"), this), 2, 0);
  g->addWidget(ComboScope, 2, 1);
  g->addWidget(ButtonClose, 2, 3);
  g->addWidget(LabelResult, 3, 0, 1, 4);
  g->addWidget(LabelHint, 4, 0, 1, 4);
  EditFind->setKeyEnter(false);
  connect(EditFind, &QLineEdit::returnPressed, this, [this] { FindNext(); });
  // A new search text starts again from the first row; FindNext sets the scope back to the current
  // row after a search.
  connect(EditFind, &QLineEdit::textChanged, this, [this] { ComboScope->setCurrentIndex(1); });
  connect(ButtonNext, &QPushButton::clicked, this, [this] { FindNext(); });
  connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
  xReadPosition(this, m_key, 120, 200);
}

bool TFormBookFound::FindNext() {
  // Without an open table or a RowText this returns false and shows no message.
  if (!Table || !Table->active() || !RowText) return false;
  TCoinFindOptions o;
  o.text = EditFind->text();
  o.caseSensitive = CheckCase->isChecked();
  o.partial = CheckPartial->isChecked();
  if (OnBusy) OnBusy(true);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool found = false;
  try {
    found = xFindRow(*Table, RowText, o, ComboScope->currentIndex() == 1);
  } catch (const std::exception& e) {
    // The cursor and the busy state are undone before the error message, so the screen is usable
    // again when it appears. The scope and the result line stay as they were.
    QApplication::restoreOverrideCursor();
    if (OnBusy) OnBusy(false);
    xEngineErrorMessage(e);
    return false;
  }
  QApplication::restoreOverrideCursor();
  QApplication::beep();
  // ResultText reads the table's current row, so it has to run before anything moves the table.
  // Without a match the label keeps its earlier text.
  if (found && ResultText) LabelResult->setText(ResultText(*Table));
  if (OnBusy) OnBusy(false);
  // Pressing Enter or the button again now goes on from the current row instead of finding the
  // first match once more.
  ComboScope->setCurrentIndex(0);
  if (!found) xMessage(xNotFoundMessage());
  return found;
}

void TFormBookFound::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F8) {
    EditFind->setFocus();
    EditFind->selectAll();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TFormBookFound::done(int r) {
  // accept(), reject() and closing the window all pass through done(), so one write here covers
  // each way out.
  xWritePosition(this, m_key, y(), x());
  QDialog::done(r);
}

TFormCoinFound::TFormCoinFound(QWidget* parent) : TFormBookFound(QStringLiteral("CoinFound"), parent) {
  setObjectName(QStringLiteral("FormCoinFound"));
  LabelHint->setText(QStringLiteral("적요(12자리)와 비고를 이어서 찾습니다."));
  // Table is not set here; FindNext does nothing until the owner sets it.
  RowText = xCoinRowText;
  ResultText = [](xDataSet& ds) {
    return ds.fieldText(QStringLiteral("KVB02")).trimmed() + QStringLiteral(", ") +
           ds.fieldText(QStringLiteral("KVB03")).trimmed();
  };
}

TFormBookSort::TFormBookSort(const QStringList& choices, const QString& positionKey, QWidget* parent)
    : QDialog(parent), m_key(positionKey) {
  setWindowTitle(QStringLiteral(" 정렬순서"));
  auto* v = new QVBoxLayout(this);
  for (int i = 0; i < choices.size(); ++i) {
    auto* r = new QRadioButton(QStringLiteral("%1. ").arg(i + 1) + choices[i], this);
    Choices << r;
    v->addWidget(r);
    connect(r, &QRadioButton::clicked, this, [this, i] { Choose(i + 1); });
  }
  ButtonOK = new QPushButton(QStringLiteral("확인[Esc]"), this);
  v->addWidget(ButtonOK);
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  xReadPosition(this, m_key, 120, 200);
}

void TFormBookSort::Choose(int n) {
  // A number past the last choice takes the last one: key 9 with three choices gives 3.
  n = std::clamp(n, 1, static_cast<int>(Choices.size()));
  // setChecked() does not emit clicked, so this does not call Choose again.
  Choices[n - 1]->setChecked(true);
  if (Table && Table->active()) Table->setOrder(n);
}

void TFormBookSort::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  const int n = Table && Table->active() ? Table->order() : 1;
  // An order outside the choices, such as 0, leaves the buttons as they are; a table that is not
  // open shows the first choice.
  if (n >= 1 && n <= Choices.size()) Choices[n - 1]->setChecked(true);
}

void TFormBookSort::keyPressEvent(QKeyEvent* e) {
  const int k = e->key();
  int n = 0;
  if (k >= Qt::Key_1 && k <= Qt::Key_9) n = k - Qt::Key_0;
  // A to E carry on after 9 as choices 10 to 14: C gives 10 + 2 = 12.
  if (k >= Qt::Key_A && k <= Qt::Key_E) n = 10 + k - Qt::Key_A;
  if (n > 0) {
    Choose(n);
    // A key both chooses and closes, while a click on a radio button leaves the dialog open.
    accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TFormBookSort::done(int r) {
  xWritePosition(this, m_key, y(), x());
  QDialog::done(r);
}

TFormCoinSort::TFormCoinSort(QWidget* parent)
    : TFormBookSort({QStringLiteral("적요일자순"), QStringLiteral("적요순"), QStringLiteral("비고순")},
                    QStringLiteral("CoinSort"), parent) {
  setObjectName(QStringLiteral("FormCoinSort"));
}

#include "moc_uBookSearch.cpp"
