#pragma once
// TFormDMMake (" 기념일현황/양력일기준"): every anniversary of KVMS.DBF with
// this year's dates and the owner's contact copies. The shop narrows it to
// a period, a description or a class, marks rows, hands them to DM labels
// or SMS, exports them, and recomputes this year's dates once a year.
// Long-lived and staying on top; written for any owner table through its
// four settings (opener, key field, filler, customer-screen opener).
#include <QWidget>
#include <functional>

#include "anniversaries/DMMakeLogic.h"
#include "shell/xHandOff.h"
#include "tables/uLibKV.h"
#include "tables/xTableModel.h"

class QLabel;
class QPushButton;
class TListGrid;

class TFormDMMake : public QWidget, public IxTakesHandOffs {
  Q_OBJECT
  Q_PROPERTY(QString KeyField MEMBER KeyField)
 public:
  explicit TFormDMMake(QWidget* owner = nullptr);
  ~TFormDMMake() override;

  // ---- the owner's settings (defaults: the shop's customers)
  xFixedOpenerFn OpenMaster = nullptr;
  QString KeyField = QStringLiteral("KVM05");
  std::function<aDMRecord(xDataSet& master, const QString& ownerNo)> FillRecord;
  TCallerEvent ShowGuest;
  void takeHandOffs(const xMainHandOffs& h) override;

  static QList<xGridColumn> Columns(const QString* mark, xbase::Table* t);

  void ResetFilter();
  void ShowCount();
  void ApplyRange(const TDMRange& range);
  void AllRows();
  void ToggleMark();
  void Seek();
  void SortClick();
  void SendSMSAll();
  void SendSMSOne();
  void PrintDM();
  void ExportExcel();
  // "보고서[F9]": the settings dialog, then the print of layout 1 or 2 over
  // the marked rows (the rows shown when none is marked); false when the
  // user cancelled.
  bool Report();
  // Asks, then runs this year's pass; false when the user declined.
  bool ThisYearPass();
  void ShowCustomer();

  xDataSet& rows() { return m_kvms; }
  const QString& mark() const { return m_mark; }
  int markedCount() const { return m_count; }
  const QString& filterText() const { return m_filter; }

  TListGrid* Grid = nullptr;
  QLabel* LabelTitle = nullptr;
  QLabel* LabelCount = nullptr;
  QPushButton* BitBtnSeek = nullptr;
  QPushButton* BitBtnSort = nullptr;
  QPushButton* BitBtnInfo = nullptr;
  QPushButton* BitBtnRep = nullptr;
  QPushButton* BitBtnScope = nullptr;
  QPushButton* BitBtnScopeClear = nullptr;
  QPushButton* BitBtnPrtDM = nullptr;
  QPushButton* BitBtnSMSAll = nullptr;
  QPushButton* BitBtnSMSOne = nullptr;
  QPushButton* BitBtnClose = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void closeTables();
  void refresh();
  void scopeClick();
  void updateInfo();

  xDataSet m_master;
  xDataSet m_kvms;
  QString m_root;
  QString m_mark;
  int m_count = 0;
  QString m_filter;
  int m_shown = 0;
  TDMRange m_range;
};
