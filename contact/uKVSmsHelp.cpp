/*
 * Lets the user pick one of five SMS accounts, type the ids and passwords and set the sending
 * defaults. Each show runs load, which fills both tabs from SmsSettings::Load and clears m_saved;
 * the OK button and Esc both end in saveAndClose, which gathers the widgets into one
 * SmsSettingsValues, stores it and accepts the dialog. The row index 0 to 4 ties together the
 * widget arrays, xSmsAccountRows, the stored ids and passwords and the cases of SignUpAddress, so
 * a change of order has to be made in all of them.
 */
#include "uKVSmsHelp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xHelpButton.h"

namespace {

// Both name tables are indexed by screen row, so entry i must stay the name of the edit in row i.
const char* const kIdNames[5] = {"xEditSMS_SID", "xEditSMS_4ID", "xEditSMS_MID", "xEditSMS_NID", "xEditSMS_5ID"};
const char* const kPassNames[5] = {"xEditSMS_SPW", "xEditSMS_4PW", "xEditSMS_MPW", "xEditSMS_NPW", "xEditSMS_5PW"};

}  // namespace

// Joins a host from the settings with a fixed path. Rows 0 and 2 share one host setting and differ
// only in the path; rows 3 and 4 reach the default and have no address. The empty result keeps a
// button disabled in load and makes openSignUp do nothing.
QString TFormKVSmsHelp::SignUpAddress(int row) {
  QString setting;
  QString path;
  switch (row) {
    case 0:
      setting = QStringLiteral("SuremWeb");
      path = QStringLiteral("/client/tolvenco/regist.asp");
      break;
    case 1:
      setting = QStringLiteral("MSoftHost");
      path = QStringLiteral("/member/join.asp");
      break;
    case 2:
      setting = QStringLiteral("SuremWeb");
      path = QStringLiteral("/client/tolvenco1/regist.asp");
      break;
    default:
      return QString();
  }
  // The paths begin with a slash, so slashes at the end of the host are cut first: a setting
  // ending in "//" loses both. A setting of slashes alone becomes empty and counts as not set.
  QString base = xTrim(xSmsSetting(setting, QString()));
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return base.isEmpty() ? QString() : base + path;
}

TFormKVSmsHelp::TFormKVSmsHelp(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVSmsHelp"));
  setWindowTitle(QStringLiteral(" 문자메시지 회원가입 "));
  setWindowFlag(Qt::Tool);
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  top->addWidget(PageControl);

  // Tab 1: the five accounts.
  auto* page1 = new QWidget;
  auto* v1 = new QVBoxLayout(page1);
  for (const char* note :
       {"문자메시지를 보내려면 아래의 한곳을 선택하여 회원가입을 하셔야 합니다.",
        "홈페이지에서 직접 회원가입을 하면 안되고 반드시 아래의 [회원가입]버튼을 클릭하여",
        "회원가입을 하셔야만 됩니다.", "회원가입을 하고 부여받은 아이디와 패스워드를 입력하고 [ 확인 ] 버튼을 클릭하면",
        "정상적으로 문자메시지 기능을 사용할 수 있습니다."})
    v1->addWidget(new QLabel(QString::fromUtf8(note)));
  // The grid's widgets are made without a parent; they pass to page1, which then deletes them,
  // when the grid is added to v1 below.
  auto* grid = new QGridLayout;
  auto* group = new QButtonGroup(this);
  const auto& rows = xSmsAccountRows();
  for (int i = 0; i < 5; ++i) {
    Radio[i] = new QRadioButton(QString::fromUtf8(rows[size_t(i)].caption));
    group->addButton(Radio[i], i);
    IdEdit[i] = new TxEdit;
    IdEdit[i]->setObjectName(QString::fromLatin1(kIdNames[i]));
    PassEdit[i] = new TxEdit;
    PassEdit[i]->setObjectName(QString::fromLatin1(kPassNames[i]));
    PassEdit[i]->setEchoMode(QLineEdit::Password);
    SignUp[i] = new QPushButton(QStringLiteral("회원가입"));
    SignUp[i]->setToolTip(QStringLiteral("회원가입을 하면 아이디/패스워드가 발급됩니다."));
    // Without this, Enter in one of the edits could click a sign-up button, as push buttons in a
    // dialog are auto default.
    SignUp[i]->setAutoDefault(false);
    // The row is captured by value, because the loop variable is gone when the click comes.
    connect(SignUp[i], &QPushButton::clicked, this, [this, i] { openSignUp(i); });
    grid->addWidget(Radio[i], i, 0);
    grid->addWidget(IdEdit[i], i, 1);
    grid->addWidget(PassEdit[i], i, 2);
    grid->addWidget(SignUp[i], i, 3);
  }
  Radio[0]->setChecked(true);
  v1->addLayout(grid);
  v1->addStretch();
  PageControl->addTab(page1, QStringLiteral(" 1.회원가입 및 로그인 "));

  // Tab 2: the defaults.
  auto* page2 = new QWidget;
  auto* v2 = new QVBoxLayout(page2);
  auto* teleRow = new QHBoxLayout;
  CheckBoxOKTele = new QCheckBox(QStringLiteral("1. 문자메시지 전송시에 보내는사람 전화번호를"));
  xEditUserTele = new TxEdit;
  xEditUserTele->setObjectName(QStringLiteral("xEditUserTele"));
  teleRow->addWidget(CheckBoxOKTele);
  teleRow->addWidget(xEditUserTele);
  teleRow->addWidget(new QLabel(QStringLiteral("로 지정합니다")));
  v2->addLayout(teleRow);
  CheckBoxAnsw = new QCheckBox(QStringLiteral("2. 전송버튼 클릭시에 \"확실히 전송하겠습니까 ?\" 라고 재확인합니다"));
  CheckBoxDupe = new QCheckBox(QStringLiteral("3. 단체발송목록에서 중복된 전화번호는 제외합니다"));
  v2->addWidget(CheckBoxAnsw);
  v2->addWidget(CheckBoxDupe);
  v2->addStretch();
  PageControl->addTab(page2, QStringLiteral(" 2. 기본설정 "));

  auto* buttons = new QHBoxLayout;
  ButtonHelp = new QPushButton(QStringLiteral("도움말[F1]"));
  ButtonOK = new QPushButton(QStringLiteral("확인[Esc]"));
  ButtonHelp->setAutoDefault(false);
  buttons->addWidget(ButtonHelp);
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  top->addLayout(buttons);
  xHelpButton(ButtonHelp, [] { xOpenWebPage(QStringLiteral("u_cow194"), QStringLiteral("u")); });
  connect(ButtonOK, &QPushButton::clicked, this, [this] { saveAndClose(); });
}

void TFormKVSmsHelp::load() {
  xApplyFormColor(this);
  xEnsureLogFolder();
  const SmsSettingsValues v = SmsSettings::Load();
  const auto& rows = xSmsAccountRows();
  for (int i = 0; i < 5; ++i) {
    // The button group is exclusive, so checking one radio clears the others. A stored gateway
    // that matches no row leaves the choice as it was, which is row 0 at the first show.
    if (v.gateway == QLatin1String(rows[size_t(i)].value)) Radio[i]->setChecked(true);
    IdEdit[i]->setText(v.ids[size_t(i)]);
    PassEdit[i]->setText(v.passwords[size_t(i)]);
  }
  xEditUserTele->setText(v.userTele);
  CheckBoxOKTele->setChecked(v.okTele);
  CheckBoxAnsw->setChecked(v.answ);
  CheckBoxDupe->setChecked(v.dupe);
  // Rows 1 and 2 sign up at once, row 3 after F3; a page on a host that is
  // not set cannot be opened.
  for (int i = 0; i < 5; ++i) SignUp[i]->setEnabled(i < 2 && !SignUpAddress(i).isEmpty());
  PageControl->setCurrentIndex(0);
  // Opens the way for the next saveAndClose; without it a dialog shown a second time could not
  // save.
  m_saved = false;
}

void TFormKVSmsHelp::showEvent(QShowEvent* e) {
  load();
  QDialog::showEvent(e);
}

void TFormKVSmsHelp::saveAndClose() {
  if (m_saved) return;
  // Set before any message is shown, so a second Esc or click while the message is open cannot
  // start another save.
  m_saved = true;
  SmsSettingsValues v;
  // The loop below tests rows 0 to 3 only: with the last row checked, or none at all, the gateway
  // stays "5".
  v.gateway = QStringLiteral("5");
  const auto& rows = xSmsAccountRows();
  for (int i = 0; i < 4; ++i)
    if (Radio[i]->isChecked()) v.gateway = QString::fromLatin1(rows[size_t(i)].value);
  for (int i = 0; i < 5; ++i) {
    v.ids[size_t(i)] = IdEdit[i]->text();
    v.passwords[size_t(i)] = PassEdit[i]->text();
  }
  v.userTele = xEditUserTele->text();
  v.okTele = CheckBoxOKTele->isChecked();
  v.answ = CheckBoxAnsw->isChecked();
  v.dupe = CheckBoxDupe->isChecked();
  // A failed save is reported with the path of the INI file, but the report still goes out and the
  // dialog still closes.
  if (!SmsSettings::Save(v)) xMessage(QStringLiteral("설정을 저장할 수 없습니다.\r\r") + xKVUserIniPath());
  SmsSettings::PostUsageReport(v.gateway, SmsSettings::ChosenId(v));
  accept();
}

void TFormKVSmsHelp::openSignUp(int row) {
  const QString address = SignUpAddress(row);
  if (!address.isEmpty()) xOpenUrl(QUrl(address));
}

void TFormKVSmsHelp::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Escape:
      // QDialog's own handling of Esc would reject the dialog and lose the input, so the key is
      // taken here.
      saveAndClose();
      return;
    case Qt::Key_F1:
      ButtonHelp->click();
      return;
    case Qt::Key_F3:
      // F3 holds only until the next show, as load disables this button again.
      SignUp[2]->setEnabled(!SignUpAddress(2).isEmpty());
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

#include "moc_uKVSmsHelp.cpp"
