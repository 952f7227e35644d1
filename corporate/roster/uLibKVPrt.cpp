/*
 * Prints the company roster in one of three layouts and lets the user choose which. The dialog and
 * the print share nothing but the stored digit: the dialog writes it at a change and on OK, and
 * PrintCorpRoster reads it afresh for each print. TKVPrtC then loads the template of that layout,
 * tells TLineReport which template lines are header, row block and footer, and passes RowFill as
 * the callback that supplies the values of a row.
 */
#include "roster/uLibKVPrt.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "corporate/LineReport.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"

namespace {
QString formIni() { return xLogFile(QStringLiteral("KVFORM.INI")); }
}  // namespace

QString ReadCorpRepForm() {
  return xIniRead(formIni(), QStringLiteral("CORPREP"), QStringLiteral("REP_FORM"), QStringLiteral("0")).trimmed();
}

void WriteCorpRepForm(const QString& value) {
  xEnsureLogFolder();
  xIniWrite(formIni(), QStringLiteral("CORPREP"), QStringLiteral("REP_FORM"), value);
}

bool PrintCorpRoster(bool rangeFree, bool fromStart, xDataSet* table) {
  const QString form = ReadCorpRepForm();
  // Compared as text before toInt, which answers 0 for text that is no number and would print
  // layout 0 for it.
  if (form != QStringLiteral("0") && form != QStringLiteral("1") && form != QStringLiteral("2")) return true;
  TKVPrtC p(form.toInt());
  p.Table = table;
  p.RangeFree = rangeFree;
  p.FromStart = fromStart;
  p.Execute(QStringLiteral("업체명부"));
  return true;
}

// Reads the record the table stands on, so the table must be set and positioned first. Layout 0
// returns early with its short set; 1 and 2 share the long one, and 2 adds e-mail and home page.
TFillList TKVPrtC::RowFill(int seq) const {
  auto f = [this](const char* field) { return Table->fieldText(QString::fromLatin1(field)); };
  TFillList fill;
  auto add = [&fill](const char* token, const QString& value, const char* title) {
    fill.push_back({QString::fromLatin1(token), value, QString::fromUtf8(title)});
  };
  add(".SEQ", QString::asprintf("%4d", seq), "순번");
  if (m_layout == 0) {
    add(".KVM01", f("KVM01"), "업체명");
    add(".KVM05", f("KVM05"), "업체번호");
    add(".KVM27", f("KVM27"), "전화번호");
    add(".KVM28", f("KVM28"), "팩스번호");
    add(".KVC08", f("KVC08"), "대표자명");
    add(".JUSO", f("KVM22").trimmed() + f("KVM23").trimmed(), "주소");
    return fill;
  }
  add(".KVM05", f("KVM05").trimmed(), m_layout == 2 ? "관리번호" : "업체번호");
  static const char* const plain[][2] = {
      {"KVM07", "구분일자"},        {"KVM01", "업체명"},          {"KVC08", "대표자명"},
      {"KVC06", "구분코드"},        {"KVC18", "담당자명"},        {"KVC19", "담당직책"},
      {"KVC09", "개업일자"},        {"KVC12", "년매출액"},        {"KVC13", "종업원수"},
      {"KVM21", "사업부:우편번호"}, {"KVM22", "사업부:시,구,동"}, {"KVM23", "사업부:번지,호"},
      {"KVM27", "사업부:전화번호"}, {"KVM28", "사업부:팩스번호"}, {"KVM31", "본  사:우편번호"},
      {"KVM32", "본  사:시,구,동"}};
  // The token is a dot plus the field name. The temporary string lives until add returns, and add
  // copies it, so the pointer is not kept.
  for (const auto& p : plain) add((std::string(".") + p[0]).c_str(), f(p[0]), p[1]);
  // Stands outside the two tables because it is cut to its first 40 bytes.
  add(".KVM33", xCopyBytes(f("KVM33"), 1, 40), "본  사:번지,호");
  static const char* const more[][2] = {
      {"KVM34", "본  사:전화번호"}, {"KVM35", "본  사:팩스번호"}, {"KVM04", "분류"},
      {"KVC41", "기타(1)"},         {"KVC43", "기타(2)"},         {"KVC42", "기타(3)"},
      {"KVC44", "기타(4)"},         {"KVM12", "휴대폰#1"},        {"KVM13", "휴대폰#2"}};
  for (const auto& p : more) add((std::string(".") + p[0]).c_str(), f(p[0]), p[1]);
  if (m_layout == 2) {
    add(".KVM18", f("KVM18"), "E-Mail");
    add(".KVM40", f("KVM40"), "HomePage");
  }
  add(".ADDR1_", f("KVM21") + " " + f("KVM22").trimmed() + " " + f("KVM23").trimmed(), "사업부주소");
  add(".ADDR2_", f("KVM31") + " " + f("KVM32").trimmed() + " " + f("KVM33").trimmed(), "본사주소");
  return fill;
}

bool TKVPrtC::Execute(const QString& title) {
  if (!Table || !Table->active()) return false;
  const QString form = QStringLiteral("KVPRT#C%1").arg(m_layout);
  // Number of template lines to load; it goes with the line positions set below.
  const int count = m_layout == 0 ? 12 : 19;
  if (!xLoadPrintForm(xPrintFormPath(QStringLiteral("KVprt#C%1.txt").arg(m_layout)), Lines, count)) return false;
  const bool small = m_layout == 0;
  TLineReport r;
  r.Title = title;
  r.FormName = form;
  r.Lines = Lines;
  r.Table = Table;
  r.RangeFree = RangeFree;
  r.FromStart = FromStart;
  // A first line of 80 gives a title width of 76; one shorter than 4 gives 0, not a negative
  // width.
  r.TitleWidth = qMax(0, xStrLength(Lines.value(0)) - 4);
  // Positions count template lines from 1. A company takes two lines in layout 0 (8 to 9) and five
  // in the others (12 to 16). A line added to a template shifts the positions after it here and
  // the count above.
  r.HeaderEnd = small ? 6 : 10;
  r.Separator = small ? 7 : 11;
  r.BlockFrom = small ? 8 : 12;
  r.BlockTo = small ? 9 : 16;
  r.Footer1 = small ? 10 : 17;
  r.Footer2 = r.Footer1 + 1;
  // Capturing this is enough, as the report runs to its end before Execute returns.
  r.RowFill = [this](int seq) { return RowFill(seq); };
  r.Execute();
  return true;
}

// ---- the layout dialog ---------------------------------------------------------------

TFormCorpRepForm::TFormCorpRepForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormCorpRepForm"));
  setWindowTitle(QStringLiteral(" 업체자료 관리대장 양식지정"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  const char* captions[3] = {"업체명부#1 ( KVPRT#C0 ) - 관리번호,대표자,업체명,전화번호,팩스번호등 2줄",
                             "업체명부#2 ( KVPRT#C1 ) - 담당자직책,주소,업체,종목,분류,구분일자추가 4줄",
                             "업체명부#3 ( KVPRT#C2 ) - 위의 양식에 전자메일,홈페이지주소추가 4줄"};
  for (int i = 0; i < 3; ++i) {
    Radio[i] = new QRadioButton(QString::fromUtf8(captions[i]), this);
    top->addWidget(Radio[i]);
    // Changing the choice toggles two buttons, the one going off and the one going on; both calls
    // store the button that is now checked.
    connect(Radio[i], &QRadioButton::toggled, this, [this] { SaveRosterChoice(); });
  }
  BitBtnOK = new QPushButton(QStringLiteral("확인[Esc]"), this);
  BitBtnOK->setAutoDefault(false);
  top->addWidget(BitBtnOK, 0, Qt::AlignRight);
  connect(BitBtnOK, &QPushButton::clicked, this, [this] {
    SaveRosterChoice();
    accept();
  });
}

// With no button checked nothing is written and the stored value stays.
void TFormCorpRepForm::SaveRosterChoice() {
  for (int i = 0; i < 3; ++i)
    if (Radio[i]->isChecked()) WriteCorpRepForm(QString::number(i));
}

void TFormCorpRepForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A show that comes from the window system, such as restoring a minimized window, must not move
  // the dialog or reload the choice.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  xReadPosition(this, QStringLiteral("KVCorpRepForm"), 220, 300);
  const QString form = ReadCorpRepForm();
  for (int i = 0; i < 3; ++i) {
    // Holds back this button's toggled signal, so marking the stored choice does not run its save.
    // On a first show, a stored value other than 0 to 2 leaves all three unmarked.
    const QSignalBlocker block(Radio[i]);
    Radio[i]->setChecked(form == QString::number(i));
  }
}

// Accepting and closing both end here, so the position is saved in one place, top before left.
void TFormCorpRepForm::done(int r) {
  xWritePosition(this, QStringLiteral("KVCorpRepForm"), y(), x());
  QDialog::done(r);
}

void TFormCorpRepForm::keyPressEvent(QKeyEvent* e) {
  // Escape would reject the dialog in QDialog; here it presses OK, so it saves and accepts as
  // Enter does.
  if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    BitBtnOK->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

#include "moc_uLibKVPrt.cpp"
