/*
 * Prints the consultation list by filling a text template for each row. Execute loads the
 * template, sets the line ranges of the chosen layout and gives TLineReport two callbacks: one
 * builds the row's tokens through RowFill, the other prints the memo lines that do not fit the
 * block. Both share one memo list, so the tokens of a row must be built before its extra lines are
 * printed. Addresses come from a look-up that keeps the customer master open between rows.
 */
#include "front/uKVPrt3F.h"

#include <QRegularExpression>

#include "front/FrontEntry.h"
#include "corporate/LineReport.h"
#include "print/xPrtOn.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"

// Held by shared_ptr, so copies of the look-up inside std::function share one open table and one
// "tried" flag.
struct TFrontGuestAddress::Impl {
  xDataSet dqm;
  bool tried = false;
};

TFrontGuestAddress::TFrontGuestAddress() : m(std::make_shared<Impl>()) {}
TFrontGuestAddress::~TFrontGuestAddress() = default;

bool TFrontGuestAddress::operator()(const QString& customerNo, QString& add1, QString& add2) {
  add1.clear();
  add2.clear();
  if (customerNo.trimmed().isEmpty()) return false;
  if (!m->tried) {
    // Set before the open, so a master that cannot be opened is tried once and not again for each
    // printed row.
    m->tried = true;
    try {
      OpenDQMTable(xServerPath(), m->dqm, false);
      m->dqm.setOrderByName(QStringLiteral("KVM05"));
    } catch (const std::exception&) {
      m->dqm.close();  // no customer master: the addresses stay blank
    }
  }
  if (!m->dqm.active()) return false;
  const QString key = xPadLeft(customerNo.trimmed(), 10);
  // The field is compared with the key as well, so a seek that stops on another customer's row
  // gives no address.
  if (!m->dqm.seek(key) || m->dqm.table().eof() || m->dqm.fieldText(QStringLiteral("KVM05")) != key) return false;
  add1 = m->dqm.fieldText(QStringLiteral("KVM32")).trimmed();
  add2 = m->dqm.fieldText(QStringLiteral("KVM33")).trimmed();
  return true;
}

QStringList xFrontMemoLines(const QString& memo, int width) {
  // Splitting an empty text would give one empty line, so it is answered here with none.
  if (memo.isEmpty()) return {};
  // CR LF stands first in the pattern so that it counts as one break, not as two.
  QStringList lines = memo.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  // A closing line break does not make a line of its own: "a", CR LF, "b", CR LF gives two lines.
  if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
  if (lines.size() > 100) lines = lines.mid(0, 100);
  for (QString& l : lines) l = xCopyBytes(l, 1, width);
  return lines;
}

TFillList TKVPrt3F::RowFill(int seq, const QStringList& memo) {
  auto f = [this](const char* field) { return Table->fieldText(QString::fromLatin1(field)); };
  TFillList fill;
  auto add = [&fill](const QString& token, const QString& value, const char* title) {
    fill.push_back({token, value, QString::fromUtf8(title)});
  };
  add(QStringLiteral(".SEQ"), QString::asprintf("%4d", seq), "순번");
  static const char* const plain[][2] = {{"01", "상담일자"}, {"02", "상담시간"}, {"03", "상 담 자"}, {"10", "고객번호"},
                                         {"04", "고객정보"}, {"05", "전화번호"}, {"12", "휴 대 폰"}};
  for (const auto& p : plain) add(QStringLiteral(".F") + p[0], f((std::string("KVFRONT") + p[0]).c_str()), p[1]);
  // Only these six texts are cut, to their first 40 bytes; the fields before and after them go in
  // as they are.
  static const char* const cut[][2] = {{"06", "상담제목"},  {"11", "기타사항1"}, {"13", "기타사항2"},
                                       {"14", "기타사항3"}, {"15", "기타사항4"}, {"16", "기타사항5"}};
  for (const auto& p : cut)
    add(QStringLiteral(".F") + p[0], xCopyBytes(f((std::string("KVFRONT") + p[0]).c_str()), 1, 40), p[1]);
  static const char* const done[][2] = {{"07", "처리일자"}, {"08", "처리시간"}, {"09", "처 리 자"}};
  for (const auto& p : done) add(QStringLiteral(".F") + p[0], f((std::string("KVFRONT") + p[0]).c_str()), p[1]);
  static const char* const memoTitles[6] = {"상담내용1", "상담내용2", "상담내용3",
                                            "상담내용4", "상담내용5", "상담내용6"};
  // Missing memo lines give empty values, so their tokens are still replaced in the template.
  for (int i = 0; i < 6; ++i) add(QStringLiteral(".MEMO%1").arg(i + 1), memo.value(i), memoTitles[i]);
  QString add1, add2;
  const QString no = f("KVFRONT10");
  // m_lookup is set by Execute; without it, or without a customer number, both addresses stay
  // blank.
  if (!no.trimmed().isEmpty() && m_lookup) m_lookup(no, add1, add2);
  add(QStringLiteral(".ADD1"), add1, "주소(행정구역)");
  add(QStringLiteral(".ADD2"), add2, "주소(상세주소)");
  return fill;
}

bool TKVPrt3F::Execute(const QString& title, QWidget*) {
  if (!Table || !Table->active()) return false;
  const bool first = RForm.trimmed() == QStringLiteral("1");
  const QString form = first ? QStringLiteral("KVPRT#F1") : QStringLiteral("KVPRT#F2");
  if (!xLoadPrintForm(xPrintFormPath(form + QStringLiteral(".txt")), Lines, 19)) return false;
  m_lookup = AddressLookup ? AddressLookup : TFrontAddressLookup(TFrontGuestAddress());
  TLineReport r;
  r.Title = title;
  r.FormName = form;
  r.Lines = Lines;
  r.Table = Table;
  r.RangeFree = RangeFree;
  r.TitleWidth = xStrLength(Lines.value(2));
  r.HeaderEnd = first ? 10 : 6;
  r.Separator = first ? 11 : 7;
  r.FillSeparator = true;
  r.BlockFrom = first ? 12 : 8;
  r.BlockTo = first ? 17 : 9;
  r.Footer1 = first ? 18 : 10;
  r.Footer2 = first ? 19 : 11;
  QStringList memo;
  // The callbacks hold memo by reference, which is sound because the report runs before this
  // function returns.
  r.RowFill = [&](int seq) {
    memo = xFrontMemoLines(xFrontMemo(*Table));
    return RowFill(seq, memo);
  };
  // Memo lines past the 5th: template line 17 again with ".MEMO6" standing
  // for each of them.
  r.AfterRow = [&](TxPrtOn& prt, const TFillList& fill) {
    // Index 5 is the sixth line: a memo of 8 lines prints three more here, each from its own copy
    // of the tokens with .MEMO6 replaced.
    for (int i = 5; i < memo.size(); ++i) {
      TFillList more = fill;
      for (TFillItem& item : more)
        if (item.token == QStringLiteral(".MEMO6")) item.value = memo[i];
      prt.PrintLine(prt.GetLine() + 1, 1, xFillTemplate(Lines.value(16), more));
    }
  };
  r.Execute();
  return true;
}
