#pragma once
// The e-tax service account and options: the data root's LOG/KVETAX.INI
// [ETAX], shared by every PC. The file holds the account's password and a
// resident registration number, so it is readable by its owner alone, and
// PW, JUMIN and CERTKEY are never logged or shown.
//
//   const ETaxSettings s = ETaxSettings::Load();
//   BaroService_TISoap soap = GetBaroService_TISoap(s);   // etax/TI.h
//
// Besides the membership data and the three options, the section keeps
// where the service is: HOST (its base address, "http://host:port"; blank,
// the default, means no service and every call fails at once), NS (the
// namespace; blank means HOST's scheme and host with a closing "/"),
// FTPHOST (host and port of the attachment server, port 9030 when none is
// given) and CERTKEY (the partner key sent first in every call).
#include <QString>

#include "text/xYesNo.h"

struct ETaxSettings {
  QString MODE;  // "OK" once a sign-up or a membership change succeeded
  QString NO;    // business registration number, digits only once loaded
  QString COMP;
  QString NAME;
  QString POST;
  QString ADDR1;
  QString ADDR2;
  QString UP;    // business type (업태)
  QString JONG;  // business item (종목)
  QString CONTACT;
  QString JUMIN;  // contact's resident registration number
  QString TEL1;
  QString TEL2;
  QString MOBILE;
  QString EMAIL;
  QString ID;    // the service account (also the FTP user)
  QString PW;    // its password (also the FTP password)
  QString FILE;  // "Y": attach the statement file
  QString ETC1;  // "Y": other details 1 into the remark
  QString ETC2;  // "Y": other details 2 into the remark
  QString HOST;
  QString NS;
  QString FTPHOST;
  QString CERTKEY;

  // The file of a data root (blank: xServerPath()).
  static QString Path(const QString& dataRoot = QString());
  // Every key from the file; missing keys take their defaults. NO, ID, PW,
  // COMP, NAME, ADDR1, ADDR2, UP, JONG, CONTACT, TEL1, MOBILE, EMAIL and the
  // four service keys are trimmed, and NO loses its hyphens; the others stay
  // as stored. A missing file or section gives the defaults.
  static ETaxSettings Load(const QString& dataRoot = QString());

  // The membership boxes: MODE "OK" first when `member`, then NO, COMP,
  // NAME, POST, ADDR1, ADDR2, UP, JONG, TEL1, TEL2, CONTACT, JUMIN, MOBILE,
  // EMAIL, ID and PW, as they stand. Every other byte of the file stays.
  // The LOG folder is made when missing and the file made owner-only
  // before anything is written. False when the file cannot be written or a
  // text cannot be held in CP949 (nothing is written then).
  bool Save(bool member, const QString& dataRoot = QString()) const;
  // FILE, ETC1 and ETC2 (the window writes them when it closes).
  bool SaveOptions(const QString& dataRoot = QString()) const;

  bool attachStatement() const { return xYes(FILE); }
  bool remarkEtc1() const { return xYes(ETC1); }
  bool remarkEtc2() const { return xYes(ETC2); }
  bool member() const { return MODE == QLatin1String("OK"); }

  // HOST + "/TI.asmx"; empty when HOST is blank.
  QString endpoint() const;
  // NS, or HOST's scheme and host + "/" when NS is blank; empty without HOST.
  QString namespaceUri() const;
  // "ftp://host:port" of FTPHOST (port 9030 when none is given); empty when
  // FTPHOST is blank.
  QString ftpAddress() const;
};

// The partner key the program sends unless the file names another.
inline constexpr const char* kBaroDefaultCertKey = "3B0E8A1C-62D4-4E97-A0C5-D81F3392B6EA";
