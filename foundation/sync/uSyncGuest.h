#pragma once
// The customer record the app server receives, built from the customer
// master, the sale history and the day table of the last order, and the two
// routines the app-server sync screen is handed: the customer look-up by
// key and the memo line put at the top of a customer's memo file.
#include <QString>

#include "sync/uKVSyncComm.h"

// The record of one customer (send mode "R" or "B", action "R" update or
// "D" delete, the customer number as stored, whether the memo text goes
// along), as SyncGuestToApp sends it.
TSyncData xBuildGuestSyncData(const QString& mode, const QString& action, const QString& customerNo, bool withMemo);
// Builds the record and hands it to TSyncComm::Send (queued in KVSYNC.DBF,
// posted at once in mode "R"). Callers test the sending mode themselves.
void SyncGuestToApp(const QString& mode, const QString& action, const QString& customerNo, bool withMemo);
// The customer whose key KVM00 is `key`: number KVM05, name KVM01,
// information DQM11, telephone KVM34, mobile KVM12. False (outputs as they
// were) when there is none.
bool FindGuestBySeqNo(const QString& key, QString& number, QString& name, QString& info, QString& tel, QString& mobile);
// Puts a memo line at the top of the customer's memo file (a blank first
// line is replaced): prefix1 + prefix2, a blank and the trimmed memo, or the
// trimmed memo alone when both prefixes are empty. `fileName` gets the
// file's full name. False, nothing written, when the number is blank, no
// customer has it, or it cannot name a file.
bool AddGuestMemoLine(const QString& customerNo, const QString& prefix1, const QString& prefix2, const QString& memo,
                      QString& fileName);
