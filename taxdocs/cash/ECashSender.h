#pragma once
// ECashSender: the batch send of the authorisation window over the rows it
// shows. Step 1 cancels lost approvals on the network; step 2 approves new
// and failed rows and cancels scheduled cancels. Each step first takes the
// record numbers of the rows shown; each row is then locked and read again,
// passed over when it no longer meets the step's rule, sent with the lock
// held (another PC's send waits, then finds the row done), and its outcome
// written and committed before the unlock.
#include <QString>
#include <optional>
#include <vector>

#include "platform/xbase/Expression.h"

class ECashAuthorization;
class xDataSet;

// The rows a send looks at: neither approved nor cancelled, and marked with
// `mark` when markCount > 0, else within the caller's extra filter when its
// switch is on.
xbase::Condition ECashTargetCondition(const QString& mark, int markCount, const std::optional<xbase::Condition>& extra,
                                      bool extraOn);

class ECashSender {
 public:
  ECashSender(xDataSet& kvecash, ECashAuthorization& auth);

  // Orders the table by receipt number and filters it to the targets;
  // returns the number of rows shown.
  int FilterECashTargets(const QString& mark, int markCount, const std::optional<xbase::Condition>& extra,
                         bool extraOn);

  void SendECashNetworkCancels();
  void SendECashBatch();
  // Both steps with the counters set to 0 first.
  void Send();

  int done = 0;
  int failed = 0;
  QString ResultText() const;  // "전송결과: 완료(n), 실패(m)"

 private:
  std::vector<uint32_t> shownRows();

  xDataSet& m_ds;
  ECashAuthorization& m_auth;
};
