// A tax document becomes the service's TaxInvoice: the exact request of a
// registration, and the mapping's rules on small fixture documents.
#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>

#include "forms/tests/FormsTestSupport.h"
#include "ETaxTestSupport.h"
#include "etax/BaroSoap.h"
#include "etax/TaxBaro.h"
#include "testsupport/TestPaths.h"

using formtest::addLine;
using formtest::LineRow;

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

// The shop's own account as the e-tax window saved it.
ETaxSettings shopAccount(const ETaxSettings& base) {
  ETaxSettings e = base;
  e.ID = "shop1";
  e.COMP = q("(주)똠양상회");
  e.NAME = q("김대표");
  e.ADDR1 = q("서울시 중구 을지로 1");
  e.ADDR2 = q("2층");
  e.UP = q("음식점업");
  e.JONG = q("배달");
  e.CONTACT = q("이담당");
  e.TEL1 = "02-123-4567";
  e.MOBILE = "010-1234-5678";
  e.EMAIL = "shop@example.com";
  e.ETC1 = "Y";
  e.ETC2 = "Y";
  return e;
}

// A header row with the buyer's data; amounts as given.
void addHeader(xDataSet& head, const QString& number, qint64 supply, qint64 vat, ftest::FieldTexts more = {}) {
  ftest::FieldTexts f = {{"KVTAX06", q("박한빛")},
                         {"KVTAX07", q("부산시 해운대구 우동 1")},
                         {"KVTAX08", ""},
                         {"KVTAX09", q("도소매")},
                         {"KVTAX10", q("식품")},
                         {"KVTAX13", QString::number(supply)},
                         {"KVTAX14", QString::number(vat)},
                         {"KVTAX15", QString::number(supply + vat)},
                         {"KVTAX19", q("12월분")},
                         {"KVTAX20", q("  배달 ")},
                         {"KVTAX21", q("영수")},
                         {"KVTAX23", q("현금")},
                         {"KVTAX24", q("최담당")},
                         {"KVTAX25", "010-9876-5432"},
                         {"KVTAX26", "buy@example.com"},
                         {"KVTAX29", q("연동예정")}};
  for (auto& m : more) f.push_back(m);
  taxtest::addDocument(head, number, "2026.12.14", "17", "123-45-67891", q("(주)한빛<&>상사"), false, f);
}

// The document read as the send run reads it: the header row just added
// is current.
TTaxBaro load(taxtest::TaxTables& t, const TSGSet& s) {
  TTaxBaro d = ReadTaxBaro(t.head);
  LoadBaroLines(d, t.lines, s);
  return d;
}


}  // namespace

// Three lines, one tax-inclusive, itemised: the request, parsed, equals the
// committed one.
TEST(ETaxInvoice, RegistrationRequestIsExact) {
  etaxtest::Service svc;
  svc.soap.answerResult("RegistTaxInvoice", "1");
  taxtest::TaxTables t;
  addHeader(t.head, "2026-00017", 46000, 4600);
  addLine(t.lines, "2026-00017", {"1", q("똠양꿍 2인분"), 15000, 2, 30000, 3000, false, q("2인")});
  addLine(t.lines, "2026-00017", {"2", q("쌀국수"), 11000, 1, 11000, 1000, true, ""});
  addLine(t.lines, "2026-00017", {"3", q("음료"), 1500, 4, 6000, 600, false, q("캔")});

  const TSGSet sg = formtest::settings();  // itemised, item and size in one column
  const TTaxBaro doc = load(t, sg);
  const ETaxSettings e = shopAccount(svc.settings);
  const TaxInvoice invoice = BuildRegistInvoice(doc, e, sg, "tv261214093000123");
  const auto r = GetBaroService_TISoap(e).RegistTaxInvoice(e.CERTKEY, e.NO, invoice);
  ASSERT_TRUE(r.ok()) << r.text.toStdString();
  EXPECT_EQ(r.value, 1);

  const auto call = svc.soap.calls().at(0);
  EXPECT_EQ(call.soapAction, std::string("\"") + etaxtest::kNs + "RegistTaxInvoice\"");
  const QByteArray expected = ftest::readFile(QString(TAXDOCS_SOURCE) + "/etax/tests/golden/RegistTaxInvoice.xml");
  ASSERT_FALSE(expected.isEmpty());
  const std::string want = testsupport::SoapTestService::canonical(expected.toStdString());
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(testsupport::SoapTestService::canonical(call.body), want);
}

// The mapping's rules, each on a small document.
TEST(ETaxInvoice, OneLineFormAndDocumentsWithoutLines) {
  taxtest::TaxTables t;
  const ETaxSettings e = shopAccount(ETaxSettings::Load());
  const TSGSet oneLine = formtest::settings({{"SGS_DETOK", "N"}});
  const TSGSet itemised = formtest::settings();

  // Three lines in the one-line form: "X 외2건", quantity 1, the header's
  // amounts on the item, the line sums in the totals.
  addHeader(t.head, "D3", 7777, 777);
  formtest::addLines(t.lines, "D3", 3);  // 1000/100, 2000/200, 3000/300
  TTaxBaro d = load(t, oneLine);
  EXPECT_EQ(d.LineCount, 3);
  TaxInvoice inv = BuildRegistInvoice(d, e, oneLine, "tvK");
  ASSERT_EQ(inv.TaxInvoiceTradeLineItems->size(), 1u);
  TaxInvoiceTradeLineItem item = inv.TaxInvoiceTradeLineItems->at(0);
  EXPECT_EQ(item.Name, q("품목1 외2건"));  // the size stays empty, so no ","
  EXPECT_EQ(item.ChargeableUnit, "1");
  EXPECT_EQ(item.UnitPrice, "7777");
  EXPECT_EQ(item.Amount, "7777");
  EXPECT_EQ(item.Tax, "777");
  EXPECT_EQ(inv.AmountTotal, "6000");
  EXPECT_EQ(inv.TaxTotal, "600");
  EXPECT_EQ(inv.TotalAmount, "6600");
  EXPECT_EQ(inv.Cash, "6600");

  // No lines: itemised gives no items and zero sums; the one-line form one
  // item with an empty name and the header's amounts.
  addHeader(t.head, "D0", 5000, 500);
  d = load(t, itemised);
  EXPECT_EQ(d.LineCount, 0);
  inv = BuildRegistInvoice(d, e, itemised, "tvK");
  ASSERT_TRUE(inv.TaxInvoiceTradeLineItems.has_value());
  EXPECT_TRUE(inv.TaxInvoiceTradeLineItems->empty());
  EXPECT_EQ(inv.TotalAmount, "0");
  d = load(t, oneLine);
  inv = BuildRegistInvoice(d, e, oneLine, "tvK");
  ASSERT_EQ(inv.TaxInvoiceTradeLineItems->size(), 1u);
  item = inv.TaxInvoiceTradeLineItems->at(0);
  EXPECT_EQ(item.Name, "");
  EXPECT_EQ(item.ChargeableUnit, "1");
  EXPECT_EQ(item.Amount, "5000");
  EXPECT_EQ(item.Tax, "500");

  // Lines under keys with gaps fill the slots without gaps.
  addHeader(t.head, "DG", 0, 0);
  addLine(t.lines, "DG", {"1", q("하나"), 100, 1, 100, 10});
  addLine(t.lines, "DG", {"5", q("다섯"), 500, 1, 500, 50});
  addLine(t.lines, "DG", {"K", q("스물"), 2000, 1, 2000, 200});
  d = load(t, itemised);
  EXPECT_EQ(d.LineCount, 3);
  EXPECT_EQ(d.LineItem[2], q("다섯"));
  EXPECT_EQ(d.LineItem[3], q("스물"));
  EXPECT_EQ(d.LineItem[4], "");
  EXPECT_EQ(d.LineDate[3], "20261214");  // the document's date, not the line's
}

TEST(ETaxInvoice, UnitPriceRulesOnTheSlots) {
  taxtest::TaxTables t;
  addHeader(t.head, "P1", 0, 0);
  addLine(t.lines, "P1", {"1", "a", 3667, 3, 11000, 1000, true});   // inclusive
  addLine(t.lines, "P1", {"2", "b", 3000, 3, 10000, 1000, false});  // exclusive
  struct Case {
    const char* orgdan;
    const char* newdan;
    qint64 price1, price2;
  };
  for (const Case& c : std::vector<Case>{{"N", "N", 3667, 3000}, {"Y", "N", 3333, 3000}, {"N", "Y", 3666, 3666}}) {
    SCOPED_TRACE(std::string(c.orgdan) + c.newdan);
    const TTaxBaro d = load(t, formtest::settings({{"SGS_ORGDAN", c.orgdan}, {"SGS_NEWDAN", c.newdan}}));
    EXPECT_EQ(d.LineSupply[1], 10000);
    EXPECT_EQ(d.LinePrice[1], c.price1);
    EXPECT_EQ(d.LinePrice[2], c.price2);
    EXPECT_EQ(d.SumSupply, 20000);
    EXPECT_EQ(d.SumTotal, 22000);
  }
}

// What an update leaves out.
TEST(ETaxInvoice, UpdateLeavesOutWhatTheFormHides) {
  taxtest::TaxTables t;
  const ETaxSettings e = shopAccount(ETaxSettings::Load());
  addHeader(t.head, "U2", 3000, 0);
  addLine(t.lines, "U2", {"1", q("가"), 1000, 1, 1000, 0});
  addLine(t.lines, "U2", {"2", q("나"), 2000, 0, 2000, 0});

  struct Case {
    const char* name;
    TSGSet sg;
    int item;  // which item to look at
    bool qty, price, amounts;
  };
  const std::vector<Case> cases = {
      {"one-line form over two lines", formtest::settings({{"SGS_DETOK", "N"}}), 0, false, false, true},
      {"itemised", formtest::settings(), 0, true, true, true},
      {"zero quantity hidden", formtest::settings({{"SGS_ZEROHIDE", "Y"}}), 1, false, true, true},
      {"no unit prices", formtest::settings({{"SGS_NODANS", "Y"}}), 0, false, false, true},
      // A tax-free line's amount counts in the totals: the form shows it.
      {"a tax-free line under the zero rule", formtest::settings({{"SGS_ZEROBUGA", "Y"}}), 0, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSGSet& sg = c.sg;
    const TTaxBaro d = load(t, sg);
    const TaxInvoice up = BuildUpdateInvoice(d, e, sg, "  tvSTORED ");
    EXPECT_EQ(up.InvoicerParty->MgtNum, "tvSTORED");
    const TaxInvoiceTradeLineItem& item = up.TaxInvoiceTradeLineItems->at(size_t(c.item));
    EXPECT_EQ(item.ChargeableUnit.has_value(), c.qty);
    EXPECT_EQ(item.UnitPrice.has_value(), c.price);
    EXPECT_EQ(item.Amount.has_value(), c.amounts);
    EXPECT_EQ(item.Tax.has_value(), c.amounts);
    // A registration sends every value.
    const TaxInvoice regInvoice = BuildRegistInvoice(d, e, sg, "tvNEW");
    const TaxInvoiceTradeLineItem& reg = regInvoice.TaxInvoiceTradeLineItems->at(size_t(c.item));
    EXPECT_TRUE(reg.ChargeableUnit && reg.UnitPrice && reg.Amount && reg.Tax);
  }

  // A one-line update of a single line keeps its quantity and price.
  addHeader(t.head, "U1", 1000, 100);
  addLine(t.lines, "U1", {"1", q("하나"), 1000, 1, 1000, 100});
  const TSGSet one = formtest::settings({{"SGS_DETOK", "N"}});
  const TaxInvoice up = BuildUpdateInvoice(load(t, one), e, one, "tvS");
  EXPECT_EQ(up.TaxInvoiceTradeLineItems->at(0).ChargeableUnit, "1");
  EXPECT_EQ(up.TaxInvoiceTradeLineItems->at(0).UnitPrice, "1000");
}

// The header's choices: purpose, payment kind, remark, name and information.
TEST(ETaxInvoice, HeaderChoices) {
  taxtest::TaxTables t;
  ETaxSettings e = shopAccount(ETaxSettings::Load());
  struct Case {
    const char* issue;
    const char* pay;
    const char* etc1;
    const char* etc2;
    int purpose;
    const char* field;  // the payment field holding the total
    const char* remark;
  };
  const std::vector<Case> cases = {
      {"영수", "현금", "Y", "Y", 1, "Cash", "12월분 배달"},
      {"청구", "수표", "N", "N", 2, "ChkBill", ""},
      {"청구", "어음", "N", "Y", 2, "Note", "배달"},
      {"청구", "외상", "Y", "N", 2, "Credit", "12월분"},
      {"청구", "", "N", "N", 2, "", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pay);
    const QString number = QString("H%1").arg(++n);
    addHeader(t.head, number, 1000, 100, {{"KVTAX21", q(c.issue)}, {"KVTAX23", q(c.pay)}});
    addLine(t.lines, number, {"1", q("품목"), 1000, 1, 1000, 100, false, q("규격")});
    e.ETC1 = c.etc1;
    e.ETC2 = c.etc2;
    const TSGSet sg = formtest::settings({{"SGS_DANOK", "N"}});
    const TaxInvoice inv = BuildRegistInvoice(load(t, sg), e, sg, "tvK");
    EXPECT_EQ(inv.PurposeType, c.purpose);
    EXPECT_EQ(inv.Remark1, q(c.remark));
    const std::vector<std::pair<const char*, TIText>> pay = {
        {"Cash", inv.Cash}, {"ChkBill", inv.ChkBill}, {"Note", inv.Note}, {"Credit", inv.Credit}};
    for (const auto& [name, value] : pay) EXPECT_EQ(value, QString(qstrcmp(name, c.field) == 0 ? "1100" : "")) << name;
    EXPECT_EQ(inv.TaxInvoiceTradeLineItems->at(0).Name, q("품목"));
    EXPECT_EQ(inv.TaxInvoiceTradeLineItems->at(0).Information, q("규격"));
    // Unset stays unset.
    EXPECT_FALSE(inv.InvoiceKey || inv.BrokerParty || inv.InvoiceeASPEmail || inv.ModifyCode || inv.Remark2 ||
                 inv.Remark3 || inv.InvoicerParty->TaxRegID || inv.InvoiceeParty->ContactID ||
                 inv.InvoiceeParty->MgtNum || inv.InvoiceeParty->TaxRegID || inv.InvoiceeParty->TEL);
  }
}

// Amounts at the fields' full width, negative too, reach the invoice whole.
TEST(ETaxInvoice, FullWidthAmounts) {
  taxtest::TaxTables t;
  const ETaxSettings e = shopAccount(ETaxSettings::Load());
  addHeader(t.head, "W1", -90000000000LL, -9000000000LL);  // KVTAX15 holds their sum
  addLine(t.lines, "W1", {"1", q("반품"), -99999999999LL, 1, -99999999999LL, -9999999999LL});
  addLine(t.lines, "W1", {"2", q("추가"), 99999999999LL, 1, 99999999999LL, 9999999999LL});
  addLine(t.lines, "W1", {"3", q("반품2"), -99999999999LL, 1, -99999999999LL, -9999999999LL});
  const TSGSet sg = formtest::settings();
  const TTaxBaro d = load(t, sg);
  const TaxInvoice inv = BuildRegistInvoice(d, e, sg, "tvK");
  EXPECT_EQ(inv.AmountTotal, "-99999999999");
  EXPECT_EQ(inv.TaxTotal, "-9999999999");
  EXPECT_EQ(inv.TotalAmount, "-109999999998");
  EXPECT_EQ(inv.TaxInvoiceTradeLineItems->at(1).Amount, "99999999999");
  const QByteArray xml = BaroEnvelope("urn:x/", "RegistTaxInvoice", {{"Invoice", &inv}});
  EXPECT_TRUE(xml.contains("<TotalAmount>-109999999998</TotalAmount>"));
}

// A control byte stored in a row still gives well-formed XML: it is sent
// as a blank.
TEST(ETaxInvoice, ControlByteInARowGivesWellFormedXml) {
  etaxtest::Service svc;
  svc.soap.answerResult("RegistTaxInvoice", "1");
  taxtest::TaxTables t;
  addHeader(t.head, "X1", 1000, 100, {{"KVTAX05", QString("A") + QChar(0x01) + q("상사")}});
  addLine(t.lines, "X1", {"1", QString("b") + QChar(0x1F), 1000, 1, 1000, 100});
  const TSGSet sg = formtest::settings();
  const TTaxBaro d = load(t, sg);
  ASSERT_EQ(d.BuyerComp, QString("A") + QChar(0x01) + q("상사"));
  const auto r =
      GetBaroService_TISoap(svc.settings)
          .RegistTaxInvoice(svc.settings.CERTKEY, svc.settings.NO, BuildRegistInvoice(d, svc.settings, sg, "tvK"));
  ASSERT_TRUE(r.ok()) << r.text.toStdString();
  const auto call = svc.soap.calls().at(0);
  QXmlStreamReader reader(QByteArray::fromStdString(call.body));
  while (!reader.atEnd()) reader.readNext();
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  EXPECT_NE(call.body.find(q("<CorpName>A 상사</CorpName>").toStdString()), std::string::npos);
  EXPECT_NE(call.body.find("<Name>b </Name>"), std::string::npos);
}
