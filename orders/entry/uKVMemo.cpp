/*
 * Edits a memo file in a plain-text window, with an empty line ready for new text and a switch
 * between two views. KVMemoRules makes the decisions without touching the window, and TFormKVMemo
 * applies them. setMemoInputs comes before the show; showEvent then checks the path, reads the
 * file, places the caret and applies the view. F12 leads to save and Esc to reject; closing either
 * way passes through done, which stores the switch and the window position.
 */
#include "entry/uKVMemo.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/xMemoFiles.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "text/xYesNo.h"

namespace {
const QString kKvMemoPosition = QStringLiteral("KVMemo");
constexpr int kAppPageWidth = 723;
}  // namespace

// ---- rules ----------------------------------------------------------------------------

KVMemoRules::Prepared KVMemoRules::Prepare(QStringList lines, bool topInsert) {
  Prepared p;
  if (topInsert) {
    if (!lines.isEmpty() && !lines.first().trimmed().isEmpty()) lines.prepend(QString());
    p.caretLine = 0;
  } else {
    if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines.append(QString());
    p.caretLine = lines.isEmpty() ? 0 : static_cast<int>(lines.size()) - 1;
  }
  p.lines = lines;
  return p;
}

KVMemoRules::View KVMemoRules::ViewOf(bool switchOn, int callerWidth, int callerFontSize) {
  View v;
  if (switchOn) {
    v.wrap = false;
    // fontSize stays 0 on this path, and applyView leaves the font alone for 0.
    v.width = kAppPageWidth;
    return v;
  }
  v.wrap = true;
  // A caller width of 400 gives 425; a width of 0 or less gives 0, and applyView then skips the
  // resize.
  v.width = callerWidth > 0 ? callerWidth + 25 : 0;
  v.fontSize = callerFontSize > 0 ? callerFontSize : 0;
  return v;
}

QString KVMemoRules::IniPath() { return xResolvePath(xLogFile(QStringLiteral("KVMemo.INI")), QString()); }

bool KVMemoRules::ReadSync() {
  xEnsureLogFolder();
  const QString path = IniPath();
  // The first run puts the default into a new file. The default passed to the read below still
  // covers a file that lacks the key.
  if (!QFileInfo::exists(path)) xIniWrite(path, QStringLiteral("SET"), QStringLiteral("SYNC"), QStringLiteral("Y"));
  return xYes(xIniRead(path, QStringLiteral("SET"), QStringLiteral("SYNC"), QStringLiteral("Y")));
}

bool KVMemoRules::WriteSync(bool on) {
  xEnsureLogFolder();
  return xIniWrite(IniPath(), QStringLiteral("SET"), QStringLiteral("SYNC"), xYN(on));
}

bool KVMemoRules::PathAllowed(const QString& path) {
  if (path.trimmed().isEmpty()) return false;
  return xIsSafeFileKey(QFileInfo(path).fileName());
}

// ---- window ---------------------------------------------------------------------------

TFormKVMemo::TFormKVMemo(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVMemo"));
  setWindowTitle(QStringLiteral(" 메 모 장"));
  setFont(xFormFont(13));
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setFont(xFormFont(14));
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->setTabChangesFocus(false);
  Memo->installEventFilter(this);
  m_designFontSize = Memo->font().pixelSize();
  CheckSync = new QCheckBox(QStringLiteral("앱페이지에서 보여지는 상태"), this);
  ButtonSave = new QPushButton(QStringLiteral("  자료저장[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral(" 저장취소[Esc]"), this);
  ButtonSave->setAutoDefault(false);
  ButtonCancel->setAutoDefault(false);
  CheckSync->setFocusPolicy(Qt::NoFocus);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(CheckSync);
  bottom->addStretch();
  bottom->addWidget(ButtonSave);
  bottom->addWidget(ButtonCancel);
  auto* top = new QVBoxLayout(this);
  top->addWidget(Memo);
  top->addLayout(bottom);
  resize(kAppPageWidth, 460);

  connect(ButtonSave, &QPushButton::clicked, this, [this] { save(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
  // clicked, unlike toggled, stays quiet on setChecked, so showEvent can set the box from the file
  // and call applyView itself once the text is in place.
  connect(CheckSync, &QCheckBox::clicked, this, [this] { applyView(); });
}

void TFormKVMemo::setMemoInputs(const QString& path, int callerWidth, int callerFontSize, bool topInsert) {
  MemoPath = path;
  CallerWidth = callerWidth;
  CallerFontSize = callerFontSize;
  TopInsert = topInsert;
}

void TFormKVMemo::applyView() {
  const KVMemoRules::View v = KVMemoRules::ViewOf(CheckSync->isChecked(), CallerWidth, CallerFontSize);
  Memo->setLineWrapMode(v.wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  if (v.width > 0) resize(v.width, height());
  if (v.fontSize > 0) {
    QFont f = Memo->font();
    f.setPixelSize(v.fontSize);
    Memo->setFont(f);
  }
}

void TFormKVMemo::showEvent(QShowEvent* e) {
  xApplyFormColor(this);
  setAutoFillBackground(true);
  CheckSync->setChecked(KVMemoRules::ReadSync());
  m_refused = !KVMemoRules::PathAllowed(MemoPath);
  if (m_refused) {
    Memo->clear();
    Memo->setReadOnly(true);
    ButtonSave->setEnabled(false);
    xMessage(QStringLiteral("메모파일의 이름으로 쓸 수 없는 번호입니다.\r메모를 읽거나 저장하지 않습니다."));
  } else {
    bool exists = false, clean = true;
    const QStringList lines = xReadMemoLines(MemoPath, &exists, &clean);
    // The warning does not stop the load: the lines that were read are still shown.
    if (exists && !clean)
      xMessage(QStringLiteral("메모파일에 읽을 수 없는 문자가 있습니다.\r") + QDir::toNativeSeparators(MemoPath));
    const KVMemoRules::Prepared p = KVMemoRules::Prepare(lines, TopInsert);
    Memo->setPlainText(p.lines.join(QLatin1Char('\n')));
    QTextCursor c(Memo->document()->findBlockByNumber(p.caretLine));
    c.movePosition(QTextCursor::StartOfBlock);
    Memo->setTextCursor(c);
  }
  Memo->setFocus();
  applyView();
  xReadPosition(this, kKvMemoPosition, 260, 300);
  QDialog::showEvent(e);
}

// The editor holds the focus while the user types, so its F12 and Esc are caught here before it
// handles them. keyPressEvent covers the same keys when they reach the dialog instead.
bool TFormKVMemo::eventFilter(QObject* o, QEvent* e) {
  if (o == Memo && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_F12) {
      ButtonSave->click();
      return true;
    }
    if (k->key() == Qt::Key_Escape) {
      ButtonCancel->click();
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

void TFormKVMemo::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    ButtonSave->click();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    ButtonCancel->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TFormKVMemo::save() {
  // Repeats the refusal made in showEvent, so a refused path is not written whichever way save is
  // reached.
  if (m_refused || !ButtonSave->isEnabled()) return;
  // An emptied memo writes nothing: the old file stays. Text CP949 cannot
  // hold is refused with a message and the window stays open.
  if (Memo->toPlainText().isEmpty()) {
    accept();
    return;
  }
  if (!xSaveMemo(Memo, MemoPath)) return;
  accept();
}

// accept and reject both arrive here, so the view switch and the position are remembered even when
// the text is cancelled.
void TFormKVMemo::done(int r) {
  KVMemoRules::WriteSync(CheckSync->isChecked());
  xWritePosition(this, kKvMemoPosition, y(), x());
  QDialog::done(r);
}

#include "moc_uKVMemo.cpp"
