#pragma once
// Sign-in at the start of OrderDesk (and CallDesk).
//
// When rights are on (xPassNoUse false), the program asks for ID and
// password against KVPASS21.DBF before its main window shows. The signed-in
// account's name, ID and rights go into the session (xSession.h), which the
// rights functions read; they are also written to KVSTRING.INI [PASS]
// (NAME, ID, ADD, REP, DEL, PRT, SUP, COS as "Y"/"N") for what shows them,
// but that file is never trusted for rights. Only accounts in use ("사용")
// with a stored password can sign in. Three failed attempts end the
// program.
//
// Start-up:
//   if (!xSignInAtStart()) return 1;   // before creating the main window
//   mainWindow.setWindowTitle(... xUserName() ...);
#include <QDialog>
#include <QString>

#include "users/uKVPass21.h"
#include "session/xSession.h"

class QLabel;
class QPushButton;
class TxEdit;

// Checks an ID and password against the open user table. On success
// `session` holds the account (ID upper-cased; row 1, the administrator, has
// every right; any other right only when it reads "가능") and
// a password stored by the older program in plain text is replaced by its
// hash. IDs are compared without regard to letter case.
bool xAuthenticate(xDataSet& users, const QString& id, const QString& password, xSessionInfo& session);

// Puts the account into the session and into KVSTRING.INI [PASS].
void xApplySignIn(const xSessionInfo& session);

// The sign-in dialog " 로그인".
class TFormSignIn : public QDialog {
  Q_OBJECT
 public:
  // `users` is an open KVPASS21.DBF (not owned).
  explicit TFormSignIn(xDataSet* users, QWidget* parent = nullptr);

  static constexpr int kMaxAttempts = 3;

  TxEdit* EditID = nullptr;
  TxEdit* EditPass = nullptr;
  QLabel* LabelResult = nullptr;
  QPushButton* ButtonOK = nullptr;      // "확인[F12]" (also Enter in the password)
  QPushButton* ButtonCancel = nullptr;  // "취소[Esc]"

  int Failures = 0;
  xSessionInfo Session;  // the account after Accepted

  // One attempt with the typed ID and password: accepts on success; after
  // the third failure tells the user and rejects.
  void attempt();

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  xDataSet* m_users;
};

// What the start-up calls before the main window shows: true when the
// program may go on (rights off, or a successful sign-in); false when the
// user cancelled, failed three times or the user table cannot be opened
// (the program then ends).
bool xSignInAtStart(QWidget* parent = nullptr);

// The message shown after the third failure.
QString xSignInFailedText();
