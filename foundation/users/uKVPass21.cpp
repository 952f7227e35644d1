/*
 * Keeps the program's user accounts: it hashes and checks passwords, reads and writes the
 * enciphered table of 30 user slots, and runs the dialog that edits them. The dialog loads the
 * table when first shown and holds two views of it: the records it displays and a note of each row
 * as it was found. Save builds new records from the screen, carrying over the stored hash where no
 * password was typed, and xSaveUsers compares the noted rows with the table before it writes. A
 * row changed on another PC stops the save until the user answers for it. The shared settings are
 * written only after the rows are stored.
 */
#include "users/uKVPass21.h"

#include <optional>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "text/xCodePage.h"
#include "text/xYesNo.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "tables/xFirstStart.h"
#include "tables/xUniqueKeys.h"
#include "settings/xIniFile.h"
#include "widgets/xMessage.h"
#include "session/xRights.h"
#include "settings/xSettings.h"

// ============================================================================
// Settings and hashes
// ============================================================================

namespace {

// The count is stored in every hash and read back from there, so changing it affects new hashes
// only and older ones still verify.
constexpr int kIterations = 120000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// Marks a hash and tells it from a plain password. A full text is tag, count, salt and hash: 14 +
// 6 + 1 + 24 + 1 + 44 = 90 characters, the last two parts in Base64, which never contains the "$"
// separator.
const QString kHashTag = QStringLiteral("PBKDF2$SHA256$");

// Letter case is not told apart: Latin letters are folded to upper case.
QByteArray folded(const QString& password) {
  // Outer blanks go too: " Admin1 " becomes "ADMIN1". Bytes of multi-byte UTF-8 characters lie
  // outside a to z and stay as they are. Changing this folding would make stored hashes stop
  // matching.
  QByteArray b = password.trimmed().toUtf8();
  for (char& c : b)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return b;
}

// Returns an empty array when the derivation fails; sameBytes refuses empty input, so a failure
// can never count as a match.
QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations) {
  QByteArray out(kHashBytes, '\0');
  if (PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), kHashBytes, reinterpret_cast<unsigned char*>(out.data())) != 1)
    return QByteArray();
  return out;
}

// CRYPTO_memcmp does not stop at the first difference, so its duration does not tell how much
// matched. It takes a single length, hence the size check before it.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
  return a.size() == b.size() && !a.isEmpty() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

}  // namespace

// Each call draws a new salt, so the same password gives a different text every time and two
// hashes cannot be compared directly; use xVerifyPassword. Throws instead of returning a text that
// could be stored without a proper salt or hash.
QString xHashPassword(const QString& password) {
  QByteArray salt(kSaltBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
    throw xbase::Error("No random numbers for a password hash");
  const QByteArray hash = pbkdf2(folded(password), salt, kIterations);
  if (hash.isEmpty()) throw xbase::Error("Password hash failed");
  return kHashTag + QString::number(kIterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64()) +
         QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool xIsPasswordHash(const QString& stored) { return stored.trimmed().startsWith(kHashTag); }

// Blank on either side is refused first, so an account without a password cannot be opened by
// typing nothing. After that, any malformed part of a stored hash means no match, not an
// exception.
bool xVerifyPassword(const QString& password, const QString& stored) {
  const QString s = stored.trimmed();
  if (s.isEmpty() || password.trimmed().isEmpty()) return false;
  // A text without the tag is an old plain password; both sides are folded, so "abc1" matches
  // "ABC1".
  if (!xIsPasswordHash(s)) return sameBytes(folded(s), folded(password));
  const QStringList parts = s.mid(kHashTag.size()).split(QLatin1Char('$'));
  if (parts.size() != 3) return false;
  bool ok = false;
  const int iterations = parts[0].toInt(&ok);
  // The count comes from the table, and it decides how long the derivation runs; values outside 1
  // to 10000000 are refused before any work is done.
  if (!ok || iterations < 1 || iterations > 10000000) return false;
  const QByteArray salt = QByteArray::fromBase64(parts[1].toLatin1());
  const QByteArray want = QByteArray::fromBase64(parts[2].toLatin1());
  // fromBase64 skips invalid characters by default, so damaged text may still decode; the length
  // check catches a hash that came out short or long.
  if (salt.isEmpty() || want.size() != kHashBytes) return false;
  return sameBytes(pbkdf2(folded(password), salt, iterations), want);
}

// Compares against the ASCII ranges because QChar's own letter test would also accept Hangul. The
// limit of 14 equals the maximum length of the ID and password fields in the dialog.
bool xIsValidLogin(const QString& text) {
  if (text.isEmpty() || text.size() > 14) return false;
  for (QChar c : text) {
    const ushort u = c.unicode();
    if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))) return false;
  }
  return true;
}

// ============================================================================
// Table
// ============================================================================

namespace {

// Must stay in the same order as fieldsOf: loading and saving pair the two lists by index, so a
// swap would put values into the wrong columns.
const char* const kFieldNames[11] = {"USERNAME", "USERID",  "USERPASS", "USERADD", "USERREP", "USERDEL",
                                     "USERPRT",  "USERCOS", "USERCMS",  "USERSUP", "USERENA"};

// The pointers lead into r itself, so the one list serves for reading and writing, and is valid
// only while r exists.
std::array<QString*, 11> fieldsOf(tUserRec& r) {
  return {&r.name, &r.id, &r.pass, &r.add, &r.rep, &r.del, &r.prt, &r.cos, &r.cms, &r.sup, &r.ena};
}

// Leaves ID and password alone. Applied on load and again on save, so row 1 keeps its name and
// full rights whatever the table or the caller holds.
void makeAdministrator(tUserRec& r) {
  r.name = QStringLiteral("전산관리자");
  r.add = r.rep = r.del = r.prt = r.cos = r.cms = r.sup = kRightOn;
  r.ena = kStateOn;
}

}  // namespace

// Name and password are set on the dataset before OpenPresetAuto opens it. A missing table is
// created first, but only inside an existing data folder.
void xOpenUserTable(const QString& dataRoot, xDataSet& ds) {
  ds.close();
  const QString password = xUserTablePassword();
  ds.setTableName(QStringLiteral("KVPASS21.DBF"));
  ds.setPassword(password);
  const QString path = xResolvePath(xJoinPath(dataRoot, QStringLiteral("KVPASS21.DBF")), QString());
  if (!QFileInfo::exists(path) && QFileInfo(dataRoot).isDir()) xCreateTable(ds, path, "KVPASS21", password);
  OpenPresetAuto(dataRoot, ds);
}

tUserRecs xLoadUsers(xDataSet& users) {
  tUserRecs recs;
  xbase::Table& t = users.table();
  // Rows beyond the 30 slots are ignored. With 3 rows in the table, slots 4 to 30 take the else
  // branch: all rights denied and the account stopped.
  const uint32_t rows = std::min<uint32_t>(t.recCount(), kUserSlots);
  for (uint32_t n = 1; n <= kUserSlots; ++n) {
    tUserRec& r = recs[n - 1];
    if (n <= rows) {
      t.goTo(n);
      auto f = fieldsOf(r);
      for (int i = 0; i < 11; ++i) *f[size_t(i)] = users.fieldText(QString::fromLatin1(kFieldNames[i])).trimmed();
      // In an existing row a blank right counts as granted, while a blank administrator right
      // counts as denied. A blank state follows the ID: in use with one, stopped without.
      for (QString* right : {&r.add, &r.rep, &r.del, &r.prt, &r.cos, &r.cms})
        if (right->isEmpty()) *right = kRightOn;
      if (r.sup.isEmpty()) r.sup = kRightOff;
      if (r.ena.isEmpty()) r.ena = r.id.isEmpty() ? kStateOff : kStateOn;
    } else {
      r.add = r.rep = r.del = r.prt = r.cos = r.cms = r.sup = kRightOff;
      r.ena = kStateOff;
    }
  }
  makeAdministrator(recs[0]);
  return recs;
}

// A negative slot notes all rows, otherwise just that one, counted from 0. The notes are what
// xSaveUsers later compares with the table, so they must be taken along with the records shown on
// the screen.
void xNoteUserRows(xDataSet& users, tUserRows& rows, int slot) {
  static const xLoadedRecord::Titles titles = {
      {"USERNAME", "사용자명"}, {"USERID", "아이디"},      {"USERPASS", "패스워드"},  {"USERADD", "입력권한"},
      {"USERREP", "수정권한"},  {"USERDEL", "삭제권한"},   {"USERPRT", "보고서출력"}, {"USERCOS", "금전관리"},
      {"USERCMS", "자동이체"},  {"USERSUP", "관리자기능"}, {"USERENA", "사용중지"}};
  xbase::Table& t = users.table();
  for (int i = 0; i < kUserSlots; ++i) {
    if (slot >= 0 && i != slot) continue;
    xLoadedRecord& row = rows[size_t(i)];
    row.forget();
    // A slot without a row (no save has filled the table yet): a row
    // another PC makes there meanwhile is asked about before it is written.
    if (uint32_t(i) + 1 > t.recCount()) {
      row.loadAbsent(users, QStringLiteral("사용자 %1번").arg(i + 1), titles);
      continue;
    }
    t.goTo(uint32_t(i) + 1);
    const QString name = users.fieldText(QStringLiteral("USERNAME")).trimmed();
    // The caption names the row in the question to the user: index 2 holding 김철수 becomes "사용자 3번
    // 김철수".
    row.load(users, QStringLiteral("사용자 %1번").arg(i + 1) + (name.isEmpty() ? QString() : QLatin1Char(' ') + name),
             titles);
  }
}

// Returns 0 when everything was written, else the number, counted from 1, of the first row that
// differs from its note. Without loaded there is no comparison. recs is a copy, so the changes
// made here do not reach the caller.
int xSaveUsers(xDataSet& users, tUserRecs recs, tUserRows* loaded) {
  makeAdministrator(recs[0]);
  xbase::Table& t = users.table();
  // Every loaded row as the dialog loaded it, each locked until its write
  // (which lets it go) or the end of the save.
  struct ReleaseRows {
    // Runs on every way out, including the early returns and exceptions, so no row stays locked
    // after a stopped save.
    tUserRows* rows;
    ~ReleaseRows() {
      if (rows)
        for (xLoadedRecord& r : *rows) r.release();
    }
  } release{loaded};
  // The rows still to be made are made under the append lock, so that two
  // PCs' first saves never both make them, and a slot this dialog found
  // without a row is looked at under it.
  std::optional<xAppendLock> appending;
  // Once all 30 rows exist nothing is appended, and this lock is not taken.
  if (t.recCount() < uint32_t(kUserSlots)) appending.emplace(t);
  if (loaded)
    for (int i = 0; i < kUserSlots; ++i) {
      // This loop finishes before the first write, so a save stopped at any row leaves the whole
      // table as it was.
      xLoadedRecord& row = (*loaded)[size_t(i)];
      row.clearCheck();
      if (row.loaded()) {
        if (row.check(users) != xLoadedRecord::State::Same) return i + 1;
      } else if (row.absent() && uint32_t(i) + 1 <= t.recCount()) {
        // Every save writes the administrator's name into row 1: there only
        // an ID tells a user the other PC registered.
        t.goTo(uint32_t(i) + 1);
        const QString name = users.fieldText(QStringLiteral("USERNAME")).trimmed();
        const bool named = i > 0 && !name.isEmpty();
        // A row with neither name nor ID holds no user and is filled without asking. In row 1 the
        // name is left out of the test, or every first save elsewhere would look like a registered
        // user.
        if (!t.deleted() && (named || !users.fieldText(QStringLiteral("USERID")).trimmed().isEmpty())) {
          // Named with the user the other PC registered there.
          row.loadAbsent(users,
                         QStringLiteral("사용자 %1번").arg(i + 1) + (named ? QLatin1Char(' ') + name : QString()),
                         xLoadedRecord::Titles(row.titles()));
          row.foundMade(users);
          return i + 1;
        }
      }
    }
  for (uint32_t n = 1; n <= kUserSlots; ++n) {
    tUserRec& r = recs[n - 1];
    // Applies to row 1 as well: makeAdministrator switched it on, but without an ID it is stored
    // as stopped.
    if (r.id.trimmed().isEmpty()) r.ena = kStateOff;
    // The count is read anew for each slot. On an empty table slot 1 appends record 1, then slot 2
    // finds one record and appends record 2, so slot and record numbers stay equal.
    const bool append = t.recCount() < n;
    if (!append) t.goTo(n);
    xLockedWrite(t, append ? xWriteTo::NewRecord : xWriteTo::Current, [&] {
      auto f = fieldsOf(r);
      for (int i = 0; i < 11; ++i) users.setFieldText(QString::fromLatin1(kFieldNames[i]), f[size_t(i)]->trimmed());
    });
  }
  return 0;
}

// ============================================================================
// Dialog
// ============================================================================

namespace {

// A label that acts as a button: the left button runs the callback on press, and the event still
// goes on to QLabel.
class ClickLabel : public QLabel {
 public:
  ClickLabel(std::function<void()> onClick, QWidget* parent) : QLabel(parent), m_onClick(std::move(onClick)) {
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && m_onClick) m_onClick();
    QLabel::mousePressEvent(e);
  }

 private:
  std::function<void()> m_onClick;
};

// Column order shared with kHeadings and rightsOf. The first seven are rights; index 7 is the
// account state, which has its own pair of texts.
const char* const kRightNames[8] = {"Add", "Rep", "Del", "Prt", "Cos", "CMS", "Sup", "Ena"};
const char* const kHeadings[8][2] = {{"입력", "권한"},   {"수정", "권한"},   {"삭제", "권한"},     {"보고서", "출  력"},
                                     {"금 전", "관 리"}, {"자 동", "이 체"}, {"관리자", "기  능"}, {"사용", "중지"}};

// Pads to two digits, 3 to "03", for the row numbers and the ends of the object names.
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

std::array<QString*, 8> rightsOf(tUserRec& r) {
  return {&r.add, &r.rep, &r.del, &r.prt, &r.cos, &r.cms, &r.sup, &r.ena};
}

}  // namespace

// Builds the widgets only; the table is opened and the fields are filled when the dialog is first
// shown.
TFormKVPass21::TFormKVPass21(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" 로그인 - 사용자 등록(ID/Password)"));
  setObjectName(QStringLiteral("FormKVPass21"));

  auto* rowsWidget = new QWidget;
  auto* grid = new QGridLayout(rowsWidget);
  grid->setVerticalSpacing(1);
  grid->addWidget(new QLabel(QStringLiteral("번호")), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("사용자명")), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("아이디")), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("패스워드")), 0, 3);
  for (int c = 0; c < 8; ++c) {
    auto* h = new QLabel(QString::fromUtf8(kHeadings[c][0]) + QLatin1Char('\n') + QString::fromUtf8(kHeadings[c][1]));
    h->setAlignment(Qt::AlignCenter);
    grid->addWidget(h, 0, 4 + c);
  }
  for (int i = 0; i < kUserSlots; ++i) {
    const QString n = two(i + 1);
    grid->addWidget(new QLabel(n), i + 1, 0);
    EditName[size_t(i)] = new TxEdit(rowsWidget);
    EditName[size_t(i)]->setObjectName(QStringLiteral("xEditUserName") + n);
    EditName[size_t(i)]->setMaxLength(10);
    EditName[size_t(i)]->setImeMode(TxEdit::ImeMode::Hangul);
    EditID[size_t(i)] = new TxEdit(rowsWidget);
    EditID[size_t(i)]->setObjectName(QStringLiteral("xEditUserID") + n);
    EditID[size_t(i)]->setMaxLength(14);
    EditID[size_t(i)]->setImeMode(TxEdit::ImeMode::Alpha);
    EditPass[size_t(i)] = new TxEdit(rowsWidget);
    EditPass[size_t(i)]->setObjectName(QStringLiteral("xEditUserPass") + n);
    EditPass[size_t(i)]->setMaxLength(14);
    EditPass[size_t(i)]->setImeMode(TxEdit::ImeMode::Alpha);
    EditPass[size_t(i)]->setPasswordChar(QLatin1Char('*'));
    grid->addWidget(EditName[size_t(i)], i + 1, 1);
    grid->addWidget(EditID[size_t(i)], i + 1, 2);
    grid->addWidget(EditPass[size_t(i)], i + 1, 3);
    for (int c = 0; c < 8; ++c) {
      // Row and column are captured by value because the callback runs long after these loops have
      // ended.
      auto* l = new ClickLabel([this, i, c] { toggle(i, c); }, rowsWidget);
      l->setObjectName(QStringLiteral("StaticText") + QString::fromLatin1(kRightNames[c]) + n);
      Rights[size_t(i)][size_t(c)] = l;
      grid->addWidget(l, i + 1, 4 + c);
    }
  }
  // Row 1 is the administrator: its name is fixed and skipped by Tab.
  EditName[0]->setReadOnly(true);
  EditName[0]->setFocusPolicy(Qt::NoFocus);

  auto* scroll = new QScrollArea(this);
  scroll->setWidget(rowsWidget);
  scroll->setWidgetResizable(true);

  CheckPassNoUse =
      new QCheckBox(QStringLiteral("1. 로그인 기능을 사용하지 않습니다 ( 위에서 설정한 권한기능이 무시됩니다 )"), this);
  CheckSeekLog = new QCheckBox(
      QStringLiteral("2. 고객검색을 하면 로그파일을 기록합니다  ( 시스템점검의 작업이력에서 조회 )"), this);
  auto* note1 = new QLabel(QStringLiteral("아이디와 패스워드는 알파벳과 숫자만 가능하며 한글은 지원되지않으며 "
                                          "대소문자를 구분하지 않습니다."),
                           this);
  auto* note2 = new QLabel(
      QStringLiteral("전산관리자 아이디와 패스워드를 생략하면 로그인기능이 정상적으로 동작하지 않습니다."), this);
  LabelKeepPass = new QLabel(QStringLiteral("패스워드는 화면에 보이지 않습니다. 패스워드 칸을 비워 두고 저장하면 "
                                            "기존 패스워드가 그대로 유지됩니다."),
                             this);
  LabelKeepPass->setObjectName(QStringLiteral("LabelKeepPass"));
  xMakeConfirmButtons(this, ButtonSave, ButtonCancel);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonSave);
  buttons->addWidget(ButtonCancel);
  auto* top = new QVBoxLayout(this);
  top->addWidget(scroll, 1);
  top->addWidget(CheckPassNoUse);
  top->addWidget(CheckSeekLog);
  top->addWidget(note1);
  top->addWidget(note2);
  top->addWidget(LabelKeepPass);
  top->addLayout(buttons);
  resize(900, 640);

  connect(ButtonSave, &QPushButton::clicked, this, [this] { Save(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// The table stays open from load until here, as Save compares and writes through the same dataset.
TFormKVPass21::~TFormKVPass21() { m_users.close(); }

void TFormKVPass21::paint(QLabel* label) {
  const QString t = label->text();
  const bool on = t == kRightOn || t == kStateOn;
  label->setStyleSheet(on ? QStringLiteral("color: blue") : QStringLiteral("color: red"));
}

// Row 0 is refused because the administrator's rights are fixed. A text other than the "on" one
// switches to on, so an old "N" becomes "가능" with the first click.
void TFormKVPass21::toggle(int row, int column) {
  if (row <= 0 || row >= kUserSlots || column < 0 || column > 7) return;
  QLabel* l = Rights[size_t(row)][size_t(column)];
  if (column == 7)
    l->setText(l->text() == kStateOn ? kStateOff : kStateOn);
  else
    l->setText(l->text() == kRightOn ? kRightOff : kRightOn);
  paint(l);
}

// m_opened is set only by a load that succeeded: showing the dialog again keeps the typing, while
// a failed load is tried again.
void TFormKVPass21::showEvent(QShowEvent* e) {
  if (!m_opened) {
    xApplyFormColor(this);
    load();
  }
  QDialog::showEvent(e);
}

void TFormKVPass21::load() {
  ButtonSave->setEnabled(xCanSup());
  const QString ini = xSharedUserIniPath();
  QDir().mkpath(QFileInfo(ini).absolutePath());
  // Without a setting the box is ticked, so sign-in stays off until an administrator turns it on;
  // search logging also starts off.
  CheckPassNoUse->setChecked(
      xYes(xIniRead(ini, QStringLiteral("PASS"), QStringLiteral("PassNoUse"), QStringLiteral("Y"))));
  CheckSeekLog->setChecked(
      xYes(xIniRead(ini, QStringLiteral("PASS"), QStringLiteral("SeekLogOk"), QStringLiteral("N"))));
  try {
    xOpenUserTable(xServerPath(), m_users);
    m_loaded = xLoadUsers(m_users);
    // m_loaded supplies the stored hashes and the texts to show, m_rows the state to compare with
    // on saving. Save reloads a slot in both together.
    xNoteUserRows(m_users, m_rows);
    m_opened = true;
  } catch (const std::exception& err) {
    // m_opened is still false here, so Save would refuse even if called directly.
    ButtonSave->setEnabled(false);
    xEngineErrorMessage(err);
    return;
  }
  for (int i = 0; i < kUserSlots; ++i) showSlot(i);
}

// Also used to refresh a single row after a reload, which replaces everything typed in that row,
// its password included.
void TFormKVPass21::showSlot(int i) {
  tUserRec& r = m_loaded[size_t(i)];
  EditName[size_t(i)]->setText(r.name);
  EditID[size_t(i)]->setText(r.id);
  EditPass[size_t(i)]->setText(QString());  // never shown
  // An empty field keeps the stored password; say so where one is stored.
  EditPass[size_t(i)]->setPlaceholderText(r.pass.trimmed().isEmpty() ? QString()
                                                                     : QStringLiteral("(저장됨) 바꿀 때만 입력"));
  auto rights = rightsOf(r);
  for (int c = 0; c < 8; ++c) {
    Rights[size_t(i)][size_t(c)]->setText(*rights[size_t(c)]);
    paint(Rights[size_t(i)][size_t(c)]);
  }
}

// The key must not get past a disabled button, so its state is checked before saving. Keys that
// are not handled go on to QDialog.
void TFormKVPass21::keyPressEvent(QKeyEvent* e) {
  if (!xConfirmDialogKey(e, [this] {
        if (ButtonSave->isEnabled()) Save();
      }))
    QDialog::keyPressEvent(e);
}

// Returns true only when rows and settings were handled and the dialog was accepted. On each false
// the dialog stays open with the typing, apart from a row loaded again.
bool TFormKVPass21::Save() {
  // Checked here too, because Save can be called without going through the button.
  if (!xCanSup()) {
    xNoAdminMessage();
    return false;
  }
  if (!m_opened) return false;
  for (int i = 0; i < kUserSlots; ++i) {
    for (TxEdit* e : {EditID[size_t(i)], EditPass[size_t(i)]}) {
      const QString v = e->text().trimmed();
      // Blank passes: a blank ID stops the account and a blank password keeps the stored one.
      if (!v.isEmpty() && !xIsValidLogin(v)) {
        xMessage(
            QStringLiteral("아이디와 패스워드는 알파벳과 숫자만 가능하며 한글은 지원되지않으며 "
                           "대소문자를 구분하지 않습니다."));
        e->setFocus();
        return false;
      }
    }
  }
  // Rights on without an administrator who can sign in would lock everyone out.
  const bool rightsOn = !CheckPassNoUse->isChecked();
  // A password counts whether it is typed now or already stored, since an empty field hides a
  // stored one.
  const bool adminPass = !EditPass[0]->text().trimmed().isEmpty() || !m_loaded[0].pass.trimmed().isEmpty();
  if (rightsOn && (EditID[0]->text().trimmed().isEmpty() || !adminPass)) {
    xMessage(QStringLiteral("전산관리자 아이디와 패스워드를 생략하면 로그인기능이 정상적으로 동작하지 않습니다."));
    EditID[0]->setFocus();
    return false;
  }

  tUserRecs recs;
  try {
    for (int i = 0; i < kUserSlots; ++i) {
      tUserRec& r = recs[size_t(i)];
      r.name = EditName[size_t(i)]->text().trimmed();
      r.id = EditID[size_t(i)]->text().trimmed();
      const QString typed = EditPass[size_t(i)]->text().trimmed();
      // Hashing happens once, before the save loop, so a repeated save reuses the same records,
      // and a failed hash ends the save before anything is written.
      r.pass = typed.isEmpty() ? m_loaded[size_t(i)].pass : xHashPassword(typed);
      auto rights = rightsOf(r);
      for (int c = 0; c < 8; ++c) *rights[size_t(c)] = Rights[size_t(i)][size_t(c)]->text();
    }
  } catch (const std::exception& err) {
    xEngineErrorMessage(err);
    return false;
  }
  // Another PC's users dialog may have saved meanwhile: a row it changed is
  // asked about (written over, or that row alone loaded again while the
  // rest of the typing stays), one deleted is refused.
  for (;;) {
    int stopped = 0;
    try {
      stopped = xSaveUsers(m_users, recs, &m_rows);
    } catch (const std::exception& err) {
      xEngineErrorMessage(err);
      return false;
    }
    if (stopped == 0) break;
    const int i = stopped - 1;
    const xLoadedAnswer answer = xAnswerLoadedCheck(m_rows[size_t(i)], false);
    switch (answer) {
      // The next round checks all rows again, so if several were changed elsewhere, the user is
      // asked about them one after another.
      case xLoadedAnswer::SaveAgain:
        continue;
      case xLoadedAnswer::Reload:
        try {
          // Only this slot is taken from the fresh load, and only its note is renewed. The other
          // slots keep their old notes, so changes made to them elsewhere are still noticed by the
          // next save.
          m_loaded[size_t(i)] = xLoadUsers(m_users)[size_t(i)];
          xNoteUserRows(m_users, m_rows, i);
        } catch (const std::exception& err) {
          xEngineErrorMessage(err);
        }
        showSlot(i);
        return false;
      default:
        return false;
    }
  }
  const QString ini = xSharedUserIniPath();
  QDir().mkpath(QFileInfo(ini).absolutePath());
  // Reached only after the rows are stored, so a stopped save never switches sign-in on. The sense
  // is reversed: rights on is written as "N".
  xIniWrite(ini, QStringLiteral("PASS"), QStringLiteral("PassNoUse"), xYN(!rightsOn));
  xIniWrite(ini, QStringLiteral("PASS"), QStringLiteral("SeekLogOk"), xYN(CheckSeekLog->isChecked()));
  accept();
  return true;
}

#include "moc_uKVPass21.cpp"
