#pragma once
// The delivery of one order without a window: who takes it, when, a
// remark, and the part of the sale that stays unpaid, which becomes the
// customer's receivable. The dialog TFormDQDayBD (uDQDayBD.h) reads its
// fields into it and shows what it answers.
#include <QDate>
#include <QString>
#include <cstdint>

#include "tables/uLibKV.h"

// The two per-PC options of the dialog: DQDAYBD.INI [SET] BIGO and MISU
// in the program's LOG folder ("Y" or "N", default "N").
struct TDeliveryOptions {
  bool Bigo = false;  // "비고항목을 입력하지 않습니다"
  bool Misu = false;  // "판매금액을 미수금에 부여합니다"
};

// What the user typed in the dialog.
struct TDeliveryInput {
  QString Name;    // delivery person
  QString Mobile;  // the delivery person's mobile
  QString Remark;  // DQD1C (blank when BIGO is on)
  QString Unpaid;  // the unpaid part, as typed (lenient integer)
};

// What became of a delivery: done, or refused because another PC changed
// the order since the dialog showed it (nothing is written then).
enum class TDeliveryOutcome { Delivered, Cancelled, AlreadyDelivered, Changed, NotFound };

struct TDeliveryResult {
  TDeliveryOutcome Outcome = TDeliveryOutcome::NotFound;
  int Stamped = 0;        // history rows stamped
  bool Booked = false;    // a DQS row was appended
  qint64 Unpaid = 0;      // the booked amount
  qint64 NewBalance = 0;  // DQM18 after the booking (0: customer not found)
  // What the dialog shows: the refusal, or after a delivery that found no
  // history row of an order with lines, the damaged-table text; else empty.
  QString Message;
};

class Delivery {
 public:
  // `day` stands on the order; `guests` and `history` are the board's DQM
  // and DQH. The board date is the date of the day table.
  Delivery(const QDate& boardDate, xDataSet& guests, xDataSet& day, xDataSet& history);

  // The dialog's starting values.
  QString StartName() const;    // trimmed DQD07
  QString StartMobile() const;  // trimmed DQD1F
  qint64 Sale() const;          // DQD10
  // The unpaid amount the field starts with: the sale with MISU, else 0.
  qint64 StartUnpaid(const TDeliveryOptions& options) const { return options.Misu ? Sale() : 0; }

  // Delivers the order the day table stood on when this object was made.
  // The order row stays locked from the first look to the last write, so a
  // cancel or a delivery on another PC waits for it or refuses it. Under
  // that lock the row is read again: cancelled, delivered, deleted, or a
  // customer or sale other than the dialog showed give their refusal
  // (Outcome and Message) and nothing is written. Then the order row
  // first (DQD05 now, DQD07, DQD1F, DQD1C), so that whatever of a delivery
  // stands makes the order read delivered; for an unpaid amount above 0, a
  // "B" row is appended to `ledger` (DQS.DBF, open) and DQM18 + unpaid is
  // written, both under the customer's lock; then the order's history rows
  // found by DQH1Q + slot are stamped (DQH12, DQH13 board date, DQH14 the
  // same time), with the damage message when none was stamped while DQD03
  // is not blank. Nothing is written into DQS11/DQS12: the part paid at
  // delivery is no payment of the ledger, so its running balance ends at
  // DQM18.
  //
  // The writes go through one action (tables/xActionJournal.h): killed or
  // failed half-way, the next delivery or payment on this order or customer,
  // on any PC, finishes them first, so nothing is booked twice; when they
  // cannot be finished (the journal damaged), the order reads delivered
  // already and is not booked again. Engine errors go on to the caller;
  // the same dialog's next run then answers Delivered once the finished
  // order reads delivered.
  TDeliveryResult Deliver(const TDeliveryInput& input, xDataSet& ledger);

  // The refusal texts.
  static QString CancelledMessage();
  static QString DeliveredMessage();
  static QString ChangedMessage();
  static QString GoneMessage();

 private:
  QDate m_date;
  xDataSet& m_guests;
  xDataSet& m_day;
  xDataSet& m_history;
  // The order as the dialog showed it.
  uint32_t m_recno = 0;
  QString m_shownOrderNo, m_shownCustomer;
  qint64 m_shownSale = 0;
  // Deliver ran once (an engine error may have cut it short; the next run
  // finishes what it began and answers Delivered).
  bool m_tried = false;
};
