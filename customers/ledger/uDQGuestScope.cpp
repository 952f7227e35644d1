/*
 * Turns the twelve rows of the selection dialog into one filter condition for the customer table.
 * TGuestScope holds ticks and texts without a window: Load and Save move them to and from the INI
 * file, and Condition() builds the expression. The dialog fills its controls from a loaded state
 * and, when the input is kept, saves the state and leaves the finished expression in ConditionText
 * for the caller.
 */
#include "ledger/uDQGuestScope.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/xbase/Expression.h"
#include "customers/GuestHandOffs.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xScopeRows.h"

namespace {

const QString kDqGuestScopeSection = QStringLiteral("DQGSCOPE");
const QString kDqGuestScopeKey = QStringLiteral("DQGuestScope");

// The condition is built from CP949 bytes, and Condition() converts the finished text back with
// xFromCP949.
std::string bytes(const QString& s) { return xToCP949(s).toStdString(); }

// Ranges compare as text, where "100" sorts before "99". Padded to ten places, " 99" with its
// leading blanks comes before "100", as the numbers do.
QString number10(const QString& s) { return xPadLeft(s.trimmed(), 10); }

// Conditions 6 (name), 10 (address) and 12 (class) are trimmed.
bool trimmedText(int i) { return i == 5 || i == 9 || i == 11; }

}  // namespace

// The index is the condition number less one and is used throughout this code: in captions, length
// limits, isRange, trimmedText and the special cases of Condition(). Reordering the list means
// changing all of them.
const std::array<const char*, TGuestScope::kCount>& TGuestScope::fields() {
  static const std::array<const char*, kCount> f = {"KVM05", "DQM12", "DQM01", "DQM17", "DQM15", "KVM01",
                                                    "DQM11", "DQM07", "DQM10", "KVM32", "KVM34", "DQM16"};
  return f;
}

QString TGuestScope::iniPath() { return xLogFile(QStringLiteral("DQGuestScope.INI")); }

TxScopeRows TGuestScope::rows() { return {fields().data(), kCount, &TGuestScope::isRange}; }

TGuestScope TGuestScope::Load() {
  xEnsureLogFolder();
  TGuestScope s;
  rows().ReadNumbered(iniPath(), kDqGuestScopeSection, s.ticked.data(), s.from.data(), s.to.data());
  return s;
}

void TGuestScope::Save() const {
  rows().Write(iniPath(), kDqGuestScopeSection, trimmedText, ticked.data(), from.data(), to.data());
}

QString TGuestScope::Condition() const {
  using xbase::Condition;
  // Yields no value when no row is ticked, which the return below turns into ".T.".
  const std::optional<Condition> all = rows().Join(ticked.data(), [this](int i) {
    const std::string field = fields()[i];
    if (isRange(i)) {
      const QString lo = i == 0 ? number10(from[i]) : from[i];
      const QString hi = i == 0 ? number10(to[i]) : to[i];
      return Condition::between(field, bytes(lo), bytes(hi));
    }
    // The member class has to match exactly, unlike the contained texts below.
    if (i == 11) return Condition::equals(field, bytes(from[i].trimmed()));
    QString text = trimmedText(i) ? from[i].trimmed() : from[i];
    std::string target = field;
    if (i == 9) {
      // Trimming has already happened, so a blank made here survives at the end: "광주b" becomes "광주
      // ", which is found in "광주 광산구" but not in "경기도 광주시".
      text.replace(QLatin1Char('b'), QLatin1Char(' '));
      text.replace(QLatin1Char('B'), QLatin1Char(' '));
    }
    if (i == 10) {
      text.remove(QLatin1Char(' '));
      text.remove(QLatin1Char('-'));
      // The search goes to KVM65 instead of the listed KVM34, with the typed text reduced to
      // match: "010-1234 5678" becomes "01012345678".
      target = "KVM65";
    }
    return Condition::contains(target, bytes(text));
  });
  return all ? xFromCP949(QByteArray::fromStdString(all->text())) : QStringLiteral(".T.");
}

TFormDQGuestScope::TFormDQGuestScope(QWidget* parent)
    : TxScopeDialog(parent, Qt::Tool, "FormDQGuestScope", kDqGuestScopeKey, 170, 280) {
  static const char* const captions[TGuestScope::kCount] = {"고객번호",  "카드번호",  "등록일자",  "가입일자",
                                                            "최종방문",  "고객성명%", "특기사항%", "배달장소%",
                                                            "배달장소%", "고객주소%", "전화번호",  "회원구분"};
  buildRows(TGuestScope::rows(), captions,
            [](int i, TxEdit* e) {
              // The three date rows get an input mask; the others get a length limit, for example
              // 10 for the customer number, 22 for the telephone and 1 for the class.
              if (i == 2 || i == 3 || i == 4)
                e->setTextFormat(QStringLiteral("9999.99.99"));
              else
                e->setMaxLength(i < 2 ? 10 : i == 10 ? 22 : i == 11 ? 1 : 30);
            },
            Checks.data(), From.data(), To.data(),
            {"검색항목에 퍼센트(%)표시가 있는것은 문자열", "의 일부분만 입력하여도 검색이 가능합니다.",
             "고객주소 입력시 '광주b'를", "입력하면 '광주 광산구'는 해당되고 '경기도 광주시'", "는 제외됩니다.",
             "0: 비회원가 적용", "1: 회원(1)가 적용", "2: 회원(2)가 적용", "3: 회원(3)가 적용"});
  From[11]->setCharCase(TxEdit::CharCase::Upper);
}

void TFormDQGuestScope::showState() {
  const TGuestScope s = TGuestScope::Load();
  TGuestScope::rows().Show(Checks.data(), From.data(), To.data(), s.ticked.data(), s.from.data(), s.to.data());
}

TGuestScope TFormDQGuestScope::state() const {
  TGuestScope s;
  for (int i = 0; i < TGuestScope::kCount; ++i) {
    s.ticked[i] = Checks[i]->isChecked();
    s.from[i] = trimmedText(i) ? From[i]->text().trimmed() : From[i]->text();
    // Only rows with a second edit have a To control; for the others the pointer is null and s.to
    // keeps its initial value.
    if (To[i]) s.to[i] = To[i]->text();
  }
  return s;
}

void TFormDQGuestScope::keepState() {
  const TGuestScope s = state();
  s.Save();
  // MultiSelect() reads this after the dialog is accepted. It is built from the same state that
  // was just saved, so the filter and the stored input agree.
  ConditionText = s.Condition();
}

#include "moc_uDQGuestScope.cpp"
