#pragma once
// The anniversary list prints: the report settings TFormDMMakePSet
// (DMMakePSet.INI [DMMakePSet]) and the two template layouts TKVPrt04
// (sys/kvprt#04.txt, 12 lines: header 1-7, boundary 8, entry 9-10, footer
// 11-12) and TKVPrt05 (sys/kvprt#05.txt, 10 lines: header 1-6, boundary 7,
// entry 8, footer 9-10), run through the list-report runner.
#include <QDialog>
#include <QString>
#include <QStringList>

#include "print/xPrintForm.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class xDataSet;

struct TDMMakePSet {
  QString RFORM = QStringLiteral("0");
  bool RTITLEOK = false;
  QString RTITLE;
  bool RNOSCOPE = false;
  bool RNOLINE = false;

  static QString iniPath();
  static TDMMakePSet Load(const QString& defaultTitle);
  void Save() const;
  // "KVPRT#04" when RFORM is "1", else "KVPRT#05".
  QString FormName() const;
  // Part one (RTITLE when RTITLEOK, else "기념일현황"), a blank, and
  // "( " + the list's title line + " )" unless RNOSCOPE.
  QString ReportTitle(const QString& listTitle) const;
};

// The entry values of the current KVMS row, with their Excel titles (all
// eleven; layout 2 prints the first eight).
TFillList xAnniversaryFill(const xDataSet& kvms, int seq);

class TKVPrtDays {
 public:
  explicit TKVPrtDays(bool layout1) : m_layout1(layout1) {}
  xDataSet* Table = nullptr;
  bool RangeFree = true;
  bool NoLine = false;
  bool Execute(const QString& title);

 private:
  bool m_layout1;
  QStringList m_lines;
  QString m_title;
  int m_page = 1;
  int m_seq = 0;
  bool m_first = true;
};

class TKVPrt04 : public TKVPrtDays {
 public:
  TKVPrt04() : TKVPrtDays(true) {}
};
class TKVPrt05 : public TKVPrtDays {
 public:
  TKVPrt05() : TKVPrtDays(false) {}
};

class TFormDMMakePSet : public QDialog {
  Q_OBJECT
 public:
  explicit TFormDMMakePSet(const QString& defaultTitle, QWidget* parent = nullptr);
  TDMMakePSet Settings;  // after OK: what was written

  QRadioButton* RadioForm1 = nullptr;
  QRadioButton* RadioForm2 = nullptr;
  QCheckBox* CheckTitle = nullptr;
  QLineEdit* EditTitle = nullptr;
  QCheckBox* CheckNoScope = nullptr;
  QCheckBox* CheckNoLine = nullptr;
  QPushButton* BitBtnOK = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QString m_default;
};
