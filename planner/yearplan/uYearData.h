#pragma once
// " 연중행사": the events of every year, the rows of KVMS.DBF whose KVMS05
// is yearly (xKVMSYearly: entered here, or customers' anniversaries not
// marked one-time), in month and day order; their search (TFormYearFound)
// and report (TKVPrt31, "kvprt#31.txt").
#include <QWidget>

#include "cashbook/uKVPrt91.h"
#include "search/uBookSearch.h"
#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "tables/xTableModel.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;
class TxEdit;

// One event as typed.
struct TYearEvent {
  QString monthDay;  // "MM.DD"
  QString mark;      // "양", "음" or two blanks
  QString content;
  QString remark;
  QString note;
};

// Writes the event into a new row or the current row of KVMS.DBF: the five
// fields cut to their widths and KVMS05 "Y"; every other field of the row
// stays as it is. False (nothing written) with the message for the screen
// in `refused` for text CP949 cannot hold or a row no longer live. With
// `loaded` (the row as the screen loaded it) a change is written only while
// the row is live and its five fields are as loaded; false otherwise, and
// `refused` is the loaded record's message.
class xLoadedRecord;
bool xStoreYearEvent(xDataSet& kvms, const TYearEvent& e, bool isNew, QString* refused = nullptr,
                     xLoadedRecord* loaded = nullptr);
// The data set limited to the yearly rows (xKVMSYearly of KVMS05).
void xLimitToYearly(xDataSet& kvms);

class TFormYearFound : public TFormBookFound {
  Q_OBJECT
 public:
  explicit TFormYearFound(QWidget* parent = nullptr);
};

class TKVPrt31 : public TCoinPrint {
 public:
  xDataSet* Table = nullptr;  // the screen's filtered table (not owned)
  bool RangeFree = true;
  void Print(const QString& head);

 private:
  QString m_head;
  int m_page = 1;
  int m_seq = 0;
  bool m_headerJustPrinted = false;
};

class TFormYearData : public QWidget {
  Q_OBJECT
 public:
  explicit TFormYearData(QWidget* parent = nullptr);
  ~TFormYearData() override;

  xDataSet Table;
  QTableView* Grid = nullptr;
  xTableModel* Model = nullptr;
  QGroupBox* GroupBoxItem = nullptr;
  TxEdit* xEditKVMS02M = nullptr;
  TxEdit* xEditKVMS03 = nullptr;
  TxEdit* xEditKVMS06 = nullptr;
  TxEdit* xEditKVMS04 = nullptr;
  TxEdit* xEditKVMS08 = nullptr;
  QPushButton* LabelKVMS03 = nullptr;  // "*양/음"
  QLabel* StaticTextRec = nullptr;
  QPushButton* ButtonNew = nullptr;
  QPushButton* ButtonEdit = nullptr;
  QPushButton* ButtonDelete = nullptr;
  QPushButton* ButtonFind = nullptr;
  QPushButton* ButtonPrint = nullptr;
  QPushButton* ButtonSave = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QPushButton* ButtonClose = nullptr;

  QString Mode() const;
  void SetBrowseMode();
  void SetEntryMode(const QString& caption);
  void ShowCurrentRow();
  void StoreEntry();
  void DeleteEntry();
  void FindEntry();
  void PrintList();
  void PickKind();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  // Notes the current row as a change starts from it.
  void LoadCurrentRow();
  bool m_open = false;
  // The event a "자료수정" entry loaded.
  xLoadedRecord m_loaded;
};
