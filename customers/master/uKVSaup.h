#pragma once
// TFormKVSaup (" 사업자등록증"): the business-registration data and the
// cash-receipt identity of one owner, one EJDOC.DBF row per owner number
// and kind ("M" a shop customer, "C" a corporate customer). Tax documents
// print and send what it keeps. Created by the caller, shown modally, freed.
#include <QDialog>
#include <QHash>
#include <QString>

#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TxEdit;

// The search text EJDOC65: number, representative, trade name and identity
// joined with ",", every blank and "-" removed, cut to 54 bytes.
QString xBizSearchText(const QString& regNo, const QString& representative, const QString& tradeName,
                       const QString& identity);

// The texts of one row, by field name (EJDOC03 ... EJDOC34).
using TKVSaupTexts = QHash<QString, QString>;
// The fields the dialog keeps, in the order it writes them.
const QStringList& xBizFields();
// Reads the live row of an owner (EJDOC.DBF open with tag EJDOC01); false
// when there is none. With `loaded`, the row is noted as the dialog loads
// it, by the fields the dialog shows; with none, `loaded` notes that none
// was found, so that the save makes the row only while no other PC has.
bool xReadBizRecord(xDataSet& ejdoc, const QString& ownerNo, const QString& kind, TKVSaupTexts& out,
                    xLoadedRecord* loaded = nullptr);
// Writes the owner's row with the search text: the row `loaded` holds only
// as it was loaded (false, nothing written, when another PC deleted it or
// changed a field the dialog shows: the check says which), else the live
// one or one appended under the append lock. False, nothing written, when
// CP949 cannot hold a text (the message names the characters).
bool xSaveBizRecord(xDataSet& ejdoc, const QString& ownerNo, const QString& kind, const TKVSaupTexts& texts,
                    xLoadedRecord* loaded = nullptr);

class TFormKVSaup : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVSaup(QWidget* parent = nullptr);
  ~TFormKVSaup() override;

  // ---- set by the caller before the show
  QString OwnerNo;
  QString OwnerKind;  // "M" or "C"
  // Starting values of a new row.
  QString StartTradeName, StartRepresentative, StartAddress, StartAddress2, StartContact, StartMobile, StartEmail;

  TxEdit* edit(const QString& field) const { return m_edits.value(field); }
  QComboBox* ComboBoxPurpose = nullptr;
  QGroupBox* GroupBoxBiz = nullptr;
  QLabel* LabelRegError = nullptr;
  QLabel* LabelSubError = nullptr;
  QPushButton* BitBtnSave = nullptr;
  QPushButton* BitBtnCancel = nullptr;

  // Leaving a number: shows its red label when xIsBizNo fails.
  void CheckNumbers();
  bool Save();

  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QString text(const QString& field) const;
  // Reads the owner's row into the fields and notes it as loaded; false
  // when there is none.
  bool loadRow();
  xDataSet m_ejdoc;
  xLoadedRecord m_loaded;
  QHash<QString, TxEdit*> m_edits;
  bool m_closed = false;
};
