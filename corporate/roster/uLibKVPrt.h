#pragma once
// The company roster ("업체명부") of the corporate ledger list: the layout
// choice KVFORM.INI [CORPREP] REP_FORM and its dialog (TFormCorpRepForm),
// PrintCorpRoster and the three roster printers over the templates
// KVprt#C0.txt (12 lines), KVprt#C1.txt and KVprt#C2.txt (19 lines) of the
// data root's sys folder:
//   C0: header 1-6, separator 7, row block 8-9, footer 10-11;
//   C1, C2: header 1-10, separator 11, row block 12-16, footer 17-18.
// The title is centred in the length of line 1 minus 4. ".ADDR1_" and
// ".ADDR2_" are print-only (the Excel writer leaves "_" tokens out).
#include <QDialog>
#include <QString>
#include <QStringList>

#include "print/xPrintForm.h"

class QRadioButton;
class QPushButton;
class xDataSet;

QString ReadCorpRepForm();  // trimmed REP_FORM, default "0"
void WriteCorpRepForm(const QString& value);

// The roster of the dataset as filtered and ordered in the chosen layout,
// titled "업체명부"; a layout other than "0"-"2" prints nothing. True.
bool PrintCorpRoster(bool rangeFree, bool fromStart, xDataSet* table);

class TKVPrtC {
 public:
  explicit TKVPrtC(int layout) : m_layout(layout) {}
  xDataSet* Table = nullptr;  // not owned
  bool RangeFree = false;
  bool FromStart = false;
  // False when the template is missing (the loader's message).
  bool Execute(const QString& title);
  // The row tokens of the current company (".SEQ" first).
  TFillList RowFill(int seq) const;
  QStringList Lines;

 private:
  int m_layout;
};
struct TKVPrtC0 : TKVPrtC {
  TKVPrtC0() : TKVPrtC(0) {}
};
struct TKVPrtC1 : TKVPrtC {
  TKVPrtC1() : TKVPrtC(1) {}
};
struct TKVPrtC2 : TKVPrtC {
  TKVPrtC2() : TKVPrtC(2) {}
};

// " 업체자료 관리대장 양식지정": the three layouts; "확인[Esc]" (Esc and
// Enter) saves and closes.
class TFormCorpRepForm : public QDialog {
  Q_OBJECT
 public:
  explicit TFormCorpRepForm(QWidget* parent = nullptr);
  QRadioButton* Radio[3] = {};
  QPushButton* BitBtnOK = nullptr;
  void SaveRosterChoice();
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};
