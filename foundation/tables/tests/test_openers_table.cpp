// The member table of the openers as data: file names, folders, tags with
// their keys in creation order, the selected tag and the variant flags.
#include <gtest/gtest.h>

#include "tables/uLibKV.h"

namespace {

// Flattens an opener's tags, in their stored order, into one string, so a single comparison covers
// names, keys, order and direction. One descending tag DAut02 with the key DAut02+DAut01 gives
// "DAut02: DAut02+DAut01 (descending)"; an opener without tags gives an empty string.
std::string tagList(const xOpenerDef& d) {
  std::string out;
  for (const xTagDef& t : d.tags) {
    // An entry adds at least its ": ", so out is empty just before the first tag and no separator
    // leads the list.
    if (!out.empty()) out += "; ";
    out += t.name + ": " + t.key + (t.descending ? " (descending)" : "");
  }
  return out;
}

}  // namespace

// The selected tag counts from 1 while the vector counts from 0: selected 3 is tags[2], KVM05.
TEST(OpenerTable, KVCSelectsThirdTagAndIndexesKVM64UnderKVC41) {
  const xOpenerDef* d = xFindOpener("OpenKVC");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->table, "KVC.DBF");
  EXPECT_EQ(d->selected, 3);
  // Asserted rather than expected, because tags[8] below would read past the end of a shorter
  // list.
  ASSERT_EQ(d->tags.size(), 11u);
  EXPECT_EQ(d->tags[2].name, "KVM05");
  EXPECT_EQ(d->tags[8].name, "KVC41");
  // Name and key differ here, as they do for KVSON411 further down, so a tag's key can't be
  // derived from its name.
  EXPECT_EQ(d->tags[8].key, "KVM64");
  EXPECT_TRUE(d->has(kOpenRebuild));
  const xOpenerDef* song = xFindOpener("OpenKVSONG");
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->tags[2].name, "KVSON411");
  EXPECT_EQ(song->tags[2].key, "KVSONG41");
}

// Walks the whole member table, so a newly added opener falls under the rule without a change
// here.
TEST(OpenerTable, EveryOtherIndexedMemberSelectsTagOne) {
  for (const xOpenerDef& d : xOpenerMembers()) {
    if (d.name == "OpenKVC") continue;
    // Without tags there is nothing to select, so the number must be 0, and the member must have
    // the Preset shape. The reverse, a Preset with tags, is not checked.
    if (d.tags.empty()) {
      EXPECT_EQ(d.selected, 0) << d.name;
      EXPECT_EQ(d.shape, xOpenerShape::Preset) << d.name;
    } else {
      EXPECT_EQ(d.selected, 1) << d.name;
    }
  }
}

// The expected strings are in the form tagList builds, so a tag that is added, moved, rekeyed or
// turned round fails its row.
TEST(OpenerTable, TagListsAsCatalogued) {
  struct Case {
    const char* opener;
    const char* tags;
  };
  const Case cases[] = {
      {"OpenDQMTable",
       "KVM05: KVM05; KVM01: KVM01; DQM07: DQM07+DQM10; DQM01: DQM01; DQM15: DQM15; DQM12: DQM12; "
       "DQM14: DQM14 (descending); DQM13: DQM13 (descending); DQM03: DQM03 (descending); KVM31: KVM31; "
       "KVM32: KVM32; KVM34: KVM34; DQM19: DQM19; KVM65: KVM65; KVM00: KVM00"},
      {"OpenDayTable", "DQD1Q: DQD1Q; DQD1R: DQD1R; DQD1S: DQD1S"},
      {"OpenCoinBook", "KVB01: KVB01; KVB02: KVB02+KVB03+KVB01; KVB03: KVB03"},
      {"OpenKVBANK", "KVB01: KVB01; KVB02: KVB02+KVB01; KVB03: KVB03"},
      {"OpenDQSTable",
       "DQS01: DQS01+DQS02+DQS03; DQS08: DQS08+DQS01+DQS02+DQS03; DQS02: DQS02; "
       "DQS06: DQS06 (descending); DQS07: DQS07"},
      {"OpenKVCMSH", "KVCMSH01: KVCMSH01 (descending)"},
      {"OpenDocAut", "DAut02: DAut02+DAut01 (descending)"},
      {"OpenKVBACK", "KVBACK01: KVBACK01+KVBACK02 (descending)"},
      {"OpenTimeTable", "DATE: DATE"},
      {"OpenZipArea", "ETC: ETC"},
      {"OpenKVCMSP",
       "KVCMSP01: KVCMSP01+KVCMSP07; KVCMSP02: KVCMSP02+KVCMSP03+KVCMSP08; "
       "KVCMSP03: KVCMSP03+KVCMSP01; KVCMSP04: KVCMSP04; KVCMSP08: KVCMSP03+KVCMSP08; "
       "KVCMSP51: KVCMSP51"},
  };
  for (const Case& c : cases) {
    const xOpenerDef* d = xFindOpener(c.opener);
    ASSERT_NE(d, nullptr) << c.opener;
    // A mismatch lets the loop go on to the other openers; an unknown opener name ends the test at
    // the assertion above.
    EXPECT_EQ(tagList(*d), c.tags) << c.opener;
  }
  // This longer list is checked by its length and its last tag instead of being written out.
  EXPECT_EQ(xFindOpener("OpenKVM")->tags.size(), 18u);
  EXPECT_EQ(xFindOpener("OpenKVM")->tags.back().name, "KVM00");
}

// Flags are compared as a whole, so a surplus flag fails as well as a missing one, unlike the
// has() check on OpenKVC above.
TEST(OpenerTable, FoldersShapesAndFlags) {
  // Short names for the flags that recur in the rows; they are bits joined with |, and 0 stands
  // for no flag.
  constexpr unsigned R = kOpenRebuild, C = kOpenClosesFirst, I = kOpenIndexClosed;
  struct Case {
    const char* opener;
    xOpenerShape shape;
    xFolderRule folder;
    // Filled just in the DataRootSub rows; under the other folder rules the expected subfolder is
    // empty.
    const char* sub;
    unsigned flags;
  };
  const Case cases[] = {
      {"OpenKVEVENT", xOpenerShape::Fixed, xFolderRule::Given, "", kOpenPresetName},
      {"OpenKVC", xOpenerShape::Fixed, xFolderRule::Given, "", R},
      {"OpenKVMS", xOpenerShape::Fixed, xFolderRule::Given, "", 0},
      {"OpenCoinBook", xOpenerShape::PerKey, xFolderRule::DataRootSub, "COIN", R},
      {"OpenTimeTable", xOpenerShape::PerYear, xFolderRule::DataRootSub, "TIME", 0},
      {"OpenBillTable", xOpenerShape::PerKey, xFolderRule::DataRootSub, "BILL", C | I | R},
      {"OpenDocPay", xOpenerShape::PerKey, xFolderRule::DataRootSub, "DOCPAY", C | I | R},
      {"OpenDocMem", xOpenerShape::PerKey, xFolderRule::DataRootSub, "DOCMEM", C | I | R},
      {"OpenDocAut", xOpenerShape::PerKey, xFolderRule::DataRootSub, "DOCAUT", C | I | R},
      {"OpenDayTable", xOpenerShape::Day, xFolderRule::DataRootSub, "DATA", C},
      {"OpenKVCIDT", xOpenerShape::Fixed, xFolderRule::Given, "", C},
      {"OpenKVCMS", xOpenerShape::Fixed, xFolderRule::Given, "", C | I | R},
      {"OpenKVTRANS", xOpenerShape::Fixed, xFolderRule::Given, "", C | I | R},
      {"OpenDQPTable", xOpenerShape::Fixed, xFolderRule::Given, "", kOpenStaysExclusive},
      {"OpenPreset", xOpenerShape::Preset, xFolderRule::Given, "", kOpenPresetName},
      {"OpenPresetShared", xOpenerShape::Preset, xFolderRule::Given, "", kOpenPresetName | kOpenPresetShared},
      {"OpenPresetAuto", xOpenerShape::Preset, xFolderRule::Given, "", kOpenPresetName | kOpenPresetAuto},
      {"OpenPostCode", xOpenerShape::Fixed, xFolderRule::PostCode, "", 0},
      {"OpenZipCode", xOpenerShape::Fixed, xFolderRule::ProgramZip, "", 0},
      {"OpenZipArea", xOpenerShape::Fixed, xFolderRule::GivenZip, "", kOpenPresetName | kOpenIndexFromName},
      {"OpenDQBTable", xOpenerShape::Fixed, xFolderRule::Given, "", kOpenPresetName},
  };
  for (const Case& c : cases) {
    const xOpenerDef* d = xFindOpener(c.opener);
    ASSERT_NE(d, nullptr) << c.opener;
    EXPECT_EQ(d->shape, c.shape) << c.opener;
    EXPECT_EQ(d->folder, c.folder) << c.opener;
    EXPECT_EQ(d->subFolder, c.sub) << c.opener;
    EXPECT_EQ(d->flags, c.flags) << c.opener;
  }
  EXPECT_EQ(xFindOpener("OpenDQBTable")->indexFile, "DQB.NSX");
  EXPECT_EQ(xFindOpener("OpenDQFTable")->indexFile, "DQF.NSX");
}

// The name is built from the opener's prefix, the key and ".DBF": the key "202403" gives
// "DB202403.DBF" for the coin book.
TEST(OpenerTable, FileNames) {
  EXPECT_EQ(xOpenerFileName(*xFindOpener("OpenCoinBook"), "202403"), "DB202403.DBF");
  EXPECT_EQ(xOpenerFileName(*xFindOpener("OpenTimeTable"), "2024"), "KV2024.DBF");
  // Differs from the OpenDocMem name below in letter case alone; the two openers have different
  // subfolders, BILL and DOCMEM.
  EXPECT_EQ(xOpenerFileName(*xFindOpener("OpenBillTable"), "0001"), "M0001.DBF");
  EXPECT_EQ(xOpenerFileName(*xFindOpener("OpenDocPay"), "0001"), "p0001.DBF");
  EXPECT_EQ(xOpenerFileName(*xFindOpener("OpenDocMem"), "0001"), "m0001.DBF");
  EXPECT_EQ(xOpenerFileName(*xFindOpener("OpenDocAut"), "0001"), "a0001.DBF");
  // The day key brings its own leading P, so just the extension is added.
  EXPECT_EQ(xOpenerFileName(*xFindOpener("OpenDayTable"), "P240305"), "P240305.DBF");
  // The lookup ignores letter case, and a Fixed opener needs no key: its table name is the result.
  EXPECT_EQ(xOpenerFileName(*xFindOpener("openkvc")), "KVC.DBF");
  // Adding or removing an opener means changing this count too.
  EXPECT_EQ(xOpenerMembers().size(), 63u);
}
