/*
 * Lets the user pick a font name and size for a table and see them on sample text before deciding.
 * The caller fills the public strings first; showing the dialog loads them into the editors, and
 * each later edit redraws the sample. xChangeGridFont runs the whole round: it reads the grid's
 * font, waits in exec, and on acceptance writes the choice back to the grid.
 */
#include "widgets/uFontChange.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "settings/xSettings.h"
#include "text/xText.h"

namespace {
const QString kCaption = QStringLiteral(" 폰트(Font)지정");
}

TFormFontChange::TFormFontChange(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormFontChange"));
  setWindowTitle(kCaption);
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  setModal(true);
  setFixedSize(778, 381);
  setFont(xFormFont());

  auto* v = new QVBoxLayout(this);
  auto* group = new QGroupBox(this);
  auto* gv = new QVBoxLayout(group);
  auto* h = new QHBoxLayout;
  auto* fontLabel = new QLabel(QStringLiteral("&Font"), group);
  ComboBoxFName = new QComboBox(group);
  ComboBoxFName->setObjectName(QStringLiteral("ComboBoxFName"));
  QStringList families = QFontDatabase::families();
  families.sort();
  ComboBoxFName->addItems(families);
  fontLabel->setBuddy(ComboBoxFName);
  auto* sizeLabel = new QLabel(QStringLiteral("Si&ze"), group);
  SpinEditFSize = new QSpinBox(group);
  SpinEditFSize->setObjectName(QStringLiteral("SpinEditFSize"));
  SpinEditFSize->setRange(1, 200);
  sizeLabel->setBuddy(SpinEditFSize);
  h->addWidget(fontLabel);
  h->addWidget(ComboBoxFName, 1);
  h->addSpacing(20);
  h->addWidget(sizeLabel);
  h->addWidget(SpinEditFSize);
  gv->addLayout(h);
  LabelFont = new QLabel(group);
  LabelFont->setObjectName(QStringLiteral("LabelFont"));
  // Fixed, so a sample at a large point size is cut off instead of pushing the buttons out of the
  // fixed dialog.
  LabelFont->setFixedSize(729, 241);
  LabelFont->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelFont->setWordWrap(true);
  gv->addWidget(LabelFont);
  v->addWidget(group, 1);
  auto* buttons = new QHBoxLayout;
  BitBtnOK = new QPushButton(QStringLiteral("확인[F12]"), this);
  BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
  BitBtnCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
  // With no auto-default button, Enter in the font or size editor does not close the dialog.
  for (QPushButton* b : {BitBtnOK, BitBtnCancel}) b->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnCancel);
  v->addLayout(buttons);
  connect(BitBtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ComboBoxFName, &QComboBox::currentTextChanged, this, [this] { refreshSample(); });
  connect(SpinEditFSize, &QSpinBox::valueChanged, this, [this] { refreshSample(); });
}

QString TFormFontChange::chosenName() const { return ComboBoxFName->currentText(); }

int TFormFontChange::chosenSize() const { return xStrToInt(SpinEditFSize->text()); }

void TFormFontChange::showEvent(QShowEvent* e) {
  setAutoFillBackground(true);
  xApplyFormColor(this);
  if (!xIsBlank(SampleText))
    setWindowTitle(kCaption + QStringLiteral(" : ") + SampleText);
  else
    SampleText = QStringLiteral("현재 지정된 글씨체와 크기입니다");
  // Blocked until the end of the function, so loading the editors does not redraw the sample for a
  // half-set font; the one explicit refreshSample below does it instead.
  const QSignalBlocker b1(ComboBoxFName), b2(SpinEditFSize);
  // A combo box that is not editable ignores setCurrentText for a name it does not list, so a font
  // that is not installed is added first.
  if (ComboBoxFName->findText(FontName) < 0 && !FontName.isEmpty()) ComboBoxFName->addItem(FontName);
  ComboBoxFName->setCurrentText(FontName);
  SpinEditFSize->setValue(std::max(1, xStrToInt(FontSize)));
  refreshSample();
  // On a free area of 1920x1040 at 0,0 the centre is 959,519; less the dialog's own 388,190 it
  // goes to 571,329.
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  QDialog::showEvent(e);
}

void TFormFontChange::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    BitBtnOK->click();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    BitBtnCancel->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TFormFontChange::refreshSample() {
  // The same name mapping and lower limit of 1 as in xChangeGridFont, so the sample matches what
  // the grid gets.
  QFont f(xFontFamily(chosenName()));
  f.setPointSize(std::max(1, chosenSize()));
  LabelFont->setFont(f);
  LabelFont->setText(SampleText);
}

bool xChangeGridFont(QTableView* grid, const QString& sampleText) {
  TFormFontChange dialog(grid ? grid->window() : nullptr);
  const QFont current = grid->font();
  dialog.FontName = current.family();
  // A font set in pixels reports a point size of -1; the dialog then starts from 9.
  dialog.FontSize = QString::number(current.pointSize() > 0 ? current.pointSize() : 9);
  dialog.SampleText = sampleText;
  if (dialog.exec() != QDialog::Accepted) return false;
  // Starts from the grid's own font so that bold, italic and the like survive the change.
  QFont f = grid->font();
  f.setFamily(xFontFamily(dialog.chosenName()));
  f.setPointSize(std::max(1, dialog.chosenSize()));
  // Keeps the name as picked, since the family set above has gone through xFontFamily and may
  // differ.
  grid->setProperty("xFontName", dialog.chosenName());
  xApplyGridFont(grid, f);
  return true;
}

#include "moc_uFontChange.cpp"
