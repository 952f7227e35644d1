/*
 * Edits the waybill settings on six tabs: paper layout, printing, sender, remarks, fee and
 * destination tables. While the tabs are built, check boxes and text fields are entered in Flags
 * and Texts under their settings key, so Load and Store can walk those two maps instead of naming
 * the widgets. The layout and the payment default are radio buttons and are handled apart. The
 * first show reads the settings into the widgets, and nothing is written until Save. Callers
 * reload their own settings when exec() answers Accepted.
 */
#include "uKVSongSet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

#include "WaybillUi.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

namespace {

const QString kSongSetPosition = QStringLiteral("RWSongSet");

// Layouts listed here are shown but cannot be picked. Load can still check such a button when its
// number is the stored one, and Store then writes it back unchanged.
bool disabledLayout(const QString& n) {
  return n == "10" || n == "11" || n == "15" || n == "17" || n == "18" || n == "22" || n == "24";
}

}  // namespace

// The position in the array is not the layout number: "03" is at 0, "05" at 1 and "29" at 25, as
// there is no "04". RadioLayout uses the same positions, so the two must stay in step, and a new
// row needs the size 26 changed here, in the loops and in the array types.
const std::array<TFormKVSongSet::Layout, 26>& TFormKVSongSet::Layouts() {
  // Numbers are compared as text, so the leading zero counts. Names repeat, for example for "06"
  // and "14", so the number identifies a layout and the name does not.
  static const std::array<Layout, 26> l = {{
      {"03", " 3. 훼미리택배(236x119)                ", "훼미리택배"},
      {"05", " 5. QN 로지스(211x119)               ", "QN로지스"},
      {"06", " 6. 로젠택배 2008년 (211x119) * ", "로젠택배"},
      {"07", " 7. KGB 택배 2007년 (211x119) ", "KGB택배"},
      {"08", " 8. 한진택배 2007년 (150x130) ", "한진택배"},
      {"09", " 9. 트라넷택배(211x119) ", "트라넷택배"},
      {"10", "10. 옐로우캡 2007년 (236x119) ", "옐로우캡"},
      {"11", "11. 우체국택배 2007년 (229x119)", "우체국택배"},
      {"12", "12. 아주택배 (234x119)          ", "아주택배"},
      {"13", "13. 쎄덱스택배(211x119)       ", "쎄덱스택배"},
      {"14", "14. 로젠택배 낱장용지(180x213)    ", "로젠택배"},
      {"15", "15. CJ 택배 2008년 변경양식(152x119)  ", "CJ 택배"},
      {"16", "16. 하나로택배 2008년 변경양식(211x119)  ", "하나로택배"},
      {"17", "17. 대한통운 2008년 변경양식(152x119)  ", "대한통운"},
      {"18", "18. 대한통운 A4규격 2008년양식(285x210)  ", "대한통운"},
      {"19", "19. 경동택배 2008년 (194x90)  ", "경동택배"},
      {"20", "20. 동부택배 2008년 (211x119)  ", "동부택배"},
      {"21", "21. 옐로우캡 2009년 (152x119)  ", "옐로우캡"},
      {"22", "22. 대한통운 2010년 변경양식(152x119) ", "대한통운"},
      {"23", "23. 현대택배 2010년 변경양식(152x119)  ", "현대택배"},
      {"24", "24. CJ 택배 2010년 변경양식(152x119) ", "CJ 택배"},
      {"25", "25. 한반도 로지스 2012년 (210x112)", "한반도로지스"},
      {"26", "26. 우체국택배 2012년 (229x119)", "우체국택배"},
      {"27", "27. 현대택배 2012년 변경양식(152x119)", "현대택배"},
      {"28", "28. CJ대한통운 2013년 통합양식(152x119) ", "CJ대한통운"},
      {"29", "29. CJ대한통운 2013년 동절기용(152x119) ", "CJ대한통운2"},
  }};
  return l;
}

TFormKVSongSet::TFormKVSongSet(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVSongSet"));
  setWindowTitle(QStringLiteral(" 환경설정(택배운송장)"));
  setFont(xFormFont(12));
  resize(800, 540);
  Tabs = new QTabWidget(this);
  // Creates a check box and enters it under its settings key. That entry is what gets it loaded
  // and stored; using a key twice would drop the earlier box from the map.
  const auto flag = [this](QWidget* page, const char* key, const char* caption) {
    auto* c = new QCheckBox(QString::fromUtf8(caption), page);
    Flags.insert(QString::fromLatin1(key), c);
    return c;
  };
  // The same for a text field. A limit of 0 sets no length, and upper turns the input into
  // capitals.
  const auto text = [this](QWidget* page, const char* key, int limit, const QString& mask = QString(),
                           bool upper = false) {
    auto* e = new TxEdit(page);
    e->setObjectName(QString::fromLatin1(key));
    if (!mask.isEmpty()) e->setTextFormat(mask);
    if (limit > 0) e->setMaxLength(limit);
    if (upper) e->setCharCase(TxEdit::CharCase::Upper);
    Texts.insert(QString::fromLatin1(key), e);
    return e;
  };

  // 1. layouts
  auto* p1 = new QWidget;
  auto* l1 = new QGridLayout(p1);
  l1->addWidget(new QLabel(QStringLiteral("1. 택배운송장에 사용할 양식을 선택하세요."), p1), 0, 0, 1, 2);
  // Load reaches this group through the buttons to switch its exclusiveness off for a moment.
  auto* group = new QButtonGroup(this);
  for (int i = 0; i < 26; ++i) {
    const Layout& lay = Layouts()[static_cast<size_t>(i)];
    auto* r = new QRadioButton(QString::fromUtf8(lay.caption), p1);
    r->setEnabled(!disabledLayout(QString::fromLatin1(lay.number)));
    group->addButton(r);
    RadioLayout[static_cast<size_t>(i)] = r;
    // Two columns of thirteen below the heading: i = 12 goes to row 13 of the left column, i = 13
    // to row 1 of the right one. Row 14 takes the spare height.
    l1->addWidget(r, 1 + i % 13, i / 13);
  }
  l1->setRowStretch(14, 1);
  // The page was made without a parent; addTab hands it to the tab widget, which deletes it.
  Tabs->addTab(p1, QStringLiteral(" 1.양식설정 "));

  // 2. printing
  auto* p2 = new QWidget;
  auto* l2 = new QVBoxLayout(p2);
  l2->addWidget(flag(p2, "SGS_SONGCORP", "1. 성명 외에 고객정보(상호)를 추가로 인쇄합니다."));
  l2->addWidget(flag(p2, "SGS_SONGNOSU", "2. 수량을 인쇄하지 않습니다."));
  l2->addWidget(flag(p2, "SGS_SONGGod1", "3. 물품명을 한줄로 인쇄합니다. 4)번 선택시 무시됨 ( 예: 커피 외2건 )"));
  l2->addWidget(flag(p2, "SGS_SONGGoda", "4. 물품명을 상세하게 인쇄합니다. ( 예: 커피x1, 크림x2, 설탕x2 )"));
  l2->addWidget(flag(p2, "SGS_SONGDATE", "5. 집하일을 금일날짜로 인쇄합니다."));
  l2->addWidget(flag(p2, "SGS_SONGBOLD", "6. 택배운송장에 글씨를 진하게 굵은체로 인쇄합니다."));
  l2->addStretch();
  Tabs->addTab(p2, QStringLiteral(" 2.인쇄관련 "));

  // 3. sender
  auto* p3 = new QWidget;
  auto* l3 = new QGridLayout(p3);
  l3->addWidget(flag(p3, "SGS_SONGADDR", "1. 보내는분 주소를 인쇄합니다. "), 0, 0, 1, 3);
  const std::pair<const char*, const char*> rows[] = {
      {"상호", "SGS_FRCOMP"}, {"주소1", "SGS_FRADDR1"}, {"주소2", "SGS_FRADDR2"}};
  // r is the next free row and is raised by the last widget of a row. The three lines above take 1
  // to 3, so the postcode lands in row 4.
  int r = 1;
  for (const auto& [cap, key] : rows) {
    l3->addWidget(new QLabel(QString::fromUtf8(cap), p3), r, 0);
    l3->addWidget(text(p3, key, 50), r++, 1, 1, 2);
  }
  l3->addWidget(new QLabel(QStringLiteral("우편번호"), p3), r, 0);
  l3->addWidget(text(p3, "SGS_FRPOST", 7, QStringLiteral("999-999")), r++, 1);
  l3->addWidget(new QLabel(QStringLiteral("전화번호"), p3), r, 0);
  // r is not raised here, because the second telephone number shares the row.
  l3->addWidget(text(p3, "SGS_FRTEL1", 14), r, 1);
  l3->addWidget(text(p3, "SGS_FRTEL2", 14), r++, 2);
  l3->addWidget(flag(p3, "SGS_SongJCodeOK", "2. 집하점 코드번호를"), r, 0);
  l3->addWidget(text(p3, "SGS_SongJCode", 10, QString(), true), r++, 1);
  l3->addWidget(new QLabel(QStringLiteral("집하점 영업소명을"), p3), r, 0);
  l3->addWidget(text(p3, "SGS_SongJName", 20, QString(), true), r++, 1);
  l3->addWidget(new QLabel(QStringLiteral("집하자 기사명을"), p3), r, 0);
  l3->addWidget(text(p3, "SGS_SongJGisa", 20, QString(), true), r++, 1);
  l3->addWidget(new QLabel(QStringLiteral("집하자 휴대폰을"), p3), r, 0);
  l3->addWidget(text(p3, "SGS_SongJTele", 20, QString(), true), r++, 1);
  l3->setRowStretch(r, 1);
  Tabs->addTab(p3, QStringLiteral(" 3.보내는분 "));

  // 4. remarks
  auto* p4 = new QWidget;
  auto* l4 = new QVBoxLayout(p4);
  l4->addWidget(flag(p4, "SGS_SONGBIGO", "1. 판매정보의 기타사항을 비고(특기사항)란에 인쇄합니다."));
  l4->addWidget(new QLabel(QStringLiteral("2. 기타.특기사항 위치에 다음과 같이 인쇄합니다. (1번옵션 비선택시)"), p4));
  l4->addWidget(text(p4, "SGS_SONGBIG1", 16));
  l4->addWidget(text(p4, "SGS_SONGBIG2", 16));
  l4->addStretch();
  Tabs->addTab(p4, QStringLiteral(" 4.기타.특기사항 "));

  // 5. fee
  auto* p5 = new QWidget;
  auto* l5 = new QGridLayout(p5);
  l5->addWidget(flag(p5, "SGS_SONGCOST", "1. 기본운임(합계금액제외)을 출력합니다."), 0, 0, 1, 4);
  l5->addWidget(new QLabel(QStringLiteral("택배 기본운임을"), p5), 1, 0);
  l5->addWidget(text(p5, "SGS_SONGWONS", 0, QStringLiteral("999,999")), 1, 1);
  l5->addWidget(new QLabel(QStringLiteral("원으로 합니다."), p5), 1, 2);
  l5->addWidget(flag(p5, "SGS_SONGPAYS", "2. 요금관계(현금,착불,신용)를 출력합니다."), 2, 0, 1, 4);
  l5->addWidget(new QLabel(QStringLiteral("요금관계를"), p5), 3, 0);
  l5->addWidget(text(p5, "SGS_SONGMARK", 2), 3, 1);
  l5->addWidget(new QLabel(QStringLiteral("기호로 표시합니다. (생략시 ○를 사용합니다)"), p5), 3, 2, 1, 2);
  l5->addWidget(new QLabel(QStringLiteral("요금관계 기본값을"), p5), 4, 0);
  const char* modes[3] = {"현불(선불)", "착불", "신용(월불)"};
  auto* modeBox = new QHBoxLayout;
  for (int i = 0; i < 3; ++i) {
    // These have no QButtonGroup; they exclude one another because they share the page as parent.
    // None is checked until Load runs.
    RadioMode[static_cast<size_t>(i)] = new QRadioButton(QString::fromUtf8(modes[i]), p5);
    modeBox->addWidget(RadioMode[static_cast<size_t>(i)]);
  }
  modeBox->addWidget(new QLabel(QStringLiteral("로 합니다."), p5));
  l5->addLayout(modeBox, 4, 1, 1, 3);
  l5->setRowStretch(5, 1);
  Tabs->addTab(p5, QStringLiteral(" 5.요금관련 "));

  // 6. destination tables
  auto* p6 = new QWidget;
  auto* l6 = new QGridLayout(p6);
  l6->addWidget(flag(p6, "SGS_SONGCODE", "1. 도착지점을 코드로 인쇄합니다. "), 0, 0, 1, 2);
  l6->addWidget(flag(p6, "SGS_SONGCBIG", "2. 도착지점 코드를 크게 인쇄합니다. ( 비 선택시 적당한 크기로 인쇄됨 )"), 1,
                0, 1, 2);
  l6->addWidget(new QLabel(QStringLiteral("☆ 아래의 택배업체 이외의 도착점은 프로그램내에 저장되어있습니다."), p6), 2,
                0, 1, 2);
  const char* lines[4] = {"3. CJ GLS 택배 집하점코드관리", "4. CJ대한통운 집하점코드관리", "5. 현대택배 도착지코드관리",
                          "6. 로젠택배 도착지코드관리"};
  // The entries belong to the lines above by position. A null name means that the line has no
  // screen, and its button is disabled and left unconnected.
  const char* screens[4] = {nullptr, "TFormKVSongCJ", "TFormKVSongHD", "TFormKVSongLG"};
  for (int i = 0; i < 4; ++i) {
    l6->addWidget(new QLabel(QString::fromUtf8(lines[i]), p6), 3 + i, 0);
    auto* b = new QPushButton(QStringLiteral("여기를 누르면 코드관리 메뉴가 나타납니다"), p6);
    b->setAutoDefault(false);
    ButtonCodes[static_cast<size_t>(i)] = b;
    l6->addWidget(b, 3 + i, 1);
    if (!screens[i]) {
      b->setEnabled(false);
      continue;
    }
    const QString name = QString::fromLatin1(screens[i]);
    // name is captured by value, since the click comes long after this loop has ended.
    connect(b, &QPushButton::clicked, this, [this, name] {
      std::unique_ptr<QWidget> w(xCreateScreen(name, this));
      // Nothing opens when the screen could not be made or is not a dialog; the unique_ptr deletes
      // it either way.
      if (auto* d = qobject_cast<QDialog*>(w.get())) d->exec();
    });
  }
  l6->setRowStretch(7, 1);
  Tabs->addTab(p6, QStringLiteral(" 6.도착지테이블 "));

  ButtonSave = new QPushButton(QStringLiteral("저장[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  for (QPushButton* b : {ButtonSave, ButtonCancel}) {
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonSave);
  buttons->addWidget(ButtonCancel);
  auto* box = new QVBoxLayout(this);
  box->addWidget(Tabs, 1);
  box->addLayout(buttons);
  connect(ButtonSave, &QPushButton::clicked, this, [this] { Save(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormKVSongSet::Load(const WaybillSettings& s) {
  // Goes by the keys entered in the constructor, so a new check box or text field needs no change
  // here or in Store.
  for (auto it = Flags.begin(); it != Flags.end(); ++it) it.value()->setChecked(s.flag(it.key()));
  for (auto it = Texts.begin(); it != Texts.end(); ++it) it.value()->setText(s.value(it.key()));
  const QString form = s.value("SGS_SONGFORM");
  for (int i = 0; i < 26; ++i) {
    QRadioButton* r = RadioLayout[static_cast<size_t>(i)];
    // An empty or unknown number, such as "04", matches no button and leaves the whole group
    // unchecked.
    const bool on = form == QLatin1String(Layouts()[static_cast<size_t>(i)].number);
    // An exclusive group keeps one button; none selected needs it off a moment.
    if (on || r->isChecked()) {
      // Going from "06" to "23", index 2 is switched off and index 19 on, each in its own turn. Qt
      // refuses to uncheck the checked button of an exclusive group, so setChecked(false) would do
      // nothing without this.
      r->group()->setExclusive(false);
      r->setChecked(on);
      r->group()->setExclusive(true);
    }
  }
  const QString mode = s.value("SGS_SONGMODE");
  // The stored words are shorter than the captions: "현불" belongs to "현불(선불)". A missing or
  // different text selects the third button, the one Store writes as "신용".
  RadioMode[mode == QStringLiteral("현불") ? 0 : mode == QStringLiteral("착불") ? 1 : 2]->setChecked(true);
}

WaybillSettings TFormKVSongSet::Store() const {
  // Starts from a new settings object and fills it from the widgets, without changing the window.
  WaybillSettings s;
  for (auto it = Flags.begin(); it != Flags.end(); ++it) s.setFlag(it.key(), it.value()->isChecked());
  for (auto it = Texts.begin(); it != Texts.end(); ++it) s.set(it.key(), it.value()->text());
  // Number and name are emptied first, so that with no layout checked both are set to empty texts.
  s.set("SGS_SONGFORM", QString());
  s.set("SGS_SONGNAME", QString());
  for (int i = 0; i < 26; ++i)
    if (RadioLayout[static_cast<size_t>(i)]->isChecked()) {
      // Number and name come from the same row: "28" is stored with "CJ대한통운". The name is what the
      // selection window shows as its group title.
      s.set("SGS_SONGFORM", QString::fromLatin1(Layouts()[static_cast<size_t>(i)].number));
      s.set("SGS_SONGNAME", QString::fromUtf8(Layouts()[static_cast<size_t>(i)].name));
      break;
    }
  s.set("SGS_SONGMODE", RadioMode[0]->isChecked()   ? QStringLiteral("현불")
                        : RadioMode[1]->isChecked() ? QStringLiteral("착불")
                                                    : QStringLiteral("신용"));
  return s;
}

void TFormKVSongSet::Save() {
  // On failure the message names the file and the window stays open, so the entries are not lost
  // and can be saved again.
  if (!Store().Write()) {
    xMessage(QStringLiteral("설정을 저장할 수 없습니다: ") + WaybillSettings::IniPath());
    return;
  }
  // Only a written file ends in Accepted, which the waybill windows take as the sign to read the
  // settings again.
  accept();
}

void TFormKVSongSet::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A later show keeps the entries in the window instead of reading the file over them.
  if (m_shown) return;
  m_shown = true;
  xApplyFormColor(this);
  xEnsureLogFolder();
  Load(WaybillSettings::Read(WaybillSettings::Reader::SettingsWindow));
  // Opens on the layout tab.
  Tabs->setCurrentIndex(0);
  xReadPosition(this, kSongSetPosition, 120, 20);
}

void TFormKVSongSet::done(int r) {
  // The position is stored after Save and after Cancel alike. The settings are not written here,
  // so Cancel drops the changes.
  xWritePosition(this, kSongSetPosition, y(), x());
  QDialog::done(r);
}

void TFormKVSongSet::keyPressEvent(QKeyEvent* e) {
  // F12 and Esc work through the buttons and so take the same way as a click; other keys go on to
  // QDialog.
  if (!xPressKeyButton(e, {{Qt::Key_F12, ButtonSave}, {Qt::Key_Escape, ButtonCancel}})) QDialog::keyPressEvent(e);
}

#include "moc_uKVSongSet.cpp"
