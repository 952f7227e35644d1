/*
 * Turns the ticked rows of the selection dialog into one xBase condition on the corporate list.
 * The dialog reloads the stored scope when it shows its state; when it keeps its state, it copies
 * the entries into a TCorpScope, saves that and derives both the condition text and the condition
 * object from it. The row number 0 to 6 ties everything together: field names, captions, ticks,
 * texts and the range, prefix and trim rules go by it, so a new or moved row must change in all of
 * them.
 */
#include "roster/uCorpScope.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/xbase/Expression.h"
#include "customers/GuestHandOffs.h"
#include "lists/xTable.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xScopeRows.h"

namespace {
const QString kCorpScopeSection = QStringLiteral("CORPSCOPE");
const QString kCorpScopeKey = QStringLiteral("KVCorpScope");
std::string corpScopeBytes(const QString& s) { return xToCP949(s).toStdString(); }
// Company numbers are compared as text, so both bounds need the same width: "99" and "100" sort as
// numbers only when right-aligned in 10.
QString number10(const QString& s) { return xPadLeft(s.trimmed(), 10); }
}  // namespace

const std::array<const char*, TCorpScope::kCount>& TCorpScope::fields() {
  static const std::array<const char*, kCount> f = {"KVM05", "KVM01", "KVM04", "KVC06", "KVM07", "KVM22", "KVM32"};
  return f;
}

QString TCorpScope::iniPath() { return xLogFile(QStringLiteral("KVSCOPE.INI")); }

TxScopeRows TCorpScope::rows() { return {fields().data(), kCount, &TCorpScope::isRange}; }

TCorpScope TCorpScope::Load() {
  TCorpScope s;
  rows().ReadNumbered(iniPath(), kCorpScopeSection, s.ticked.data(), s.from.data(), s.to.data());
  return s;
}

void TCorpScope::Save() const {
  rows().Write(iniPath(), kCorpScopeSection, &TCorpScope::trimmed, ticked.data(), from.data(), to.data());
}

// The condition holds CP949 bytes, hence the conversion back; ".T." lets every row through.
QString TCorpScope::Condition() const {
  const std::optional<xbase::Condition> c = ConditionObject();
  return c ? xFromCP949(QByteArray::fromStdString(c->text())) : QStringLiteral(".T.");
}

std::optional<xbase::Condition> TCorpScope::ConditionObject() const {
  using xbase::Condition;
  return rows().Join(ticked.data(), [this](int i) {
    const std::string field = fields()[i];
    // Padding again does no harm to a number state() has already padded, and covers a scope filled
    // in another way.
    if (isRange(i))
      return Condition::between(field, corpScopeBytes(i == 0 ? number10(from[i]) : from[i]),
                                corpScopeBytes(i == 0 ? number10(to[i]) : to[i]));
    if (beginsWith(i)) return Condition::equals(field, corpScopeBytes(from[i]));
    // Outer blanks are dropped, or "ABC " would match only where a blank follows in the field.
    return Condition::contains(field, corpScopeBytes(trimmed(i) ? from[i].trimmed() : from[i]));
  });
}

TFormCorpScope::TFormCorpScope(QWidget* parent) : TxScopeDialog(parent, {}, "FormCorpScope", kCorpScopeKey, 220, 300) {
  static const char* const captions[TCorpScope::kCount] = {"관리번호", "업체명%",     "고객분류*", "구분코드",
                                                           "구분일자", "사업부주소%", "본사주소%"};
  buildRows(TCorpScope::rows(), captions,
            [](int i, TxEdit* e) {
              // Row 4 is the date and takes a mask; the others get a length limit, 10 for the
              // number, 2 for KVC06 and 30 for the rest.
              if (i == 4)
                e->setTextFormat(QStringLiteral("9999.99.99"));
              else
                e->setMaxLength(i == 0 ? 10 : i == 3 ? 2 : 30);
            },
            Checks.data(), From.data(), To.data(),
            {"검색항목에 퍼센트(%)표시가 있는것은 문자열의 일부분만 입력하여도",
             "검색이 가능하고, 별표(*)는 앞부분이 같은 자료를 찾습니다."});
}

void TFormCorpScope::showState() {
  const TCorpScope s = TCorpScope::Load();
  TCorpScope::rows().Show(Checks.data(), From.data(), To.data(), s.ticked.data(), s.from.data(), s.to.data());
}

TCorpScope TFormCorpScope::state() const {
  TCorpScope s;
  for (int i = 0; i < TCorpScope::kCount; ++i) {
    s.ticked[i] = Checks[i]->isChecked();
    s.from[i] = i == 0 ? number10(From[i]->text()) : From[i]->text();
    // To can be null for a row without an upper bound; its text then stays as constructed.
    if (To[i]) s.to[i] = i == 0 ? number10(To[i]->text()) : To[i]->text();
  }
  return s;
}

void TFormCorpScope::keepState() {
  // One snapshot feeds the file, the text and the object, so the three agree.
  const TCorpScope s = state();
  s.Save();
  ConditionText = s.Condition();
  ConditionObject = s.ConditionObject();
}

bool TFormCorpScope::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && watched == From[2]) {
    auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && From[2]->text().trimmed().isEmpty()) {
      TxTable t;
      if (t.SelectValue(QStringLiteral("KVM04"), this)) From[2]->setText(t.Value);
      // Enter is consumed even when nothing was picked, so it does not also act on the dialog.
      // With text in the entry it goes to the base class.
      return true;
    }
  }
  return TxScopeDialog::eventFilter(watched, e);
}

#include "moc_uCorpScope.cpp"
