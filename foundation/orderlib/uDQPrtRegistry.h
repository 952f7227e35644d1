#pragma once
// Where the order library finds the classes of later subsystems, by class
// name: the list, card and statement print classes of the reports
// ("TDQPrtC1".."TDQPrtC4", "TDQPrtD0".."TDQPrtD4", "TDQPrtE0", "TDQPrtE1",
// "TDQPrtG0", "TDQPrtG1"), the delivery-list scope dialog ("TxDQScope31"),
// the serial list print of the receipt printers ("TFormDQDayBill"), the
// product picker ("TFormDQDayItem") and the quick customer search
// ("TFormDQGuestSeek").
//
// A subsystem registers its classes when it joins the program, e.g. in
// reports/:
//   xRegisterDQPrt("TDQPrtC1", [](const TDQPrtInputs& in, const QString& title) {
//     TDQPrtC1 p; p.GuestTable = in.GuestTable; ...; p.Execute(title);
//   });
// Until a class is registered the library prints or picks nothing with it,
// and the screens ask xOrderLibRegistered (or the xPrintable helpers of
// uLibDQPrt.h) to disable their buttons.
#include <QString>
#include <functional>

#include "orderlib/uLibDQPrt.h"

class QDialog;
class QWidget;

// ---- print classes -------------------------------------------------------------

// The inputs a print class is given before it runs; each class reads those
// its caller sets (the others keep these defaults).
struct TDQPrtInputs {
  xDataSet* GuestTable = nullptr;  // the customer master
  xDataSet* DayTable = nullptr;    // the day table
  bool AllDeliverers = false;      // the delivery list is not narrowed to one deliverer
  bool RangeFree = false;          // RangeFree of the report runner
  bool FromStart = false;          // FromStart of the report runner
  bool SumOK = false;              // " 판매총액을 인쇄합니다"
  bool SpcOK = false;              // " 비고가 공백인 자료만 인쇄합니다"
  QString DateText;                // "YYYY.MM.DD" of the statement's day
  TSGSet Settings;                 // statement settings (a copy)
};
// Runs one print job with the report title.
using TDQPrtClass = std::function<void(const TDQPrtInputs& inputs, const QString& title)>;

// Registers (or, with an empty function, removes) a print class.
void xRegisterDQPrt(const QString& className, TDQPrtClass printClass);
// Runs the class; false (nothing printed) when it is not registered.
bool xRunDQPrt(const QString& className, const TDQPrtInputs& inputs, const QString& title);

// ---- the delivery-list scope dialog (TxDQScope31) --------------------------------

struct TDQScope31Result {
  QString Deliverer;  // as typed; blank: all deliverers
  bool SumOK = false;
  bool SpcOK = false;
};
// Shows the dialog; true on OK with the result filled.
using TDQScope31 = std::function<bool(TDQScope31Result& out)>;
void xRegisterDQScope31(TDQScope31 dialog);

// ---- serial list print of the receipt printers (TFormDQDayBill) ------------------

struct TDQDayBillJob {
  xDataSet* DayTable = nullptr;
  bool AllDeliverers = false;
  bool SumOK = false;
  bool SpcOK = false;
  QString Title;
  bool Printer1 = false;
  int Kind = 0;  // 2 delivery list, 3 order list
  bool Printer2 = false;
};
using TDQDayBill = std::function<void(const TDQDayBillJob& job)>;
void xRegisterDQDayBill(TDQDayBill serialPrint);

// ---- pickers ----------------------------------------------------------------------

// Makes a picker dialog with the given owner; the library shows it modally
// and frees it.
using TDQDialogFactory = std::function<QDialog*(QWidget* owner)>;

// The product picker (TFormDQDayItem) implements this besides QDialog.
class IxDQDayItem {
 public:
  virtual ~IxDQDayItem() = default;
  virtual void setFilterText(const QString& filter) = 0;
  virtual void setPriceHighlight(bool on) = 0;
  // The chosen product after an OK close: DQG01, DQG02 as stored, DQG03.
  virtual QString chosenCode() const = 0;
  virtual QString chosenName() const = 0;
  virtual int chosenPrice() const = 0;
};
void xRegisterDQDayItem(TDQDialogFactory factory);

// The quick customer search (TFormDQGuestSeek) implements this besides QDialog.
class IxDQGuestSeek {
 public:
  virtual ~IxDQGuestSeek() = default;
  // Mode above 0: the dialog applies the condition to the customer master.
  virtual void setFilter(int mode, const QString& condition) = 0;
  // The chosen row after an OK close (RecNo 0: none). Spare stays empty.
  virtual TGuestSeekResult chosenGuest() const = 0;
};
void xRegisterDQGuestSeek(TDQDialogFactory factory);

// ---- questions and tests -----------------------------------------------------------

// Whether a class of any of the kinds above is registered under that name.
bool xOrderLibRegistered(const QString& className);
// Every registration removed (tests).
void xClearOrderLibRegistry();

// Used by the dispatchers.
bool xRunDQScope31(TDQScope31Result& out);
bool xRunDQDayBill(const TDQDayBillJob& job);
QDialog* xCreateDQDialog(const QString& className, QWidget* owner);
