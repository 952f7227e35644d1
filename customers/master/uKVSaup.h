#pragma once
// TFormKVSaup (" 사업자등록증"): the business-registration data and the
// cash-receipt identity of one owner, one EJDOC.DBF row per owner number
// and kind ("M" a shop customer, "C" a corporate customer). Tax documents
// print and send what it keeps. Created by the caller, shown modally, freed.
#include <QDialog>
#include <QHash>
#include <QString>

#include "tables/uLibKV.h"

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
// when there is none.
bool xReadBizRecord(xDataSet& ejdoc, const QString& ownerNo, const QString& kind, TKVSaupTexts& out);
// Writes the owner's row (appended under the append lock when there is
// none) with the search text. False, nothing written, when CP949 cannot
// hold a text (the message names the characters).
bool xSaveBizRecord(xDataSet& ejdoc, const QString& ownerNo, const QString& kind, const TKVSaupTexts& texts);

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
  xDataSet m_ejdoc;
  QHash<QString, TxEdit*> m_edits;
  bool m_closed = false;
};
