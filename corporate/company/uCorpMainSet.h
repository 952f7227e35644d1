#pragma once
// The per-PC settings of the corporate master screen (CORPMAIN.INI [SET] in
// the program's LOG folder) and their dialog TFormCorpMainSet
// (" 환경설정", three tabs).
#include <QHash>
#include <QString>
#include <QStringList>

#include "widgets/xSettingsDialog.h"

class QCheckBox;
class QLabel;
class TxEdit;

// One of the thirteen label rows: its number ("07"), field, dialog row
// caption, dialog default and the screen's standard caption.
struct TCorpLabelRow {
  const char* nn;
  const char* field;
  const char* row;
  const char* dialogDefault;
  const char* standard;
  bool hangulBox;  // the dialog offers "한글" (rows 4 to 13)
};
const TCorpLabelRow* xCorpLabelRows();
constexpr int kCorpLabelRows = 13;
// The seven duplicate switches in the dialog's order with their captions.
const QStringList& xCorpDupeKeys();

struct TCorpSettings {
  bool NoZip = false;
  bool GoMemo = false;
  bool AddPic = false;
  bool CCorpMode = false;
  QString FCorpMode = QStringLiteral("병원");
  QHash<QString, bool> Hangul;    // "41" .. "13": the edit starts in Korean input
  QHash<QString, QString> Label;  // field -> caption on the screen
  QHash<QString, bool> Dupe;      // "DUP01" .. "DUP35"

  bool hangul(const QString& nn) const { return Hangul.value(nn, true); }
  bool dupe(const QString& key) const { return Dupe.value(key, true); }
  // The caption of a field's label (the standard one when not replaced).
  QString label(const QString& field) const;
};

// CORPMAIN.INI in the LOG folder (the folder is made when missing).
QString xCorpSettingsPath();
// Reads [SET] with the screen's defaults; a flag is on only for "Y".
TCorpSettings xLoadCorpSettings();

class TFormCorpMainSet : public TxSettingsDialog {
  Q_OBJECT
 public:
  explicit TFormCorpMainSet(QWidget* parent = nullptr);

  QCheckBox* CheckBoxNoZip = nullptr;
  QCheckBox* CheckBoxGoMemo = nullptr;
  QCheckBox* CheckBoxAddPic = nullptr;
  QCheckBox* CheckBoxCorpMode = nullptr;
  TxEdit* EditCorpMode = nullptr;
  QCheckBox* CheckBoxLabel[kCorpLabelRows] = {};
  TxEdit* EditLabel[kCorpLabelRows] = {};
  QCheckBox* CheckBoxHan[kCorpLabelRows] = {};  // nullptr on rows 1 to 3
  QCheckBox* CheckBoxDupe[7] = {};

 protected:
  void load() override;
  bool save() override;
};
