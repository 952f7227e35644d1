#pragma once
// The base of the report menu's windows: a tool window with the date scope
// group ("일  별", "월  별", "기간별", optionally a fourth scope of every date,
// or only the from and to edits), the window's own controls in between,
// "보고서 인쇄[F12]" (enabled only with the print right) and "작업완료[Esc]".
//
// Keys: Enter in the day, month or to-date edit moves the focus to the
// print button, Enter in the from-date edit to the to-date edit; F12
// anywhere presses the print button when it is enabled; Esc closes.
// At show the window opens its tables (openTables), sets the default
// dates (today, this month, the first of this month to today) and takes its
// place from KVPOSITION.INI under its key (top 330, left 290); at close it
// closes its tables and stores its place.
#include <QDialog>
#include <QString>
#include <QStringList>

#include "menu/xReportScope.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class TxEdit;

// The group of a code or name with "?" and "지정안함(&Z)" and its labels
// below, as reports 4, 8, 9 and "a" have it. "지정안함(&Z)" empties the edit.
struct TRepPickGroup {
  QGroupBox* box = nullptr;
  TxEdit* edit = nullptr;
  QPushButton* pick = nullptr;   // "?"
  QPushButton* clear = nullptr;  // "지정안함(&Z)"
};
// A product short code: 4 characters, upper case, Latin input.
TRepPickGroup xMakeCodeGroup(const QString& caption, const QString& editName, const QStringList& labels);
// A delivery person's name: 10 bytes, Korean input.
TRepPickGroup xMakeNameGroup(const QString& caption, const QString& editName, const QStringList& labels);
// The product picker; the chosen short code into the edit.
void xPickProductInto(TxEdit* edit, QWidget* owner);

class TFormDQRepBase : public QDialog {
  Q_OBJECT
 public:
  enum class Scopes { DayMonthPeriod, WithAll, FromTo, None };
  TFormDQRepBase(const QString& positionKey, const QString& caption, const QString& scopeCaption, Scopes scopes,
                 QWidget* parent = nullptr);
  ~TFormDQRepBase() override;

  QRadioButton* RadioButton1 = nullptr;  // "일  별"
  QRadioButton* RadioButton2 = nullptr;  // "월  별"
  QRadioButton* RadioButton3 = nullptr;  // "기간별"
  QRadioButton* RadioButton4 = nullptr;  // "전체 접수일자" (WithAll only)
  TxEdit* MaskEdit1_FDATE = nullptr;
  TxEdit* MaskEdit2_FDATE = nullptr;
  TxEdit* MaskEdit3_FDATE = nullptr;
  TxEdit* MaskEdit3_TDATE = nullptr;
  QGroupBox* GroupScope = nullptr;
  QPushButton* BitBtnOK = nullptr;
  QPushButton* BitBtnCancel = nullptr;

  // The scope as chosen and typed now.
  TRepScope scope() const;
  const QString& positionKey() const { return m_key; }
  // Shows the edits of the chosen scope; the first one gets the focus.
  void RadioButton1Click();

 protected:
  // The body between the scope group and the buttons, for the window's own
  // groups.
  QVBoxLayout* body() const { return m_body; }
  // The scope selected when the window opens.
  void setInitialScope(TRepScopeKind kind) { m_initial = kind; }
  // Opens the window's tables (an engine error is shown and the print
  // button stays disabled); closes them.
  virtual void openTables() {}
  virtual void closeTables() {}
  // Further work at show, after the defaults are set.
  virtual void afterShow() {}
  // Further work at close, before the place is stored.
  virtual void beforeClose() {}
  // The print of "보고서 인쇄[F12]".
  virtual void BitBtnOKClick() = 0;

  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void done(int r) override;
  // Whether the window's tables opened (the print button needs them).
  bool tablesReady() const { return m_tablesReady; }

 private:
  bool handleKey(QObject* watched, QKeyEvent* e);
  void closeOnce();
  QString m_key;
  Scopes m_scopes;
  TRepScopeKind m_initial = TRepScopeKind::Day;
  QVBoxLayout* m_body = nullptr;
  QLabel* m_tilde = nullptr;
  QLabel* m_fromLabel = nullptr;
  QLabel* m_toLabel = nullptr;
  bool m_shown = false;
  bool m_closed = false;
  bool m_tablesReady = false;
};
