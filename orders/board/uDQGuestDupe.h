#pragma once
// " 자료중복확인": the customers whose search text KVM65 contains what was
// just typed for a new customer. The user either moves the order to one of
// them ("해당 고객정보로 이동 [F12]") or declares that none is the caller
// ("해당 자료없음 [ESC]"). The box "발신자정보표시에서 넘어온 전화번호를 새로
// 추가합니다." asks the order window to put the caller's number into the
// chosen customer's first free telephone field; its state is kept in
// KVSTRING.INI [DQGuestDupex2] CIDOK.
#include <QDialog>
#include <QString>

#include "shell/xGuestJump.h"
#include "tables/uLibKV.h"

class QCheckBox;
class QPushButton;
class QTableView;
class TColumnColorDelegate;
class xTableModel;

class TFormDQGuestDupe : public QDialog, public IxGuestDupe {
  Q_OBJECT
 public:
  explicit TFormDQGuestDupe(QWidget* parent = nullptr);
  ~TFormDQGuestDupe() override;

  // Input: the text searched for.
  QString SearchText;
  void setSearchText(const QString& text) override { SearchText = text; }
  // Results after the close: the chosen customer's record number and the box.
  int ChosenRecNo = 0;
  bool AddCallerNumber = false;
  int chosenRecNo() const override { return ChosenRecNo; }

  QTableView* Grid = nullptr;
  QCheckBox* CheckBoxCID = nullptr;
  QPushButton* ButtonOK = nullptr;      // 해당 고객정보로 이동 [F12]
  QPushButton* ButtonCancel = nullptr;  // 해당 자료없음 [ESC]
  xTableModel* model() const { return m_model; }
  TColumnColorDelegate* colors() const { return m_colors; }
  int rowCount();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  void done(int r) override;

 private:
  xDataSet m_dqm;
  xTableModel* m_model = nullptr;
  TColumnColorDelegate* m_colors = nullptr;
  bool m_opened = false;
};
