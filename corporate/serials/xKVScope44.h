#pragma once
// TFormKVScope44 (" 범위설정"): one day, one month or a period, for the
// shipment list of serial numbers. The date group is titled
// " 발행일자 범위지정 " unless the caller gives its own caption.
#include <QDialog>

#include "widgets/xDateRangeBox.h"

class QGroupBox;
class QPushButton;

class TFormKVScope44 : public TxRangeDialog {
  Q_OBJECT
 public:
  explicit TFormKVScope44(QWidget* parent = nullptr, const QString& groupCaption = QString());

  int Kind = 0;  // 0 cancelled, 1 day, 2 month, 3 period
  QString First, Second;

  QGroupBox* GroupDates = nullptr;

  void Confirm() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
};
