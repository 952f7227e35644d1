#pragma once
// Report 4 with a product (TDQPrt34, "dqprt#34.txt"): every sales row of
// that product in the range, with its customer's name and delivery place
// (27 bytes, never splitting a character); the total on every page foot.
#include "menuprints/uDQRepPrint.h"

class TDQPrt34 : public TDQRepPrint {
 public:
  TDQPrt34();
  // The customer master with tag KVM05 (not owned).
  xDataSet* Guests = nullptr;

 protected:
  void StartCopy() override { m_total = 0; }
  void PrintDetail() override;
  void PrintFooter() override;

 private:
  qint64 m_total = 0;
};

// The first `bytes` bytes of a text, a two-byte character that would be
// split left out.
QString xLeftBytes(const QString& text, int bytes);
