/*
 * Keeps the choices for the anniversary report in an INI file, lets the user edit them in a
 * dialog, and prints the list from a text template. The dialog loads the choices each time it is
 * shown and writes them back only on OK. Printing is driven by callbacks: TKVPrtDays::Execute
 * loads the template lines, hands the table to a TxDBReport, and the runner calls back for page
 * headers, rows and page footers. Those callbacks share the page number, the running row number
 * and a flag for the first row of a page.
 */
#include "anniversaries/uKVPrt04.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "customers/GuestHandOffs.h"
#include "print/xDBReport.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xDialogSupport.h"

namespace {
// Load and Save both use this section name, so a change here makes the values already stored
// unreachable and brings the defaults back.
const QString kKvPrt04Section = QStringLiteral("DMMakePSet");
}  // namespace

QString TDMMakePSet::iniPath() { return xLogFile(QStringLiteral("DMMakePSet.INI")); }

TDMMakePSet TDMMakePSet::Load(const QString& defaultTitle) {
  xEnsureLogFolder();
  const xIniFile ini(iniPath());
  TDMMakePSet s;
  // The default "0" matches neither value the dialog writes ("1" or "2"). Every test in this code
  // asks only for "1", so "0" means the KVPRT#05 layout.
  s.RFORM = ini.value(kKvPrt04Section, QStringLiteral("RFORM"), QStringLiteral("0"));
  s.RTITLEOK = xYes(ini.value(kKvPrt04Section, QStringLiteral("RTITLEOK"), QStringLiteral("N")));
  // The caller's default title is only the fallback for a missing RTITLE entry; a title saved
  // earlier wins over it.
  s.RTITLE = ini.value(kKvPrt04Section, QStringLiteral("RTITLE"), defaultTitle);
  s.RNOSCOPE = xYes(ini.value(kKvPrt04Section, QStringLiteral("RNOSCOPE"), QStringLiteral("N")));
  s.RNOLINE = xYes(ini.value(kKvPrt04Section, QStringLiteral("RNOLINE"), QStringLiteral("N")));
  return s;
}

void TDMMakePSet::Save() const {
  xEnsureLogFolder();
  xIniFile ini(iniPath());
  ini.setValue(kKvPrt04Section, QStringLiteral("RFORM"), RFORM);
  ini.setValue(kKvPrt04Section, QStringLiteral("RTITLEOK"), xYN(RTITLEOK));
  // The title is stored even while RTITLEOK is off, so the user's text is there again when the box
  // is ticked later.
  ini.setValue(kKvPrt04Section, QStringLiteral("RTITLE"), RTITLE);
  ini.setValue(kKvPrt04Section, QStringLiteral("RNOSCOPE"), xYN(RNOSCOPE));
  ini.setValue(kKvPrt04Section, QStringLiteral("RNOLINE"), xYN(RNOLINE));
  ini.save();
}

QString TDMMakePSet::FormName() const {
  return RFORM == QStringLiteral("1") ? QStringLiteral("KVPRT#04") : QStringLiteral("KVPRT#05");
}

// With default settings and the list title "X" this gives "기념일현황 ( X )". With RNOSCOPE set, the
// second part is empty but the joining blank stays, so the result ends in a blank.
QString TDMMakePSet::ReportTitle(const QString& listTitle) const {
  const QString one = RTITLEOK ? RTITLE : QStringLiteral("기념일현황");
  const QString two = RNOSCOPE ? QString() : QStringLiteral("( ") + listTitle + QStringLiteral(" )");
  return one + QLatin1Char(' ') + two;
}

// Each entry holds a template tag, its value and an Excel title. The order matters: Execute cuts
// the list to its first eight entries for the short layout and drops the first one for Excel, so a
// new entry in the middle shifts both.
TFillList xAnniversaryFill(const xDataSet& k, int seq) {
  auto f = [&k](const char* name) { return k.fieldText(QString::fromLatin1(name)); };
  // KVDM39 chooses which address pair is printed: "1" takes KVDM22 and KVDM23, and any other
  // value, blank included, takes KVDM32 and KVDM33.
  const QString address = f("KVDM39") == QStringLiteral("1")
                              ? f("KVDM22").trimmed() + QLatin1Char(' ') + f("KVDM23").trimmed()
                              : f("KVDM32").trimmed() + QLatin1Char(' ') + f("KVDM33").trimmed();
  // The number is right-aligned to at least three places: 7 becomes two blanks and "7", while 1234
  // widens the field to four.
  return {{QStringLiteral(".SEQ"), QStringLiteral("%1").arg(seq, 3), QStringLiteral("순번")},
          {QStringLiteral(".D01"), f("KVMS06"), QStringLiteral("성명")},
          {QStringLiteral(".D02"), f("KVDM02"), QStringLiteral("성")},
          {QStringLiteral(".D03"), f("KVMS04"), QStringLiteral("참고")},
          {QStringLiteral(".D04"), f("KVDM04"), QStringLiteral("연령")},
          {QStringLiteral(".D05"), f("KVDM05") + QLatin1Char('/') + f("KVDM06") + QLatin1Char(' ') + f("KVMS03"),
           QStringLiteral("양력/음력/구분")},
          {QStringLiteral(".D08"), f("KVDM08"), QStringLiteral("전화번호#1")},
          {QStringLiteral(".D09"), f("KVDM09"), QStringLiteral("전화번호#2")},
          {QStringLiteral(".D11"), f("KVDM11"), QStringLiteral("휴대폰번호")},
          {QStringLiteral(".D12"), f("KVDM12"), QStringLiteral("고객분류")},
          {QStringLiteral(".ADDR"), address, QStringLiteral("주소")}};
}

// Returns false before anything is printed when there is no open table or the template can't be
// loaded. True means the report was run; the runner's own outcome is not passed on.
bool TKVPrtDays::Execute(const QString& title) {
  if (!Table || !Table->active()) return false;
  m_title = title;
  const int n = m_layout1 ? 12 : 10;
  const QString form = m_layout1 ? QStringLiteral("KVPRT#04") : QStringLiteral("KVPRT#05");
  // Template line k is slot k - 1.
  if (!xLoadPrintForm(xPrintFormPath(m_layout1 ? QStringLiteral("kvprt#04.txt") : QStringLiteral("kvprt#05.txt")),
                      m_lines, n))
    return false;
  const int header = m_layout1 ? 7 : 6;
  TxDBReport r;
  r.Title = title;
  r.FormName = form;
  r.FooterLines = 6;
  r.Table = &Table->table();
  r.RangeFree = RangeFree;
  // The counters are reset at the start of a run, so the same object can print again from page 1
  // and row 1.
  r.OnStart = [this] {
    m_page = 1;
    m_seq = 0;
  };
  // The callbacks hold r by reference and this by pointer, so they are valid only while this
  // function is running.
  r.OnPageHeader = [this, &r, header] {
    const TFillList fill = {
        {QStringLiteral(".DATE"), xDateToStr(xToday()), QString()},
        {QStringLiteral(".TITLE"), xCP949PadCenter(m_title, xCP949Length(m_lines.value(3))), QString()},
        {QStringLiteral(".PG"), QStringLiteral("%1").arg(m_page, 3), QString()}};
    for (int i = 1; i <= header; ++i)
      r.PrtOn->PrintLine(r.PrtOn->GetLine() + 1, 1, xFillTemplate(m_lines.value(i - 1), fill));
    ++m_page;
    // The next row opens a page, so OnDetail leaves out the boundary above it; the header has just
    // been printed there.
    m_first = true;
  };
  r.OnDetail = [this, &r, header] {
    // The number counts rows over the whole report and does not restart on a new page.
    ++m_seq;
    if (!m_first && !NoLine) r.PrtOn->PrintLine(r.PrtOn->GetLine() + 1, 1, m_lines.value(header));
    // Reads the current row of the data set whose inner table was given to the runner, so the
    // values follow the runner's position.
    TFillList fill = xAnniversaryFill(*Table, m_seq);
    // Keeps .SEQ to .D09. The mobile number, customer class and address are dropped here, which
    // also keeps them out of the Excel row.
    if (!m_layout1) fill.resize(8);
    const int firstEntry = header + 2, lastEntry = m_layout1 ? header + 3 : header + 2;
    for (int i = firstEntry; i <= lastEntry; ++i)
      r.PrtOn->PrintLine(r.PrtOn->GetLine() + 1, 1, xFillTemplate(m_lines.value(i - 1), fill));
    // The sequence number is left out of Excel, which leaves ten values for the long layout and
    // seven for the short one.
    r.PrtOn->ExcelRow(fill.mid(1));
    m_first = false;
  };
  r.OnPageFooter = [this, &r, n] {
    // Prints the last two template lines: 11 and 12 of twelve, or 9 and 10 of ten.
    for (int i = n - 1; i <= n; ++i) r.PrtOn->PrintLine(r.PrtOn->GetLine() + 1, 1, m_lines.value(i - 1));
  };
  r.Execute();
  return true;
}

TFormDMMakePSet::TFormDMMakePSet(const QString& defaultTitle, QWidget* parent)
    : QDialog(parent), m_default(defaultTitle) {
  setObjectName(QStringLiteral("FormDMMakePSet"));
  setWindowTitle(QStringLiteral(" 보고서 환경설정"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  top->addWidget(new QLabel(QStringLiteral("1. 보고서에 사용할 양식을 선택하세요."), this));
  RadioForm1 = new QRadioButton(
      QStringLiteral("1.고객정보,고객분류,성,연령,참고사항,생일,전화번호,휴대폰번호,고객주소   ( KVPRT#04 )"), this);
  RadioForm2 = new QRadioButton(
      QStringLiteral("2.고객정보,성,참고사항,연령,생일,전화번호                                ( KVPRT#05 )"), this);
  top->addWidget(RadioForm1);
  top->addWidget(RadioForm2);
  CheckTitle = new QCheckBox(QStringLiteral("2. 보고서 제목을 다음과 같이 변경합니다."), this);
  EditTitle = new QLineEdit(this);
  CheckNoScope = new QCheckBox(QStringLiteral("3. 보고서 제목에 범위설정기간을 명시하지 않습니다."), this);
  CheckNoLine = new QCheckBox(QStringLiteral("4. 자료사이의 경계선을 사용하지 않습니다."), this);
  for (QWidget* w : std::initializer_list<QWidget*>{CheckTitle, EditTitle, CheckNoScope, CheckNoLine})
    top->addWidget(w);
  auto* row = new QHBoxLayout;
  BitBtnOK = xDialogButton(this, QStringLiteral("작업진행[F12]"), QString(), "BitBtnOK");
  BitBtnCancel = xDialogButton(this, QStringLiteral("인쇄취소[Esc]"), QString(), "BitBtnCancel");
  row->addStretch(1);
  row->addWidget(BitBtnOK);
  row->addWidget(BitBtnCancel);
  top->addLayout(row);
  // Settings is filled and saved before done(), so a caller that sees Accepted can read it
  // straight away.
  connect(BitBtnOK, &QPushButton::clicked, this, [this] {
    Settings.RFORM = RadioForm1->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
    Settings.RTITLEOK = CheckTitle->isChecked();
    Settings.RTITLE = EditTitle->text();
    Settings.RNOSCOPE = CheckNoScope->isChecked();
    Settings.RNOLINE = CheckNoLine->isChecked();
    Settings.Save();
    done(QDialog::Accepted);
  });
  connect(BitBtnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TFormDMMakePSet::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, for example on restoring a minimised window.
  // Loading again then would throw away edits not yet confirmed.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  // Whatever a caller put into Settings before the show is replaced here by the stored values.
  Settings = TDMMakePSet::Load(m_default);
  (Settings.RFORM == QStringLiteral("1") ? RadioForm1 : RadioForm2)->setChecked(true);
  CheckTitle->setChecked(Settings.RTITLEOK);
  EditTitle->setText(Settings.RTITLE);
  CheckNoScope->setChecked(Settings.RNOSCOPE);
  CheckNoLine->setChecked(Settings.RNOLINE);
  xReadPosition(this, QStringLiteral("DMMakePSet"), 300, 450);
}

// OK, Cancel and Esc all end here, so the window's place is kept whichever way the dialog closes.
// The position is passed top first, then left.
void TFormDMMakePSet::done(int r) {
  xWritePosition(this, QStringLiteral("DMMakePSet"), y(), x());
  QDialog::done(r);
}

void TFormDMMakePSet::keyPressEvent(QKeyEvent* e) {
  if (xConfirmDialogKey(e, [this] { xPressIfEnabled(BitBtnOK); })) return;
  if (e->key() == Qt::Key_Escape) {
    done(QDialog::Rejected);
    return;
  }
  QDialog::keyPressEvent(e);
}

#include "moc_uKVPrt04.cpp"
