/*
 * Shows and edits the business registration kept for one owner, found by owner number and kind. On
 * first show the dialog opens its own EJDOC data set and loads the row, or starts a new one from
 * the caller's Start texts, so OwnerNo, OwnerKind and those texts must be set before it is shown.
 * xReadBizRecord also records what was read in m_loaded, and Save hands that record back so the
 * write can be checked against changes by other PCs. xBizFields is the shared field list that
 * reading, saving and change titles go through.
 */
#include "master/uKVSaup.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "customers/GuestHandOffs.h"
#include "customers/KVDaysLogic.h"
#include "settings/xSettings.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

namespace {
const QString kKvSaupKey = QStringLiteral("KVSaup");

// The number is padded to ten and the kind follows, so number "123" and kind "M" give seven pad
// characters, "123" and "M". Reading and saving both use this key and must build it alike.
QString ownerKey(const QString& no, const QString& kind) { return xPadLeft(no.trimmed(), 10) + kind; }

// A number mask left empty ("   -  -     ") holds nothing.
QString maskText(const QString& t) {
  // Hyphens are removed only for the test; a number with digits keeps them, so "123-45-67890"
  // comes back unchanged.
  return QString(t).remove(QLatin1Char('-')).trimmed().isEmpty() ? QString() : t.trimmed();
}
}  // namespace

// Commas separate the four parts, and blanks and hyphens are removed from all of them:
// "123-45-67890" and "Kim A" begin the text "1234567890,KimA,". The cut to 54 comes last, so
// removed characters take up none of that room.
QString xBizSearchText(const QString& regNo, const QString& representative, const QString& tradeName,
                       const QString& identity) {
  QString s = regNo + QLatin1Char(',') + representative + QLatin1Char(',') + tradeName + QLatin1Char(',') + identity;
  s.remove(QLatin1Char(' '));
  s.remove(QLatin1Char('-'));
  return xCP949Left(s, 54);
}

// The order matters: xReadBizRecord pairs these names by index with its captions, so a field added
// here needs a caption at the same place there.
const QStringList& xBizFields() {
  static const QStringList fields = {"EJDOC03", "EJDOC04", "EJDOC05", "EJDOC06", "EJDOC07", "EJDOC09", "EJDOC12",
                                     "EJDOC24", "EJDOC25", "EJDOC26", "EJDOC31", "EJDOC32", "EJDOC34"};
  return fields;
}

bool xReadBizRecord(xDataSet& ejdoc, const QString& ownerNo, const QString& kind, TKVSaupTexts& out,
                    xLoadedRecord* loaded) {
  // Forgotten before the seek, so a read that throws cannot leave the record of an earlier row
  // behind.
  if (loaded) loaded->forget();
  ejdoc.setOrderByName(QStringLiteral("EJDOC01"));
  const bool found = ejdoc.seek(ownerKey(ownerNo, kind)) && !ejdoc.table().eof();
  if (found)
    for (const QString& f : xBizFields()) out.insert(f, ejdoc.fieldText(f).trimmed());
  if (loaded) {
    // Other screens keep their own fields in the same row: only the
    // dialog's own tell a change.
    static const char* const captions[] = {"상호",     "대표자명", "주소",        "주소",   "업태",
                                           "종목",     "등록번호", "담당자명",    "휴대폰", "이메일",
                                           "발행구분", "신분확인", "종사업장번호"};
    xLoadedRecord::Titles titles;
    for (int i = 0; i < xBizFields().size(); ++i) titles.push_back({xBizFields()[i], QString::fromUtf8(captions[i])});
    // The title names the business by its trade name, or by the owner's number when that is blank
    // or no row was found.
    const QString name = xIsBlank(out.value("EJDOC03")) ? xTrim(ownerNo) : out.value("EJDOC03");
    const QString what = QStringLiteral("사업자정보 ( ") + name + QStringLiteral(" )");
    // None yet: the save makes it only while no other PC has meanwhile.
    if (found)
      loaded->load(ejdoc, what, titles, xLoadedRecord::Compare::Titled);
    else
      loaded->loadAbsent(ejdoc, what, titles, xLoadedRecord::Compare::Titled);
  }
  return found;
}

// Returns false without writing when a text cannot be held in CP949. All fields are joined first,
// so one test covers the whole row and one message reports it.
bool xSaveBizRecord(xDataSet& ejdoc, const QString& ownerNo, const QString& kind, const TKVSaupTexts& texts,
                    xLoadedRecord* loaded) {
  QString all;
  for (const QString& f : xBizFields()) all += texts.value(f);
  const QString bad = xCP949Unencodable(all);
  if (!bad.isEmpty()) {
    xMessage(TxEdit::refusedTextMessage(bad));
    return false;
  }
  ejdoc.setOrderByName(QStringLiteral("EJDOC01"));
  const QString search =
      xBizSearchText(texts.value("EJDOC12"), texts.value("EJDOC04"), texts.value("EJDOC03"), texts.value("EJDOC32"));
  // A caller without an earlier reading passes null, and an empty record takes its place.
  xLoadedRecord none;
  return xWriteKeyedRow(loaded ? *loaded : none, ejdoc, ownerKey(ownerNo, kind), [&](bool appended) {
    // The number and kind that make up the key are written only to a new row; an existing row was
    // found by them. The search text is rewritten every time, so it follows the fields it is built
    // from.
    if (appended) {
      ejdoc.setFieldText(QStringLiteral("EJDOC01"), xPadLeft(ownerNo.trimmed(), 10));
      ejdoc.setFieldText(QStringLiteral("EJDOC35"), kind);
    }
    for (const QString& f : xBizFields()) ejdoc.setFieldText(f, texts.value(f));
    ejdoc.setFieldText(QStringLiteral("EJDOC65"), search);
  });
}

TFormKVSaup::TFormKVSaup(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVSaup"));
  setWindowTitle(QStringLiteral(" 사업자등록증"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  GroupBoxBiz = new QGroupBox(QStringLiteral(" 사업자정보 "), this);
  auto* g = new QGridLayout(GroupBoxBiz);
  // Makes one edit, names it after its field and enters it in m_edits, through which loading,
  // saving and the event filter reach it. A format replaces the length limit, so bytes is unused
  // for the two masked numbers. A null label leaves the first column empty, as for the second
  // address line.
  auto add = [this](QGridLayout* grid, int row, const char* field, const char* label, int bytes,
                    const QString& format = QString()) {
    auto* e = new TxEdit(this);
    e->setObjectName(QStringLiteral("Edit") + QString::fromLatin1(field));
    if (format.isEmpty())
      e->setMaxLength(bytes);
    else
      e->setTextFormat(format);
    e->installEventFilter(this);
    m_edits.insert(QString::fromLatin1(field), e);
    if (label) grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
    grid->addWidget(e, row, 1);
    return e;
  };
  add(g, 0, "EJDOC12", "등록번호", 12, QStringLiteral("999-99-99999"));
  LabelRegError = new QLabel(QStringLiteral("사업자번호 오류"), this);
  g->addWidget(LabelRegError, 0, 2);
  add(g, 1, "EJDOC34", "종사업장번호", 12, QStringLiteral("999-99-99999"));
  LabelSubError = new QLabel(QStringLiteral("종사업장번호 오류"), this);
  g->addWidget(LabelSubError, 1, 2);
  for (QLabel* l : {LabelRegError, LabelSubError}) l->setStyleSheet(QStringLiteral("color: red"));
  add(g, 2, "EJDOC04", "대표자명", 16);
  add(g, 3, "EJDOC03", "상    호", 32);
  add(g, 4, "EJDOC05", "주    소", 50);
  add(g, 5, "EJDOC06", nullptr, 50);
  add(g, 6, "EJDOC07", "업    태", 32);
  add(g, 7, "EJDOC09", "종    목", 32);
  add(g, 8, "EJDOC24", "담당자명", 30);
  add(g, 9, "EJDOC25", "휴 대 폰", 20);
  add(g, 10, "EJDOC26", "이 메 일", 40);
  top->addWidget(GroupBoxBiz);

  auto* cash = new QGroupBox(QStringLiteral(" 현금영수증 "), this);
  auto* c = new QGridLayout(cash);
  c->addWidget(new QLabel(QStringLiteral("발행구분"), this), 0, 0);
  // This box is not in m_edits, so loadRow and Save handle its field, EJDOC31, separately.
  ComboBoxPurpose = new QComboBox(this);
  ComboBoxPurpose->setObjectName(QStringLiteral("ComboBoxPurpose"));
  ComboBoxPurpose->addItems({QStringLiteral("개인"), QStringLiteral("사업")});
  ComboBoxPurpose->installEventFilter(this);
  c->addWidget(ComboBoxPurpose, 0, 1);
  c->addWidget(new QLabel(QStringLiteral("개인소득공제, 사업자지출증빙"), this), 0, 2);
  add(c, 1, "EJDOC32", "신분확인", 20);
  c->addWidget(new QLabel(QStringLiteral("주민등록번호, 휴대폰번호, 신용카드번호"), this), 1, 2);
  c->addWidget(new QLabel(QStringLiteral("사업자등록번호, QR코드 ( - 입력가능 )"), this), 2, 2);
  top->addWidget(cash);

  auto* row = new QHBoxLayout;
  BitBtnSave = xDialogButton(this, QStringLiteral("자료저장[F12]"), QString(), "BitBtnSave");
  BitBtnCancel = xDialogButton(this, QStringLiteral("저장취소[Esc]"), QString(), "BitBtnCancel");
  row->addStretch(1);
  row->addWidget(BitBtnSave);
  row->addWidget(BitBtnCancel);
  top->addLayout(row);
  connect(BitBtnSave, &QPushButton::clicked, this, [this] { Save(); });
  connect(BitBtnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

TFormKVSaup::~TFormKVSaup() {
  // A destructor must not let an exception out, as that would end the program, so a failing close
  // is swallowed here; done is the place that reports it.
  try {
    m_ejdoc.close();
  } catch (const std::exception&) {
  }
}

QString TFormKVSaup::text(const QString& field) const {
  TxEdit* e = m_edits.value(field);
  if (!e) return QString();
  return (field == "EJDOC12" || field == "EJDOC34") ? maskText(e->text()) : e->text().trimmed();
}

void TFormKVSaup::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, for example when a minimized window is
  // restored. Loading again then would overwrite what the user has typed.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  LabelRegError->hide();
  LabelSubError->hide();
  bool found = false;
  try {
    OpenEJDOC(xServerPath(), m_ejdoc, true);
    found = loadRow();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  // Reached both when no row exists and when opening or reading threw, since found is then still
  // false.
  if (!found) {
    GroupBoxBiz->setTitle(QStringLiteral(" 사업자정보 ( 신규 ) "));
    const std::pair<const char*, QString> start[] = {{"EJDOC03", StartTradeName}, {"EJDOC04", StartRepresentative},
                                                     {"EJDOC05", StartAddress},   {"EJDOC06", StartAddress2},
                                                     {"EJDOC24", StartContact},   {"EJDOC25", StartMobile},
                                                     {"EJDOC26", StartEmail}};
    // Every edit is cleared first, so fields without a start text, such as the registration
    // number, begin empty.
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) it.value()->clear();
    for (const auto& s : start) m_edits.value(QString::fromLatin1(s.first))->setText(s.second.trimmed());
    ComboBoxPurpose->setCurrentIndex(0);
  }
  xReadPosition(this, kKvSaupKey, 260, 300);
}

// Used on first show and again by Save as its reload step, where it replaces the texts in the
// dialog with the stored ones and renews m_loaded.
bool TFormKVSaup::loadRow() {
  TKVSaupTexts row;
  if (!xReadBizRecord(m_ejdoc, OwnerNo, OwnerKind, row, &m_loaded)) return false;
  GroupBoxBiz->setTitle(QStringLiteral(" 사업자정보 ( 수정 ) "));
  for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) it.value()->setText(row.value(it.key()));
  const int i = ComboBoxPurpose->findText(row.value("EJDOC31"));
  if (i >= 0)
    ComboBoxPurpose->setCurrentIndex(i);
  else
    ComboBoxPurpose->setEditText(row.value("EJDOC31"));
  return true;
}

// The two labels only warn: Save calls this too, but goes on whatever it finds.
void TFormKVSaup::CheckNumbers() {
  LabelRegError->setVisible(!xIsBizNo(text("EJDOC12")));
  LabelSubError->setVisible(!xIsBizNo(text("EJDOC34")));
}

bool TFormKVSaup::Save() {
  CheckNumbers();
  TKVSaupTexts texts;
  for (const QString& f : xBizFields()) texts.insert(f, text(f));
  // text() gives an empty string for EJDOC31, which has no edit, so the loop's entry is replaced
  // by the box's text.
  texts.insert(QStringLiteral("EJDOC31"), ComboBoxPurpose->currentText());
  // Without an open data set nothing can be stored, and the dialog stays open.
  if (!m_ejdoc.active()) return false;
  // A row another PC deleted goes only with its owner (deleted or
  // renumbered): it is refused, never made again.
  const bool stored = xStoreLoadedEntry(
      m_loaded, m_ejdoc, !m_loaded.loaded() && !m_loaded.absent(),
      [&](bool, QString&) { return xSaveBizRecord(m_ejdoc, OwnerNo, OwnerKind, texts, &m_loaded); },
      [this] { loadRow(); });
  // The dialog closes only after a successful store; otherwise it stays open with its contents.
  if (!stored) return false;
  done(QDialog::Accepted);
  return true;
}

void TFormKVSaup::done(int r) {
  // m_closed limits the close and the saving of the position to the first call, while
  // QDialog::done runs on each one. Esc arrives here as well, through QDialog::reject.
  if (!m_closed) {
    m_closed = true;
    try {
      m_ejdoc.close();
    } catch (const std::exception& error) {
      xEngineErrorMessage(error);
    }
    xWritePosition(this, kKvSaupKey, y(), x());
  }
  QDialog::done(r);
}

// Leaving either registration number checks both, and leaving the mobile number rewrites it in
// telephone format.
bool TFormKVSaup::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusOut) {
    if (watched == m_edits.value("EJDOC12") || watched == m_edits.value("EJDOC34")) CheckNumbers();
    if (watched == m_edits.value("EJDOC25")) {
      TxEdit* m = m_edits.value("EJDOC25");
      m->setText(xFormatTelNo(m->text()));
    }
  }
  if (e->type() == QEvent::KeyPress && watched == ComboBoxPurpose) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      focusNextChild();
      // Returning true keeps Return from the box itself, so it only moves the focus on.
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void TFormKVSaup::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    // F12 goes through the button, so it does nothing while the button is disabled.
    xPressIfEnabled(BitBtnSave);
    return;
  }
  // Return moves to the next field and is not passed to QDialog, which would otherwise press the
  // default button.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    focusNextChild();
    return;
  }
  QDialog::keyPressEvent(e);
}

#include "moc_uKVSaup.cpp"
