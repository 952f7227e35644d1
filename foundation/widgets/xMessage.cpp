/*
 * Shows messages and questions in boxes sized from their text, and turns exceptions into Korean
 * sentences for them. A caller's text goes through the message seam, whose default handler comes
 * back to the run functions here; these trace the text, set it on a box and run it modally. Errors
 * thrown in event handlers are caught around each delivery in the application object, worded with
 * the table's name and the field captions in force, logged, and shown the same way. The caption
 * scopes are shared by the whole program and must end in the reverse order of their start.
 */
#include "widgets/xMessage.h"

#include <QApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

#include <algorithm>

#include "platform/xbase/Record.h"
#include "widgets/xActivation.h"
#include "widgets/xDialogOwner.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessageSeam.h"
#include "settings/xSettings.h"
#include "text/xText.h"

// Red is the lowest byte: 8454143 is 0x80FFFF, which gives red 255, green 255, blue 128.
QColor xQColor(unsigned int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The alpha of the colour is dropped, so a translucent colour comes back opaque from xQColor.
unsigned int xWinColor(const QColor& color) {
  return static_cast<unsigned int>(color.red()) | (static_cast<unsigned int>(color.green()) << 8) |
         (static_cast<unsigned int>(color.blue()) << 16);
}

namespace {

constexpr unsigned int kMessageColor = 8454143;  // light yellow
constexpr int kPanelHeight = 42;

// round(v / 2) with halves going to the even neighbour.
int halfToEven(int v) {
  // For v = 5, h = 2 is even and stays 2; for v = 7, h = 3 is odd and becomes 4. Meant for v >= 0,
  // as the division cuts towards zero.
  const int h = v / 2;
  if (v % 2 == 0) return h;
  return (h % 2 == 0) ? h : h + 1;
}

QString displayText(const QString& text) {
  // Two line breaks push the text down from the top edge; xMessageBoxSize measures the text
  // without them. CR LF is replaced before the single CR, or each pair would end up as two line
  // breaks.
  QString shown = QStringLiteral("\r\r") + text;
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

void styleBox(QDialog* d) {
  d->setWindowTitle(QStringLiteral(" 확인"));
  d->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                    Qt::WindowCloseButtonHint);
  d->setModal(true);
  d->setAutoFillBackground(true);
  QPalette p = d->palette();
  p.setColor(QPalette::Window, xQColor(kMessageColor));
  d->setPalette(p);
  d->setFont(xFormFont());
}

void placeBox(QDialog* d, QLabel* label, int strip, const xMessageBoxGeometry& g) {
  // The label gets all the room right of the strip and above the button panel. The size is fixed,
  // so the user cannot pull the box out of this layout.
  d->setFixedSize(g.width, g.height);
  label->setGeometry(strip, 0, g.width - strip, g.height - kPanelHeight);
  // The available geometry leaves out the task bar, so the box is centred in the part of the
  // screen that windows can use.
  if (QScreen* s = d->screen() ? d->screen() : QGuiApplication::primaryScreen()) {
    const QRect r = s->availableGeometry();
    d->move(r.center() - QPoint(g.width / 2, g.height / 2));
  }
}

QLabel* makeLabel(QDialog* d) {
  auto* l = new QLabel(d);
  l->setObjectName(QStringLiteral("LabelMessage"));
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Plain text keeps Qt from reading a message with "<" or "&" in it as markup.
  l->setTextFormat(Qt::PlainText);
  l->setFont(xFormFont());
  return l;
}

}  // namespace

xMessageBoxGeometry xMessageBoxSize(const QString& text, bool yesNo) {
  xMessageBoxGeometry g;
  // For "AB\rABCD" there are 2 lines and 4 bytes in the longest, so w = 20 and the height is 144.
  // The information box is 310 wide with OK at 10 + 90 = 100; the yes/no box is 360 wide with its
  // buttons at 42 and 170. An empty text still counts as one line, height 132. A lone "\n" does
  // not count as a line here, though the label breaks at it, so callers must separate lines with
  // "\r".
  const QStringList pieces = text.split(QLatin1Char('\r'));
  g.lines = static_cast<int>(pieces.size());
  for (const QString& piece : pieces) g.longestBytes = std::max(g.longestBytes, xStrLength(piece));
  const int w = g.longestBytes * 5;
  g.height = g.lines * 12 + 120;
  g.width = w + (yesNo ? 340 : 290);
  g.okLeft = halfToEven(w) + 90;
  g.yesLeft = halfToEven(w) + 32;
  g.noLeft = g.yesLeft + 128;
  return g;
}

// ---- information box ---------------------------------------------------------

TFormKVMessage::TFormKVMessage(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVMessage"));
  styleBox(this);
  LabelMessage = makeLabel(this);
  AdvSmoothButtonOK = new QPushButton(QStringLiteral("     확인[Esc]"), this);
  AdvSmoothButtonOK->setObjectName(QStringLiteral("AdvSmoothButtonOK"));
  AdvSmoothButtonOK->setFixedSize(139, 24);
  AdvSmoothButtonOK->setDefault(true);
  connect(AdvSmoothButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  // Only a first size; showEvent fixes the real one from the text.
  resize(302, 125);
}

// The layout waits for the show because MessageText is set after construction. A text changed
// while the box is visible is not picked up until the next show.
void TFormKVMessage::showEvent(QShowEvent* e) {
  const xMessageBoxGeometry g = xMessageBoxSize(MessageText, false);
  LabelMessage->setText(displayText(MessageText));
  placeBox(this, LabelMessage, 45, g);
  // Centres the button, 24 high, in the panel of 42: 9 pixels below the panel's top.
  AdvSmoothButtonOK->move(g.okLeft, g.height - kPanelHeight + (kPanelHeight - 24) / 2);
  QDialog::showEvent(e);
}

void TFormKVMessage::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    // QDialog would reject on Esc; clicking the button makes Esc end the box as accepted, the same
    // as OK.
    AdvSmoothButtonOK->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

// ---- yes/no box --------------------------------------------------------------

TFormKVMessageYN::TFormKVMessageYN(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVMessageYN"));
  styleBox(this);
  LabelMessage = makeLabel(this);
  AdvSmoothButtonYes = new QPushButton(QStringLiteral("    예 ( &Y )"), this);
  AdvSmoothButtonYes->setObjectName(QStringLiteral("AdvSmoothButtonYes"));
  AdvSmoothButtonNo = new QPushButton(QStringLiteral("   아니오( &N )"), this);
  AdvSmoothButtonNo->setObjectName(QStringLiteral("AdvSmoothButtonNo"));
  for (QPushButton* b : {AdvSmoothButtonYes, AdvSmoothButtonNo}) b->setFixedSize(120, 27);
  AdvSmoothButtonYes->setDefault(true);
  connect(AdvSmoothButtonYes, &QPushButton::clicked, this, &QDialog::accept);
  // Esc and the close box also reach reject in QDialog, so every way out but the yes button
  // answers no.
  connect(AdvSmoothButtonNo, &QPushButton::clicked, this, &QDialog::reject);
  resize(350, 120);
}

void TFormKVMessageYN::showEvent(QShowEvent* e) {
  const xMessageBoxGeometry g = xMessageBoxSize(MessageText, true);
  LabelMessage->setText(displayText(MessageText));
  placeBox(this, LabelMessage, 60, g);
  // The spare 42 - 27 = 15 pixels are halved as integers, so the buttons stand 7 below the panel's
  // top.
  const int top = g.height - kPanelHeight + (kPanelHeight - 27) / 2;
  AdvSmoothButtonYes->move(g.yesLeft, top);
  AdvSmoothButtonNo->move(g.noLeft, top);
  QDialog::showEvent(e);
}

void TFormKVMessageYN::keyPressEvent(QKeyEvent* e) {
  // Y / N alone, with Shift, or with Alt (the buttons' "&Y" / "&N")
  if (!(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
    // Clicking the button rather than calling accept keeps one path for mouse and keys. With Ctrl
    // or Meta held, the key falls through to QDialog.
    if (e->key() == Qt::Key_Y) {
      AdvSmoothButtonYes->click();
      return;
    }
    if (e->key() == Qt::Key_N) {
      AdvSmoothButtonNo->click();
      return;
    }
  }
  QDialog::keyPressEvent(e);
}

// ---- the routines --------------------------------------------------------------

namespace {

// ORDERDESK_MESSAGE_TRACE names a file that gets every text a message box
// shows, one line each (a line break inside as "\r"): a walk on a real
// desktop reads what the clerk was told there.
void traceMessage(const QString& text) {
  // Read once, at the first message; a later change of the variable has no effect in this run.
  static const QString path = qEnvironmentVariable("ORDERDESK_MESSAGE_TRACE");
  if (path.isEmpty()) return;
  QFile f(path);
  // A trace file that cannot be opened is passed over silently, so tracing never keeps a message
  // from the user.
  if (!f.open(QIODevice::Append)) return;
  QString line = text;
  line.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
  f.write(line.toUtf8() + '\n');
}

}  // namespace

void xRunMessageBox(const QString& text) {
  traceMessage(text);
  TFormKVMessage box(xDialogOwner());
  // Must be set before exec, whose show event measures and lays out this text. exec then runs its
  // own event loop until the box closes.
  box.MessageText = text;
  box.exec();
}

bool xRunMessageBoxYN(const QString& text) {
  traceMessage(text);
  TFormKVMessageYN box(xDialogOwner());
  box.MessageText = text;
  return box.exec() == QDialog::Accepted;
}

bool xMessage(const QString& text) {
  QString shown = text;
  // Done before the seam, so an installed handler receives the changed text too. xMessageYN passes
  // its question on unchanged.
  shown.replace(QLatin1Char('\\'), QLatin1Char('/'));
  xShowMessage(shown);
  return true;
}

bool xMessageYN(const QString& text) { return xShowMessageYN(text); }

// The part in brackets with the support site is left out when no address is set, and the sentence
// still reads on.
QString xDbfErrorText() {
  return QStringLiteral("데이타베이스파일의 조작에 문제가 발생하였습니다.\r\r") +
         QStringLiteral("임의의 자료가 강제로 삭제되었거나 다른 원인으로 인하여 찾지를 못합니다.\r") +
         QStringLiteral("현재 작업중이던 내용을 기록하시어 고객지원팀") +
         (xSupportSiteAddress().isEmpty()
              ? QString()
              : QStringLiteral(" 홈페이지(") + xSupportSiteAddress() + QStringLiteral(")")) +
         QStringLiteral("에\r") + QStringLiteral("문의하십시오\r\r") +
         QStringLiteral("프로그램이 설치되어있는 폴더자체를 압축하여 홈페이지-수리센터로\r") +
         QStringLiteral("보내주시면 신속한 문제해결이 가능합니다.\r\r");
}

bool xDbfErrorMessage(bool ask) {
  QString text = xDbfErrorText();
  if (!ask) {
    xMessage(text);
    return true;
  }
  text += QStringLiteral("문제발생을 무시하고 계속작업을 하시겠습니까 ?");
  return !xMessageYN(text);
}

namespace {

// The captions in force, innermost scope last.
QList<QList<std::pair<QString, QString>>>& captionScopes() {
  // Created at first use, so a scope opened during static initialisation finds it ready. No lock
  // guards the list: open scopes and look up captions on one thread.
  static QList<QList<std::pair<QString, QString>>> scopes;
  return scopes;
}

}  // namespace

xFieldCaptionScope::xFieldCaptionScope(const QList<std::pair<QString, QString>>& captions) {
  captionScopes().append(captions);
}

// Removes the last list, whichever scope added it. Scopes held as local variables end in the right
// order by themselves; one kept on the heap could take away another's captions.
xFieldCaptionScope::~xFieldCaptionScope() { captionScopes().removeLast(); }

QString xFieldCaption(const QString& field) {
  const auto& scopes = captionScopes();
  // A field the innermost scope does not name is looked for in the scopes around it, so a nested
  // scope needs to list only what it changes. Within one scope the first matching pair wins.
  for (qsizetype i = scopes.size() - 1; i >= 0; --i)
    for (const auto& [name, caption] : scopes[i])
      if (name.compare(field, Qt::CaseInsensitive) == 0) return caption;
  return QString();
}

QString xTableKoreanName(const QString& path) {
  static const QHash<QString, QString> byName = {
      {"DQM", "고객"},
      {"DQG", "상품"},
      {"DQH", "매출"},
      {"DQS", "배달사원"},
      {"DQA", "기념일"},
      {"DQP", "보고서 작업"},
      {"KVMS", "기념일"},
      {"KVEVENT", "변경기록"},
      {"KVCIDT", "발신자 기록"},
      {"KVCID", "발신자 기록"},
      {"KVC", "거래처"},
      {"KVM", "거래처 직원"},
      {"EJDOC", "사업자 정보"},
      {"KVDOC", "첨부문서"},
      {"KVCOM", "거래처 상세"},
      {"KVCMEM", "거래처 직원"},
      {"KVREL", "관련인"},
      {"KVLST", "거래원장"},
      {"KVMODEL", "제품일련번호"},
      {"KVFRONT", "상담일지"},
      {"KVTAX", "세금계산서"},
      {"KVTAXB", "세금계산서 품목"},
      {"KVECASH", "현금영수증"},
      {"KVGJ", "견적서"},
      {"KVGJS", "견적서 품목"},
      {"KVSMS", "문자"},
      {"KVMAIL", "메일"},
      {"KVSONG", "택배송장"},
      {"KVSONGCJ", "택배 도착지코드"},
      {"KVSONGHD", "택배 도착지코드"},
      {"KVSONGLG", "택배 도착지코드"},
      {"KVBANK", "예금출납부"},
      {"KVG", "예금계좌"},
      {"KVLENT", "대출출납부"},
      {"KVL", "대출"},
      {"KVCARD", "카드출납부"},
      {"KVD", "카드"},
      {"KVBACK", "백업기록"},
      {"KVSYNC", "앱 전송대기"},
      {"KVSYME", "앱 메모수신"},
      {"KVPASS21", "사용자"},
      {"KVWITH", "선택목록"},
      {"POSTCODE", "지번 우편번호"},
      {"ZIPCODE", "도로명 우편번호"},
  };
  // Name and folder are compared in capitals, so dqm.dbf and DQM.DBF give the same name.
  const QFileInfo info(path);
  const QString name = info.completeBaseName().toUpper();
  const QString folder = info.dir().dirName().toUpper();
  const auto it = byName.find(name);
  if (it != byName.end()) return *it;
  // Tables whose file names vary are known by folder and prefix, tried only after the exact names.
  // COIN/DB202612.DBF has the base name DB202612, which is not in the list, but its folder and
  // "DB" match here.
  if (folder == QLatin1String("COIN") && name.startsWith(QLatin1String("DB"))) return QStringLiteral("금전출납부");
  if (folder == QLatin1String("DATA") && name.startsWith(QLatin1Char('P'))) return QStringLiteral("일일주문");
  if (folder == QLatin1String("TIME") && name.startsWith(QLatin1String("KV"))) return QStringLiteral("일정표");
  if (folder == QLatin1String("ZIPCODE") && name.startsWith(QLatin1String("ZIP")))
    return QStringLiteral("도로명 주소대조");
  return QString();
}

namespace {

// "고객(DQM.DBF)", or the file alone for a table without a Korean name.
QString tableNamed(const QString& path) {
  const QString file = QFileInfo(path).fileName();
  const QString korean = xTableKoreanName(path);
  return korean.isEmpty() ? file : korean + QLatin1Char('(') + file + QLatin1Char(')');
}

// The disk (or the user's quota) full: `table` names the table, with a
// blank after it, or is empty.
QString diskFullText(const QString& table) {
  return QStringLiteral("디스크에 빈 공간이 없어 %1자료를 저장하지 못하였습니다.\r빈 공간을 만든 뒤 다시 하십시오.")
      .arg(table);
}

// A file that could not be read or written: `table` as diskFullText's.
QString ioFailureText(const QString& table) {
  return QStringLiteral(
             "%1파일을 읽거나 쓰지 못하였습니다.\r데이터 폴더에 연결되어 있는지, 쓸 수 있는 권한이 있는지 "
             "확인한 뒤 다시 하십시오.")
      .arg(table);
}

// Any other failure (the engine's or the system's, in English): what it
// means for the clerk, naming the table when the text names one of its
// files.
QString otherFailureText(const QString& own) {
  // A file name is a run without blanks, brackets, colons or quotes that ends in one of the
  // extensions; the lookahead refuses a longer extension such as ".dbfx". From "Cannot open
  // C:/d/DQM.DBF: ..." it takes "/d/DQM.DBF". Losing the drive does no harm, since tableNamed uses
  // only the file name and its folder.
  static const QRegularExpression fileInText(QStringLiteral("([^\\s\\[\\]:']+\\.(dbf|nsx|smt|nsw|nsj))(?![A-Za-z0-9])"),
                                             QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = fileInText.match(own);
  const QString table = m.hasMatch() ? tableNamed(m.captured(1)) + QLatin1Char(' ') : QString();
  // Tested before the prefixes below: a text that starts with "Cannot write" and carries the
  // system's "No space left on device" must be told as a full disk, not as a connection or
  // permission problem.
  if (own.contains(QLatin1String("No space left on device")) || own.contains(QLatin1String("Disk quota exceeded")))
    return diskFullText(table);
  if (own.startsWith(QLatin1String("Invalid password")))
    return QStringLiteral("%1파일의 암호가 맞지 않아 열 수 없습니다.").arg(table);
  for (const char* io : {"Cannot read", "Cannot write", "Cannot open", "Cannot create", "Cannot flush", "Cannot empty",
                         "Cannot lock", "Lock error on", "Cannot mend", "Cannot keep"})
    if (own.startsWith(QLatin1String(io))) return ioFailureText(table);
  return QStringLiteral(
             "%1자료를 처리하는 중에 프로그램 오류가 발생하여 작업을 마치지 못하였습니다.\r"
             "자세한 내용은 LOG 폴더의 ENGINE.LOG 파일에 기록하였습니다.")
      .arg(table);
}

}  // namespace

QString xEngineErrorText(const std::exception& error) {
  const QString own = QString::fromUtf8(error.what());
  // Null for an exception that is not the engine's; it is then worded from its text alone, like
  // the engine's kind Other.
  const auto* engine = dynamic_cast<const xbase::Error*>(&error);
  QString text;
  if (!engine || engine->kind() == xbase::ErrorKind::Other) {
    // A text of our own in Korean is shown as it stands: Korean outside
    // the paths it names.
    const QStringList words = own.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Looks for a Hangul syllable (U+AC00 to U+D7A3) in words without a slash. An English text
    // such as "Cannot open /자료/DQM.DBF" has Hangul only in its path, so it is still translated and
    // logged.
    if (std::any_of(words.begin(), words.end(), [](const QString& w) {
          return !w.contains(QLatin1Char('/')) && !w.contains(QLatin1Char('\\')) &&
                 std::any_of(w.begin(), w.end(),
                             [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
        }))
      return own;
    text = otherFailureText(own);
    // Only the first line of the Korean text goes in, so that the entry's Korean part stays on one
    // line beside the original words.
    xAppendLogLine(QStringLiteral("ENGINE.LOG"), text.section(QLatin1Char('\r'), 0, 0) + QStringLiteral(" / ") + own);
    return text;
  }
  // The engine keeps the path as bytes in the encoding of file names, so it is decoded as such and
  // not as UTF-8.
  const QString path = QFile::decodeName(QByteArray::fromStdString(engine->file()));
  const QString table = tableNamed(path);
  switch (engine->kind()) {
    case xbase::ErrorKind::FieldValue: {
      const QString field = QString::fromStdString(engine->field());
      const QString caption = xFieldCaption(field);
      const QString named = caption.isEmpty() ? field : caption;
      // One error kind covers two causes; the beginning of the engine's text tells a number too
      // wide from a text that is no number. Rewording it in the engine would change the message
      // chosen here.
      text = own.startsWith(QLatin1String("Numeric overflow"))
                 ? QStringLiteral("%1 자료의 '%2' 칸에 넣기에는 숫자가 너무 커서 저장하지 못하였습니다.")
                 : QStringLiteral("%1 자료의 '%2' 칸에는 숫자만 넣을 수 있어 저장하지 못하였습니다.");
      // Both places are filled in one call, so a "%1" or "%2" inside a table or field name is not
      // replaced in turn.
      text = text.arg(table, named);
      break;
    }
    case xbase::ErrorKind::TableDamaged:
      text = QStringLiteral(
                 "%1 파일이 손상되어 사용할 수 없습니다.\r파일은 바뀌지 않고 그대로 있습니다. 복구한 뒤 다시 하십시오.")
                 .arg(table);
      break;
    case xbase::ErrorKind::MemoDamaged:
      text = QStringLiteral("%1 메모 파일이 손상되어 메모를 읽거나 쓸 수 없습니다.").arg(table);
      break;
    case xbase::ErrorKind::IndexDamaged:
      text = QStringLiteral(
                 "%1 인덱스 파일이 손상되었습니다.\r모든 사용자가 이 자료를 닫은 뒤 다시 열면 새로 만들어집니다.")
                 .arg(table);
      break;
    case xbase::ErrorKind::InUse:
      text = QStringLiteral("%1 파일을 다른 사용자가 사용하고 있어 지금은 열 수 없습니다.").arg(table);
      break;
    case xbase::ErrorKind::LockTimeout:
      text = QStringLiteral("%1 자료를 다른 사용자가 사용하고 있습니다.\r잠시 후 다시 하십시오.").arg(table);
      break;
    case xbase::ErrorKind::DiskFull:
      text = diskFullText(table + QLatin1Char(' '));
      break;
    case xbase::ErrorKind::Io:
      text = ioFailureText(table + QLatin1Char(' '));
      break;
    // Already answered above; listed so that the switch names this kind as well.
    case xbase::ErrorKind::Other:
      break;
  }
  // The engine's own words are for support, in the log.
  xAppendLogLine(QStringLiteral("ENGINE.LOG"), text.section(QLatin1Char('\r'), 0, 0) + QStringLiteral(" / ") + own);
  return text;
}

bool xEngineErrorMessage(const std::exception& error) { return xMessage(xEngineErrorText(error)); }

bool xDeliverGuarded(const std::function<bool()>& deliver) {
  try {
    // An exception must not travel on through Qt's event loop, which does not support it. The
    // message is shown from inside the handler, so this call returns only after the user has
    // closed the box, when the default handler is in use.
    return deliver();
  } catch (const std::exception& e) {
    xEngineErrorMessage(e);
  } catch (...) {
    xMessage(QStringLiteral("알 수 없는 오류가 발생하였습니다."));
  }
  return false;
}

bool TxApplication::notify(QObject* receiver, QEvent* event) {
  // The programs' windows take the keys when they open and give them back
  // when they close (widgets/xActivation.h); installed with the first event,
  // before any window is shown.
  static bool guarded = false;
  if (!guarded) {
    guarded = true;  // first: installing sends events of its own
    xInstallActivationGuard(this);
  }
  // Deliveries nest, for instance while a modal box runs its own loop. Each has its own guard, so
  // an error stops at the innermost delivery and the outer ones go on.
  return xDeliverGuarded([&] { return QApplication::notify(receiver, event); });
}

#include "moc_xMessage.cpp"
