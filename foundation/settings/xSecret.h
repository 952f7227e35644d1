#pragma once
// Secrets kept in settings files (the archive password, the backup
// server's FTP password) are stored enciphered: "ENC1:" + base64 of a
// 12-byte nonce, the cipher text and a 16-byte tag, AES-256-GCM. The key is
// 32 random bytes in the program folder's LOG/KVSECRET.KEY, made readable by
// its owner alone at the first write; it is never archived, shown or logged.
//
//   xWriteSecret(xLogFile("KVBACK.INI"), "BACKUP", "PASSWORD", typed);
//   QString pw = xReadSecret(xLogFile("KVBACK.INI"), "BACKUP", "PASSWORD");
//
// A stored value without the prefix (an older file, or typed by hand) is
// read as it stands and enciphered at the next write. A value that cannot
// be deciphered (no key, another PC's key, damaged) reads as blank, so the
// screen that needs it asks again.
#include <QString>

// The key file (program folder's LOG/KVSECRET.KEY).
QString xSecretKeyPath();
// The stored form of a clear text; the key is made when missing. Empty when
// the key cannot be made or read.
QString xSealSecret(const QString& clear);
// The clear text of a stored value (see above).
QString xOpenSecret(const QString& stored);
bool xIsSealedSecret(const QString& stored);

// The same through an INI file (key letter case ignored, as xIniRead).
QString xReadSecret(const QString& iniPath, const QString& section, const QString& key);
// Writes the sealed value; the INI file is made owner-only. False when the
// value could not be sealed or the file not written.
bool xWriteSecret(const QString& iniPath, const QString& section, const QString& key, const QString& clear);
