#pragma once
// Per-PC settings: the program folder and its LOG folder, the data root,
// the small INI files of the LOG folder (strings, found-flags, window
// positions, colours, grid layouts) and a few routines that live beside them.
//
// Every routine opens, reads or writes and closes its INI file at once;
// nothing is cached but the data root, which is read again whenever
// KVUSER.INI or the LOG folder changed, so OrderDesk and CallDesk sharing
// one program folder always see each other's values.
#include <QDateTime>
#include <QFont>
#include <QString>
#include <QVector>
#include <array>

class QWidget;
class QTableView;

// ---- folders ---------------------------------------------------------------

// The program folder, with a trailing "/": $ORDERDESK_HOME when set, else
// ~/.local/share/orderdesk.
QString xProgramFolder();
// The program folder + "LOG/".
QString xLogFolder();
// Creates the LOG folder when it is missing (one level; a failure is not
// reported). Returns whether it exists afterwards.
bool xEnsureLogFolder();
// Full path of a file in the LOG folder.
QString xLogFile(const QString& name);
// Adds a line, after the date and time, to a log file of the LOG folder
// (CP949, CR LF); a log that cannot be written is passed over.
void xAppendLogLine(const QString& name, const QString& line);

// The data root: KVUSER.INI [SERVER] ServerName, blank or missing meaning the
// program folder. Never upper-cased; "\" becomes "/"; no trailing "/".
// Asked often (every table a save opens): the file is read again only when
// it, or the LOG folder, changed since (a few stat calls otherwise).
QString xServerPath();
// False exactly when KVUSER.INI [SERVER] AutoSaveMode is "0".
bool xAutoSaveMode();

// Looks a path up without regard to letter case, component by component
// ("Data\P240305.DBF" finds DATA/p240305.dbf). Components that do not exist
// keep the spelling given, so a new file gets the name the caller chose.
// Relative paths are taken below `base` (the data root when empty).
QString xResolvePath(const QString& path, const QString& base = QString());
// Joins a folder and a name with one "/" (also turns "\" into "/").
QString xJoinPath(const QString& folder, const QString& name);

// ---- KVSTRING.INI, KVFOUND.INI ---------------------------------------------

// The stored text, with Latin letters upper-cased; a blank default becomes
// "_" (so callers learn that nothing is stored); key "SORT" with "0" reads "1".
QString xReadString(const QString& section, const QString& key, const QString& def);
bool xWriteString(const QString& section, const QString& key, const QString& value);
int xReadFound(const QString& name);
bool xWriteFound(const QString& name, int value);

// ---- KVPOSITION.INI --------------------------------------------------------

// Places the window from its saved position (defaults when nothing is
// saved), pulled back onto the screen's free area as a whole. Without a
// saved size, and always for a window of fixed size, the window keeps its
// design size. Always returns true.
bool xReadPosition(QWidget* w, const QString& key, int top0, int left0);
bool xWritePosition(QWidget* w, const QString& key, int top, int left);
// A window counts as fixed-size when its minimum and maximum sizes agree or
// its property "xFixedSize" is true.
bool xIsFixedSize(const QWidget* w);

// ---- KVCOLOR.INI -----------------------------------------------------------

// Background colour for a screen as a Windows colour value 0x00BBGGRR.
unsigned int xFormColor();
// The automatic palette, entries 1..12 (entry 0 unused).
unsigned int xPaletteColor(int index);
constexpr unsigned int kFixedGrey = 15461355;  // 0x00EBEBEB
constexpr unsigned int kDefaultUserColor = 16777215;

// ---- grid layouts (LOG/<key>.INI) -----------------------------------------

// Header roles a grid's model answers: the field name of a column and its
// alignment (Qt::Alignment as int). Models used by grids accept
// setHeaderData() for the alignment role.
constexpr int kFieldNameRole = 0x0100 + 100;    // Qt::UserRole + 100
constexpr int kColumnAlignRole = 0x0100 + 101;  // Qt::UserRole + 101

bool xLoadGridLayout(const QString& key, QTableView* grid);
bool xSaveGridLayout(const QString& key, QTableView* grid);
bool xResetGridLayout(const QString& key);
// Gives a grid and its column titles one font. Columns still at their
// design width (the width they had before a stored layout or the user
// changed it) grow to fit their titles and the rows on screen in the new
// font; a width the user set stays.
void xApplyGridFont(QTableView* grid, const QFont& font);
// Font family to use for a stored font name ("굴림체" maps to the installed
// fixed-pitch Korean font); the stored name itself is kept as written.
QString xFontFamily(const QString& storedName);

// ---- support addresses ---------------------------------------------------------

// The maker's support addresses are per-PC settings in the program's
// KVUSER.INI [SUPPORT], empty until the shop's dealer sets them:
// `SiteAddress` (help site, "https://help.example.com"), `RemotePage` (the
// remote-support page, a whole address) and `Telephone`. An empty address
// turns off what would open it.
QString xSupportSiteAddress();
QString xRemoteSupportAddress();
QString xSupportTelephone();
// The tip shown on an item that is off for want of a support address:
// where to set `key`.
QString xSupportSettingTip(const QString& key);

// ---- the user table ---------------------------------------------------------

// The table password of KVPASS21.DBF: per-PC KVUSER.INI [PASS] UserTablePass
// in the program's LOG folder, default "70593162".
inline constexpr const char* kDefaultUserTablePassword = "70593162";
QString xUserTablePassword();

// ---- small routines ---------------------------------------------------------

struct aDirectoryEntry {
  QString name;  // blank-padded to 32 bytes and cut at 32
  qint32 size = 0;
  QString date;  // "YYYY.MM.DD" of the last write
  QString time;  // "HH:MM" of the last write
  QString kind;  // "D" folder, "F" file
};
using aDirectory = QVector<aDirectoryEntry>;
using aString99 = std::array<QString, 99>;

// The entries matching a wildcard path ("folder/*.DBF", letter case ignored);
// files of size 0 are skipped, folders are kept.
void xListDirectory(const QString& pattern, aDirectory& out);
int xCountStrings(const aString99& list);
bool xIsDigits(const QString& text);
QString xRepeatStr(const QString& text, int count);
// Kind of window system for the print templates' cut marker: "98" here.
QString xWindowsKind();
