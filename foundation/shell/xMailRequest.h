#pragma once
// The e-mail window (TFormKVMailSend) as other screens reach it: mode "N"
// (no address), "P" (one person: name and address are the values) or "A"
// (every visible row of the dataset: name and address are column names),
// then shown. The corporate screens find the window with
// xScreenInstance("FormKVMailSend") and use this interface.
#include <QString>

class xDataSet;

class IxMailRequest {
 public:
  virtual ~IxMailRequest() = default;
  virtual void setMailRequest(const QString& mode, const QString& name, const QString& address, xDataSet* dataset) = 0;
  virtual void showMailWindow() = 0;
};
