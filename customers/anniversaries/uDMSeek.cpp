/*
 * Finds one anniversary row by search, and changes the sort order of an anniversary table. The
 * search dialog opens its own KVMS dataset when shown, runs xDMSeek on it and leaves the picked
 * row's record number in ChosenRecNo for the caller, then closes the dataset in done(). The sort
 * dialog opens nothing: it switches the order of the table given to setTable() as soon as an item
 * is clicked. Both keep their window position in the settings between showings.
 */
#include "anniversaries/uDMSeek.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "anniversaries/DMMakeLogic.h"
#include "customers/GuestHandOffs.h"
#include "tables/xMark.h"
#include "settings/xSettings.h"
#include "grids/uListGrid.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

// ---- TFormDMSeek -----------------------------------------------------------------

TFormDMSeek::TFormDMSeek(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormDMSeek"));
  setWindowTitle(QStringLiteral(" 빠른검색"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("검색항목[ALT+?]"), this);
  auto* bl = new QHBoxLayout(box);
  const char* items[4] = {"1.관리번호", "2.고객성명", "3.참고사항", "4.양력일자"};
  auto* group = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    Items[i] = new QRadioButton(QString::fromUtf8(items[i]), this);
    group->addButton(Items[i], i);
    bl->addWidget(Items[i]);
    // Qt emits clicked for a user's click or click(), not for setChecked(), so restoring the last
    // item in showEvent does not run this.
    connect(Items[i], &QRadioButton::clicked, this, [this] {
      LabelResult->clear();
      EditSeek->setFocus();
      EditSeek->selectAll();
    });
  }
  top->addWidget(box);
  auto* row = new QHBoxLayout;
  EditSeek = new TxEdit(this);
  EditSeek->setMaxLength(20);
  EditSeek->installEventFilter(this);
  BitBtnGo = xDialogButton(this, QStringLiteral("▷"), QString(), "BitBtnGo");
  row->addWidget(EditSeek, 1);
  row->addWidget(BitBtnGo);
  top->addLayout(row);
  LabelResult = new QLabel(this);
  top->addWidget(LabelResult);
  Grid = new TListGrid(QStringLiteral("DMSeek2"), this);
  Grid->setSortColouring(false);
  Grid->setHighlightIndex(2, kGridTint);
  top->addWidget(Grid, 1);
  auto* buttons = new QHBoxLayout;
  BitBtnChoose = xDialogButton(this, QStringLiteral("자료선택[F12]"), QString(), "BitBtnChoose");
  BitBtnClose = xDialogButton(this, QStringLiteral("닫기[Esc]"), QString(), "BitBtnClose");
  buttons->addStretch(1);
  buttons->addWidget(BitBtnChoose);
  buttons->addWidget(BitBtnClose);
  top->addLayout(buttons);
  connect(BitBtnGo, &QPushButton::clicked, this, [this] { Search(); });
  connect(BitBtnChoose, &QPushButton::clicked, this, [this] { Choose(); });
  connect(BitBtnClose, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(Grid, &QAbstractItemView::doubleClicked, this, [this] { Choose(); });
  resize(700, 460);
}

// Covers a dialog destroyed without done(). An exception leaving a destructor would end the
// program, so it is swallowed.
TFormDMSeek::~TFormDMSeek() {
  try {
    m_kvms.close();
  } catch (const std::exception&) {
  }
}

// Falls back to 0 when nothing is checked, so callers get a value from 0 to 3.
int TFormDMSeek::kind() const {
  for (int i = 0; i < 4; ++i)
    if (Items[i]->isChecked()) return i;
  return 0;
}

void TFormDMSeek::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, such as a restore after minimising; the
  // table must not be opened again for them.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  try {
    OpenKVMS(xServerPath(), m_kvms, false);
    m_kvms.setOrderByName(QStringLiteral("KVMS00"));
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  QList<xGridColumn> cols;
  static const char* const columns[][2] = {{"KVMS00", "관리번호"}, {"KVMS06", "고객정보"}, {"KVDM05", "양력일자"},
                                           {"KVMS04", "기념내용"}, {"KVMS08", "참고사항"}, {"KVDM11", "휴대폰"}};
  for (const auto& c : columns) cols << xGridColumn{QString::fromLatin1(c[0]), QString::fromUtf8(c[1]), {}, 0};
  // If the open failed the grid gets no dataset, and Search() and Choose() return at once because
  // m_kvms is inactive.
  Grid->setDataSet(m_kvms.active() ? &m_kvms : nullptr, cols);
  Grid->loadLayout();
  const int item = xReadFound(QStringLiteral("DMMakeSeek"));
  // A stored number outside 0 to 3 selects the first item instead of indexing past the array.
  Items[item >= 0 && item < 4 ? item : 0]->setChecked(true);
  // The space is selected, so the first typed character replaces it.
  EditSeek->setText(QStringLiteral(" "));
  EditSeek->setFocus();
  EditSeek->selectAll();
  xReadPosition(this, QStringLiteral("DMSeek2"), 230, 180);
}

// Ends in one of three ways: a message from xDMSeek is shown and the text selected for another
// try, a nonzero recNo is chosen at once and closes the dialog, or the match count is shown and
// the grid takes the focus.
void TFormDMSeek::Search() {
  if (!m_kvms.active()) return;
  xWaitCursor wait;
  LabelResult->clear();
  int count = 0;
  uint32_t recNo = 0;
  QString message;
  try {
    message = xDMSeek(m_kvms, kind(), EditSeek->text(), count, recNo);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
    return;
  }
  Grid->refresh();
  if (!message.isEmpty()) {
    xMessage(message);
    EditSeek->setFocus();
    EditSeek->selectAll();
    return;
  }
  if (recNo) {
    m_kvms.table().goTo(recNo);
    Choose();
    return;
  }
  LabelResult->setText(QStringLiteral("해당자료가 ") + QString::number(count) + QStringLiteral("개 존재합니다."));
  Grid->setFocus();
}

void TFormDMSeek::Choose() {
  if (!m_kvms.active() || m_kvms.table().eof()) return;
  // The record number is read before the filter is cleared and before done() closes the table,
  // since it is all the caller gets.
  ChosenRecNo = m_kvms.table().recNo();
  xSetFilter(m_kvms, QString());
  done(QDialog::Accepted);
}

void TFormDMSeek::done(int r) {
  // Runs once per object. The layout is saved while the grid still has its columns, and the grid
  // is detached before the dataset it points to is closed.
  if (!m_closed) {
    m_closed = true;
    xWriteFound(QStringLiteral("DMMakeSeek"), kind());
    xWritePosition(this, QStringLiteral("DMSeek2"), y(), x());
    if (m_kvms.active()) Grid->saveLayout();
    Grid->setDataSet(nullptr, {});
    try {
      m_kvms.close();
    } catch (const std::exception&) {
    }
  }
  QDialog::done(r);
}

// Enter in the search box searches rather than choosing, so it must be consumed here before
// keyPressEvent sees it. Up and Down move the table first, then bring the grid to the same row and
// give it the focus.
bool TFormDMSeek::eventFilter(QObject* watched, QEvent* e) {
  if (watched == EditSeek && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      Search();
      return true;
    }
    if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
      xNavigate(m_kvms, k->key() == Qt::Key_Up ? 1 : 2);
      Grid->syncToTable();
      Grid->setFocus();
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void TFormDMSeek::keyPressEvent(QKeyEvent* e) {
  // Alt is required because plain digits are search text. Alt+3 clicks Items[2], so kind() becomes
  // 2.
  if (e->modifiers() & Qt::AltModifier && e->key() >= Qt::Key_1 && e->key() <= Qt::Key_4) {
    Items[e->key() - Qt::Key_1]->click();
    return;
  }
  switch (e->key()) {
    case Qt::Key_F8:
      EditSeek->setFocus();
      EditSeek->selectAll();
      return;
    case Qt::Key_F12:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Choose();
      return;
    case Qt::Key_Escape:
      done(QDialog::Rejected);
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

// ---- TFormDMSort -----------------------------------------------------------------

TFormDMSort::TFormDMSort(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormDMSort"));
  setWindowTitle(QStringLiteral(" 정렬순서"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  const char* items[7] = {"1.관리번호순", "2.기념일자순", "3.고객성명순", "4.기념내용순",
                          "5.참고사항순", "6.고객분류순", "7.양력일자순"};
  for (int i = 0; i < 7; ++i) {
    Items[i] = new QRadioButton(QString::fromUtf8(items[i]), this);
    top->addWidget(Items[i]);
    // Table orders count from 1 and the buttons from 0: the third button, index 2, sets order 3.
    // The list order must therefore match the table's tags.
    connect(Items[i], &QRadioButton::clicked, this, [this, i] {
      if (m_table && m_table->active()) m_table->setOrder(i + 1);
    });
  }
  auto* ok = xDialogButton(this, QStringLiteral("확인[Esc]"), QString(), "BitBtnOk");
  top->addWidget(ok);
  connect(ok, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

void TFormDMSort::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  const int tag = m_table && m_table->active() ? m_table->order() : 0;
  // An order outside 1 to 7, or no open table, leaves every button unchecked; setChecked() does
  // not set the order again.
  if (tag >= 1 && tag <= 7) Items[tag - 1]->setChecked(true);
  xReadPosition(this, QStringLiteral("DMSort"), 290, 360);
}

void TFormDMSort::done(int r) {
  xWritePosition(this, QStringLiteral("DMSort"), y(), x());
  QDialog::done(r);
}

void TFormDMSort::keyPressEvent(QKeyEvent* e) {
  const int k = e->key();
  // A digit both sorts and closes, while a mouse click sorts and leaves the dialog open.
  if (k >= Qt::Key_1 && k <= Qt::Key_7) {
    Items[k - Qt::Key_1]->click();
    done(QDialog::Accepted);
    return;
  }
  // Escape accepts too: the order has already been applied, so there is nothing to cancel.
  if (k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter) {
    done(QDialog::Accepted);
    return;
  }
  QDialog::keyPressEvent(e);
}

#include "moc_uDMSeek.cpp"
