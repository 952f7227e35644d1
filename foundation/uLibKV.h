#pragma once
// The table catalogue: every shared table is opened through its one opener,
// which fixes folder and file name, builds the compound index when it is
// missing (or when a rebuild is asked for), opens the table shared with the
// commit level the caller asks for and selects the starting tag.
//
// All openers are driven by one member table (xOpenerMembers): file name,
// folder rule, tags with their keys in creation order, the selected tag and
// the variant flags.
#include <string>
#include <string_view>
#include <vector>

// How an opener is called.
enum class xOpenerShape {
  Fixed,    // (folder, dataset, full commit, rebuild)
  PerKey,   // (data root, dataset, full commit, key text, rebuild)
  PerYear,  // (data root, dataset, full commit, year)
  Day,      // (data root, dataset, full commit, day name)
  Preset,   // (folder, dataset[, full commit]): table name set on the dataset
};

// Where the table lies.
enum class xFolderRule {
  Given,          // the folder argument
  DataRootSub,    // data root + "/" + subFolder (created when missing, except DATA)
  ProgramZip,     // program folder + "/ZIPCODE"; the argument is not used
  PostCode,       // program folder's ZIPCODE when it holds ZIPCODE.DBF, else given
  GivenZip,       // folder argument + "/ZIPCODE"
};

enum xOpenerFlag : unsigned {
  kOpenRebuild = 1u << 0,         // honours the rebuild argument
  kOpenClosesFirst = 1u << 1,     // closes an open dataset first
  kOpenIndexClosed = 1u << 2,     // closes the dataset right after building tags
  kOpenStaysExclusive = 1u << 3,  // ends open exclusive
  kOpenPresetName = 1u << 4,      // table name comes from the dataset
  kOpenPresetShared = 1u << 5,    // preset: closes and opens shared
  kOpenPresetAuto = 1u << 6,      // preset: full commit whenever AutoSaveMode allows
  kOpenIndexFromName = 1u << 7,   // index file = table name with ".DBF" -> ".NSX"
};

struct xTagDef {
  std::string name;
  std::string key;  // xBase key expression
  bool descending = false;
};

struct xOpenerDef {
  std::string name;        // "OpenKVC"
  std::string table;       // "KVC.DBF"; per-key/per-year/day: the file prefix ("DB")
  std::string schema;      // xSchema code of the table layout ("KVC", "COIN", ...)
  xOpenerShape shape = xOpenerShape::Fixed;
  xFolderRule folder = xFolderRule::Given;
  std::string subFolder;   // "COIN", "TIME", "DATA", ... for DataRootSub
  std::vector<xTagDef> tags;  // in creation order
  int selected = 0;        // tag number selected at the end (1-based); 0: none
  unsigned flags = 0;
  std::string indexFile;   // fixed index file name ("DQB.NSX"); empty: from the table

  bool has(unsigned flag) const { return (flags & flag) != 0; }
};

// Every opener of the catalogue, in the catalogue's order.
const std::vector<xOpenerDef>& xOpenerMembers();
// The member of that name ("OpenKVC"), letter case ignored; nullptr when unknown.
const xOpenerDef* xFindOpener(std::string_view name);
// The file name an opener uses for a key (per-key: prefix + key + ".DBF";
// per-year: "KV" + year; day: the day name + ".DBF"; others: the table).
std::string xOpenerFileName(const xOpenerDef& def, const std::string& key = std::string());
