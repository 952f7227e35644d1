/*
 * Builds the common frame of a screen that shows one record and turns raw Qt events into a few
 * virtual calls. makeFrame lays out the head row and hands back the body row, the derived screen
 * fills it through makeEdit and makeLabel, and finishUi comes last to hook up the keys. From then
 * on eventFilter finds the field of an event through m_edits or a label's property and calls
 * handleKey, fieldLeft, fieldEntered or labelClicked.
 */
#include "widgets/xRecordScreen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xFieldWidgets.h"

TxRecordScreen::TxRecordScreen(QWidget* owner, const char* name, const char* caption, const QString& editPrefix,
                               int widestEdit)
    : QWidget(owner, Qt::Window | Qt::Tool | Qt::WindowStaysOnTopHint),
      m_editPrefix(editPrefix),
      m_widestEdit(widestEdit) {
  setObjectName(QLatin1String(name));
  setWindowTitle(QString::fromUtf8(caption));
  setFont(xFormFont(12));
}

// The layout is set on the screen itself and a widget takes only one, so this runs once per
// screen.
QVBoxLayout* TxRecordScreen::makeFrame(const QString& numberField, QHBoxLayout*& body) {
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(6, 6, 6, 6);
  top->setSpacing(4);
  top->addLayout(makeHeadRow(numberField));
  body = new QHBoxLayout;
  top->addLayout(body, 1);
  return top;
}

// Only controls that already exist are found, so one made later gets no filter from here.
void TxRecordScreen::finishUi(int width, int height) {
  for (QWidget* w : findChildren<QWidget*>())
    if (w->focusPolicy() != Qt::NoFocus) w->installEventFilter(this);
  resize(width, height);
}

TxEdit* TxRecordScreen::makeEdit(const QString& field, int maxBytes, const QString& format) {
  TxEdit* e = xFieldEdit(this, m_editPrefix + field, maxBytes, format, this);
  xFitEditWidth(e, maxBytes, 6, m_widestEdit);
  m_edits.insert(field, e);
  return e;
}

std::vector<std::pair<QString, QString>> TxRecordScreen::fieldCaptions() const {
  std::vector<std::pair<QString, QString>> out;
  // QHash gives its keys in no fixed order, so they are sorted to make the result the same each
  // time.
  QStringList fields = m_labels.keys();
  fields.sort();
  for (const QString& f : fields) {
    QString caption = m_labels.value(f)->text();
    caption.remove(QLatin1Char('*')).remove(QLatin1Char(' '));
    out.emplace_back(f, caption);
  }
  return out;
}

QLabel* TxRecordScreen::makeLabel(const QString& field, const QString& text, bool clickable) {
  QLabel* l = xFieldLabel(this, QStringLiteral("Label") + field, text, clickable, this);
  if (clickable) l->setProperty("pickField", field);
  m_labels.insert(field, l);
  return l;
}

QHBoxLayout* TxRecordScreen::makeHeadRow(const QString& numberField) {
  m_numberField = numberField;
  auto* head = new QHBoxLayout;
  head->addWidget(new QLabel(QStringLiteral("관리번호"), this));
  TxEdit* number = makeEdit(numberField, 10);
  number->setImeMode(TxEdit::ImeMode::Alpha);
  head->addWidget(number);
  LabelSortCaption = new QLabel(QStringLiteral("정렬순서"), this);
  LabelSortName = new QLabel(this);
  LabelSortName->setObjectName(QStringLiteral("LabelSortName"));
  LabelSortName->setStyleSheet(QStringLiteral("color: blue"));
  LabelPosition = new QLabel(this);
  LabelPosition->setObjectName(QStringLiteral("LabelPosition"));
  head->addSpacing(12);
  head->addWidget(LabelSortCaption);
  head->addWidget(LabelSortName);
  head->addStretch();
  head->addWidget(LabelPosition);
  NavFirst = xDialogButton(this, QStringLiteral("|◀"), QStringLiteral("처음"), "NavFirst");
  NavPrior = xDialogButton(this, QStringLiteral("◀"), QStringLiteral("이전"), "NavPrior");
  NavNext = xDialogButton(this, QStringLiteral("▶"), QStringLiteral("다음"), "NavNext");
  NavLast = xDialogButton(this, QStringLiteral("▶|"), QStringLiteral("마지막"), "NavLast");
  NavRefresh = xDialogButton(this, QStringLiteral("↻"), QStringLiteral("새로고침"), "NavRefresh");
  int how = 0;
  for (QPushButton* b : {NavFirst, NavPrior, NavNext, NavLast, NavRefresh}) {
    b->setFixedWidth(34);
    head->addWidget(b);
    // The number is captured by value, so each button keeps its own: NavPrior holds 1 and NavLast
    // 3. The order of the list must therefore match the numbers move expects.
    connect(b, &QPushButton::clicked, this, [this, how] { move(how); });
    ++how;
  }
  return head;
}

// Gives an empty string for anything that isn't a registered edit, such as a button, so fieldLeft
// and fieldEntered must cope with an empty field.
QString TxRecordScreen::fieldOf(QObject* o) const {
  for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
    if (it.value() == o) return it.key();
  return QString();
}

bool TxRecordScreen::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress:
      // A true result stops the key before the control sees it. Otherwise the control gets it, and
      // if it ignores the key Qt passes it up to keyPressEvent, which offers it to handleKey again
      // with the screen as watched.
      if (handleKey(watched, static_cast<QKeyEvent*>(e))) return true;
      break;
    case QEvent::FocusOut:
      if (!browsing()) fieldLeft(fieldOf(watched));
      break;
    case QEvent::FocusIn:
      if (!browsing()) fieldEntered(fieldOf(watched));
      break;
    case QEvent::MouseButtonRelease:
      if (auto* l = qobject_cast<QLabel*>(watched); l && l->property("pickField").isValid())
        labelClicked(l->property("pickField").toString());
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, e);
}

void TxRecordScreen::keyPressEvent(QKeyEvent* e) {
  if (!handleKey(this, e)) QWidget::keyPressEvent(e);
}

void TxRecordScreen::addButtonRow(QVBoxLayout* top, std::initializer_list<RecordButton> buttons) {
  auto* row = new QHBoxLayout;
  for (const RecordButton& b : buttons) {
    *b.button = xDialogButton(this, QString::fromUtf8(b.caption), QString::fromUtf8(b.hint), b.name);
    row->addWidget(*b.button);
  }
  top->addLayout(row);
  // A button without a click handler is left unconnected, since calling an empty std::function
  // would throw.
  for (const RecordButton& b : buttons)
    if (b.click) connect(*b.button, &QPushButton::clicked, this, b.click);
}

namespace {
// Returns true for a disabled button too, so its key is used up and doesn't reach the focused
// edit.
bool pressEnabled(QPushButton* b) {
  if (b->isEnabled()) b->click();
  return true;
}
}  // namespace

bool TxRecordScreen::entryKey(const QKeyEvent* e, const std::function<void()>& memo, QPushButton* save,
                              QPushButton* cancel) {
  const int key = e->key();
  // M without Alt must fall through, or it couldn't be typed in an edit.
  if (key == Qt::Key_M && (e->modifiers() & Qt::AltModifier)) {
    memo();
    return true;
  }
  if (key == Qt::Key_F12) return pressEnabled(save);
  if (key == Qt::Key_Escape) return pressEnabled(cancel);
  return false;
}

bool TxRecordScreen::browseKey(const QKeyEvent* e, std::initializer_list<std::pair<int, QPushButton*>> keys) {
  for (const auto& [key, button] : keys)
    if (e->key() == key) return pressEnabled(button);
  return false;
}

#include "moc_xRecordScreen.cpp"
