/*
 * Builds the settings dialog in code and moves its values between the controls and two INI files.
 * The constructor only creates and wires widgets; each show runs LoadSettings(), so edits live in
 * the controls until SaveSettings() writes them, and the dialog is accepted only if that succeeds.
 * The one value kept outside the controls is m_sample, the chosen colour, which changes through
 * setSampleColor() so that the visible sample follows it. Buttons and keys share the same slots,
 * and the results of the file and colour pickers go through the TakeChosen methods, which work
 * without a picker on screen. The second dialog is a read-only table of palette colours.
 */
#include "shell/uKVServer.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "text/xCodePage.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "shell/xHandOff.h"
#include "settings/xIniFile.h"
#include "widgets/xMessage.h"
#include "widgets/xHelpButton.h"
#include "settings/xSettings.h"
#include "text/xText.h"

namespace {

QString userIni() { return xLogFile(QStringLiteral("KVUSER.INI")); }
QString colorIni() { return xLogFile(QStringLiteral("KVCOLOR.INI")); }

// The counterpart of the "1" comparisons in LoadSettings(); both sides must agree on these two
// strings.
QString flag(const QCheckBox* b) { return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }

// A child widget does not paint its palette's Window colour by itself, so automatic filling has to
// be switched on for the colour to show.
void paintBackground(QWidget* w, unsigned int winColor) {
  w->setAutoFillBackground(true);
  QPalette p = w->palette();
  p.setColor(QPalette::Window, xQColor(winColor));
  w->setPalette(p);
}

// A style sheet replaces the native look, so a push button shows the flat colour too. Windows
// colour values hold red in the low byte, while name() gives "#rrggbb": 255 becomes "#ff0000".
void paintSwatch(QWidget* w, unsigned int winColor) {
  w->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #808080;").arg(xQColor(winColor).name()));
}

// Tabs are numbered in the order of these calls. showEvent() and the tests select pages by that
// number, so inserting a page before another shifts them.
QWidget* page(QTabWidget* tabs, const QString& title) {
  auto* p = new QWidget(tabs);
  tabs->addTab(p, title);
  return p;
}

// Plain text format stops QLabel from reading markup into a text that happens to contain it.
QLabel* line(QWidget* parent, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  return l;
}

}  // namespace

// Before C++17 a static constexpr array that is indexed at run time also needs this definition
// outside the class, or linking fails.
constexpr unsigned int TFormKVServer::kTileColors[3];

// No settings are read here. A caller that uses the dialog without showing it has to call
// LoadSettings() before it relies on the controls.
TFormKVServer::TFormKVServer(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVServer"));
  setWindowTitle(QStringLiteral(" 서버지정"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setModal(true);
  setFixedSize(648, 424);
  setFont(xFormFont());

  auto* v = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl1"));
  v->addWidget(PageControl, 1);

  // 1. 기본설정
  {
    QWidget* p = page(PageControl, QStringLiteral(" 1.기본설정   "));
    auto* g = new QVBoxLayout(p);
    CheckBoxHomePage = new QCheckBox(
        QStringLiteral("1. 사용자 홈페이지의 고객정보와 연동합니다. ( 일반사용자는 지원되지 않는 내용입니다 )"), p);
    // The user cannot change this box, but it is still loaded and saved, so a stored "1" survives
    // a save.
    CheckBoxHomePage->setEnabled(false);
    CheckBoxAutoSave = new QCheckBox(QStringLiteral("2. 실시간 자동저장 기능을 사용합니다. 처리속도가 떨어지는 "
                                                    "반면 정전시에도 자료손실이 없습니다 "),
                                     p);
    CheckBoxDispFull = new QCheckBox(QStringLiteral("3. 전체화면(Full Screen)으로 시작합니다. 비선택시 화면상단에 "
                                                    "메뉴바(MenuBar)만 보입니다."),
                                     p);
    // The box and the name field beside it are independent: the name stays editable and is saved
    // whether or not the box is checked.
    CheckBoxAppMode = new QCheckBox(QStringLiteral("4. 프로그램의 제목을 다음과 같이 변경합니다."), p);
    CheckBoxAppMode->setToolTip(QStringLiteral("프로그램을 종료 후 다시 시작해야 변경된 값이 반영됩니다."));
    xEditAppName = new TxEdit(p);
    CheckBoxDateShow = new QCheckBox(QStringLiteral("5. 프로그램의 제목표시줄에 금일날짜를 표시합니다"), p);
    g->addWidget(CheckBoxHomePage);
    g->addWidget(CheckBoxAutoSave);
    g->addWidget(CheckBoxDispFull);
    auto* h = new QHBoxLayout;
    h->addWidget(CheckBoxAppMode);
    h->addWidget(xEditAppName, 1);
    g->addLayout(h);
    g->addWidget(CheckBoxDateShow);
    g->addStretch(1);
  }
  // 2. 서버경로지정
  {
    QWidget* p = page(PageControl, QStringLiteral(" 2.서버경로지정   "));
    auto* g = new QVBoxLayout(p);
    auto* h = new QHBoxLayout;
    h->addWidget(line(p, QStringLiteral("경로명")));
    xEditServerName = new TxEdit(p);
    xEditServerName->setImeMode(TxEdit::ImeMode::Alpha);
    h->addWidget(xEditServerName, 1);
    g->addLayout(h);
    auto* hb = new QHBoxLayout;
    ButtonHere = new QPushButton(QStringLiteral("현재위치로 지정"), p);
    ButtonBrowse = new QPushButton(QStringLiteral("네트워크 검색"), p);
    hb->addStretch(1);
    hb->addWidget(ButtonHere);
    hb->addWidget(ButtonBrowse);
    g->addLayout(hb);
    for (const char* t :
         {"개인용버전을 사용하는 경우 [ 현재위치로 지정 ]을 누르면 자동으로 지정됩니다.",
          "네트웍버전을 사용하는 경우 서버자리에서는 [ 현재위치로 지정 ]을 누르면 자동으로 지정됩니다.",
          "네트웍버전을 사용하는 경우 클라이언트에서는 [ 네트워크 검색 ]을 눌러 서버를 검색하여",
          "경로를 //컴퓨터이름/공유폴더명 (또는 컴퓨터이름 대신 서버의 네트워크 주소) 형식으로 지정합니다.",
          "웹버전(NAS)을 사용하는 경우 웹하드경로를 지정하면 됩니다. 이 기능은 외부의 다른 사무실에서",
          "프로그램을 공유하여 사용하는 서비스입니다. "})
      g->addWidget(line(p, QString::fromUtf8(t)));
    g->addStretch(1);
  }
  // 3. 화면색상지정
  {
    QWidget* p = page(PageControl, QStringLiteral(" 3.화면색상지정   "));
    auto* g = new QGridLayout(p);
    RadioButtonC1 =
        new QRadioButton(QStringLiteral("1. 색상기능을 사용하지 않습니다. (  회색바탕에 검정글씨로 나타납니다  )"), p);
    RadioButtonC2 = new QRadioButton(QStringLiteral("2. 화면의 색상을 자동으로 변경해주는 기능을 사용합니다."), p);
    RadioButtonC3 = new QRadioButton(QStringLiteral("3. 오른쪽에 보이는 것과 같은 색상을 사용합니다."), p);
    g->addWidget(RadioButtonC1, 0, 0);
    g->addWidget(RadioButtonC2, 1, 0);
    g->addWidget(RadioButtonC3, 2, 0);
    EditColor = new QLineEdit(p);
    EditColor->setObjectName(QStringLiteral("EditColor"));
    EditColor->setReadOnly(true);
    // Without focus the sample works as a plain colour patch and is skipped by the Tab key.
    EditColor->setFocusPolicy(Qt::NoFocus);
    EditColor->setFixedSize(120, 40);
    // The sample spans rows 0 and 1 of the second column, which leaves row 2 for the tiles.
    g->addWidget(EditColor, 0, 1, 2, 1);
    auto* tiles = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
      Tiles[i] = new QPushButton(p);
      Tiles[i]->setObjectName(QStringLiteral("Tile%1").arg(i + 1));
      Tiles[i]->setFixedSize(36, 20);
      paintSwatch(Tiles[i], kTileColors[i]);
      // The lambda needs its own copy of the colour, since the loop variable is gone by the time a
      // tile is clicked.
      const unsigned int c = kTileColors[i];
      // A tile sets the colour and leaves the mode alone, unlike TakeChosenColor(), which also
      // checks mode 3.
      connect(Tiles[i], &QPushButton::clicked, this, [this, c] { setSampleColor(c); });
      tiles->addWidget(Tiles[i]);
    }
    g->addLayout(tiles, 2, 1);
    ButtonColor = new QPushButton(QStringLiteral("색상변경"), p);
    ButtonTable = new QPushButton(QStringLiteral("사용중인 색상들 보기"), p);
    g->addWidget(ButtonColor, 3, 1);
    g->addWidget(ButtonTable, 4, 1);
    g->setRowStretch(5, 1);
  }
  // 4. 웹서버백업
  {
    QWidget* p = page(PageControl, QStringLiteral(" 4.웹서버백업 "));
    auto* g = new QVBoxLayout(p);
    g->addWidget(
        line(p, QStringLiteral("\"웹서버백업\" 서비스는 PC에 저장된 고객자료를 웹서버에 보관하는 기능입니다.")));
    g->addWidget(line(p, QStringLiteral("바이러스나 하드디스크 고장으로 인한 자료손실을 방지할 수 있습니다.")));
    g->addWidget(line(
        p, QStringLiteral("프로그램을 실행하면 하루에 한번 전체 고객자료가 암호화된 압축파일로 웹서버에 보관됩니다.")));
    g->addWidget(line(
        p, QStringLiteral("하루에 한번 이상 백업하려면 [웹서버보관] 버튼을 클릭하면 수시로 웹서버에 보관됩니다.")));
    CheckBoxAutoBack = new QCheckBox(QStringLiteral("1. 웹서버에 자료보관 기능을 사용합니다."), p);
    g->addWidget(CheckBoxAutoBack);
    g->addStretch(1);
  }

  auto* buttons = new QHBoxLayout;
  ButtonHelp = new QPushButton(QStringLiteral("도움말[F1]"), this);
  ButtonHelp->setToolTip(QStringLiteral("도움말을 제공합니다"));
  ButtonSave = new QPushButton(QStringLiteral("저장[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("저장취소[Esc]"), this);
  // Push buttons in a QDialog are auto-default, which lets Enter press one of them. Switching that
  // off keeps Enter in a text field from being routed to save, cancel or help.
  ButtonSave->setAutoDefault(false);
  ButtonCancel->setAutoDefault(false);
  ButtonHelp->setAutoDefault(false);
  buttons->addWidget(ButtonHelp);
  buttons->addStretch(1);
  buttons->addWidget(ButtonSave);
  buttons->addWidget(ButtonCancel);
  v->addLayout(buttons);

  // Gives each control its member name as object name, so findChild() can reach it. The tab
  // control, the colour sample and the tiles were named where they were created.
  const QList<QPair<QWidget*, const char*>> names = {{CheckBoxHomePage, "CheckBoxHomePage"},
                                                     {CheckBoxAutoSave, "CheckBoxAutoSave"},
                                                     {CheckBoxDispFull, "CheckBoxDispFull"},
                                                     {CheckBoxAppMode, "CheckBoxAppMode"},
                                                     {CheckBoxDateShow, "CheckBoxDateShow"},
                                                     {CheckBoxAutoBack, "CheckBoxAutoBack"},
                                                     {xEditAppName, "xEditAppName"},
                                                     {xEditServerName, "xEditServerName"},
                                                     {RadioButtonC1, "RadioButtonC1"},
                                                     {RadioButtonC2, "RadioButtonC2"},
                                                     {RadioButtonC3, "RadioButtonC3"},
                                                     {ButtonHere, "ButtonHere"},
                                                     {ButtonBrowse, "ButtonBrowse"},
                                                     {ButtonColor, "ButtonColor"},
                                                     {ButtonTable, "ButtonTable"},
                                                     {ButtonHelp, "ButtonHelp"},
                                                     {ButtonSave, "ButtonSave"},
                                                     {ButtonCancel, "ButtonCancel"}};
  for (const auto& n : names) n.first->setObjectName(QString::fromLatin1(n.second));

  // Changes just the field; the path is stored when the user saves.
  connect(ButtonHere, &QPushButton::clicked, this, [this] { xEditServerName->setText(xProgramFolder()); });
  connect(ButtonBrowse, &QPushButton::clicked, this, &TFormKVServer::browse);
  connect(ButtonColor, &QPushButton::clicked, this, &TFormKVServer::chooseColor);
  // The table is only for looking at: exec() blocks until it is closed and no colour is taken over
  // from it.
  connect(ButtonTable, &QPushButton::clicked, this, [this] {
    TFormColorTable table(this);
    table.exec();
  });
  // Help opens the support site: off, with a tip, while none is set.
  xHelpButton(ButtonHelp, [] { xOpenWebPage(QStringLiteral("u_cow132"), QStringLiteral("u")); });
  // Connected to save() and not to accept(), so a refused save leaves the dialog open with the
  // user's input.
  connect(ButtonSave, &QPushButton::clicked, this, &TFormKVServer::save);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormKVServer::setSampleColor(unsigned int winColor) {
  // A colour uses the low 24 bits. The mask drops the rest, so -1 read from the file, 0xFFFFFFFF
  // after the cast, becomes white, 0xFFFFFF.
  m_sample = winColor & 0xFFFFFF;
  paintSwatch(EditColor, m_sample);
}

// Overwrites every setting control, so unsaved edits are lost. Missing keys get the defaults given
// here: the own title and the home page link are off, the other four boxes are on, and the colour
// mode is 1.
void TFormKVServer::LoadSettings() {
  xEnsureLogFolder();
  const QString u = userIni();
  QString server = xIniRead(u, "SERVER", "ServerName", xProgramFolder());
  // The default above covers a missing key; this covers a key that is present but blank.
  if (xTrim(server).isEmpty()) server = xProgramFolder();
  xEditServerName->setText(server);
  xEditAppName->setText(xIniRead(u, "SERVER", "AppName", xApplicationTitle()));
  // Exactly "1" checks a box. Any other text, such as "yes", leaves it clear and is replaced by
  // "0" at the next save.
  CheckBoxAppMode->setChecked(xIniRead(u, "SERVER", "AppMode", "0") == QLatin1String("1"));
  CheckBoxHomePage->setChecked(xIniRead(u, "SERVER", "HomePageMode", "0") == QLatin1String("1"));
  CheckBoxAutoSave->setChecked(xIniRead(u, "SERVER", "AutoSaveMode", "1") == QLatin1String("1"));
  CheckBoxDispFull->setChecked(xIniRead(u, "SERVER", "DispFullMode", "1") == QLatin1String("1"));
  CheckBoxDateShow->setChecked(xIniRead(u, "SERVER", "DateShowMode", "1") == QLatin1String("1"));
  CheckBoxAutoBack->setChecked(xIniRead(u, "SERVER", "AutoBackMode", "1") == QLatin1String("1"));
  const QString c = colorIni();
  const QString mode = xIniRead(c, "COLOR", "ColorMode", "1");
  // Anything except "1" and "2" selects the third button, so a stored "7" is shown as mode 3 and
  // saved as "3".
  if (mode == QLatin1String("1"))
    RadioButtonC1->setChecked(true);
  else if (mode == QLatin1String("2"))
    RadioButtonC2->setChecked(true);
  else
    RadioButtonC3->setChecked(true);
  setSampleColor(static_cast<unsigned int>(xIniReadInt(c, "COLOR", "ColorUser", 15461355)));
}

// Checks first, then writes the entries one by one. A new setting needs a row in the table below
// and a matching read in LoadSettings() with the same section and key.
bool TFormKVServer::SaveSettings() {
  // Both texts are checked before the first write, so text that CP949 cannot hold leaves both
  // files as they were. The first bad field ends the check, which gives one message even if both
  // are bad.
  for (const TxEdit* e : {xEditServerName, xEditAppName}) {
    if (!xCanEncodeCP949(e->text())) {
      xMessage(QStringLiteral("저장할 수 없는 글자가 있습니다 : ") + xCP949Unencodable(e->text()));
      return false;
    }
  }
  xEnsureLogFolder();
  const QString u = userIni();
  const QString c = colorIni();
  // Radio buttons with the same parent exclude each other, so at most one is checked, and "3"
  // covers the remaining case.
  const QString mode = RadioButtonC1->isChecked()   ? QStringLiteral("1")
                       : RadioButtonC2->isChecked() ? QStringLiteral("2")
                                                    : QStringLiteral("3");
  const struct {
    QString path;
    const char* section;
    const char* key;
    QString value;
  } writes[] = {
      {u, "SERVER", "ServerName", xEditServerName->text()},
      {u, "SERVER", "AppName", xEditAppName->text()},
      {u, "SERVER", "AppMode", flag(CheckBoxAppMode)},
      {u, "SERVER", "HomePageMode", flag(CheckBoxHomePage)},
      {u, "SERVER", "AutoSaveMode", flag(CheckBoxAutoSave)},
      {u, "SERVER", "DispFullMode", flag(CheckBoxDispFull)},
      {u, "SERVER", "DateShowMode", flag(CheckBoxDateShow)},
      {u, "SERVER", "AutoBackMode", flag(CheckBoxAutoBack)},
      {c, "COLOR", "ColorMode", mode},
      {c, "COLOR", "ColorUser", QString::number(m_sample)},
  };
  // Rows are written in table order and the first failure ends the loop. The rows before it are
  // already stored by then, and the message names the file that failed.
  for (const auto& w : writes) {
    if (!xIniWrite(w.path, QString::fromLatin1(w.section), QString::fromLatin1(w.key), w.value)) {
      xMessage(w.path + QStringLiteral(" 파일에 설정을 저장할 수 없습니다."));
      return false;
    }
  }
  return true;
}

// The chosen file merely marks its folder and is not opened. "/srv/shop/data/KVUSER.INI" gives
// "/srv/shop/data/"; an empty path means the picker was cancelled and changes nothing.
void TFormKVServer::TakeChosenFile(const QString& filePath) {
  if (filePath.isEmpty()) return;
  QString folder = QFileInfo(filePath).absolutePath();
  // absolutePath() ends without a slash except for a root folder, so the test avoids doubling it
  // there.
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  xEditServerName->setText(folder);
}

void TFormKVServer::TakeChosenColor(const QColor& color) {
  if (!color.isValid()) return;
  // Converts to the Windows byte order first: QColor(1, 2, 3) becomes 0x030201.
  setSampleColor(xWinColor(color));
  RadioButtonC3->setChecked(true);
}

// Runs at each show, so a dialog object that is opened again starts from the stored values and not
// from edits left by the last time. Index 1 is the second tab, the server path.
void TFormKVServer::showEvent(QShowEvent* e) {
  paintBackground(this, xFormColor());
  LoadSettings();
  PageControl->setCurrentIndex(1);
  // Centres the dialog in the part of the screen that task bars leave free. On a free area of
  // 1920x1080 at the origin, (959, 539) minus the dialog's own centre (323, 211) puts its corner
  // at (636, 328).
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  QDialog::showEvent(e);
}

// The keys click the buttons instead of calling the slots, so they follow the button's state: F1
// does nothing while help is disabled. A key that the focused control consumes does not get here.
void TFormKVServer::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F12:
      ButtonSave->click();
      return;
    case Qt::Key_F1:
      ButtonHelp->click();
      return;
    case Qt::Key_Escape:
      reject();
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

void TFormKVServer::save() {
  // accept() reports to the caller that the settings were stored, so it must not run after a
  // failed save.
  if (SaveSettings()) accept();
}

void TFormKVServer::browse() {
  // Qt paths use forward slashes, so a path typed as \\server\data starts the picker at
  // //server/data.
  const QString start = xTrim(xEditServerName->text()).replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QString file = QFileDialog::getOpenFileName(
      this, QStringLiteral("네트워크 검색"), start,
      QStringLiteral("서버설정파일 (*.ini *.INI);;데이타베이스화일(*.dbf) (*.dbf *.DBF);;모든화일(*.*) (*)"));
  // A cancelled picker returns an empty string, which TakeChosenFile() ignores.
  TakeChosenFile(file);
}

void TFormKVServer::chooseColor() {
  // The picker opens on the current sample and returns an invalid colour when it is cancelled; the
  // colour and the mode then stay as they are.
  const QColor c = QColorDialog::getColor(xQColor(m_sample), this, QStringLiteral("색상변경"));
  if (c.isValid()) TakeChosenColor(c);
}

// ---- colour table ------------------------------------------------------------------------

TFormColorTable::TFormColorTable(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormColorTable"));
  setWindowTitle(QStringLiteral(" 자동색상표 보기"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setModal(true);
  setFont(xFormFont());
  auto* v = new QVBoxLayout(this);
  auto* group = new QGroupBox(this);
  paintBackground(group, 0xFFFFFF);
  auto* g = new QGridLayout(group);
  // The palette is numbered from 1, and the object names Tile1 to Tile12 use the same numbers.
  for (int i = 1; i <= 12; ++i) {
    const unsigned int c = xPaletteColor(i);
    // Pads to eight hex digits, so 0xB8EBCA is shown as "00B8EBCA". The digits follow the Windows
    // order of blue, green, red.
    auto* tile = new QLabel(QStringLiteral("%1").arg(c, 8, 16, QLatin1Char('0')).toUpper(), group);
    tile->setObjectName(QStringLiteral("Tile%1").arg(i));
    tile->setAlignment(Qt::AlignCenter);
    tile->setFixedSize(110, 40);
    paintSwatch(tile, c);
    // Three tiles go in a row: tile 5 lands in row (5 - 1) / 3 = 1 and column (5 - 1) % 3 = 1.
    g->addWidget(tile, (i - 1) / 3, (i - 1) % 3);
  }
  v->addWidget(group);
  auto* ok = new QPushButton(QStringLiteral("확인[Esc]"), this);
  ok->setObjectName(QStringLiteral("ButtonOK"));
  // Esc needs no code here, since QDialog closes on it by itself.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  v->addWidget(ok, 0, Qt::AlignHCenter);
  // Has to come last: the size hint is computed from the layout, so widgets added afterwards would
  // not be counted in the fixed size.
  setFixedSize(sizeHint());
}

#include "moc_uKVServer.cpp"
