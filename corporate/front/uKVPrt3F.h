#pragma once
// TKVPrt3F: the consultation list report ("상담관리대장") of the log's
// table in its current order and filter, from the template KVPRT#F1
// (RFORM "1") or KVPRT#F2 (any other) of the data root's sys folder:
//   layout 1: header 1-10, separator 11, row block 12-17, footer 18, closing 19;
//   layout 2: header 1-6, separator 7, row block 8-9, footer 10, closing 11.
// Memo lines past the 5th repeat template line 17 with ".MEMO6" standing
// for each of them. ".ADD1"/".ADD2" come from the address look-up, by
// default the customer master's KVM32 and KVM33.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

#include "print/xPrintForm.h"

class QWidget;
class xDataSet;

// A customer number into its two address texts; false when unknown.
using TFrontAddressLookup = std::function<bool(const QString& customerNo, QString& add1, QString& add2)>;

// The default look-up: the customer master (DQM.DBF of the data root),
// KVM32 and KVM33 trimmed; opened on the first call, closed with the object.
class TFrontGuestAddress {
 public:
  TFrontGuestAddress();
  ~TFrontGuestAddress();
  bool operator()(const QString& customerNo, QString& add1, QString& add2);

 private:
  struct Impl;
  std::shared_ptr<Impl> m;
};

// The memo's lines as the prints take them: CR LF (or LF) lines, the
// first 100, each cut at 67 bytes between characters.
QStringList xFrontMemoLines(const QString& memo, int width = 67);

class TKVPrt3F {
 public:
  xDataSet* Table = nullptr;  // the log's table (not owned)
  QString RForm = QStringLiteral("1");
  bool RangeFree = false;
  TFrontAddressLookup AddressLookup;  // empty: TFrontGuestAddress

  // The report; false when the template is missing (the loader's message).
  bool Execute(const QString& title, QWidget* parent = nullptr);
  // The tokens of the current row (".SEQ" first).
  TFillList RowFill(int seq, const QStringList& memo);

  QStringList Lines;

 private:
  TFrontAddressLookup m_lookup;
};
