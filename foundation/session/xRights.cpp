/*
 * Each right is decided in two steps: the shared switch is asked first, and only when it leaves
 * enforcement on does the flag in the session copy count. The name and ID look at the session
 * first and fall back to the per-PC strings, without asking the switch. The refusals check no
 * right themselves, so a caller tests the right and stops the action on its own.
 */
#include "session/xRights.h"

#include <QFileInfo>

#include "settings/xIniFile.h"
#include "widgets/xMessage.h"
#include "session/xSession.h"
#include "settings/xSettings.h"
#include "text/xYesNo.h"

namespace {

QString sharedLogFolder() { return xResolvePath(xJoinPath(xServerPath(), QStringLiteral("LOG")), QString()); }

// With rights on, only a signed-in account's own right counts.
bool granted(bool xSessionInfo::*right) {
  if (xPassNoUse()) return true;
  const xSessionInfo s = xSession();
  // Both must hold: a right set in a session that is not signed in grants nothing.
  return s.signedIn && s.*right;
}

}  // namespace

QString xSharedUserIniPath() {
  return xResolvePath(xJoinPath(sharedLogFolder(), QStringLiteral("KVUSER.INI")), QString());
}

bool xPassNoUse() {
  if (!QFileInfo(sharedLogFolder()).isDir()) return true;
  // A missing file or key gives "Y" and rights stay off, but a key present and empty reads as
  // empty and enforces them, as does a lower-case "y".
  return xYes(xIniRead(xSharedUserIniPath(), QStringLiteral("PASS"), QStringLiteral("PassNoUse"), QStringLiteral("Y")));
}

bool xCanAdd() { return granted(&xSessionInfo::canAdd); }
bool xCanRep() { return granted(&xSessionInfo::canRep); }
bool xCanDel() { return granted(&xSessionInfo::canDel); }
bool xCanPrt() { return granted(&xSessionInfo::canPrt); }
bool xCanSup() { return granted(&xSessionInfo::canSup); }
bool xCanCos() { return granted(&xSessionInfo::canCos); }
bool xCanCms() { return granted(&xSessionInfo::canCms); }

QString xUserName() {
  const xSessionInfo s = xSession();
  if (s.signedIn) return s.userName;
  return xReadString(QStringLiteral("PASS"), QStringLiteral("NAME"), QStringLiteral("사용자"));
}

QString xUserID() {
  const xSessionInfo s = xSession();
  if (s.signedIn) return s.userID;
  // xReadString upper-cases, so a stored "kim01" comes back as "KIM01"; the session's ID above is
  // returned as it stands.
  return xReadString(QStringLiteral("PASS"), QStringLiteral("ID"), QStringLiteral("TOLVEN"));
}

QString xNoAdminMessageText() {
  return QStringLiteral(
      "관리자 권한이 없습니다. 전산관리자에게 문의하여 관리자 권한여부를\r"
      "확인하십시오.  시스템에 영향을 미치는 중요한 기능에 대해서는\r"
      "관리자만이 조작이 가능합니다");
}

QString xNoMoneyMessageText() {
  return QStringLiteral(
      "금전관리 사용권한이 없습니다.\r"
      "전산관리자에게 문의하여 권한여부를 확인하십시오.");
}

bool xNoAdminMessage() {
  xMessage(xNoAdminMessageText());
  return true;
}

bool xNoMoneyMessage() {
  xMessage(xNoMoneyMessageText());
  return true;
}

QString xNoRepMessageText() {
  return QStringLiteral(
      "자료수정 권한이 없습니다.\r"
      "전산관리자에게 문의하여 권한여부를 확인하십시오.");
}

QString xNoDelMessageText() {
  return QStringLiteral(
      "자료삭제 권한이 없습니다.\r"
      "전산관리자에게 문의하여 권한여부를 확인하십시오.");
}

bool xNoRepMessage() {
  xMessage(xNoRepMessageText());
  return true;
}

bool xNoDelMessage() {
  xMessage(xNoDelMessageText());
  return true;
}
