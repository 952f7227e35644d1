#include "ledger/uDQGuestScope.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/xbase/Expression.h"
#include "GuestHandOffs.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"

namespace {

const QString kSection = QStringLiteral("DQGSCOPE");
const QString kKey = QStringLiteral("DQGuestScope");

std::string bytes(const QString& s) { return xToCP949(s).toStdString(); }

QString number10(const QString& s) { return xPadLeft(s.trimmed(), 10); }

// Conditions 6 (name), 10 (address) and 12 (class) are trimmed.
bool trimmedText(int i) { return i == 5 || i == 9 || i == 11; }

}  // namespace

const std::array<const char*, TGuestScope::kCount>& TGuestScope::fields() {
  static const std::array<const char*, kCount> f = {"KVM05", "DQM12", "DQM01", "DQM17", "DQM15", "KVM01",
                                                    "DQM11", "DQM07", "DQM10", "KVM32", "KVM34", "DQM16"};
  return f;
}

QString TGuestScope::iniPath() { return xLogFile(QStringLiteral("DQGuestScope.INI")); }

TGuestScope TGuestScope::Load() {
  xEnsureLogFolder();
  const xIniFile ini(iniPath());
  TGuestScope s;
  for (int i = 0; i < kCount; ++i) {
    const QString f = QString::fromLatin1(fields()[i]);
    s.ticked[i] = ini.value(kSection, "C" + f, QStringLiteral("N")) == QStringLiteral("Y");
    s.from[i] = ini.value(kSection, "F" + f, QStringLiteral("_"));
    if (isRange(i)) s.to[i] = ini.value(kSection, "T" + f, QStringLiteral("_"));
  }
  s.from[0] = number10(s.from[0]);
  s.to[0] = number10(s.to[0]);
  return s;
}

void TGuestScope::Save() const {
  xEnsureLogFolder();
  xIniFile ini(iniPath());
  for (int i = 0; i < kCount; ++i) {
    const QString f = QString::fromLatin1(fields()[i]);
    ini.setValue(kSection, "C" + f, ticked[i] ? QStringLiteral("Y") : QStringLiteral("N"));
    ini.setValue(kSection, "F" + f, trimmedText(i) ? from[i].trimmed() : from[i]);
    if (isRange(i)) ini.setValue(kSection, "T" + f, to[i]);
  }
  ini.save();
}

QString TGuestScope::Condition() const {
  using xbase::Condition;
  bool any = false;
  Condition all = Condition::all();
  for (int i = 0; i < kCount; ++i) {
    if (!ticked[i]) continue;
    const std::string field = fields()[i];
    Condition term = Condition::all();
    if (isRange(i)) {
      const QString lo = i == 0 ? number10(from[i]) : from[i];
      const QString hi = i == 0 ? number10(to[i]) : to[i];
      term = Condition::between(field, bytes(lo), bytes(hi));
    } else if (i == 11) {
      term = Condition::equals(field, bytes(from[i].trimmed()));
    } else {
      QString text = trimmedText(i) ? from[i].trimmed() : from[i];
      std::string target = field;
      if (i == 9) {
        text.replace(QLatin1Char('b'), QLatin1Char(' '));
        text.replace(QLatin1Char('B'), QLatin1Char(' '));
      }
      if (i == 10) {
        text.remove(QLatin1Char(' '));
        text.remove(QLatin1Char('-'));
        target = "KVM65";
      }
      term = Condition::contains(target, bytes(text));
    }
    all = any ? (all && term) : term;
    any = true;
  }
  return any ? xFromCP949(QByteArray::fromStdString(all.text())) : QStringLiteral(".T.");
}

TFormDQGuestScope::TFormDQGuestScope(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setObjectName(QStringLiteral("FormDQGuestScope"));
  setWindowTitle(QStringLiteral(" 다중선택 조건 ( ...이면서 ...인 )"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  static const char* const captions[TGuestScope::kCount] = {"고객번호", "카드번호", "등록일자", "가입일자",
                                                            "최종방문", "고객성명%", "특기사항%", "배달장소%",
                                                            "배달장소%", "고객주소%", "전화번호", "회원구분"};
  for (int i = 0; i < TGuestScope::kCount; ++i) {
    Checks[i] = new QCheckBox(QString::fromUtf8(captions[i]), this);
    Checks[i]->setObjectName(QStringLiteral("Check%1").arg(TGuestScope::fields()[i]));
    g->addWidget(Checks[i], i, 0);
    auto make = [this](int i, bool second) {
      auto* e = new TxEdit(this);
      e->setObjectName(QStringLiteral("%1%2").arg(second ? "To" : "From", TGuestScope::fields()[i]));
      if (i == 2 || i == 3 || i == 4)
        e->setTextFormat(QStringLiteral("9999.99.99"));
      else
        e->setMaxLength(i < 2 ? 10 : i == 10 ? 22 : i == 11 ? 1 : 30);
      e->installEventFilter(this);
      return e;
    };
    From[i] = make(i, false);
    g->addWidget(From[i], i, 1);
    if (TGuestScope::isRange(i)) {
      To[i] = make(i, true);
      g->addWidget(new QLabel(QStringLiteral("~"), this), i, 2);
      g->addWidget(To[i], i, 3);
    }
  }
  From[11]->setCharCase(TxEdit::CharCase::Upper);
  top->addLayout(g);
  for (const char* line : {"검색항목에 퍼센트(%)표시가 있는것은 문자열", "의 일부분만 입력하여도 검색이 가능합니다.",
                           "고객주소 입력시 '광주b'를", "입력하면 '광주 광산구'는 해당되고 '경기도 광주시'",
                           "는 제외됩니다.", "0: 비회원가 적용", "1: 회원(1)가 적용", "2: 회원(2)가 적용",
                           "3: 회원(3)가 적용"})
    top->addWidget(new QLabel(QString::fromUtf8(line), this));
  auto* row = new QHBoxLayout;
  xMakeConfirmButtons(this, BitBtnOK, BitBtnCancel);
  row->addStretch(1);
  row->addWidget(BitBtnOK);
  row->addWidget(BitBtnCancel);
  top->addLayout(row);
  connect(BitBtnOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(BitBtnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TFormDQGuestScope::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  const TGuestScope s = TGuestScope::Load();
  for (int i = 0; i < TGuestScope::kCount; ++i) {
    Checks[i]->setChecked(s.ticked[i]);
    From[i]->setText(s.from[i]);
    if (To[i]) To[i]->setText(s.to[i]);
  }
  xReadPosition(this, kKey, 170, 280);
}

TGuestScope TFormDQGuestScope::state() const {
  TGuestScope s;
  for (int i = 0; i < TGuestScope::kCount; ++i) {
    s.ticked[i] = Checks[i]->isChecked();
    s.from[i] = trimmedText(i) ? From[i]->text().trimmed() : From[i]->text();
    if (To[i]) s.to[i] = To[i]->text();
  }
  return s;
}

void TFormDQGuestScope::done(int r) {
  if (!m_closed) {
    m_closed = true;
    const TGuestScope s = state();
    s.Save();
    ConditionText = s.Condition();
    xWritePosition(this, kKey, y(), x());
  }
  QDialog::done(r);
}

bool TFormDQGuestScope::eventFilter(QObject* watched, QEvent* e) {
  // Entering the first number field trims both; leaving either pads both.
  if (e->type() == QEvent::FocusIn && watched == From[0]) {
    From[0]->setText(From[0]->text().trimmed());
    To[0]->setText(To[0]->text().trimmed());
  } else if (e->type() == QEvent::FocusOut && (watched == From[0] || watched == To[0])) {
    From[0]->setText(number10(From[0]->text()));
    To[0]->setText(number10(To[0]->text()));
  }
  return QDialog::eventFilter(watched, e);
}

void TFormDQGuestScope::keyPressEvent(QKeyEvent* e) {
  if (xConfirmDialogKey(e, [this] { xPressIfEnabled(BitBtnOK); })) return;
  if (e->key() == Qt::Key_Escape) {
    done(QDialog::Rejected);
    return;
  }
  QDialog::keyPressEvent(e);
}
