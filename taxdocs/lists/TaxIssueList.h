#pragma once
// What the five issue lists of tax documents and cash receipts share: their
// own table opened at the normal commit level in their order, the caller's
// range condition applied as given, the first-on-page flag, and the running
// count and sums of the whole list or of one group (a company, a customer).
// The lists stand on the print frame (reports/uDQPrtFrame.h); template line
// k of a list is line k - 1 of its file.
#include <QString>
#include <array>
#include <functional>

#include "platform/xbase/Expression.h"
#include "reports/uDQPrtFrame.h"
#include "tables/uLibKV.h"

class QWidget;
struct TTaxListJob;

// A count and three amounts, in 64 bits.
struct TIssueSums {
  qint64 Count = 0;
  std::array<qint64, 3> Amount{};
  void Add(qint64 a, qint64 b, qint64 c) {
    ++Count;
    Amount[0] += a;
    Amount[1] += b;
    Amount[2] += c;
  }
};

class TIssueListFrame : public TDQPrtFrame {
 public:
  ~TIssueListFrame() override;
  // The range (a condition of safe literals) and the list screen's index order.
  xbase::Condition Filter = xbase::Condition::all();
  int IndexOrder = 0;
  int CompanyMode = 1;

  void TakeJob(const TTaxListJob& job);

 protected:
  TIssueListFrame(const QString& file, int lines);

  using Opener = void (*)(const QString&, xDataSet&, bool, bool);
  // Opens the list's table, selects `tag` (empty: the caller's index order)
  // and applies the range; engine errors (a condition the engine cannot
  // evaluate among them) are raised before anything is printed.
  void OpenMain(Opener open, const QString& tag);
  // The whole run: the template (a missing one gives the loader's message
  // and nothing else happens), the table opened and narrowed, Execute, and
  // the tables closed afterwards, also after an error.
  void Print(Opener open, const QString& tag, const QString& title);
  // Other tables a list reads beside its own (opened after it).
  virtual void OpenMore() {}
  virtual void CloseMore() {}

  xDataSet* ReportTable() const override { return const_cast<xDataSet*>(&m_main); }
  void PrintHeader() override;
  // Template line `separator` unless first on the page, then line `line`
  // filled, its Excel row, and the flag cleared.
  void PrintRecordLine(int separator, int line, const TFillList& fill);

  QString Text(const char* field) const;  // right-trimmed
  qint64 Num(const char* field) const;

  xDataSet m_main;
  bool m_top = false;
};


// A group of the grouped lists: the key of the current group ("xxxxxx"
// before the first record) and its sums.
struct TIssueGroup {
  QString Key = QStringLiteral("xxxxxx");
  TIssueSums Sums;
  bool Started() const { return Key != QLatin1String("xxxxxx"); }
};

// The three amount fields a list sums, with the subtotal placeholders of
// a grouped list and their masks.
struct TIssueAmounts {
  std::array<const char*, 3> Fields;
  std::array<const char*, 3> SumTokens;
  std::array<QString, 3> Masks;
};

// A list of one line per record (template lines 6 separator, 7 record, at
// the end 8-9 totals, every page end 10-11).
class TPlainIssueList : public TIssueListFrame {
 protected:
  TPlainIssueList(const QString& file, const TIssueAmounts& amounts);
  virtual TFillList RecordFill(const QString& seq) const = 0;
  virtual TFillList TotalFill(const TIssueSums& total) const = 0;
  void StartCopy() override { m_total = TIssueSums(); }
  void PrintDetail() override;
  void PrintFooter() override;

  TIssueAmounts m_amounts;
  TIssueSums m_total;
};

// A list grouped by one field (its tag), with a subtotal after every group,
// the last one included (template lines 6 separator, 7 record, 8-10 the
// group's subtotal; at the end 8-9 the last group's subtotal, 10-11 totals;
// every page end 12-13). ".SEQ" counts within the group, padded to 4; the
// group field shows on a group's first record only.
class TGroupedIssueList : public TIssueListFrame {
 protected:
  TGroupedIssueList(const QString& file, const char* groupField, const TIssueAmounts& amounts);
  virtual TFillList RecordFill(const QString& seq, bool firstOfGroup) const = 0;
  virtual TFillList TotalFill(const TIssueSums& total) const = 0;
  void StartCopy() override;
  void PrintDetail() override;
  void PrintFooter() override;
  // ".Sum.." and ".SumSeq" of the current group.
  TFillList SumFill() const;

  const char* m_groupField;
  TIssueAmounts m_amounts;
  TIssueSums m_total;
  TIssueGroup m_group;
};

// Runs a list started from `owner`'s screen, showing an engine error (an
// invalid range expression among them) as its message; nothing is printed
// then. The page set-up belongs to the owner's window also when the range
// dialog that just closed left no window active.
void xRunIssueList(QWidget* owner, const std::function<void()>& print);
