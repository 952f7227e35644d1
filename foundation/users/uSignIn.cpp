/*
 * Checks a typed ID and password against the user table and turns the matching row into the
 * program's session. xSignInAtStart opens the table and lends it to the dialog, whose attempt()
 * calls xAuthenticate and keeps the account in Session. After the dialog is accepted, xApplySignIn
 * publishes that account, so a cancelled or failed sign-in leaves the session cleared. The table
 * must stay open while the dialog runs, because the dialog holds just a pointer to it.
 */
#include "users/uSignIn.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "text/xYesNo.h"

// Scans the rows in order and moves the table's current row as it goes. A row that fails any test
// is skipped rather than ending the search, so if two slots share an ID, the first one in use
// whose password matches wins.
bool xAuthenticate(xDataSet& users, const QString& id, const QString& password, xSessionInfo& session) {
  const QString wantId = id.trimmed();
  if (wantId.isEmpty() || password.trimmed().isEmpty()) return false;
  xbase::Table& t = users.table();
  // Rows past slot 30 are ignored: a table of 35 rows is searched up to row 30, one of 12 up to
  // row 12.
  const uint32_t rows = std::min<uint32_t>(t.recCount(), kUserSlots);
  for (uint32_t n = 1; n <= rows; ++n) {
    t.goTo(n);
    if (t.eof() || t.deleted()) continue;
    const QString rowId = users.fieldText(QStringLiteral("USERID")).trimmed();
    if (rowId.isEmpty() || rowId.compare(wantId, Qt::CaseInsensitive) != 0) continue;
    // Anything but "사용", a blank state included, keeps the account out, and row 1 is held to this
    // too.
    if (users.fieldText(QStringLiteral("USERENA")).trimmed() != kStateOn) continue;
    const QString stored = users.fieldText(QStringLiteral("USERPASS")).trimmed();
    if (!xVerifyPassword(password, stored)) continue;

    xSessionInfo s;
    s.signedIn = true;
    // Taken from the row, not from what was typed: a stored "kim01" gives "KIM01" however the user
    // typed it.
    s.userID = rowId.toUpper();  // IDs are letters and digits; case is not told apart
    s.userName = users.fieldText(QStringLiteral("USERNAME")).trimmed();
    auto right = [&](const char* field) {
      // The row number makes the administrator, so row 1 gets each right whatever its fields say;
      // elsewhere a blank field means no right.
      return n == 1 || users.fieldText(QString::fromLatin1(field)).trimmed() == kRightOn;
    };
    if (n == 1 && s.userName.isEmpty()) s.userName = QStringLiteral("전산관리자");
    s.canAdd = right("USERADD");
    s.canRep = right("USERREP");
    s.canDel = right("USERDEL");
    s.canPrt = right("USERPRT");
    s.canCos = right("USERCOS");
    s.canCms = right("USERCMS");
    s.canSup = right("USERSUP");
    if (!xIsPasswordHash(stored)) {
      // A password of the older program: keep only its hash from now on.
      try {
        t.goTo(n);
        xLockedWrite(t, [&] { users.setFieldText(QStringLiteral("USERPASS"), xHashPassword(password)); });
      } catch (const std::exception&) {
        // Failing to store the hash does not refuse the sign-in: locks are released and the old
        // text is converted at a later sign-in.
        t.unlockAll();
      }
    }
    // Assigned after every check has passed, so a failed call leaves the caller's session as it
    // was.
    session = s;
    return true;
  }
  return false;
}

void xApplySignIn(const xSessionInfo& s) {
  xSetSession(s);
  const QString sec = QStringLiteral("PASS");
  xWriteString(sec, QStringLiteral("NAME"), s.userName);
  xWriteString(sec, QStringLiteral("ID"), s.userID);
  xWriteString(sec, QStringLiteral("ADD"), xYN(s.canAdd));
  xWriteString(sec, QStringLiteral("REP"), xYN(s.canRep));
  xWriteString(sec, QStringLiteral("DEL"), xYN(s.canDel));
  xWriteString(sec, QStringLiteral("PRT"), xYN(s.canPrt));
  xWriteString(sec, QStringLiteral("SUP"), xYN(s.canSup));
  xWriteString(sec, QStringLiteral("COS"), xYN(s.canCos));
}

QString xSignInFailedText() { return QStringLiteral("아이디 또는 패스워드가 3회 틀렸습니다.\r프로그램을 종료합니다."); }

TFormSignIn::TFormSignIn(xDataSet* users, QWidget* parent) : QDialog(parent), m_users(users) {
  // The caption names the program the user signs in to.
  const QString program = QCoreApplication::applicationName();
  setWindowTitle(program.isEmpty() ? QStringLiteral(" 로그인") : QStringLiteral(" 로그인 - ") + program);
  setObjectName(QStringLiteral("FormSignIn"));
  EditID = new TxEdit(this);
  EditID->setObjectName(QStringLiteral("EditID"));
  // The same limit of 14 characters that xIsValidLogin sets.
  EditID->setMaxLength(14);
  EditID->setImeMode(TxEdit::ImeMode::Alpha);
  EditPass = new TxEdit(this);
  EditPass->setObjectName(QStringLiteral("EditPass"));
  EditPass->setMaxLength(14);
  EditPass->setImeMode(TxEdit::ImeMode::Alpha);
  EditPass->setPasswordChar(QLatin1Char('*'));
  EditPass->setKeyEnter(false);
  LabelResult = new QLabel(this);
  LabelResult->setStyleSheet(QStringLiteral("color: red"));
  xMakeConfirmButtons(this, ButtonOK, ButtonCancel);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("아 이 디"), this), 0, 0);
  grid->addWidget(EditID, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("패스워드"), this), 1, 0);
  grid->addWidget(EditPass, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addWidget(LabelResult);
  top->addLayout(buttons);

  connect(ButtonOK, &QPushButton::clicked, this, [this] { attempt(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(EditPass, &QLineEdit::returnPressed, this, [this] { attempt(); });
  EditID->setFocus();
}

void TFormSignIn::keyPressEvent(QKeyEvent* e) {
  if (!xConfirmDialogKey(e, [this] { attempt(); })) QDialog::keyPressEvent(e);
}

void TFormSignIn::attempt() {
  bool ok = false;
  try {
    // A missing or closed table, or an engine error, leaves ok false and so uses up an attempt
    // like a wrong password.
    ok = m_users && m_users->active() && xAuthenticate(*m_users, EditID->text(), EditPass->text(), Session);
  } catch (const std::exception& err) {
    xEngineErrorMessage(err);
  }
  if (ok) {
    accept();
    return;
  }
  ++Failures;
  EditPass->setText(QString());
  // The first two failures show (1/3) and (2/3) and let the user retry; the third ends the dialog.
  if (Failures >= kMaxAttempts) {
    xMessage(xSignInFailedText());
    reject();
    return;
  }
  LabelResult->setText(
      QStringLiteral("아이디 또는 패스워드가 올바르지 않습니다. (%1/%2)").arg(Failures).arg(kMaxAttempts));
  EditPass->setFocus();
}

bool xSignInAtStart(QWidget* parent) {
  // Cleared before anything can return, so no earlier account survives when rights are off or the
  // table cannot be opened.
  xClearSession();
  if (xPassNoUse()) return true;
  xDataSet users;
  try {
    xOpenUserTable(xServerPath(), users);
  } catch (const std::exception& err) {
    xEngineErrorMessage(err);
    return false;
  }
  TFormSignIn dlg(&users, parent);
  const bool ok = dlg.exec() == QDialog::Accepted;
  users.close();
  if (ok) xApplySignIn(dlg.Session);
  return ok;
}

#include "moc_uSignIn.cpp"
