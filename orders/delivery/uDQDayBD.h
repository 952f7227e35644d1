#pragma once
// Delivery of one order (" 배달처리", TFormDQDayBD): who takes it, when, a
// remark, and the part of the sale that stays unpaid, which becomes the
// customer's receivable.
//
// The logic is the plain class Delivery (Delivery.h), which works on the
// board's tables (customer master, day table on the order, history) and the
// receivable ledger DQS.DBF; the dialog only reads its fields into it and
// shows what it answers.
#include <QDate>
#include <QDialog>
#include <QString>

#include "delivery/Delivery.h"
#include "tables/uLibKV.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TxEdit;

// The dialog's options as this PC stored them (TDeliveryOptions).
TDeliveryOptions xReadDeliveryOptions();
void xWriteDeliveryOptions(const TDeliveryOptions& options);

class TFormDQDayBD : public QDialog {
  Q_OBJECT
 public:
  TFormDQDayBD(const QDate& boardDate, xDataSet& guests, xDataSet& day, xDataSet& history, QWidget* parent = nullptr);
  ~TFormDQDayBD() override;

  TxEdit* EditName = nullptr;
  TxEdit* EditMobile = nullptr;
  TxEdit* EditSale = nullptr;
  TxEdit* EditMisu = nullptr;
  TxEdit* EditBigo = nullptr;
  QPushButton* ButtonName = nullptr;  // "*배달자명"
  QPushButton* ButtonAll = nullptr;   // captioned with the sale amount
  QPushButton* ButtonZero = nullptr;  // "0"
  QCheckBox* CheckBigo = nullptr;
  QCheckBox* CheckMisu = nullptr;
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonCancel = nullptr;

  const TDeliveryResult& result() const { return m_result; }

  // The delivery-person picker; on OK the name and mobile fields take its
  // choice.
  void PickPerson();
  // The remark option applied to the remark field.
  void ApplyRemarkOption();

 public slots:
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void deliver();

  Delivery m_delivery;
  xDataSet& m_guests;
  xDataSet& m_history;
  int m_guestOrder = 0;
  int m_historyOrder = 0;
  xDataSet m_ledger;
  TDeliveryResult m_result;
  bool m_shown = false;
};
