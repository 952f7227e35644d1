/*
 * Holds a catalogue of table openers as data: for each opener its DBF table or name prefix,
 * schema, folder rule, flags and index tags. Small builders turn one compact text line per table
 * into a definition, and the special cases are adjusted field by field before they are stored. The
 * list is built once, on first use, and is read-only from then on. A caller looks up a definition
 * by opener name, then passes it with a key to get the DBF file name. Nothing here opens a file;
 * flags and folder rules are only recorded for the code that does.
 */
#include "uLibKV.h"

#include <cctype>

namespace {

// The cast to unsigned char matters: std::toupper is undefined for negative values, which a plain
// char can hold for bytes above 0x7F.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

// Strips blanks only, not tabs or other control characters, and returns a copy, so the result
// outlives the text it was cut from. A text of blanks alone gives an empty string.
std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

// Tags written as in the catalogue: "NAME: KEY; NAME: KEY (descending); ...".
std::vector<xTagDef> tags(std::string_view list) {
  // The tags come out in the order they are written, so reordering a catalogue string changes the
  // positions in the vector.
  std::vector<xTagDef> out;
  while (!list.empty()) {
    size_t semi = list.find(';');
    std::string_view item = list.substr(0, semi);
    // A ";" at the very end leaves an empty view, which ends the loop without adding an empty tag.
    // Without any ";" the item is the whole remaining text and the list is emptied here.
    list = semi == std::string_view::npos ? std::string_view() : list.substr(semi + 1);
    const size_t colon = item.find(':');
    xTagDef t;
    t.name = trim(item.substr(0, colon));
    // For an item without ":" colon is npos and colon + 1 wraps to 0, so name and key both become
    // the whole item.
    std::string key = trim(item.substr(colon + 1));
    constexpr std::string_view kDesc = "(descending)";
    // The size test must come first: for a shorter key the subtraction would wrap and compare
    // would throw. "KVCMSH01 (descending)" has 21 characters; the last 12 match, the 9 before them
    // are kept and trimmed to "KVCMSH01". The mark covers the whole tag, also when the key joins
    // several fields with "+".
    if (key.size() > kDesc.size() && key.compare(key.size() - kDesc.size(), kDesc.size(), kDesc) == 0) {
      t.descending = true;
      key = trim(std::string_view(key).substr(0, key.size() - kDesc.size()));
    }
    t.key = key;
    out.push_back(std::move(t));
  }
  return out;
}

// Base builder that perKey and preset start from. It leaves shape, folder, subFolder and indexFile
// at the struct's defaults, so an entry that needs others sets them on the returned copy.
xOpenerDef fixed(const char* name, const char* table, const char* tagList, unsigned flags = 0,
                 int selected = 1) {
  xOpenerDef d;
  d.name = name;
  d.table = table;
  // The schema is the table name up to the first ".", so "KVC.DBF" gives "KVC". A name without a
  // dot is taken whole, which is why perKey replaces the schema afterwards.
  d.schema = std::string(table).substr(0, std::string(table).find('.'));
  d.tags = tags(tagList);
  d.selected = selected;
  d.flags = flags;
  return d;
}

// The table field holds only the start of the file name here; xOpenerFileName adds the key and
// ".DBF". With prefix "DB" and key "01" the file is "DB01.DBF".
xOpenerDef perKey(const char* name, const char* prefix, const char* schema, const char* folder,
                  const char* tagList, unsigned flags) {
  xOpenerDef d = fixed(name, prefix, tagList, flags);
  d.schema = schema;
  d.shape = xOpenerShape::PerKey;
  d.folder = xFolderRule::DataRootSub;
  d.subFolder = folder;
  return d;
}

// kOpenPresetName is added to whatever the entry passes, so an entry names only the flags that set
// it apart. selected is 0 here, against the 1 that fixed uses by default.
xOpenerDef preset(const char* name, const char* table, unsigned flags) {
  xOpenerDef d = fixed(name, table, "", flags | kOpenPresetName, 0);
  d.shape = xOpenerShape::Preset;
  return d;
}

// Opener names must differ by more than letter case, because xFindOpener ignores case and returns
// the first match; a later duplicate would never be found.
std::vector<xOpenerDef> buildMembers() {
  constexpr unsigned R = kOpenRebuild, C = kOpenClosesFirst, I = kOpenIndexClosed;
  std::vector<xOpenerDef> m;
  // kOpenPresetName does not depend on the Preset shape: this entry carries the flag but keeps its
  // own tags and the default shape.
  m.push_back(fixed("OpenKVEVENT", "KVEVENT.DBF", "KVEVENT01: KVEVENT01; KVEVENT05: KVEVENT05",
                    kOpenPresetName));
  // Apart from the presets with 0, this is the only entry whose selected differs from 1. Since
  // that parameter follows flags, the flags have to be written out to reach it.
  m.push_back(fixed("OpenKVC", "KVC.DBF",
                    "KVM01: KVM01; KVM04: KVM04; KVM05: KVM05; KVC06: KVC06; KVM07: KVM07; "
                    "KVM17: KVM17; KVM21: KVM21; KVM31: KVM31; KVC41: KVM64; KVM65: KVM65; "
                    "KVM66: KVM66",
                    R, 3));
  m.push_back(fixed("OpenKVBANK", "KVBANK.DBF", "KVB01: KVB01; KVB02: KVB02+KVB01; KVB03: KVB03", R));
  m.push_back(fixed("OpenKVG", "KVG.DBF", "KVG01: KVG01", R));
  m.push_back(perKey("OpenCoinBook", "DB", "COIN", "COIN",
                     "KVB01: KVB01; KVB02: KVB02+KVB03+KVB01; KVB03: KVB03", R));
  m.push_back(fixed("OpenKVLENT", "KVLENT.DBF", "KVB01: KVB01; KVB03: KVB03", R));
  m.push_back(fixed("OpenKVL", "KVL.DBF", "KVL01: KVL01", R));
  m.push_back(fixed("OpenKVCARD", "KVCARD.DBF", "KVB01: KVB01; KVB03: KVB03", R));
  m.push_back(fixed("OpenKVD", "KVD.DBF", "KVD01: KVD01", R));
  m.push_back(fixed("OpenKVMS", "KVMS.DBF",
                    "KVMS00: KVMS00; KVMS02: KVMS02; KVMS06: KVMS06; KVMS04: KVMS04; "
                    "KVMS08: KVMS08; KVDM12: KVDM12; KVDM05: KVDM05; KVMS02M: KVMS02M; "
                    "KVMS01: KVMS01+KVMS04+KVMS07"));
  m.push_back(preset("OpenPreset", "KVWITH.DBF", 0));
  {
    xOpenerDef d = fixed("OpenPostCode", "POSTCODE.DBF", "ZIPCODE: ZIPCODE; ETC: ETC");
    d.folder = xFolderRule::PostCode;
    m.push_back(d);
  }
  {
    xOpenerDef d = fixed("OpenZipCode", "ZIPCODE.DBF", "ZIPCODE: ZIPCODE; ETC: ETC");
    d.folder = xFolderRule::ProgramZip;
    m.push_back(d);
  }
  {
    // The schema is set by hand because fixed would derive "ZIPSW" from the table name.
    xOpenerDef d = fixed("OpenZipArea", "ZIPSW.DBF", "ETC: ETC", kOpenPresetName | kOpenIndexFromName);
    d.schema = "ZIPAREA";
    d.folder = xFolderRule::GivenZip;
    m.push_back(d);
  }
  {
    // Filled without fixed, so selected is set explicitly and flags keep the struct's default. The
    // table is a prefix: key "2025" gives "KV2025.DBF".
    xOpenerDef d;
    d.name = "OpenTimeTable";
    d.table = "KV";
    d.schema = "TIME";
    d.shape = xOpenerShape::PerYear;
    d.folder = xFolderRule::DataRootSub;
    d.subFolder = "TIME";
    d.tags = tags("DATE: DATE");
    d.selected = 1;
    m.push_back(d);
  }
  m.push_back(fixed("OpenKVLST", "KVLST.DBF",
                    "KVLST01: KVLST01+KVLST02+KVLST08; KVLST02: KVLST02+KVLST08; "
                    "KVLST03: KVLST03+KVLST09+KVLST01+KVLST02+KVLST08",
                    R));
  m.push_back(fixed("OpenKVFAM", "KVFAM.DBF", "KVFAM01: KVFAM01+KVFAM02", R));
  {
    // Each of these tags is named after its single key field, so the string is generated as
    // "KVM01: KVM01; KVM02: KVM02; ...". The array order becomes the tag order. tags copies what
    // it cuts out, so the string need not outlive this block.
    std::string list;
    for (const char* f : {"KVM01", "KVM02", "KVM04", "KVM05", "KVM06", "KVM07", "KVM08", "KVM09",
                          "KVM17", "KVM19", "KVM20", "KVM21", "KVM24", "KVM31", "KVM65", "KVM66",
                          "KVM67", "KVM00"}) {
      if (!list.empty()) list += "; ";
      list += std::string(f) + ": " + f;
    }
    m.push_back(fixed("OpenKVM", "KVM.DBF", list.c_str(), R));
  }
  m.push_back(fixed("OpenKVCOM", "KVCOM.DBF", "KVCOM01: KVCOM01", R));
  m.push_back(preset("OpenPresetShared", "KVCOMT.DBF", kOpenPresetShared));
  m.push_back(fixed("OpenEJDOC", "EJDOC.DBF", "EJDOC01: EJDOC01+EJDOC35; EJDOC03: EJDOC03", R));
  m.push_back(fixed("OpenEJDOCLST", "EJDOCLST.DBF", "LST01: LST01+LST02; LST02: LST02+LST10+LST11+LST12"));
  m.push_back(fixed("OpenKVCMEM", "KVCMEM.DBF", "KVCMEM05: KVCMEM05+KVCMEM01; KVCMEM06: KVCMEM06"));
  m.push_back(fixed("OpenKVRASA", "KVRASA.DBF", "KVRASA00: KVRASA00"));
  m.push_back(fixed("OpenKVFRONT", "KVFRONT.DBF",
                    "KVFRONT01: KVFRONT01+KVFRONT02+KVFRONT03; KVFRONT03: KVFRONT03+KVFRONT01+KVFRONT02; "
                    "KVFRONT10: KVFRONT10; KVFRONT04: KVFRONT04; KVFRONT09: KVFRONT09+KVFRONT07+KVFRONT08; "
                    "KVFRONT77: KVFRONT77"));
  m.push_back(preset("OpenPresetAuto", "KVPASS21.DBF", kOpenPresetAuto));
  m.push_back(fixed("OpenKVSMS", "KVSMS.DBF", "SMSGRP: SMSGRP+SMSMSG"));
  m.push_back(fixed("OpenKVCIDT", "KVCIDT.DBF",
                    "CIDDATE: CIDDATE+CIDTIME; CIDSERI: CIDSERI+CIDDATE+CIDTIME; CIDSNUM: CIDSNUM", C));
  m.push_back(fixed("OpenKVCID", "KVCID.DBF",
                    "CIDDATE: CIDDATE+CIDTIME; CIDSERI: CIDSERI+CIDDATE+CIDTIME; CIDSNUM: CIDSNUM", C));
  m.push_back(fixed("OpenKVMODEL", "KVMODEL.DBF",
                    "KVMODEL01: KVMODEL01; KVMODEL03: KVMODEL03; KVMODEL04: KVMODEL04+KVMODEL01; "
                    "KVMODEL05: KVMODEL05+KVMODEL01; KVMODEL06: KVMODEL06+KVMODEL01; KVMODEL09: KVMODEL09; "
                    "KVMODEL07: KVMODEL07+KVMODEL03; KVMODEL66: KVMODEL66"));
  m.push_back(fixed("OpenKVREL", "KVREL.DBF", "KVREL01: KVREL01"));
  m.push_back(fixed("OpenKVTAX", "KVTAX.DBF",
                    "KVTAX01: KVTAX01; KVTAX02: KVTAX02; KVTAX03: KVTAX03; "
                    "KVTAX04: KVTAX04+KVTAX02+KVTAX03; KVTAX05: KVTAX05; KVTAX29: KVTAX29"));
  m.push_back(fixed("OpenKVTAXB", "KVTAXB.DBF", "KVTAXB01: KVTAXB01+KVTAXB02"));
  m.push_back(fixed("OpenKVDOC", "KVDOC.DBF", "KVDOC01: KVDOC01"));
  m.push_back(fixed("OpenKVCCM", "KVCCM.DBF", "KVCCM01: KVCCM01"));
  m.push_back(fixed("OpenKVSONG", "KVSONG.DBF", "KVSONG01: KVSONG01; KVSONG11: KVSONG11; KVSON411: KVSONG41"));
  m.push_back(fixed("OpenKVCMS", "KVCMS.DBF",
                    "KVCMS01: KVCMS01; KVCMS21: KVCMS21; KVCMS02: KVCMS02; KVCMS51: KVCMS51; KVCMS91: KVCMS91",
                    C | I | R));
  m.push_back(fixed("OpenKVCMSH", "KVCMSH.DBF", "KVCMSH01: KVCMSH01 (descending)", C | I | R));
  m.push_back(fixed("OpenKVCMSB", "KVCMSB.DBF", "KVCMSB01: KVCMSB01 (descending)", C | I | R));
  m.push_back(fixed("OpenKVCMSP", "KVCMSP.DBF",
                    "KVCMSP01: KVCMSP01+KVCMSP07; KVCMSP02: KVCMSP02+KVCMSP03+KVCMSP08; "
                    "KVCMSP03: KVCMSP03+KVCMSP01; KVCMSP04: KVCMSP04; KVCMSP08: KVCMSP03+KVCMSP08; "
                    "KVCMSP51: KVCMSP51",
                    C | I | R));
  m.push_back(fixed("OpenKVCMSD", "KVCMSD.DBF", "KVCMSD01: KVCMSD01+KVCMSD02; KVCMSD02: KVCMSD02+KVCMSD10",
                    C | I | R));
  m.push_back(fixed("OpenKVCMSBK", "KVCMSBK.DBF", "CMSBK01: CMSBK01", C | I | R));
  m.push_back(perKey("OpenBillTable", "M", "BILL", "BILL",
                     "BCMS01: BCMS01+BCMS32; BCMS06: BCMS06+BCMS02; BCMS02: BCMS02+BCMS23; "
                     "BCMS21: BCMS21; BCMS51: BCMS51",
                     C | I | R));
  m.push_back(perKey("OpenDocPay", "p", "DOCPAY", "DOCPAY",
                     "DPay01: DPay01; DPay02: DPay02+DPAY07+DPAY08; DPay04: DPay04", C | I | R));
  // The prefix keeps its letter case in the file name. "m" here and "M" of OpenBillTable differ
  // only in case, so where file names ignore case it is the separate subfolders that keep equal
  // keys apart.
  m.push_back(perKey("OpenDocMem", "m", "DOCMEM", "DOCMEM", "DMem01: DMem01; DMem02: DMem02", C | I | R));
  m.push_back(perKey("OpenDocAut", "a", "DOCAUT", "DOCAUT", "DAut02: DAut02+DAut01 (descending)", C | I | R));
  m.push_back(fixed("OpenKVTRANS", "KVTRANS.DBF",
                    "KVTR02: KVTR02+KVTR11+KVTR12+KVTR04; KVTR06: KVTR06+KVTR07; KVTR10: KVTR10+KVTR02",
                    C | I | R));
  m.push_back(fixed("OpenKVMAIL", "KVMAIL.DBF", "MAILGRP: MAILGRP+MAILMSG"));
  m.push_back(fixed("OpenKVGJ", "KVGJ.DBF", "KVGJ01: KVGJ01; KVGJ02: KVGJ02; KVGJ04: KVGJ04"));
  m.push_back(fixed("OpenKVGJS", "KVGJS.DBF", "KVGJS01: KVGJS01+KVGJS07"));
  m.push_back(fixed("OpenKVBACK", "KVBACK.DBF", "KVBACK01: KVBACK01+KVBACK02 (descending)"));
  m.push_back(fixed("OpenKVECASH", "KVECASH.DBF", "KVEC18: KVEC18; KVEC01: KVEC01; KVEC04: KVEC04; KVEC65: KVEC65"));
  m.push_back(fixed("OpenKVSYNC", "KVSYNC.DBF", "SYNC01: SYNC01; SYNC09: SYNC09; SYNC12: SYNC12"));
  m.push_back(fixed("OpenKVSYME", "KVSYME.DBF", "SYME01: SYME01; SYME09: SYME09+SYME10; SYME12: SYME12"));
  {
    // For the Day shape xOpenerFileName uses the key alone and leaves out the table "P", so the
    // key must bring the complete base name: "P01" gives "P01.DBF".
    xOpenerDef d = fixed("OpenDayTable", "P", "DQD1Q: DQD1Q; DQD1R: DQD1R; DQD1S: DQD1S", C);
    d.schema = "DAY";
    d.shape = xOpenerShape::Day;
    d.folder = xFolderRule::DataRootSub;
    d.subFolder = "DATA";
    m.push_back(d);
  }
  m.push_back(fixed("OpenDQMTable", "DQM.DBF",
                    "KVM05: KVM05; KVM01: KVM01; DQM07: DQM07+DQM10; DQM01: DQM01; DQM15: DQM15; "
                    "DQM12: DQM12; DQM14: DQM14 (descending); DQM13: DQM13 (descending); "
                    "DQM03: DQM03 (descending); KVM31: KVM31; KVM32: KVM32; KVM34: KVM34; "
                    "DQM19: DQM19; KVM65: KVM65; KVM00: KVM00"));
  m.push_back(fixed("OpenDQGTable", "DQG.DBF", "DQG01: DQG01; DQG02: DQG02; DQG09: DQG09+DQG01"));
  m.push_back(fixed("OpenDQHTable", "DQH.DBF",
                    "DQH01: DQH01+DQH08+DQH02; DQH02: DQH02+DQH01+DQH08; DQH04: DQH04; "
                    "DQH05: DQH05+DQH01; DQH12: DQH12+DQH13+DQH14; DQH1Q: DQH1Q+DQH03"));
  m.push_back(fixed("OpenDQSTable", "DQS.DBF",
                    "DQS01: DQS01+DQS02+DQS03; DQS08: DQS08+DQS01+DQS02+DQS03; DQS02: DQS02; "
                    "DQS06: DQS06 (descending); DQS07: DQS07"));
  // The only entry with kOpenStaysExclusive.
  m.push_back(fixed("OpenDQPTable", "DQP.DBF", "DQP01: DQP01+DQP02", kOpenStaysExclusive));
  m.push_back(fixed("OpenDQATable", "DQA.DBF", "DQA01: DQA01"));
  {
    // The index file is named explicitly here and for OpenDQFTable; the other entries leave
    // indexFile at its default.
    xOpenerDef d = fixed("OpenDQBTable", "DQB.DBF", "DQB01: DQB01", kOpenPresetName);
    d.indexFile = "DQB.NSX";
    m.push_back(d);
  }
  {
    xOpenerDef d = fixed("OpenDQFTable", "DQF.DBF", "DQF01: DQF01", kOpenPresetName);
    d.indexFile = "DQF.NSX";
    m.push_back(d);
  }
  return m;
}

}  // namespace

// The local static is built by the first call, and the language makes that initialisation
// thread-safe. The vector never changes afterwards, so references and pointers into it stay valid
// until the program's static objects are destroyed.
const std::vector<xOpenerDef>& xOpenerMembers() {
  static const std::vector<xOpenerDef> members = buildMembers();
  return members;
}

// Linear search without regard to letter case, so "openkvc" finds "OpenKVC". The result points
// into the shared list and must not be deleted; an unknown name gives nullptr, which the caller
// has to check for.
const xOpenerDef* xFindOpener(std::string_view name) {
  const std::string u = upper(name);
  for (const xOpenerDef& d : xOpenerMembers())
    if (upper(d.name) == u) return &d;
  return nullptr;
}

// The key is joined exactly as given, without trimming or checking, so it must already have the
// form used in the file name. For shapes outside the listed cases the key is ignored and the
// table, which already includes ".DBF", is returned.
std::string xOpenerFileName(const xOpenerDef& def, const std::string& key) {
  switch (def.shape) {
    case xOpenerShape::PerKey:
    case xOpenerShape::PerYear:
      return def.table + key + ".DBF";
    case xOpenerShape::Day:
      return key + ".DBF";
    default:
      return def.table;
  }
}
