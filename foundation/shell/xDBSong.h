#pragma once
// A courier-waybill request on a table of orders. A screen makes an empty
// request, sets the table and the two callbacks, calls Execute and drops
// it. The waybill subsystem registers the executor that opens its waybill
// windows; until it has, Execute does nothing and the screens keep their
// waybill buttons disabled (xDBSongRegistered).
//
//   TxDBSong song;
//   song.Table = &day;
//   song.FillRecord = FillSongRecord;
//   song.StoreWaybill = StoreWaybillNo;
//   song.Execute(this);
#include <QString>
#include <functional>

#include "orderlib/uLibDQPrt.h"

class QWidget;
class xDataSet;

class TxDBSong {
 public:
  // The table whose current row is the order (not owned).
  xDataSet* Table = nullptr;
  // A flag byte; the order board clears it.
  unsigned char Flag = 0;
  // False: the current row only (" 택배운송장/현재위치 한건만"); true: the
  // selection window (" 택배운송장 / 선택된 자료들만").
  bool Selected = false;
  // Fills a waybill record from the table's current row.
  std::function<aSongRecord(xDataSet& table)> FillRecord;
  // Stores the waybill number (and shipping date) into the current row.
  std::function<bool(xDataSet& table, const QString& waybillNo, const QString& shippingDate)> StoreWaybill;
  // Selection only, optional: marks the caller's selected rows delivered /
  // exports them to an Excel file.
  std::function<void(xDataSet& table)> Delivered;
  std::function<void(xDataSet& table)> Export;

  // Hands the request to the registered executor, which shows its window
  // modally. False (nothing shown) while none is registered or the request
  // has no table.
  bool Execute(QWidget* owner = nullptr);
};

using xDBSongExecutor = std::function<void(TxDBSong& request, QWidget* owner)>;
// An empty function removes the executor.
void xRegisterDBSongExecutor(xDBSongExecutor executor);
bool xDBSongRegistered();
