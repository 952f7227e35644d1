#pragma once
// User accounts: KVPASS21.DBF in the data root (30 rows, row n = user slot
// n, row 1 the system administrator), enciphered by the table engine with
// the user-table password setting, and the users dialog TFormKVPass21
// (" 로그인 - 사용자 등록(ID/Password)").
//
// Passwords are kept as salted PBKDF2 hashes (never the password itself)
// and are never shown: the dialog's password fields start empty, and an
// empty field on save keeps the stored hash. IDs and passwords are letters
// and digits; letter case is not told apart. Only an administrator (xCanSup)
// can save.
#include <QDialog>
#include <QString>
#include <array>

#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TxEdit;

// ---- password hashes ----------------------------------------------------------

// "PBKDF2$SHA256$<iterations>$<salt base64>$<hash base64>" of the password
// (letter case folded), with a new random salt.
QString xHashPassword(const QString& password);
// Whether `password` matches the stored text: a hash made by xHashPassword,
// or (tables written by the older program) the password itself, compared
// without regard to letter case. A blank stored text or a blank password
// never matches.
bool xVerifyPassword(const QString& password, const QString& stored);
bool xIsPasswordHash(const QString& stored);
// Letters and digits only, 1 to 14 characters.
bool xIsValidLogin(const QString& text);

// ---- the table ----------------------------------------------------------------

inline constexpr int kUserSlots = 30;
inline const QString kRightOn = QStringLiteral("가능");
inline const QString kRightOff = QStringLiteral("불가");
inline const QString kStateOn = QStringLiteral("사용");
inline const QString kStateOff = QStringLiteral("중지");

struct tUserRec {
  QString name, id, pass;  // pass: the stored hash text
  QString add, rep, del, prt, cos, cms, sup;
  QString ena;
};
using tUserRecs = std::array<tUserRec, kUserSlots>;

// Opens <data root>/KVPASS21.DBF with the table password (full commit
// unless AutoSaveMode is "0"); creates the empty table when the data root
// has none. Raises the engine's error (wrong password, table in use).
void xOpenUserTable(const QString& dataRoot, xDataSet& ds);

// The 30 slots as the dialog shows them: a loaded row's blank add, change,
// delete, print, money or transfer right reads "가능", a blank administrator
// right "불가"; slots beyond the table's rows have every right "불가" and
// the state "중지"; row 1 is the administrator ("전산관리자", every right
// "가능", "사용").
tUserRecs xLoadUsers(xDataSet& users);

// The rows of the table as the users dialog loaded them, slot by slot (a
// slot beyond the table's rows has none).
using tUserRows = std::array<xLoadedRecord, kUserSlots>;
// Notes the table's rows as the dialog loads them, each named
// "사용자 <n>번 <name>" in the answers; `slot` (0-based) notes that one alone.
void xNoteUserRows(xDataSet& users, tUserRows& rows, int slot = -1);

// Writes the 30 slots: rows are appended until the table has 30; a slot
// whose ID is blank is stored with the state "중지"; row 1 always keeps the
// administrator's name and rights. Each row under its own lock. With
// `loaded`, every loaded row is checked first and stays locked until it is
// written: when another PC deleted or changed one, nothing is written and
// the answer is that slot (1-based; its check says why); 0 when written.
// A slot that had no row when the dialog loaded (loadAbsent) but holds a
// user now (another PC's first save made the rows) is answered the same way:
// its check reads as a row made elsewhere (foundMade), naming the user and
// what the other PC filled in, and the save writes over it only once asked.
int xSaveUsers(xDataSet& users, tUserRecs recs, tUserRows* loaded = nullptr);

// ---- the dialog -------------------------------------------------------------

class TFormKVPass21 : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVPass21(QWidget* parent = nullptr);
  ~TFormKVPass21() override;

  // Row widgets, index 0 = row 1.
  std::array<TxEdit*, kUserSlots> EditName{}, EditID{}, EditPass{};
  QLabel* LabelKeepPass = nullptr;  // an empty password field keeps the stored one
  // Clickable rights and state: add, rep, del, prt, cos, cms, sup, ena.
  std::array<std::array<QLabel*, 8>, kUserSlots> Rights{};
  QCheckBox* CheckPassNoUse = nullptr;  // "1. 로그인 기능을 사용하지 않습니다 ..."
  QCheckBox* CheckSeekLog = nullptr;    // "2. 고객검색을 하면 로그파일을 기록합니다 ..."
  QPushButton* ButtonSave = nullptr;    // "확인[F12]"
  QPushButton* ButtonCancel = nullptr;  // "취소[Esc]"

  // Toggles right `column` (0..7) of row `row` (0-based); row 0 is fixed.
  void toggle(int row, int column);
  // "확인[F12]": true when saved (the dialog then closes).
  bool Save();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void load();
  // Shows slot `i` (0-based) as loaded.
  void showSlot(int i);
  void paint(QLabel* label);

  xDataSet m_users;
  tUserRecs m_loaded;
  tUserRows m_rows;
  bool m_opened = false;
};
