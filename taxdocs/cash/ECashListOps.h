#pragma once
// What the cash-receipt list does to its rows, without a window: the issue
// lists' range as an engine condition, the interactive cancel of an
// approved receipt, and deleting a row.
#include <QString>
#include <functional>

#include "platform/xbase/Expression.h"
#include "cash/ECashAuthorization.h"

class xDataSet;
struct xShownRow;

// ---- issue lists ------------------------------------------------------------

// The result of the range dialog (TFormKVScope46).
struct TECashScope46 {
  int DateMode = 0;  // 0 no range (cancelled), 1 day, 2 month, 3 period
  QString Day, Month, From, To;
  int Scope = 0;                    // 0 none, 1 identity (KVEC04), 2 item (KVEC17), 3 customer number (KVEC14)
  QString Value;                    // the chosen scope's text, trimmed
  QChar Option = QLatin1Char('A');  // 'A' every row, 'N' not approved, 'Y' approved
};

// The title and the rows of an issue list ("&3." by period, "&4." by customer).
class ECashIssueRange {
 public:
  enum class List { Period, Customer };

  // False for no range (DateMode 0) or a text CP949 cannot hold. Typed
  // values enter the condition only as literals: identity and item padded
  // on the right to their 20 bytes, the customer number on the left to 10.
  static bool Build(const TECashScope46& scope, List list, QString& title, xbase::Condition& condition);
};

// ---- interactive cancel ---------------------------------------------------------

// The values one cancel request sends: the approval being cancelled, the
// buyer and amounts it was approved with, and the reason.
struct TECashCancelArgs {
  QString approvalNo;  // KVEC05
  QString issueDate;   // KVEC01 "YYYY.MM.DD"
  QString identity;    // KVEC04
  QString kind;        // KVEC03
  qint64 supply = 0;   // KVEC06
  qint64 vat = 0;      // KVEC07
  QString reason;
};

class CancelECashApproval {
 public:
  enum class Outcome {
    Refused,    // not "승인완료" or "취소예정" (also after reading it again): the guard's message, nothing sent
    NoReason,   // the reason dialog was closed without OK
    Cancelled,  // the server cancelled it: "승인취소" written
    Declined,   // the server refused: its message in KVEC23, the state kept
  };

  // `request` sends the cancel (the authorisation window's
  // RequestCashReceiptCancel); `askReason` asks for the reason (false:
  // not given).
  CancelECashApproval(xDataSet& kvecash, std::function<ECashAnswer(const TECashCancelArgs&)> request,
                      std::function<bool(QString& reason)> askReason);

  // Cancels the current row. The row is locked and read again after the
  // reason is given; the lock is held across the request, and the outcome
  // is written and committed before the unlock. A lock time-out throws the
  // engine's error before anything is sent. With `shown` (the row the list
  // highlighted) that row is cancelled, and only while, under its lock, it
  // is live and as the list showed it; otherwise the message says what
  // another PC did (Refused) and nothing is sent.
  Outcome Run(const xShownRow* shown = nullptr);

  static QString GuardMessage();

 private:
  xDataSet& m_ds;
  std::function<ECashAnswer(const TECashCancelArgs&)> m_request;
  std::function<bool(QString&)> m_askReason;
};

// ---- delete -----------------------------------------------------------------------

// Deletes the current row after the question: lock, delete, commit, unlock;
// the next row shown (or the last) becomes current. An empty view gives the "삭제할 자료가 없습니다." message. True
// when a row was deleted. Nothing reaches the approval server.
// With `shown` that row is deleted, and only when, under its lock after the
// question, it is still live and as the list showed it (else the message
// says what another PC did and nothing is written).
bool DeleteECashReceipt(xDataSet& kvecash, const xShownRow* shown = nullptr);
