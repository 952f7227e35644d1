/*
 * Holds the record layouts of the program's dBASE tables as code and answers lookups on them.
 * Small functions fill a Builder, whose calls append fields in record order, and buildAll pairs
 * each list with a table code. The whole set is built once, on the first xAllSchemas call, and
 * kept; xFindSchema and xSchema hand out entries of it by code or file name. A field's place in
 * its list is the index indexOf returns, and the widths add up to the record length, so a changed
 * order or width changes the layout of that table.
 */
#include "tables/xSchema.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace {

// ---- widths the record layouts leave to us (fixed once, here) --------------

// Amounts in won, prices, balances and points: 12 digits hold any shop's sums
// and leave room for the sign of a negative balance.
constexpr int kAmount = 12;
// Ledger amounts and balances of KVLST.DBF: 13 digits and a sign, with room.
constexpr int kLedgerAmount = 15;
// Small integers (visit counts, discounts, days, instalments, slot counts):
// 5 digits, sign included.
constexpr int kSmall = 5;
// Quantities of an order line: as wide as the quantity of a day-table slot.
constexpr int kQuantity = 6;
// Memo fields always take 10 bytes in the record.
constexpr int kMemo = 10;

// Each method appends to f and returns the Builder itself, so calls chain and their order is the
// field order. Names are written in capitals because indexOf compares them with a capitalised
// search name, and dBASE allows ten characters at most. Both rules, and that a name occurs once in
// a table, are up to the caller.
struct Builder {
  std::vector<xFieldDef> f;
  Builder& c(const std::string& name, int width) {
    f.push_back({name, 'C', width});
    return *this;
  }
  Builder& n(const std::string& name, int width) {
    f.push_back({name, 'N', width});
    return *this;
  }
  Builder& m(const std::string& name) {
    f.push_back({name, 'M', kMemo});
    return *this;
  }
  // prefix + two-digit numbers from..to, all of one type and width.
  Builder& range(const std::string& prefix, int from, int to, char type, int width) {
    // Both ends are included and numbers below 10 get a leading zero: range("KVTAX", 1, 3, 'C',
    // 10) adds KVTAX01, KVTAX02 and KVTAX03. With from above to, nothing is added.
    for (int i = from; i <= to; ++i) {
      char num[8];
      std::snprintf(num, sizeof num, "%02d", i);
      // A memo field takes kMemo whatever width was passed, since the record holds only a
      // reference to the text in the memo file.
      f.push_back({prefix + num, type, type == 'M' ? kMemo : width});
    }
    return *this;
  }
};

std::string schemaUpper(std::string_view s) {
  std::string out(s);
  // toupper is undefined for negative values, which a plain char can give for bytes above 127,
  // hence the cast to unsigned char first.
  for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

// ---- order tables -----------------------------------------------------------

std::vector<xFieldDef> dqm() {
  Builder b;
  // Field order is not number order: KVM35 stands between KVM28 and KVM31. Sorting the calls would
  // move the offsets of these fields in the record.
  b.c("KVM00", 16)
      .c("KVM01", 12)
      .c("KVM03", 2)
      .c("KVM05", 10)
      .c("KVM12", 14)
      .c("KVM27", 14)
      .c("KVM28", 14)
      .c("KVM35", 14)
      .c("KVM31", 7)
      .c("KVM32", 40)
      .c("KVM33", 50)
      .c("KVM34", 14)
      .c("KVM39", 1)
      .c("KVM49", 1)
      .c("KVM65", 180)
      .c("KVM80", 1)
      .c("KVM81", 7)
      .c("KVM82", 40)
      .c("KVM83", 50)
      .c("KVM98", 1)
      .c("KVM99", 4)
      .c("DQM01", 10)
      .n("DQM02", kSmall)
      .n("DQM03", kAmount)
      .c("DQM04", 10)
      .c("DQM05", 10)
      .c("DQM06", 2)
      .c("DQM07", 38)
      .c("DQM08", 20)
      .c("DQM09", 20)
      .c("DQM10", 38)
      .c("DQM11", 38)
      .c("DQM12", 12)
      .n("DQM13", kSmall)
      .n("DQM14", kAmount)
      .c("DQM15", 10)
      .c("DQM16", 1)
      .c("DQM17", 10)
      .n("DQM18", kAmount)
      .n("DQM19", kSmall)
      .n("DQM20", kAmount);
  // Three groups of four fields, DQM61 to DQM64, DQM71 to DQM74 and DQM81 to DQM84, each 4 + 10 +
  // 2 + 14 = 30 bytes. DQM21 to DQM60 do not exist, so the groups follow directly on DQM20.
  for (char member : {'6', '7', '8'}) {
    const std::string p = std::string("DQM") + member;
    b.c(p + "1", 4).c(p + "2", 10).c(p + "3", 2).c(p + "4", 14);
  }
  return b.f;
}

std::vector<xFieldDef> day() {
  Builder b;
  // The later names end in a letter, DQD1A to DQD1T, which keeps them apart from DQD11 to DQD15,
  // made by the loop below for slot 1. DQD1O and DQD1P are not used.
  b.n("DQD00", 3)
      .c("DQD01", 10)
      .c("DQD02", 38)
      .c("DQD03", 50)
      .c("DQD04", 5)
      .c("DQD05", 5)
      .c("DQD06", 38)
      .c("DQD07", 10)
      .n("DQD08", 8)
      .n("DQD09", 2)
      .n("DQD10", 8)
      .n("DQD1A", 6)
      .n("DQD1B", 8)
      .c("DQD1C", 4)
      .c("DQD1D", 10)
      .c("DQD1E", 46)
      .c("DQD1F", 14)
      .c("DQD1G", 12)
      .c("DQD1H", 16)
      .c("DQD1I", 40)
      .c("DQD1J", 40)
      .c("DQD1K", 14)
      .c("DQD1L", 14)
      .n("DQD1M", 8)
      .n("DQD1N", 8)
      .c("DQD1Q", 11)
      .c("DQD1R", 24)
      .c("DQD1S", 8)
      .c("DQD1T", 5);
  // Fourteen slots of five fields: slot 1 gives DQD11 to DQD15, slot A gives DQDA1 to DQDA5. A
  // slot takes 4 + 7 + 6 + 16 + 4 = 37 bytes, the fourteen together 518. Another slot would need a
  // letter other than J or K, whose names are taken below.
  for (char slot : std::string_view("123456789ABCDE")) {
    const std::string p = std::string("DQD") + slot;
    b.c(p + "1", 4).n(p + "2", 7).n(p + "3", 6).c(p + "4", 16).c(p + "5", 4);
  }
  // Single fields after the slots, with no DQDK2. With them the layout has 29 + 70 + 3 = 102
  // fields and a record of 990 bytes.
  b.n("DQDJ1", 1).c("DQDK1", 4).c("DQDK3", 1);
  return b.f;
}

std::vector<xFieldDef> dqh() {
  Builder b;
  // DQH04 and DQH05 are as wide as a day slot's first and fourth fields, DQH1Q and DQH1T as DQD1Q
  // and DQD1T. DQH06 takes kQuantity, the 6 digits of the slot's third field, so the two widths
  // have to change together.
  b.c("DQH01", 10)
      .c("DQH02", 10)
      .c("DQH03", 1)
      .c("DQH04", 4)
      .c("DQH05", 16)
      .n("DQH06", kQuantity)
      .n("DQH07", kAmount)
      .c("DQH08", 5)
      .c("DQH09", 4)
      .n("DQH10", kAmount)
      .n("DQH11", kSmall)
      .c("DQH12", 10)
      .c("DQH13", 10)
      .c("DQH14", 5)
      .n("DQH21", kAmount)
      .n("DQH22", kAmount)
      .c("DQH1Q", 11)
      .c("DQH1T", 5);
  return b.f;
}

std::vector<xFieldDef> dqs() {
  Builder b;
  // The numbers have gaps: DQS10 is absent, and DQS12 is followed by DQS21, DQS22 and DQS55. So a
  // field's index does not follow from its number; DQS11 stands at index 9.
  b.c("DQS01", 10)
      .c("DQS02", 10)
      .c("DQS03", 5)
      .n("DQS04", kAmount)
      .n("DQS05", kAmount)
      .n("DQS06", kAmount)
      .c("DQS07", 10)
      .c("DQS08", 12)
      .n("DQS09", kAmount)
      .c("DQS11", 10)
      .n("DQS12", kAmount)
      .c("DQS21", 10)
      .n("DQS22", kAmount)
      .c("DQS55", 1);
  return b.f;
}

std::vector<xFieldDef> dqg() {
  Builder b;
  b.c("DQG01", 4)
      .c("DQG02", 16)
      .n("DQG03", kAmount)
      .c("DQG04", 38)
      .c("DQG05", 4)
      .n("DQG06", kAmount)
      .n("DQG07", kAmount)
      .n("DQG08", kAmount)
      .c("DQG09", 3)
      .c("DQG10", 1)
      .n("DQG11", kAmount);
  return b.f;
}

std::vector<xFieldDef> dqa() {
  Builder b;
  b.c("DQA01", 10);
  // The first digit is the slot and the second the field, so slot 3 gives DQA31 to DQA37. A slot
  // takes 4 + 16 + 5 + 4 x 10 = 65 bytes and the record 1 + 10 + 5 x 65 = 336. A slot 0 would run
  // into DQA01.
  for (int s = 1; s <= 5; ++s) {
    const std::string p = "DQA" + std::to_string(s);
    // Codes and names as the product's DQG01/DQG02, dates "YYYY.MM.DD".
    b.c(p + "1", 4).c(p + "2", 16).n(p + "3", kSmall).c(p + "4", 10).c(p + "5", 10).c(p + "6", 10).c(p + "7", 10);
  }
  return b.f;
}

std::vector<xFieldDef> dqp() {
  // DQP06, DQP07 and DQP08 follow the wider of the two postal tables: SIDO is 4 in POSTCODE and 14
  // in ZIPCODE, GUGUN 17 and 18, DONG 52 and 8. That gives 14, 18 and 52.
  Builder b;
  // Postcode, product code and name as their sources; province, district and
  // neighbourhood as wide as the postal tables' SIDO, GUGUN and DONG.
  b.c("DQP01", 7)
      .c("DQP02", 4)
      .c("DQP03", 16)
      .n("DQP04", kAmount)
      .n("DQP05", kAmount)
      .c("DQP06", 14)
      .c("DQP07", 18)
      .c("DQP08", 52);
  return b.f;
}

// ---- shared tables ----------------------------------------------------------

std::vector<xFieldDef> kvms() {
  Builder b;
  // KVMS02 and KVMS02M are two fields; indexOf compares whole names, so neither is found for the
  // other. The table mixes KVMS and KVDM names, so a prefix alone does not tell which table a
  // field is in.
  b.c("KVMS00", 10)
      .c("KVMS01", 11)
      .c("KVMS02", 10)
      .c("KVMS02M", 5)
      .c("KVMS03", 2)
      .c("KVMS04", 20)
      .c("KVMS05", 1)
      .c("KVMS06", 30)
      .c("KVMS07", 1)
      .c("KVMS08", 16)
      .c("KVDM02", 2)
      .c("KVDM04", 3)
      .c("KVDM05", 10)
      .c("KVDM06", 10)
      .c("KVDM08", 14)
      .c("KVDM09", 14)
      .c("KVDM11", 14)
      .c("KVDM12", 10)
      .c("KVDM13", 1)
      .c("KVDM21", 7)
      .c("KVDM22", 40)
      .c("KVDM23", 50)
      .c("KVDM24", 30)
      .c("KVDM25", 14)
      .c("KVDM26", 14)
      .c("KVDM31", 7)
      .c("KVDM32", 40)
      .c("KVDM33", 50)
      .c("KVDM39", 1)
      .c("KVDM49", 1)
      .c("KVDM99", 4);
  return b.f;
}

std::vector<xFieldDef> kvevent() {
  Builder b;
  b.c("KVEVENT01", 10)
      .c("KVEVENT02", 5)
      .c("KVEVENT03", 3)
      .c("KVEVENT04", 4)
      .c("KVEVENT05", 10)
      .c("KVEVENT06", 10)
      .c("KVEVENT07", 14);
  return b.f;
}

std::vector<xFieldDef> kvcid() {
  Builder b;
  // Telephone and line texts: 20 (the longest shown number is 14 bytes);
  // address = two trimmed address lines and a blank; memo = the longest
  // character field dBASE readers accept, for text messages; key = DQD1R.
  b.c("CIDDATE", 10)
      .c("CIDTIME", 5)
      .c("CIDTELE", 20)
      .c("CIDBUFF", 20)
      .c("CIDSERI", 10)
      .c("CIDNAME", 30)
      .c("CIDADDR", 100)
      .c("CIDMODE", 1)
      .c("CIDLINE", 20)
      .c("CIDMEMO", 254)
      .c("CIDDATA", 20)
      .c("CIDSTAT", 1)
      .c("CIDGOTO", 10)
      .c("CIDSNUM", 24);
  return b.f;
}

std::vector<xFieldDef> kvc() {
  Builder b;
  // A name shared with another layout does not mean a shared width. KVM01 is 30 bytes here, 22 in
  // KVM and 12 in DQM, and KVM26 is 1 here but 14 in KVM, so text copied across has to fit the
  // receiving table's width.
  b.c("KVM01", 30)
      .c("KVM04", 10)
      .c("KVM05", 10)
      .c("KVM07", 10)
      .c("KVM12", 14)
      .c("KVM13", 14)
      .c("KVM17", 7)
      .c("KVM18", 34)
      .c("KVM21", 7)
      .c("KVM22", 40)
      .c("KVM23", 50)
      .c("KVM24", 1)
      .c("KVM25", 1)
      .c("KVM26", 1)
      .c("KVM27", 14)
      .c("KVM28", 14)
      .c("KVM29", 14)
      .c("KVM31", 7)
      .c("KVM32", 40)
      .c("KVM33", 50)
      .c("KVM34", 14)
      .c("KVM35", 14)
      .c("KVM36", 14)
      .c("KVM39", 1)
      .c("KVM49", 1)
      .c("KVM40", 34)
      .c("KVM51", 10)
      .c("KVM52", 10)
      .n("KVM53", kAmount)
      .c("KVM54", 1)
      .n("KVM55", kSmall)
      .n("KVM56", kSmall)
      .c("KVM64", 100)
      .c("KVM65", 170)
      .c("KVM66", 100)
      .c("KVM80", 1)
      .c("KVM81", 7)
      .c("KVM82", 40)
      .c("KVM83", 50)
      .c("KVM90", 1)
      .c("KVM91", 7)
      .c("KVM92", 40)
      .c("KVM93", 40)
      .c("KVM99", 4)
      .c("KVC06", 2)
      .c("KVC08", 18)
      .c("KVC09", 10)
      .c("KVC12", 18)
      .c("KVC13", 18)
      .c("KVC14", 40)
      .c("KVC15", 40)
      .c("KVC20", 40)
      .c("KVC16", 30)
      .c("KVC17", 20)
      .c("KVC18", 18)
      .c("KVC19", 10)
      .c("KVC41", 30)
      .c("KVC42", 30)
      .c("KVC43", 30)
      .c("KVC44", 30)
      // The corporate master keeps a memo file; its memo field takes the
      // product line's memo name (as KVM88 of DQB.DBF).
      .m("KVM88");
  return b.f;
}

std::vector<xFieldDef> kvm() {
  Builder b;
  // KVM65 is 160 bytes here against 170 in KVC and 180 in DQM. The ranges cover runs of equal
  // fields only: KVM30, KVM37 and KVM38 do not exist, so KVM25 to KVM29 and KVM34 to KVM36 are
  // separate ranges.
  b.c("KVM00", 16)
      .c("KVM01", 22)
      .c("KVM02", 22)
      .c("KVM03", 2)
      .c("KVM04", 10)
      .c("KVM05", 10)
      .c("KVM06", 2)
      .c("KVM07", 10)
      .c("KVM08", 14)
      .c("KVM09", 14)
      .c("KVM10", 30)
      .c("KVM11", 20)
      .c("KVM12", 14)
      .c("KVM13", 14)
      .c("KVM14", 4)
      .c("KVM15", 30)
      .c("KVM16", 20)
      .c("KVM17", 7)
      .c("KVM18", 34)
      .c("KVM19", 20)
      .c("KVM20", 20)
      .c("KVM21", 7)
      .c("KVM22", 40)
      .c("KVM23", 50)
      .c("KVM24", 30)
      .range("KVM", 25, 29, 'C', 14)
      .c("KVM31", 7)
      .c("KVM32", 40)
      .c("KVM33", 50)
      .range("KVM", 34, 36, 'C', 14)
      .c("KVM39", 1)
      .c("KVM40", 34)
      .c("KVM41", 30)
      .c("KVM42", 20)
      .c("KVM43", 30)
      .c("KVM44", 20)
      .c("KVM49", 1)
      .c("KVM51", 10)
      .c("KVM52", 10)
      .n("KVM53", kAmount)
      .c("KVM54", 1)
      .range("KVM", 55, 57, 'N', kSmall)
      .c("KVM58", 30)
      .c("KVM59", 14)
      .c("KVM60", 30)
      .c("KVM61", 14)
      .c("KVM62", 10)
      .c("KVM63", 20)
      .c("KVM65", 160)
      .c("KVM66", 100)
      .c("KVM67", 200)
      .range("KVM", 71, 75, 'C', 46)
      .c("KVM80", 1)
      .c("KVM81", 7)
      .c("KVM82", 40)
      .c("KVM83", 50)
      .c("KVM90", 1)
      .c("KVM91", 7)
      .c("KVM92", 40)
      .c("KVM93", 50)
      .c("KVM98", 1)
      .c("KVM99", 4);
  return b.f;
}

std::vector<xFieldDef> ejdoc() {
  Builder b;
  // EJDOC35 is the second field although its number is near the end; the record follows the calls,
  // not the numbers.
  b.c("EJDOC01", 10)
      .c("EJDOC35", 1)
      .c("EJDOC02", 10)
      .c("EJDOC03", 32)
      .c("EJDOC04", 16)
      .c("EJDOC05", 50)
      .c("EJDOC06", 50)
      .c("EJDOC07", 32)
      .c("EJDOC09", 32)
      .c("EJDOC12", 12)
      .c("EJDOC24", 30)
      .c("EJDOC25", 20)
      .c("EJDOC26", 40)
      .c("EJDOC31", 4)
      .c("EJDOC32", 20)
      .c("EJDOC34", 12)
      .c("EJDOC65", 54)
      .m("EJDOC88");
  return b.f;
}

std::vector<xFieldDef> ejdoclst() {
  Builder b;
  b.c("LST01", 10)
      .c("LST02", 10)
      .c("LST10", 4)
      .c("LST11", 2)
      .c("LST12", 2)
      .c("LST13", 20)
      .c("LST14", 12)
      .range("LST", 15, 19, 'N', kAmount)
      .c("LST20", 1);
  return b.f;
}

std::vector<xFieldDef> kvdoc() {
  Builder b;
  // Owner key "C" + company number (or "M" + customer number): 11; a slot's
  // description 40 (the screen takes 20) and file name 60 (name only).
  b.c("KVDOC01", 11).n("KVDOC02", kSmall);
  // Nine slots of 40 + 60 bytes, KVDOC11 and KVDOC12 up to KVDOC91 and KVDOC92. With the two
  // fields above, the record is 1 + 11 + 5 + 900 = 917 bytes. The slot digit starts at 1 because 0
  // would give KVDOC01 again.
  for (int s = 1; s <= 9; ++s) {
    const std::string p = "KVDOC" + std::to_string(s);
    b.c(p + "1", 40).c(p + "2", 60);
  }
  return b.f;
}

std::vector<xFieldDef> kvcom() {
  // The range starts at 2 because KVCOM01 is the key; it adds twenty fields, KVCOM02 to KVCOM21.
  Builder b;
  // Owner key: company number + "C".
  b.c("KVCOM01", 11).range("KVCOM", 2, 21, 'C', 20);
  return b.f;
}

std::vector<xFieldDef> kvcomt() {
  Builder b;
  b.range("KVCOMT", 2, 13, 'C', 20);
  return b.f;
}

std::vector<xFieldDef> kvcmem() {
  Builder b;
  b.c("KVCMEM01", 10).c("KVCMEM02", 14).c("KVCMEM03", 14).c("KVCMEM04", 10).c("KVCMEM05", 4).c("KVCMEM06", 10);
  return b.f;
}

std::vector<xFieldDef> kvrel() {
  Builder b;
  b.c("KVREL01", 11)
      .c("KVREL02", 10)
      .c("KVREL03", 22)
      .c("KVREL04", 22)
      .range("KVREL", 5, 7, 'C', 14)
      .c("KVREL12", 14)
      .c("KVREL22", 40)
      .c("KVREL23", 40)
      .c("KVREL24", 30)
      .range("KVREL", 25, 27, 'C', 14)
      .c("KVREL29", 14)
      .c("KVREL32", 40)
      .c("KVREL33", 40)
      .c("KVREL34", 14)
      .c("KVREL36", 14);
  return b.f;
}

std::vector<xFieldDef> kvlst() {
  Builder b;
  // KVLST04 to KVLST07 take kLedgerAmount, 15 bytes, while KVLST10 to KVLST12 take kAmount, 12
  // bytes. A value of more than 12 characters can fit the first group but not the second.
  b.c("KVLST01", 11)
      .c("KVLST02", 10)
      .c("KVLST03", 52)
      .range("KVLST", 4, 7, 'N', kLedgerAmount)
      .c("KVLST08", 5)
      .c("KVLST09", 52)
      .range("KVLST", 10, 12, 'N', kAmount)
      .c("KVLST13", 1)
      .m("KVLST88");
  return b.f;
}

std::vector<xFieldDef> kvmodel() {
  Builder b;
  b.c("KVMODEL01", 22)
      .c("KVMODEL02", 22)
      .c("KVMODEL03", 10)
      .c("KVMODEL04", 44)
      .c("KVMODEL05", 22)
      .c("KVMODEL06", 22)
      .c("KVMODEL07", 10)
      .c("KVMODEL08", 40)
      .c("KVMODEL09", 22)
      .c("KVMODEL66", 170);
  return b.f;
}

std::vector<xFieldDef> kvfront() {
  Builder b;
  b.c("KVFRONT01", 10)
      .c("KVFRONT02", 5)
      .c("KVFRONT03", 10)
      .c("KVFRONT04", 30)
      .c("KVFRONT05", 14)
      .c("KVFRONT06", 40)
      .c("KVFRONT07", 10)
      .c("KVFRONT08", 5)
      .c("KVFRONT09", 10)
      .c("KVFRONT10", 10)
      .c("KVFRONT11", 40)
      .c("KVFRONT12", 14)
      .range("KVFRONT", 13, 16, 'C', 40)
      .c("KVFRONT65", 99)
      .c("KVFRONT77", 4)
      .m("KVFRONT88")
      .c("KVFRONT99", 4);
  return b.f;
}

std::vector<xFieldDef> kvtax() {
  Builder b;
  b.range("KVTAX", 1, 3, 'C', 10)
      .c("KVTAX04", 12)
      .c("KVTAX05", 26)
      .c("KVTAX06", 16)
      .c("KVTAX07", 40)
      .c("KVTAX08", 40)
      .c("KVTAX09", 32)
      .c("KVTAX10", 32)
      .range("KVTAX", 13, 18, 'N', kAmount)
      .c("KVTAX19", 42)
      .c("KVTAX20", 42)
      .c("KVTAX21", 4)
      .c("KVTAX22", 1)
      .c("KVTAX23", 4)
      .c("KVTAX24", 30)
      .c("KVTAX25", 20)
      .c("KVTAX26", 40)
      .c("KVTAX27", 30)
      .c("KVTAX28", 24)
      .c("KVTAX29", 8)
      .c("KVTAX34", 12)
      .c("KVTAX65", 48)
      .c("KVTAX99", 4);
  return b.f;
}

std::vector<xFieldDef> kvtaxb() {
  Builder b;
  b.c("KVTAXB01", 10)
      .c("KVTAXB02", 1)
      .c("KVTAXB03", 10)
      .c("KVTAXB04", 20)
      .c("KVTAXB05", 12)
      .range("KVTAXB", 6, 8, 'N', kAmount)
      .c("KVTAXB09", 1)
      .n("KVTAXB10", kAmount)
      .c("KVTAXB11", 6);
  return b.f;
}

std::vector<xFieldDef> kvecash() {
  Builder b;
  // The fields start with KVEC, not with the table's code KVECASH, so a field name cannot be made
  // from the code.
  b.c("KVEC01", 10)
      .c("KVEC02", 7)
      .c("KVEC03", 4)
      .c("KVEC04", 20)
      .c("KVEC05", 9)
      .range("KVEC", 6, 9, 'N', kAmount)
      .c("KVEC10", 8)
      .c("KVEC11", 9)
      .c("KVEC12", 10)
      .c("KVEC13", 20)
      .c("KVEC14", 10)
      .c("KVEC15", 30)
      .c("KVEC16", 1)
      .c("KVEC17", 20)
      .c("KVEC18", 10)
      .c("KVEC21", 10)
      .c("KVEC22", 9)
      .c("KVEC23", 20)
      .c("KVEC24", 14)
      .c("KVEC65", 70)
      .c("KVEC99", 4);
  return b.f;
}

std::vector<xFieldDef> kvgj() {
  Builder b;
  // KVGJ08 does not exist, so KVGJ07 stands alone and the range begins at 9.
  b.c("KVGJ01", 10)
      .c("KVGJ02", 10)
      .c("KVGJ03", 4)
      .c("KVGJ04", 24)
      .c("KVGJ05", 10)
      .c("KVGJ06", 8)
      .n("KVGJ07", kAmount)
      .range("KVGJ", 9, 11, 'N', kAmount)
      .c("KVGJ12", 4)
      .m("KVGJ88");
  return b.f;
}

std::vector<xFieldDef> kvgjs() {
  Builder b;
  b.c("KVGJS01", 10).c("KVGJS02", 22).c("KVGJS03", 22).range("KVGJS", 4, 6, 'N', kAmount).c("KVGJS07", 1);
  return b.f;
}

std::vector<xFieldDef> kvsms() {
  Builder b;
  b.c("SMSGRP", 20).c("SMSMSG", 84).m("SMSMEM");
  return b.f;
}

std::vector<xFieldDef> kvmail() {
  Builder b;
  b.c("MAILGRP", 20).c("MAILMSG", 50).m("MAILMEM");
  return b.f;
}

std::vector<xFieldDef> kvsong() {
  Builder b;
  // Widths: the entry form's input limits; telephones without a limit 20.
  b.c("KVSONG01", 10)
      .c("KVSONG02", 22)
      .c("KVSONG03", 20)
      .c("KVSONG11", 16)
      .n("KVSONG12", kAmount)
      .c("KVSONG13", 4)
      .c("KVSONG21", 40)
      .range("KVSONG", 22, 25, 'C', 16)
      .c("KVSONG31", 7)
      .c("KVSONG32", 40)
      .c("KVSONG33", 40)
      .c("KVSONG34", 20)
      .c("KVSONG35", 20)
      .c("KVSONG36", 22)
      .c("KVSONG37", 22)
      .c("KVSONG38", 10)
      .c("KVSONG41", 10)
      .c("KVSONG42", 28)
      .c("KVSONG43", 28)
      .n("KVSONG44", kSmall)
      .c("KVSONG48", 40)
      .c("KVSONG49", 40)
      .range("KVSONG", 51, 58, 'C', 28);
  return b.f;
}

// The couriers' destination-code tables (CJ pickup codes, HD terminals, LG
// branches); ETC is the search text the imports build.
std::vector<xFieldDef> kvsongcj() {
  Builder b;
  b.c("KVCJ_A", 6)
      .c("KVCJ_B", 60)
      .c("KVCJ_C", 12)
      .c("KVCJ_D", 6)
      .c("KVCJ_E", 20)
      .c("KVCJ_F", 20)
      .c("KVCJ_G", 20)
      .c("KVCJ_H", 20);
  return b.f;
}

std::vector<xFieldDef> kvsonghd() {
  Builder b;
  // POST1 and POST2, 3 bytes each, are together as wide as POST. ETC is 90 bytes here and 80 in
  // KVSONGLG, so search text for one table may not fit the other.
  b.c("POST", 6)
      .c("POST1", 3)
      .c("POST2", 3)
      .c("TCODE", 2)
      .c("DCODE", 3)
      .c("TNAME", 4)
      .c("SIDO", 4)
      .c("SIGUNGU", 8)
      .c("GU", 8)
      .c("UP", 20)
      .c("BIL", 40)
      .c("BUN1", 10)
      .c("BUN2", 10)
      .c("ADDR", 80)
      .c("JUGI", 8)
      .c("DNAME", 14)
      .c("ETC", 90);
  return b.f;
}

std::vector<xFieldDef> kvsonglg() {
  Builder b;
  b.c("POST", 6).c("DONG", 60).c("TCODE", 3).c("TNAME", 10).c("ETC", 80).c("BCODE", 4).c("TCODE2", 1).c("TCODE3", 1);
  return b.f;
}

std::vector<xFieldDef> kvbank() {
  Builder b;
  // KVBANK, KVLENT, KVCARD and COIN all use KVB names with their own widths: KVB03 is 20, 18, 14
  // and 26 bytes in that order. A KVB field has to be looked up in the layout of its own table.
  b.c("KVB01", 10)
      .c("KVB02", 12)
      .c("KVB03", 20)
      .c("KVB04", 26)
      .c("KVB05", 26)
      .m("KVB09")
      .n("KVB11", kAmount)
      .n("KVB12", kAmount)
      .n("KVB13", kAmount);
  return b.f;
}

std::vector<xFieldDef> kvg() {
  Builder b;
  b.range("KVG", 1, 4, 'C', 20).c("KVG05", 10).c("KVG06", 20).c("KVG07", 20);
  return b.f;
}

std::vector<xFieldDef> kvlent() {
  Builder b;
  b.c("KVB01", 10).c("KVB02", 7).c("KVB03", 18).m("KVB09").n("KVB11", kAmount).n("KVB12", kAmount);
  return b.f;
}

std::vector<xFieldDef> kvl() {
  Builder b;
  b.c("KVL01", 12).c("KVL02", 10).c("KVL03", 10).c("KVL04", 4).n("KVL05", kAmount).n("KVL06", kAmount);
  return b.f;
}

std::vector<xFieldDef> kvcard() {
  Builder b;
  b.c("KVB01", 10)
      .c("KVB02", 7)
      .c("KVB03", 14)
      .c("KVB04", 26)
      .c("KVB05", 26)
      .m("KVB09")
      .range("KVB", 11, 14, 'N', kAmount);
  return b.f;
}

std::vector<xFieldDef> kvd() {
  Builder b;
  b.c("KVD01", 14).range("KVD", 2, 5, 'C', 20).c("KVD06", 10).c("KVD07", 10);
  return b.f;
}

std::vector<xFieldDef> kvback() {
  Builder b;
  b.c("KVBACK01", 10).c("KVBACK02", 5).c("KVBACK03", 30).c("KVBACK04", 50).c("KVBACK05", 8).n("KVBACK11", kAmount);
  return b.f;
}

std::vector<xFieldDef> kvsync() {
  // The HEAD fields all come before the first DATA field. Fourteen fields stand ahead of them, so
  // HEAD01 is at index 14 and DATA01 at 34, and a HEAD and a DATA field of the same number lie 20
  // apart.
  Builder b;
  // Key, number, name, information, telephones and places as their sources
  // in DQM.DBF; the memo file name (or a full path) 100; subjects 20 and
  // remarks 60 (the longest remark is a day table's 46-byte note).
  b.c("SYNC01", 16)
      .c("SYNC02", 10)
      .c("SYNC03", 12)
      .c("SYNC04", 38)
      .c("SYNC05", 14)
      .c("SYNC06", 14)
      .c("SYNC07", 38)
      .c("SYNC08", 38)
      .c("SYNC09", 10)
      .c("SYNC10", 5)
      .c("SYNC11", 1)
      .c("SYNC12", 1)
      .c("SYNC13", 100)
      .c("SYNC14", 1)
      .range("HEAD", 1, 20, 'C', 20)
      .range("DATA", 1, 20, 'C', 60);
  return b.f;
}

std::vector<xFieldDef> kvsyme() {
  Builder b;
  // Look-up results as their sources in DQM.DBF; the memo text is a memo
  // field, so a long memo from the phone is kept whole. SYME07 is the
  // memo's number on the app server, which tells two memos apart.
  b.c("SYME01", 16)
      .c("SYME02", 10)
      .c("SYME03", 12)
      .c("SYME04", 38)
      .c("SYME05", 14)
      .c("SYME06", 14)
      .c("SYME07", 20)
      .c("SYME09", 10)
      .c("SYME10", 5)
      .c("SYME12", 1)
      .m("SYME16");
  return b.f;
}

std::vector<xFieldDef> kvpass21() {
  Builder b;
  // The password field holds a salted PBKDF2 hash text, not the password.
  b.c("USERNAME", 10)
      .c("USERID", 14)
      .c("USERPASS", 120)
      .c("USERADD", 4)
      .c("USERREP", 4)
      .c("USERDEL", 4)
      .c("USERPRT", 4)
      .c("USERCOS", 4)
      .c("USERCMS", 4)
      .c("USERSUP", 4)
      .c("USERENA", 4);
  return b.f;
}

std::vector<xFieldDef> kvwith() {
  Builder b;
  // Names also found in other layouts have the same width as there: KVMS04 20 as in KVMS, KVLST03
  // 52 as in KVLST, KVFRONT06 40 as in KVFRONT, KVM26 14 as in KVM and not the 1 of KVC. A width
  // changed there has to be changed here as well.
  b.c("KVMS04", 20)
      .c("IP032", 6)
      .c("KVM04", 10)
      .c("KVM26", 14)
      .c("KVLST03", 52)
      .c("EJM03", 44)
      .c("EJM04", 22)
      .c("EJM08", 22)
      .c("KVFRONT06", 40)
      .c("KVFRONT09", 10)
      .c("KVFRONT11", 40)
      .range("KVFRONT", 13, 16, 'C', 40)
      .c("KVB0211", 12)
      .c("KVB0212", 4)
      .c("KVB022", 12)
      .c("KVC14", 40)
      .c("KVC15", 40);
  return b.f;
}

std::vector<xFieldDef> postcode() {
  Builder b;
  b.c("ZIPCODE", 7).c("SIDO", 4).c("GUGUN", 17).c("DONG", 52).c("BUNJI", 17).c("DDD", 3).c("ETC", 70);
  return b.f;
}

std::vector<xFieldDef> zipcode() {
  Builder b;
  b.c("ZIPCODE", 7)
      .c("SIDO", 14)
      .c("GUGUN", 18)
      .c("DONG", 8)
      .c("DCODE", 12)
      .c("DNAME", 22)
      .c("DR", 40)
      .c("BNAME", 12)
      .c("DDD", 3)
      .c("ETC", 70);
  return b.f;
}

std::vector<xFieldDef> ziparea() {
  // One layout for sixteen files: xFindSchema leads each name listed in xZipAreaTables here, so a
  // changed width touches them all.
  Builder b;
  // Replacement for the supplied ZIPSW.DBF: names as the road-name tables,
  // numbers of the matching files kept as text; ETC = district, town, village
  // and both numbers with blanks.
  b.c("SIDO", 14)
      .c("GUGUN", 18)
      .c("DONG", 20)
      .c("RI", 20)
      .c("SAN", 1)
      .c("GBON", 5)
      .c("GBU", 5)
      .c("DNAME", 40)
      .c("SUB", 1)
      .c("KBON", 5)
      .c("KBU", 5)
      .c("KNAME", 40)
      .c("ZIPCODE", 7)
      .c("ETC", 80);
  return b.f;
}

std::vector<xFieldDef> kvfam() {
  Builder b;
  // Family rows of another edition: owner key and sequence (tag KVFAM01),
  // then relation, name, date of birth, calendar kind and a note.
  b.c("KVFAM01", 11).c("KVFAM02", 4).c("KVFAM03", 12).c("KVFAM04", 10).c("KVFAM05", 2).c("KVFAM06", 30);
  return b.f;
}

// Tables of other editions of the product line that only the system check
// and restore open: each carries just the fields its tags need, C10.
std::vector<xFieldDef> keysOnly(std::initializer_list<const char*> names) {
  Builder b;
  // One name gives a record of 1 + 10 = 11 bytes; the five of KVCMS give 51. The fields stand in
  // the order of the names passed.
  for (const char* n : names) b.c(n, 10);
  return b.f;
}

// ---- per-period tables ------------------------------------------------------

std::vector<xFieldDef> coin() {
  Builder b;
  // The amounts here are 9 and 8 digits wide, not kAmount, so a value from a 12-digit field of
  // another table may not fit.
  b.c("KVB01", 2)
      .c("KVB02", 12)
      .c("KVB03", 26)
      .c("KVB04", 26)
      .c("KVB05", 3)
      .m("KVB09")
      .n("KVB11", 9)
      .n("KVB12", 9)
      .n("KVB13", 9)
      .n("KVB14", 8);
  return b.f;
}

std::vector<xFieldDef> timeTable() {
  Builder b;
  // STR1 is the 46-byte one-line copy of MEMO1, and xWriteScheduleLine writes both together. H01
  // to H30 and T01 to T30 are two blocks, not pairs: with five fields ahead, H01 is at index 5 and
  // T01 at 35.
  b.c("DATE", 10)
      .c("LUNAR", 10)
      .c("KVM99", 4)
      .c("STR1", 46)
      .m("MEMO1")
      .range("H", 1, 30, 'C', 5)
      .range("T", 1, 30, 'C', 40);
  return b.f;
}

std::vector<xFieldDef> bill() {
  Builder b;
  // BCMS52 to BCMS55 stand at the end, after BCMS98, and not behind BCMS51. Moving them into
  // number order would shift the fields from BCMS78 on.
  b.c("BCMS01", 10)
      .c("BCMS02", 11)
      .c("BCMS06", 2)
      .n("BCMS07", 7)
      .n("BCMS13", 7)
      .c("BCMS20", 1)
      .c("BCMS21", 2)
      .c("BCMS22", 10)
      .c("BCMS23", 6)
      .c("BCMS31", 7)
      .c("BCMS32", 1)
      .c("BCMS51", 1)
      .c("BCMS78", 30)
      .c("BCMS79", 20)
      .c("BCMS80", 4)
      .c("BCMS91", 16)
      .c("BCMS92", 10)
      .n("BCMS96", 7)
      .n("BCMS97", 7)
      .n("BCMS98", 7)
      .c("BCMS52", 1)
      .c("BCMS53", 10)
      .c("BCMS54", 20)
      .c("BCMS55", 1);
  return b.f;
}

std::vector<xFieldDef> docpay() {
  Builder b;
  b.c("DPAY01", 10)
      .c("DPAY02", 11)
      .c("DPAY03", 20)
      .c("DPAY04", 4)
      .n("DPAY05", 7)
      .c("DPAY06", 2)
      .c("DPAY07", 6)
      .c("DPAY08", 6)
      .c("DPAY11", 2)
      .c("DPAY12", 26)
      .c("DPAY13", 4);
  return b.f;
}

std::vector<xFieldDef> docmem() {
  Builder b;
  b.c("DMEM01", 10)
      .c("DMEM02", 11)
      .c("DMEM03", 30)
      .n("DMEM04", 6)
      .n("DMEM05", 7)
      .c("DMEM07", 20)
      .c("DMEM08", 20)
      .c("DMEM09", 20)
      .c("DMEM10", 14)
      .c("DMEM11", 2)
      .c("DMEM12", 26)
      .c("DMEM13", 1)
      .c("DMEM14", 4);
  return b.f;
}

std::vector<xFieldDef> docaut() {
  Builder b;
  b.c("DAUT01", 5)
      .c("DAUT02", 16)
      .c("DAUT03", 12)
      .c("DAUT04", 32)
      .n("DAUT05", 10)
      .c("DAUT06", 16)
      .c("DAUT07", 4)
      .c("DAUT11", 10)
      .c("DAUT12", 14)
      .c("DAUT13", 10)
      .c("DAUT21", 4)
      .c("DAUT22", 10);
  return b.f;
}

std::vector<xTableSchema> buildAll() {
  std::vector<xTableSchema> all;
  auto add = [&](const char* code, std::vector<xFieldDef> fields) { all.push_back({code, std::move(fields)}); };
  // Order tables.
  add("DQM", dqm());
  add("DQH", dqh());
  add("DQS", dqs());
  add("DQG", dqg());
  add("DQA", dqa());
  // Builder methods return a reference, so .f names the list inside the temporary Builder; it is
  // copied into add's parameter before the temporary goes at the end of the statement.
  add("DQB", Builder().c("DQB01", 10).c("DQB02", 14).m("KVM88").f);
  add("DQF", Builder().c("DQF01", 32).c("DQF02", 40).c("DQF03", 40).m("DQF88").f);
  add("DQP", dqp());
  // Shared tables, in catalogue order.
  add("KVMS", kvms());
  add("KVEVENT", kvevent());
  // KVCIDT and KVCID share one layout, so a field added in kvcid() reaches both.
  add("KVCIDT", kvcid());
  add("KVCID", kvcid());
  add("KVC", kvc());
  add("KVM", kvm());
  add("EJDOC", ejdoc());
  add("EJDOCLST", ejdoclst());
  add("KVDOC", kvdoc());
  add("KVCOM", kvcom());
  add("KVCOMT", kvcomt());
  add("KVCMEM", kvcmem());
  add("KVREL", kvrel());
  add("KVLST", kvlst());
  add("KVMODEL", kvmodel());
  add("KVFRONT", kvfront());
  add("KVTAX", kvtax());
  add("KVTAXB", kvtaxb());
  add("KVECASH", kvecash());
  add("KVGJ", kvgj());
  add("KVGJS", kvgjs());
  add("KVSMS", kvsms());
  add("KVMAIL", kvmail());
  add("KVSONG", kvsong());
  add("KVSONGCJ", kvsongcj());
  add("KVSONGHD", kvsonghd());
  add("KVSONGLG", kvsonglg());
  add("KVBANK", kvbank());
  add("KVG", kvg());
  add("KVLENT", kvlent());
  add("KVL", kvl());
  add("KVCARD", kvcard());
  add("KVD", kvd());
  add("KVBACK", kvback());
  add("KVSYNC", kvsync());
  add("KVSYME", kvsyme());
  add("KVPASS21", kvpass21());
  add("KVWITH", kvwith());
  add("POSTCODE", postcode());
  add("ZIPCODE", zipcode());
  add("KVFAM", kvfam());
  add("KVRASA", keysOnly({"KVRASA00"}));
  add("KVCCM", keysOnly({"KVCCM01"}));
  add("KVCMS", keysOnly({"KVCMS01", "KVCMS02", "KVCMS21", "KVCMS51", "KVCMS91"}));
  add("KVCMSH", keysOnly({"KVCMSH01"}));
  add("KVCMSB", keysOnly({"KVCMSB01"}));
  add("KVCMSP", keysOnly({"KVCMSP01", "KVCMSP02", "KVCMSP03", "KVCMSP04", "KVCMSP07", "KVCMSP08", "KVCMSP51"}));
  add("KVCMSD", keysOnly({"KVCMSD01", "KVCMSD02", "KVCMSD10"}));
  add("KVCMSBK", keysOnly({"CMSBK01"}));
  add("KVTRANS", keysOnly({"KVTR02", "KVTR04", "KVTR06", "KVTR07", "KVTR10", "KVTR11", "KVTR12"}));
  // Per-period kinds.
  add("DAY", day());
  // A per-period code stands for a kind of table, not for a file: xFindSchema("KV2024.DBF") finds
  // nothing, and the caller has to ask for TIME.
  add("COIN", coin());
  add("TIME", timeTable());
  add("BILL", bill());
  add("DOCPAY", docpay());
  add("DOCMEM", docmem());
  add("DOCAUT", docaut());
  add("ZIPAREA", ziparea());
  return all;
}

}  // namespace

int xTableSchema::indexOf(std::string_view name) const {
  // Only the searched name is raised to capitals. In DQG, "dqg02" gives 1; an unknown name gives
  // -1, which callers have to test for before using the index.
  const std::string u = schemaUpper(name);
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == u) return static_cast<int>(i);
  return -1;
}

int xTableSchema::recordLength() const {
  // dBASE puts one byte before the fields of a record to mark it deleted. KVSMS gives 1 + 20 + 84
  // + 10 = 115.
  int len = 1;
  for (const xFieldDef& f : fields) len += f.width;
  return len;
}

// A 32-byte file header, 32 bytes for each field and one closing byte; KVSMS with three fields
// gives 32 + 96 + 1 = 129, where its first record starts.
int xTableSchema::headerLength() const { return 32 + 32 * static_cast<int>(fields.size()) + 1; }

bool xTableSchema::hasMemo() const {
  for (const xFieldDef& f : fields)
    if (f.type == 'M') return true;
  return false;
}

const std::vector<xTableSchema>& xAllSchemas() {
  // Built by the first caller and kept unchanged until the program ends, so pointers and
  // references handed out from it stay valid. C++ lets one thread build it while others wait.
  static const std::vector<xTableSchema> all = buildAll();
  return all;
}

const xTableSchema* xFindSchema(std::string_view codeOrFileName) {
  std::string code = schemaUpper(codeOrFileName);
  // The test for more than four characters keeps a bare .DBF from becoming an empty code. Letter
  // case is already levelled: kvm.dbf becomes KVM.DBF and then KVM. A path in front is not
  // removed.
  if (code.size() > 4 && code.compare(code.size() - 4, 4, ".DBF") == 0) code.resize(code.size() - 4);
  for (const xTableSchema& s : xAllSchemas())
    if (s.code == code) return &s;
  // Reached only when no layout has the code itself. ZIPSW.DBF becomes ZIPSW, is found here and
  // gives the ZIPAREA layout, whose code says ZIPAREA and not ZIPSW. ZIPAREA is in the main list,
  // so the second call ends there.
  for (const std::string& zip : xZipAreaTables())
    if (zip == code) return xFindSchema("ZIPAREA");
  return nullptr;
}

const xTableSchema& xSchema(std::string_view code) {
  // An unknown code throws logic_error here, where xFindSchema gives nullptr for the caller to
  // test.
  const xTableSchema* s = xFindSchema(code);
  if (!s) throw std::logic_error("no table layout named " + std::string(code));
  return *s;
}

const std::vector<std::string>& xZipAreaTables() {
  // Compared after xFindSchema has taken off .DBF and raised the letters, so a new name goes in as
  // capitals without the ending.
  static const std::vector<std::string> names = {"ZIPSW", "ZIPKW", "ZIPGG", "ZIPKN", "ZIPKB", "ZIPKJ",
                                                 "ZIPDG", "ZIPDJ", "ZIPBS", "ZIPUS", "ZIPIC", "ZIPJN",
                                                 "ZIPJB", "ZIPJJ", "ZIPCN", "ZIPCB"};
  return names;
}
