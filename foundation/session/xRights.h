#pragma once
// Users and rights: who is working on this PC and what they may do.
//
// The shared switch PassNoUse (data root's LOG/KVUSER.INI [PASS], default
// "Y", also "Y" while the data root has no LOG folder) turns the whole
// rights system off: every rights function then grants and nobody signs in.
//
// With rights on, the rights come only from the signed-in account held in
// the session (xSession.h), which the sign-in (uSignIn.h) fills from
// KVPASS21.DBF. The per-PC copy in KVSTRING.INI [PASS] is written by the
// sign-in for the screens that show it, but it is never trusted for rights:
// editing it by hand grants nothing. Nobody signed in means every right is
// denied.
//
// Every call reads the settings afresh; nothing is cached.
#include <QString>

// Path of the shared switch file: <data root>/LOG/KVUSER.INI (the real
// spelling when it exists).
QString xSharedUserIniPath();

// True when rights are not enforced (PassNoUse is "Y", or the data root has
// no LOG folder).
bool xPassNoUse();

bool xCanAdd();  // add records
bool xCanRep();  // change records
bool xCanDel();  // delete records
bool xCanPrt();  // print reports
bool xCanSup();  // administrator functions
bool xCanCos();  // money books (cash, bank, loan, card)
bool xCanCms();  // automatic transfer

// The signed-in user's name (main window caption) and ID (change-log rows).
// With an account signed in: the account's. Otherwise KVSTRING.INI [PASS]
// NAME / ID with the defaults "사용자" / "TOLVEN".
QString xUserName();
QString xUserID();

// The refusals. Each shows its lines through xMessage and returns true.
// Callers show xNoAdminMessage when xCanSup is false and xNoMoneyMessage
// when xCanCos is false.
bool xNoAdminMessage();
bool xNoMoneyMessage();
// Text of the two messages ("\r" between the lines).
QString xNoAdminMessageText();
QString xNoMoneyMessageText();
// The refusals of tools that change or delete many records at once (the
// pick-list editor) when xCanRep or xCanDel is false; each shows its lines
// through xMessage and returns true.
bool xNoRepMessage();
bool xNoDelMessage();
QString xNoRepMessageText();
QString xNoDelMessageText();
