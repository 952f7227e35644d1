#pragma once
// The delivery-person picker " 배달자 선택" (TFormDQDayBDItem): the staff of
// DQB.DBF in a grid with a navigator; the caller reads the name and mobile
// of the row current when it closed with OK. "문자SMS[F7]" texts the
// current person. The delivery dialog and the report screens open it (the
// report screens through the screen registry, reading the properties
// chosenName and chosenMobile).
#include <QDialog>
#include <QString>

#include "tables/uLibKV.h"

class QPushButton;
class QTableView;
class xTableModel;

class TFormDQDayBDItem : public QDialog {
  Q_OBJECT
  Q_PROPERTY(QString chosenName READ chosenName)
  Q_PROPERTY(QString chosenMobile READ chosenMobile)
 public:
  explicit TFormDQDayBDItem(QWidget* parent = nullptr);
  ~TFormDQDayBDItem() override;

  QTableView* Grid = nullptr;
  QPushButton* ButtonOK = nullptr;      // "자료선택[F12]"
  QPushButton* ButtonCancel = nullptr;  // "선택취소[Esc]"
  QPushButton* ButtonSMS = nullptr;     // "문자SMS[F7]"

  // DQB01 and DQB02 of the row current when the picker closed (trimmed).
  QString chosenName() const { return m_name; }
  QString chosenMobile() const { return m_mobile; }
  xDataSet& staff() { return m_dqb; }
  xTableModel* model() const { return m_model; }

  // The SMS request for the current person (mode "P", DQB01, DQB02).
  bool SendSMS();

 public slots:
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  xDataSet m_dqb;
  xTableModel* m_model = nullptr;
  QString m_name;
  QString m_mobile;
  bool m_opened = false;
};
