#pragma once
// The signed-in session of this program: who is working and with which
// rights. The sign-in fills it from the user table; the rights functions
// read it; tests set it directly. Rights are kept in memory only and never
// taken from a settings file that a user could edit.
#include <QString>

struct xSessionInfo {
  bool signedIn = false;  // false: nobody has signed in (rights off, or before sign-in)
  QString userName;       // shown in the caption
  QString userID;         // stamped into change-log rows
  // The six rights of the account (and the automatic-transfer right).
  bool canAdd = false, canRep = false, canDel = false, canPrt = false;
  bool canSup = false, canCos = false, canCms = false;
};

// The current session (a copy).
xSessionInfo xSession();
// Replaces the session (sign-in, sign-out, tests).
void xSetSession(const xSessionInfo& info);
// Back to "nobody signed in".
void xClearSession();
