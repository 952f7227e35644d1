#pragma once
// The delivery staff (" 배달자 관리", TFormDQBDMain): DQB.DBF with name,
// mobile and memo, its list print TDQPrt11, an SMS to a person, and one
// person's delivery history (" 운행이력", TFormDQBDHistory) with its print
// TDQPrt13 for a day, month or period of delivery dates.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "catalog/xCatalogFrame.h"
#include "tables/uLibKV.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TxDBReport;
class TxEdit;
class xTableModel;

// The history key of a person: the trimmed name padded with blanks to the
// 10 bytes of DQH12.
QString xDeliveryPersonKey(const QString& name);

class TDQPrt11 {
 public:
  xbase::Table* Table = nullptr;
  bool RangeFree = false;
  bool Execute(const QString& title);

 private:
  void detail();
  TxDBReport* m_runner = nullptr;
  QStringList m_form;
  QString m_title;
  int m_page = 1, m_row = 0;
};

class TDQPrt13 {
 public:
  xbase::Table* Table = nullptr;  // history rows
  xDataSet* Guests = nullptr;     // for the customer's name and telephone
  bool RangeFree = false;
  bool Execute(const QString& title);

 private:
  void detail();
  void footer();
  TxDBReport* m_runner = nullptr;
  QStringList m_form;
  QString m_title;
  int m_page = 1, m_row = 0;
  bool m_afterHeader = true;
  qint64 m_total = 0;
};

class TFormDQBDHistory : public QDialog {
  Q_OBJECT
 public:
  TFormDQBDHistory(const QString& name, QWidget* parent = nullptr);
  ~TFormDQBDHistory() override;
  QTableView* Grid = nullptr;
  xTableModel* Model = nullptr;
  QLabel* LabelCount = nullptr;
  QPushButton* ButtonPrint = nullptr;  // "개인운행이력 인쇄[F7]"
  QPushButton* ButtonClose = nullptr;  // "확인[Esc]"
  int count() const { return m_count; }
  xDataSet& history() { return m_history; }
  void Print();

 public slots:
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QString customerText(const xbase::RecordView& r, const char* field);
  QString m_name;
  xDataSet m_history;
  xDataSet m_guests;
  int m_count = 0;
  bool m_opened = false;
};

// Its save button reads "저장[F12]", its cancel button "취소[Esc]".
class TFormDQBDMain : public TxCatalogScreen {
  Q_OBJECT
 public:
  explicit TFormDQBDMain(QWidget* parent = nullptr);
  ~TFormDQBDMain() override;

  xDataSet& staff() { return m_dqb; }
  QLabel* LabelMode = nullptr;
  TxEdit* EditName = nullptr;
  TxEdit* EditMobile = nullptr;
  QPlainTextEdit* EditMemo = nullptr;
  QPushButton* ButtonSMS = nullptr;      // "전체문자[F7]"
  QPushButton* ButtonList = nullptr;     // "배달자 명단[F9]"
  QPushButton* ButtonHistory = nullptr;  // "개인배달이력[F11]"

  void Add();
  bool Save();
  void Print();
  void ShowHistory();

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void showRow() override;
  void setMode(Mode m) override;
  QString deleteQuestion() const override;
  QString shownName() const override;
  xLoadedRecord::Titles shownTitles() const override;
  void keepSettings() override;
  xDataSet m_dqb;
};

// Registers "TFormDQBDMain" (long-lived; the main menu's "&3. 배달자 등록").
void RegisterStaffScreens();
