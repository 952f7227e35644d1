/*
 * Turns the range dialog's answer into an engine condition, and changes single receipt rows on the
 * user's order. Build works on values alone and touches no table. Run and DeleteECashReceipt share
 * one order of steps: check the current row, ask the user, lock the row, then write through
 * xCommitLocked. The user is asked before the lock is taken, so no row stays locked while a dialog
 * waits.
 */
#include "cash/ECashListOps.h"

#include "platform/xbase/Filter.h"
#include "cash/ECashRecord.h"
#include "tables/uLibKV.h"
#include "tables/xShownRow.h"
#include "tables/xUniqueKeys.h"
#include "tax/uKVTaxListOps.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xMessage.h"

namespace {

using Op = xbase::Condition::Op;

// False means the text could not become a condition; Build then gives up at once for typed values.
bool compare(const char* field, Op op, const QString& text, xbase::Condition& out) {
  return xTextCondition(field, op, text, out);
}

}  // namespace

// Builds the date condition first, then narrows it by scope and approval. The variables a and b
// are scratch conditions, reused by each comparison. Both title and out are set only at the end,
// so a false return leaves the caller's values as they were.
bool ECashIssueRange::Build(const TECashScope46& s, List list, QString& title, xbase::Condition& out) {
  xbase::Condition c = xbase::Condition::all(), a = xbase::Condition::all(), b = xbase::Condition::all();
  QString when;
  switch (s.DateMode) {
    case 1:
      when = QStringLiteral("일별: ") + s.Day;
      if (!compare("KVEC01", Op::ExactEq, s.Day, c)) return false;
      break;
    case 2:
      when = QStringLiteral("월별: ") + s.Month;
      // Both bounds are exclusive and are no real days, so the length of the month does not
      // matter: "2024.03" gives "2024.03.00" and "2024.03.32", and "2024.03.01" to "2024.03.31"
      // lie between them as text.
      if (!compare("KVEC01", Op::Gt, s.Month + QStringLiteral(".00"), a) ||
          !compare("KVEC01", Op::Lt, s.Month + QStringLiteral(".32"), b))
        return false;
      c = a && b;
      break;
    case 3:
      when = QStringLiteral("기간: ") + s.From + QStringLiteral(" ~ ") + s.To;
      // Both ends belong to the period. A From later than To is not refused; it gives a condition
      // that no row meets.
      if (!compare("KVEC01", Op::Ge, s.From, a) || !compare("KVEC01", Op::Le, s.To, b)) return false;
      c = a && b;
      break;
    default:
      return false;
  }
  switch (s.Scope) {
    case 1:
      if (!compare("KVEC04", Op::Eq, xCP949PadRight(s.Value, 20), a)) return false;
      c = c && a;
      break;
    case 2:
      if (!compare("KVEC17", Op::Eq, xCP949PadRight(s.Value, 20), a)) return false;
      c = c && a;
      break;
    case 3:
      // This key is right-aligned, unlike the two above: "123" is compared as seven blanks
      // followed by "123".
      if (!compare("KVEC14", Op::Eq, xCP949PadLeft(s.Value, ecash::kCustomerWidth), a)) return false;
      c = c && a;
      break;
    default:
      break;
  }
  // 'N' means anything but approved, so blank, failed, cancelled and scheduled rows all pass. Any
  // other option adds no condition.
  if (s.Option == QLatin1Char('Y') || s.Option == QLatin1Char('N')) {
    compare("KVEC10", s.Option == QLatin1Char('Y') ? Op::Eq : Op::Ne, ecash::kApproved, a);
    c = c && a;
  }
  title = (list == List::Period ? QStringLiteral("기간별") : QStringLiteral("고객별")) +
          QStringLiteral(" 발행내역서 ( ") + when + QStringLiteral(" )");
  out = c;
  return true;
}

// ---- interactive cancel -------------------------------------------------------------

CancelECashApproval::CancelECashApproval(xDataSet& kvecash, std::function<ECashAnswer(const TECashCancelArgs&)> request,
                                         std::function<bool(QString&)> askReason)
    : m_ds(kvecash), m_request(std::move(request)), m_askReason(std::move(askReason)) {}

QString CancelECashApproval::GuardMessage() {
  return QStringLiteral("승인완료 또는 취소예정인 자료에 한해서 승인취소가 가능합니다");
}

CancelECashApproval::Outcome CancelECashApproval::Run(const xShownRow* shown) {
  xbase::Table& t = m_ds.table();
  // Reads the table's current row at the moment of the call, so the same test serves before the
  // question and again on the locked row.
  auto cancellable = [&] {
    return !t.eof() && !t.deleted() && ecash::CanBeCancelled(xTrim(m_ds.fieldText(QStringLiteral("KVEC10"))));
  };
  if (!cancellable()) {
    xMessage(GuardMessage());
    return Outcome::Refused;
  }
  QString reason;
  // A missing askReason counts as no reason given, so no cancel goes out without one.
  if (!m_askReason || !m_askReason(reason)) return Outcome::NoReason;

  // What another PC did since the list read the row counts: the row is
  // locked and read again before anything is sent.
  xRowActionLock lock(t, shown);
  if (!lock.ok()) {
    xMessage(lock.message());
    return Outcome::Refused;
  }
  if (!cancellable()) {
    // The lock goes before the message, so other PCs need not wait until the user closes it.
    lock.release();
    xMessage(GuardMessage());
    return Outcome::Refused;
  }
  // The request's values are read only now, under the lock, so they belong to the row as it was
  // just checked.
  auto v = [&](const char* f) { return m_ds.fieldText(QString::fromLatin1(f)); };
  TECashCancelArgs args;
  args.approvalNo = v("KVEC05");
  args.issueDate = v("KVEC01");
  args.identity = v("KVEC04");
  args.kind = v("KVEC03");
  args.supply = qint64(t.number("KVEC06"));
  args.vat = qint64(t.number("KVEC07"));
  args.reason = reason;
  const ECashAnswer a = m_request(args);
  // A refusal changes KVEC23 alone. KVEC10 keeps its state, so the row still passes CanBeCancelled
  // and the cancel can be tried again.
  xCommitLocked(t, [&] {
    if (a.approved) {
      m_ds.setFieldText(QStringLiteral("KVEC10"), ecash::kCancelled);
      m_ds.setFieldText(QStringLiteral("KVEC13"), a.message);
      m_ds.setFieldText(QStringLiteral("KVEC21"), ecash::DateOfStamp(a.dateTime));
      m_ds.setFieldText(QStringLiteral("KVEC22"), a.approvalNo);
      m_ds.setFieldText(QStringLiteral("KVEC23"), reason);
    } else {
      m_ds.setFieldText(QStringLiteral("KVEC23"), a.message);
    }
  });
  return a.approved ? Outcome::Cancelled : Outcome::Declined;
}

// ---- delete ---------------------------------------------------------------------------

bool DeleteECashReceipt(xDataSet& kvecash, const xShownRow* shown) {
  xbase::Table& t = kvecash.table();
  // Three ways to have nothing to delete: the position is past the end, the row is already
  // deleted, or the filter shows no row.
  if (t.eof() || t.deleted() || xbase::visibleCount(t) == 0) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return false;
  }
  if (!xMessageYN(QStringLiteral("확실히 삭제하겠습니까 ?\r\r"
                                 "삭제를 할 경우 발행정보도 모두 삭제됩니다.\r"
                                 "삭제를 하더라도 승인완료된 자료가 승인취소가 되는것은 아닙니다")))
    return false;
  xRowActionLock lock(t, shown);
  if (!lock.ok()) {
    xMessage(lock.message());
    return false;
  }
  xCommitLocked(t, [&] { t.deleteRecord(); });
  // On to the next row shown, or the last one when it was the last.
  t.skip(1);
  if (t.eof()) t.goBottom();
  return true;
}
