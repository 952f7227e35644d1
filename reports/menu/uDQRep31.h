#pragma once
// The customer registration reports' windows: " 보고서 (기간별 고객등록현황)"
// (TFormDQRep31, customers in number order) and, in uDQRep32.h, the same
// window grouped by region. Both narrow DQM.DBF to a registration day,
// month or period (DQM01) and to members, non-members or everybody.
#include <string>

#include "tables/uLibKV.h"
#include "widgets/xDialogSupport.h"
#include "menu/xReportWindow.h"

class QRadioButton;

enum class TRepMember { Member, NonMember, All };

// The filter of reports 1 and 2: the DQM01 clause of the scope and the
// member condition. Members have a DQM16 greater than "0"; everybody else,
// a blank class included, is a non-member, so the two make everybody.
std::string xRegisterFilter(const TRepScope& scope, TRepMember member);
// "<words> ( 일별: ... )", "<words> ( 월별: ... )", "<words> ( 기간별: ... ~ ... )".
QString xRegisterTitle(const QString& words, const TRepScope& scope);

// The window both reports share: the scope group "등록일자 범위지정" and
// the group "회원구분".
class TFormDQRepRegister : public TFormDQRepBase {
  Q_OBJECT
 public:
  TFormDQRepRegister(const QString& key, const QString& caption, const QString& tag, QWidget* parent);
  QRadioButton* RadioButtonF1 = nullptr;  // "회 원"
  QRadioButton* RadioButtonF2 = nullptr;  // "비회원"
  QRadioButton* RadioButtonF3 = nullptr;  // "전 체"
  xDataSet& guests() { return m_dqm; }
  TRepMember member() const;

 protected:
  void openTables() override;
  void closeTables() override;
  // Filters the master by the choice and prints it with P under the title
  // "<words> ( <scope> )".
  template <class P>
  void printWith(const QString& words) {
    QString title;
    {
      xWaitCursor wait;
      title = xRegisterTitle(words, scope());
      applyFilter();
    }
    P prt;
    prt.Table = &m_dqm;
    prt.Execute(title);
  }
  void applyFilter();

  xDataSet m_dqm;

 private:
  QString m_tag;
};

class TFormDQRep31 : public TFormDQRepRegister {
  Q_OBJECT
 public:
  explicit TFormDQRep31(QWidget* parent = nullptr);

 protected:
  void BitBtnOKClick() override;
};
