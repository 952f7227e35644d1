/*
 * Sends the waiting receipts to the approval service row by row and records each answer.
 * FilterECashTargets sets the rows shown, which both steps then walk, so it comes before Send.
 * Send runs the network cancels first, because a row cancelled there becomes an ordinary failed
 * row that the batch step can send anew. Both steps add to the same two counters.
 */
#include "cash/ECashSender.h"

#include "platform/xbase/Filter.h"
#include "cash/ECashAuthorization.h"
#include "cash/ECashRecord.h"
#include "tables/uLibKV.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"

namespace {

std::string eCashSenderCp(const QString& s) {
  const QByteArray b = xToCP949(s);
  return std::string(b.constData(), size_t(b.size()));
}

}  // namespace

// This is only a coarse choice: blank, failed and scheduled rows all pass, and each step tests the
// locked row itself. Marks take precedence, so with markCount above 0 the extra filter is ignored
// even when its switch is on.
xbase::Condition ECashTargetCondition(const QString& mark, int markCount, const std::optional<xbase::Condition>& extra,
                                      bool extraOn) {
  using xbase::Condition;
  Condition c = Condition::compare("KVEC10", Condition::Op::Ne, eCashSenderCp(ecash::kApproved)) &&
                Condition::compare("KVEC10", Condition::Op::Ne, eCashSenderCp(ecash::kCancelled));
  if (markCount > 0)
    c = c && Condition::compare("KVEC99", Condition::Op::Eq, eCashSenderCp(mark));
  else if (extraOn && extra)
    c = c && *extra;
  return c;
}

ECashSender::ECashSender(xDataSet& kvecash, ECashAuthorization& auth) : m_ds(kvecash), m_auth(auth) {}

int ECashSender::FilterECashTargets(const QString& mark, int markCount, const std::optional<xbase::Condition>& extra,
                                    bool extraOn) {
  m_ds.setOrderByName(QStringLiteral("KVEC18"));
  xbase::setQuery(m_ds.table(), ECashTargetCondition(mark, markCount, extra, extraOn));
  m_ds.table().goTop();
  return int(xbase::visibleCount(m_ds.table()));
}

QString ECashSender::ResultText() const {
  return QStringLiteral("전송결과: 완료(") + QString::number(done) + QStringLiteral("), 실패(") +
         QString::number(failed) + QStringLiteral(")");
}

// The numbers are collected before any row is written, because an approval changes KVEC10 and
// takes the row out of the filter, which would disturb a walk in progress. The table is left at
// its end, so callers go to each record by number.
std::vector<uint32_t> ECashSender::shownRows() {
  std::vector<uint32_t> rows;
  xbase::Table& t = m_ds.table();
  for (t.goTop(); !t.eof(); t.skip(1)) rows.push_back(t.recNo());
  return rows;
}

// The counters count requests, not rows. A lost approval that is cancelled in the first step and
// approved in the second adds 2 to done; if its network cancel fails, it adds 1 to failed and the
// second step passes it over.
void ECashSender::Send() {
  done = failed = 0;
  SendECashNetworkCancels();
  SendECashBatch();
}

void ECashSender::SendECashNetworkCancels() {
  // SendECashBatch does not call Prepare itself; within Send this call comes before both steps.
  m_auth.Prepare();
  xbase::Table& t = m_ds.table();
  for (uint32_t recno : shownRows()) {
    t.goTo(recno);
    // The lock belongs to one pass of the loop, so a continue also gives it up.
    xRecordLock lock(t, recno);
    auto v = [&](const char* f) { return m_ds.fieldText(QString::fromLatin1(f)); };
    if (t.deleted() || !ecash::IsNetworkCancelDue(v("KVEC10"), v("KVEC13"))) continue;
    // KVEC24 holds the date-time that SendECashBatch stored from the earlier answer.
    const ECashAnswer a = m_auth.NetworkCancel(v("KVEC04"), v("KVEC03"), qint64(t.number("KVEC06")),
                                               qint64(t.number("KVEC07")), v("KVEC24"));
    // Nothing is written here, so the row keeps kAutoCancel and is due again at the next send.
    if (!a.approved) {
      ++failed;
      continue;
    }
    ++done;
    xCommitLocked(t, [&] {
      m_ds.setFieldText(QStringLiteral("KVEC05"), a.approvalNo);
      // The state stays failed; it is the new result in KVEC13 that makes IsSendTarget accept the
      // row.
      m_ds.setFieldText(QStringLiteral("KVEC10"), ecash::kFailed);
      m_ds.setFieldText(QStringLiteral("KVEC13"), ecash::kNetCancelled);
    });
  }
}

void ECashSender::SendECashBatch() {
  xbase::Table& t = m_ds.table();
  for (uint32_t recno : shownRows()) {
    t.goTo(recno);
    xRecordLock lock(t, recno);
    auto v = [&](const char* f) { return m_ds.fieldText(QString::fromLatin1(f)); };
    const QString state = xTrim(v("KVEC10"));
    const QString result = v("KVEC13");
    // Fixed once from the locked row, so that the request sent and the fields written below follow
    // the same choice.
    const bool cancelDue = state == ecash::kCancelDue;
    if (t.deleted() || (!cancelDue && !ecash::IsSendTarget(state, result))) continue;
    ECashAnswer a;
    if (cancelDue)
      a = m_auth.RequestCashReceiptCancel(v("KVEC05"), v("KVEC01"), v("KVEC04"), v("KVEC03"),
                                          qint64(t.number("KVEC06")), qint64(t.number("KVEC07")),
                                          QStringLiteral("거래취소"));
    else
      a = m_auth.RequestCashReceipt(v("KVEC04"), v("KVEC03"), qint64(t.number("KVEC06")), qint64(t.number("KVEC07")));
    a.approved ? ++done : ++failed;
    xCommitLocked(t, [&] {
      // A refused cancel leaves KVEC10 at kCancelDue, so the next send tries it again. The return
      // below leaves only this lambda; the loop goes on.
      if (cancelDue) {
        if (a.approved) {
          m_ds.setFieldText(QStringLiteral("KVEC10"), ecash::kCancelled);
          m_ds.setFieldText(QStringLiteral("KVEC13"), a.message);
          m_ds.setFieldText(QStringLiteral("KVEC21"), ecash::DateOfStamp(a.dateTime));
          m_ds.setFieldText(QStringLiteral("KVEC22"), a.approvalNo);
          m_ds.setFieldText(QStringLiteral("KVEC23"), QStringLiteral("거래취소"));
        } else {
          m_ds.setFieldText(QStringLiteral("KVEC23"), a.message);
        }
        return;
      }
      // The date, result and stamp are written for failures too, but KVEC05 only on approval, so a
      // failure does not overwrite the number there. A failure whose message is kAutoCancel is
      // picked up by the network cancel step of a later send.
      m_ds.setFieldText(QStringLiteral("KVEC01"), ecash::DateOfStamp(a.dateTime));
      if (a.approved) m_ds.setFieldText(QStringLiteral("KVEC05"), a.approvalNo);
      m_ds.setFieldText(QStringLiteral("KVEC10"), a.approved ? ecash::kApproved : ecash::kFailed);
      m_ds.setFieldText(QStringLiteral("KVEC13"), a.message);
      m_ds.setFieldText(QStringLiteral("KVEC24"), a.dateTime);
    });
  }
}
