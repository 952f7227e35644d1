#pragma once
// The order-taking settings of one PC: DQTYPE.INI in the LOG folder of the
// program folder. One table lists every key the order screens read or the
// settings window writes, with its kind and defaults; the loader fills
// TDQSet from it (the order board wraps it), and the window shows and saves
// the same keys.
//
// A flag is on exactly when its value is the capital "Y"; texts are kept as
// stored (choices stay texts). The file is read through xIniFile (keys
// matched without regard to case, values trimmed, never upper-cased).
#include <QString>
#include <span>

class xIniFile;

struct TDQSet {
  bool PRTON = false;
  bool BAEDAL = false;
  bool SEQNO = true;
  bool BIGOK = false;
  QString BIGTEXT;
  bool GETMEM = true;
  bool DAYOK = true;
  bool BDTIME = true;
  bool HISON = false;
  bool ASSOFF = false;
  bool DupeOn = true;
  bool DupeOn2 = true;
  QString DCMODE;
  QString ALLPER;
  QString DISPER;
  QString PTMODE;
  QString PT2;
  QString PT3;
  bool GoMemo = false;
  bool BILON = false;
  QString B1FORM;
  QString B2FORM;
  bool WaitOn = false;
  bool PR1ON = false;
  bool PR2ON = false;
  QString P1Name;
  QString P1Port;
  QString P1Baud;
  QString P2Name;
  QString P2Port;
  QString P2Baud;
  bool CHKM11 = false;
  QString FLDM11;
  bool INPOK = false;
  bool MenuOK = false;
  QString MEMODE;
};

enum class TDQKeyKind { Flag, Text, Choice, Number };

// One key of DQTYPE.INI.
struct TDQIniKey {
  const char* section;
  const char* key;
  TDQKeyKind kind;
  const char* loadDefault;    // UTF-8
  const char* windowDefault;  // UTF-8; nullptr: the window shows the load default
};

// [SET] (36 keys), [SGS] (15 keys) and [FORM] CHKM11, FLDM11, GFORM.
std::span<const TDQIniKey> DQTypeKeys();
// The entry of a key (section and key matched without regard to case);
// nullptr when the table has none.
const TDQIniKey* DQTypeKey(const QString& section, const QString& key);
// The default of a key as text (the window's where asked and it differs).
QString DQTypeDefault(const TDQIniKey& k, bool forWindow);

// DQTYPE.INI in the LOG folder (found without regard to letter case); the
// LOG folder is made when missing.
QString DQTypeIniPath();

// Reads a key with its load default from an open profile.
QString DQTypeRead(const xIniFile& ini, const char* section, const char* key);

// The loader: TDQSet from DQTYPE.INI with the load defaults. BIGTEXT is cut
// to 4 bytes at a character boundary.
TDQSet LoadDQSet(const QString& iniPath);
TDQSet LoadDQSet();

// The single-key readers of the print screens, trimmed, with their defaults:
// [SET] DQS_CFORM ("2"), [SET] DQS_DFORM ("2"), [FORM] GFORM ("0").
QString ReadDQCForm();
QString ReadDQDForm();
QString ReadDQGForm();
