#pragma once
// The parcel-number postcode table POSTCODE.DBF: the rules its screen and
// its rebuild use.
#include <QString>
#include <cstdint>
#include <functional>

// Search text ETC of a parcel-number row: the province ("세종시" for "세종"),
// then district, town and parcel range, each trimmed after one blank; empty
// parts leave no double blanks.
QString PostSearchText(const QString& sido, const QString& gugun, const QString& dong, const QString& bunji);

// Telephone area code of a parcel-number row from its short province name
// and district (only the first six bytes of the district count, trimmed):
// "02 " for 서울, "02" for 경기 광명시 and 과천시, "000" for anything unknown.
QString AreaCodePost(const QString& sido, const QString& gugun);

class xDataSet;

// "자료구성[F7]": recomputes DDD (AreaCodePost) and ETC (PostSearchText) of
// every row of the open POSTCODE.DBF in record order, each row under its
// lock and committed, so other PCs may keep the table open. `progress` gets
// the record number of every 99th row. The table's order and position are
// restored. Returns the rows written.
int RebuildAreaCodes(xDataSet& ds, const std::function<void(uint32_t recno)>& progress = {});

// ---- the screen " 전국우편번호" -------------------------------------------------

#include "address/xAddressTableForm.h"

class QCheckBox;
class QRadioButton;
class QGroupBox;

class TFormPostMain : public TxAddressTableForm {
  Q_OBJECT
 public:
  explicit TFormPostMain(QWidget* parent = nullptr);

  QPushButton* SpeedButtonAll = nullptr;  // "자료구성[F7]"
  QGroupBox* RadioGroupSORT = nullptr;    // "정렬순서"
  QRadioButton* RadioZip = nullptr;       // "우편번호순" (tag ZIPCODE)
  QRadioButton* RadioEtc = nullptr;       // "주소순" (tag ETC)
  QCheckBox* CheckBoxAutoEdit = nullptr;  // "자동입력기능"
  QCheckBox* CheckBoxAutoModi = nullptr;  // "자동수정기능"
  TxEdit* xEditCODE = nullptr;
  TxEdit* xEditSIDO = nullptr;
  TxEdit* xEditGUGUN = nullptr;
  TxEdit* xEditDONG = nullptr;
  TxEdit* xEditBUNJI = nullptr;
  TxEdit* xEditDDD = nullptr;

  // The order of the sort radio group, then the column colours.
  void ApplySort();
  // "자료구성[F7]": DDD and ETC of every row rebuilt (needs xCanSup).
  void Rebuild();
  // Pop-up 1: the Excel export "postcode".
  void ExportExcel();
  // Pop-up 2: the grid's font.
  void ChangeFont();

 protected:
  bool roadName() const override { return false; }
  QString searchText() const override;
  void browseExtras() override;
  void extraColumnColors() override;
  void prefillNew() override;
  uint32_t afterSave(uint32_t saved) override;
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  bool m_shown = false;
};
