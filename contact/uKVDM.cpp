/*
 * Lets the user pick a label paper, adjust its margins, honorifics, options and fonts with a
 * preview, and print address labels from the caller's table. Papers holds all settings; the fields
 * show one paper at a time, and StoreScreen copies them back before a switch, a font change, a
 * print or the close. The first show loads the ini file and enables buttons from Request, so
 * Request has to be filled before exec. Print hands paper, sender and canvas to DMLabelEngine, and
 * done() saves everything once.
 */
#include "uKVDM.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <memory>

#include "print/uPrtStat.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "uKVDMPageSetUp.h"
#include "uKVDMSet.h"
#include "widgets/uFontChange.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

namespace {

// Tied to kOptionFields by index: caption i belongs to field i and to CheckOption[i]. ShowPaper
// also names single indexes, so a new order has to be carried through there as well.
const char* const kOptionCaptions[8] = {
    "1.관리번호(고객번호)를 출력합니다",     "2.보내는곳(발 신 자)을 출력합니다",
    "3.직장상호, 부서명을 출력합니다",       "4.고객명+직책명+호칭순으로 출력합니다",
    "5.대표자명 대신 담당자명을 출력합니다", "6.고객성명 대신 고객정보를 출력합니다",
    "7.고객성명 앞에 고객정보를 출력합니다", "8.미국식 주소형태로 라벨을 출력합니다.",
};

// Pointers to members, so that one loop can move all eight options between the boxes and any
// paper. The fields hold yes or no as text, converted by xYN and xYes.
QString TPaperData::*const kOptionFields[8] = {
    &TPaperData::SeqOK,     &TPaperData::SendOK,     &TPaperData::CompOK, &TPaperData::ReveOK,
    &TPaperData::DamdangOK, &TPaperData::ChanInfoOK, &TPaperData::InfoOK, &TPaperData::AirOK,
};

// Sample texts of the line kinds, for the preview and the font dialog.
QString sample(const TPaperData& p, bool sender, int kind) {
  // Kinds 0 and 1 are the two address lines, 2 is the name with the honorific, and the rest is the
  // postcode. The same numbers index the font arrays of a paper.
  if (sender) {
    switch (kind) {
      case 0:
        return QStringLiteral("서울특별시 중구 세종대로 110");
      case 1:
        return QStringLiteral("오더빌딩 3층");
      case 2:
        return QStringLiteral("오더데스크 ") + p.FromIs.trimmed();
      default:
        return QStringLiteral("1 0 0 - 7 4 4");
    }
  }
  switch (kind) {
    case 0:
      return QStringLiteral("서울특별시 강남구 역삼동");
    case 1:
      return QStringLiteral("123-45 번지 한빛빌딩 5층");
    case 2:
      return QStringLiteral("홍길동 과장 ") + p.ToIs.trimmed();
    default:
      return QStringLiteral("1 3 2 - 9 2 0");
  }
}

QFont previewFont(const QString& name, const QString& size, double scale) {
  QFont f(xFontFamily(name));
  // The size is kept as text. "10" at scale 1.2 gives 12 pixels; a very small or zero size is
  // raised to 6, because Qt does not accept a pixel size of 0.
  f.setPixelSize(std::max(6, int(xStrToInt(size) * scale)));
  return f;
}

}  // namespace

// ---- preview ------------------------------------------------------------------------------------

TDMPaperPreview::TDMPaperPreview(const TPaperData* paper, QWidget* parent) : QWidget(parent), m_paper(paper) {
  // The paper is pointed to and not copied, so it has to outlive the preview and keep its address.
  // At the minimum size the large label still gets 340 - 138 = 202 by 280 - 16 = 264 pixels.
  setMinimumSize(340, 280);
}

// Draws the sheet's layout on the left and one label with its fonts on the right. It also records
// where each text line landed, which contextMenuEvent uses to find the line under the mouse.
void TDMPaperPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
  // The sheet: rows x columns of labels (left third of the page).
  const QRect sheet(8, 8, 110, 156);
  p.fillRect(sheet, Qt::white);
  p.setPen(Qt::darkGray);
  p.drawRect(sheet);
  // At least 1 each, as both are divisors below.
  const int cols = std::max(1, m_paper->Cols), rows = std::max(1, m_paper->Rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // Papers with SheetFlag get a wider gap between the columns to set the sheets apart. With
      // two columns a cell is (110 - 2 x 3) / 2 = 52 pixels wide, or (110 - 6 x 3) / 2 = 46 with
      // the wide gap.
      const int gap = m_paper->SheetFlag ? 6 : 2;
      const int w = (sheet.width() - gap * (cols + 1)) / cols;
      const int h = (sheet.height() - 2 * (rows + 1)) / rows;
      const QRect cell(sheet.left() + gap + c * (w + gap), sheet.top() + 2 + r * (h + 2), w, h);
      p.fillRect(cell, r == 0 && c == 0 ? QColor(0xFF, 0xF5, 0xC0) : QColor(0xE8, 0xF0, 0xFF));
      p.drawRect(cell);
    }
  p.drawText(QRect(sheet.left(), sheet.bottom() + 4, sheet.width(), 20), Qt::AlignCenter,
             m_paper->Code + QStringLiteral(" (") + QString::number(cols) + QStringLiteral(" x ") +
                 QString::number(rows) + QStringLiteral(")"));
  // One label, large.
  const QRect label(130, 8, width() - 138, height() - 16);
  p.fillRect(label, Qt::white);
  p.drawRect(label);
  // Rebuilt on each paint, since a new window size, font or sender setting moves the lines and old
  // rectangles would point to the wrong ones.
  m_lines.clear();
  int y = label.top() + 8;
  const double scale = 1.2;
  // Draws one line at y, records its rectangle and moves y below it, so the order of the calls is
  // the order on the label.
  auto line = [&](bool sender, int kind, const QString& name, const QString& size, int indent) {
    const QFont f = previewFont(name, size, scale);
    p.setFont(f);
    const QFontMetrics fm(f);
    const QRect r(label.left() + 8 + indent, y, label.width() - 16 - indent, fm.height());
    p.setPen(sender ? QColor(0x60, 0x60, 0x60) : Qt::black);
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, sample(*m_paper, sender, kind));
    m_lines.push_back({r, sender, kind});
    y += fm.height() + 2;
  };
  // The sender's lines need both the paper's flag and the ticked option; without a callback the
  // flag decides alone.
  if (m_paper->SenderFlag && (!SenderShown || SenderShown())) {
    for (int k = 0; k < 4; ++k) line(true, k, m_paper->FontNameF[k], m_paper->FontSizeF[k], 0);
    y += 10;
  }
  // The name and the postcode, kinds 2 and 3, are indented by 12 pixels against the address.
  for (int k = 0; k < 4; ++k) line(false, k, m_paper->FontNameT[k], m_paper->FontSizeT[k], k >= 2 ? 12 : 0);
  // The painter still has the font of the last label line, so the widget's own is set again for
  // the hint.
  p.setFont(font());
  p.setPen(Qt::darkGray);
  p.drawText(QRect(label.left() + 8, label.bottom() - 22, label.width() - 16, 18), Qt::AlignLeft,
             QStringLiteral("글씨체: 해당 줄에서 마우스 오른쪽 버튼"));
}

void TDMPaperPreview::contextMenuEvent(QContextMenuEvent* e) {
  // Lines are drawn 2 pixels apart. Extending each rectangle by one pixel up and down closes that
  // gap, so a click between two lines of a block still finds one of them.
  for (const Line& l : m_lines)
    if (l.rect.adjusted(0, -1, 0, 1).contains(e->pos())) {
      if (FontRequested) FontRequested(l.sender, l.kind);
      e->accept();
      return;
    }
  QWidget::contextMenuEvent(e);
}

// ---- window -------------------------------------------------------------------------------------

TFormKVDM::TFormKVDM(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVDM"));
  setWindowTitle(QStringLiteral(" D.M'출력"));
  // Has to be filled before the previews are made, as they take the addresses of its elements.
  Papers = xDMPapers();

  ComboBoxSelPaper = new QComboBox(this);
  // Paper numbers start at 1 and list positions at 0, hence the plus and minus 1 wherever the two
  // meet.
  for (int n = 1; n <= kDMPaperCount; ++n) ComboBoxSelPaper->addItem(xDMPaperCaption(n));
  PageControlPaper = new QStackedWidget(this);
  for (int i = 0; i < kDMPaperCount; ++i) {
    auto* page = new TDMPaperPreview(&Papers[i], PageControlPaper);
    page->FontRequested = [this](bool sender, int kind) { ChangeFont(sender, kind); };
    // The check boxes are made further down, hence the test of the pointer before it is used.
    page->SenderShown = [this] { return CheckOption[1] && CheckOption[1]->isChecked(); };
    PageControlPaper->addWidget(page);
  }

  auto edit = [this](const char* name, int bytes) {
    auto* e = new TxEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(bytes);
    return e;
  };
  xEditTopMargin = edit("xEditTopMargin", 6);
  xEditLeftMargin = edit("xEditLeftMargin", 6);
  xEditRowMargin = edit("xEditRowMargin", 6);
  xEditCRowMargin = edit("xEditCRowMargin", 6);
  xEditColMargin = edit("xEditColMargin", 6);
  xEditPColMargin = edit("xEditPColMargin", 6);
  xEditNameColMargin = edit("xEditNameColMargin", 6);
  xEditPostColMargin = edit("xEditPostColMargin", 6);
  xEditToIS = edit("xEditToIS", 30);
  xEditFromIS = edit("xEditFromIS", 30);

  auto* margins = new QGroupBox(QStringLiteral("기본여백 + 추가여백(mm)"), this);
  auto* mg = new QGridLayout(margins);
  const std::pair<const char*, TxEdit*> marginRows[] = {
      {"상단여백", xEditTopMargin},
      {"좌측여백", xEditLeftMargin},
      {"라벨간의 상하여백", xEditRowMargin},
      {"글자간의 상하여백", xEditCRowMargin},
      {"라벨간의 좌우여백", xEditColMargin},
      {"용지간의 좌우여백", xEditPColMargin},
      {"고객성명 좌측여백", xEditNameColMargin},
      {"우편번호 좌측여백", xEditPostColMargin},
  };
  // Eight fields on four grid rows, each with two pairs of label and field: i = 5 lands in row 2,
  // columns 2 and 3.
  for (int i = 0; i < 8; ++i) {
    mg->addWidget(new QLabel(QString::fromUtf8(marginRows[i].first), margins), i / 2, (i % 2) * 2);
    mg->addWidget(marginRows[i].second, i / 2, (i % 2) * 2 + 1);
  }
  auto* honor = new QGroupBox(QStringLiteral("호칭"), this);
  auto* hg = new QGridLayout(honor);
  hg->addWidget(new QLabel(QStringLiteral("수 신 자"), honor), 0, 0);
  hg->addWidget(xEditToIS, 0, 1);
  hg->addWidget(new QLabel(QStringLiteral("발 신 자"), honor), 1, 0);
  hg->addWidget(xEditFromIS, 1, 1);
  auto* options = new QGroupBox(QStringLiteral("출력선택"), this);
  auto* og = new QVBoxLayout(options);
  for (int i = 0; i < 8; ++i) {
    CheckOption[i] = new QCheckBox(QString::fromUtf8(kOptionCaptions[i]), options);
    og->addWidget(CheckOption[i]);
  }
  // Of the options, only this one changes what the preview draws, so the others need no repaint.
  connect(CheckOption[1], &QCheckBox::toggled, PageControlPaper,
          [this] { PageControlPaper->currentWidget()->update(); });

  ButtonCurrent = new QPushButton(QStringLiteral("현재위치 하나만 인쇄[F7]"), this);
  ButtonFrom = new QPushButton(QStringLiteral("현재위치 밑으로 인쇄[F8]"), this);
  ButtonSelected = new QPushButton(QStringLiteral("선택된 자료만 인쇄[F9]"), this);
  ButtonSet = new QPushButton(QStringLiteral("환경설정[F10]"), this);
  ButtonClose = new QPushButton(QStringLiteral("완료[Esc]"), this);
  for (QPushButton* b : {ButtonCurrent, ButtonFrom, ButtonSelected, ButtonSet, ButtonClose}) {
    // QDialog would otherwise let Enter press one of these buttons, while keyPressEvent uses Enter
    // to move to the next field. Without focus they also stay out of that round and leave the
    // cursor in the fields.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }
  connect(ButtonCurrent, &QPushButton::clicked, this, [this] { Print('C'); });
  connect(ButtonFrom, &QPushButton::clicked, this, [this] { Print('F'); });
  connect(ButtonSelected, &QPushButton::clicked, this, [this] { Print('S'); });
  connect(ButtonSet, &QPushButton::clicked, this, [this] { Settings(); });
  // reject() ends in done(), so leaving this way saves the settings too.
  connect(ButtonClose, &QPushButton::clicked, this, [this] { reject(); });

  auto* left = new QVBoxLayout;
  left->addWidget(ComboBoxSelPaper);
  left->addWidget(PageControlPaper, 1);
  left->addWidget(margins);
  auto* right = new QVBoxLayout;
  right->addWidget(honor);
  right->addWidget(options);
  right->addStretch();
  auto* body = new QHBoxLayout;
  body->addLayout(left, 3);
  body->addLayout(right, 2);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {ButtonCurrent, ButtonFrom, ButtonSelected, ButtonSet}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(ButtonClose);
  auto* top = new QVBoxLayout(this);
  top->addLayout(body, 1);
  top->addLayout(buttons);
  resize(900, 640);

  // activated fires for the user's choice but not for setCurrentIndex, so ShowPaper can set the
  // box without calling back into SelectPaper.
  connect(ComboBoxSelPaper, &QComboBox::activated, this, [this](int i) { SelectPaper(i + 1); });
}

void TFormKVDM::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Later show events must not read the file again, or they would overwrite changes not yet saved.
  // The flag also tells done() that the papers were loaded.
  if (m_shown) return;
  m_shown = true;
  xApplyFormColor(this);
  setAutoFillBackground(true);
  const xIniFile ini(xDMIniPath());
  PaperNo = xReadPaperNo(ini);
  // The previews point at these papers: read into them, never replace them.
  for (TPaperData& p : Papers) xReadPaper(ini, p);
  ShowPaper();
  Sender = TDMInformation::read();
  // Without an open table nothing can be printed, but paper and settings stay editable.
  const bool rows = Request.Table && Request.Table->active();
  ButtonCurrent->setEnabled(rows);
  ButtonFrom->setEnabled(rows);
  // Printing the selection also needs the caller's permission and a filter that is not blank.
  ButtonSelected->setEnabled(rows && Request.SelectedEnabled && !Request.Filter.trimmed().isEmpty());
}

// Writes to the paper PaperNo stands for, so it has to run before PaperNo changes. Margins are
// trimmed, while the honorifics keep their blanks as typed.
void TFormKVDM::StoreScreen() {
  TPaperData& p = paper();
  p.TopMargin = xEditTopMargin->text().trimmed();
  p.LeftMargin = xEditLeftMargin->text().trimmed();
  p.RowMargin = xEditRowMargin->text().trimmed();
  p.CRowMargin = xEditCRowMargin->text().trimmed();
  p.ColMargin = xEditColMargin->text().trimmed();
  p.PColMargin = xEditPColMargin->text().trimmed();
  p.NameColMargin = xEditNameColMargin->text().trimmed();
  p.PostColMargin = xEditPostColMargin->text().trimmed();
  p.ToIs = xEditToIS->text();
  p.FromIs = xEditFromIS->text();
  for (int i = 0; i < 8; ++i) p.*kOptionFields[i] = xYN(CheckOption[i]->isChecked());
}

void TFormKVDM::ShowPaper() {
  const TPaperData& p = paper();
  // The page is switched before the boxes are set: a changed sender box repaints the current page,
  // which should be the new paper's.
  PageControlPaper->setCurrentIndex(PaperNo - 1);
  ComboBoxSelPaper->setCurrentIndex(PaperNo - 1);
  xEditTopMargin->setText(p.TopMargin);
  xEditLeftMargin->setText(p.LeftMargin);
  xEditRowMargin->setText(p.RowMargin);
  xEditCRowMargin->setText(p.CRowMargin);
  xEditColMargin->setText(p.ColMargin);
  xEditPColMargin->setText(p.PColMargin);
  xEditNameColMargin->setText(p.NameColMargin);
  xEditPostColMargin->setText(p.PostColMargin);
  xEditToIS->setText(p.ToIs);
  xEditFromIS->setText(p.FromIs);
  // The tick is set even where the box is disabled below. StoreScreen then writes the same value
  // back, and the choice is not lost when a caller lacks the column.
  for (int i = 0; i < 8; ++i) CheckOption[i]->setChecked(xYes(p.*kOptionFields[i]));
  // Enabled by the columns given and the paper's flags.
  xEditFromIS->setEnabled(p.SenderFlag);
  CheckOption[1]->setEnabled(p.SenderFlag);
  xEditPColMargin->setEnabled(p.SheetFlag);
  CheckOption[0]->setEnabled(!Request.Number.isEmpty());
  CheckOption[3]->setEnabled(!Request.Position.isEmpty());
  CheckOption[4]->setEnabled(!Request.Contact.isEmpty());
  // Options 6 and 7 both print the customer information, so they depend on the same column.
  CheckOption[5]->setEnabled(!Request.Info.isEmpty());
  CheckOption[6]->setEnabled(!Request.Info.isEmpty());
  PageControlPaper->currentWidget()->update();
}

// The fields still belong to the old paper when this is called, so they are stored first, then the
// number changes, then the new paper is shown. A number out of range changes nothing.
void TFormKVDM::SelectPaper(int number) {
  if (number < 1 || number > kDMPaperCount) return;
  StoreScreen();
  PaperNo = number;
  ShowPaper();
}

void TFormKVDM::ChangeFont(bool sender, int kind) {
  if (kind < 0 || kind > 3) return;
  // Stored first, so that the sample text shows the honorific as just typed.
  StoreScreen();
  TPaperData& p = paper();
  // References into the paper: the assignments after the dialog change Papers directly and are
  // saved on closing. If the dialog is cancelled, the font stays as it was.
  QString& name = sender ? p.FontNameF[kind] : p.FontNameT[kind];
  QString& size = sender ? p.FontSizeF[kind] : p.FontSizeT[kind];
  TFormFontChange f(this);
  f.SampleText = sample(p, sender, kind);
  f.FontName = name;
  f.FontSize = size;
  if (f.exec() != QDialog::Accepted) return;
  name = f.chosenName();
  size = QString::number(f.chosenSize());
  PageControlPaper->currentWidget()->update();
}

// kind is 'C' for the current record, 'F' for it and those after it, and 'S' for the selection.
// The parts run in a fixed order: store the fields, ask for the page setup, get a canvas, print,
// then report.
void TFormKVDM::Print(char kind) {
  if (!Request.Table || !Request.Table->active()) return;
  // The button's state holds the conditions worked out in showEvent, so they need not be repeated
  // here.
  if (kind == 'S' && !ButtonSelected->isEnabled()) return;
  StoreScreen();
  // A copy, so the values stay fixed for the whole run although events are processed while
  // printing.
  const TPaperData p = paper();
  TDMPrintSetup setup;
  TxPrtCanvas* script = nullptr;
  if (!xRunDMPageSetUp(setup, QStringLiteral(" ( ") + p.Code + QStringLiteral(" )"), this, &script)) return;
  std::unique_ptr<TxPrtCanvas> own;
  // If the page setup supplies a canvas, printing goes there and no printer is made. That canvas
  // is not deleted here; own holds only one made below.
  TxPrtCanvas* canvas = script;
  if (!canvas) {
    std::unique_ptr<QPrinter> printer = setup.makePrinter();
    if (!printer) {
      xMessage(QStringLiteral("현재 설치되어있는 프린터가 없으므로 프린터로의 인쇄는 불가능합니다"));
      return;
    }
    // Kept in own, declared outside this block, so that the canvas lives as long as the engine
    // that holds on to it.
    own = std::make_unique<TxPrinterCanvas>(std::move(printer));
    canvas = own.get();
  }
  TFormPrtStat stat(QStringLiteral("DM"), this);
  stat.show();
  DMLabelEngine engine(p, Sender, setup.Page, *canvas);
  // Printing runs on the window's own thread. Processing events each time the engine asks lets the
  // status window repaint and its cancel button take effect.
  engine.Cancelled = [&stat] {
    QApplication::processEvents();
    return stat.Cancelled;
  };
  engine.PageStarted = [&stat](int n) {
    stat.SetStatus(QStringLiteral("현재 인쇄중인 페이지 : ") + QString::number(n));
  };
  xDataSet& ds = *Request.Table;
  int placed = 0;
  try {
    xWaitCursor wait;
    if (kind == 'C') {
      placed = engine.PrintCurrent(ds, Request);
    } else if (kind == 'F') {
      // The walk ends at the table's end; the record the user stood on comes back.
      const uint32_t rec = ds.table().recNo();
      // The position is put back on both ways out. On an exception that happens before the
      // rethrow, so the outer handler reports the error with the table already in its old place.
      try {
        placed = engine.PrintFrom(ds, Request);
      } catch (...) {
        ds.table().goTo(rec);
        throw;
      }
      ds.table().goTo(rec);
    } else {
      placed = engine.PrintSelected(ds, Request);
    }
  } catch (const std::exception& e) {
    // The status window goes first, so that it does not stay up behind the error message.
    stat.hide();
    xEngineErrorMessage(e);
    return;
  }
  stat.hide();
  // Checked before the number of labels, which means nothing if printing could not start.
  if (!engine.ok()) {
    xMessage(QStringLiteral("프린터로 인쇄를 시작할 수 없습니다."));
    return;
  }
  // A negative result stands for an empty selection, 0 for a run without labels. After a cancel
  // the 0 is expected and gets no message.
  if (placed < 0)
    xMessage(xDMNothingSelectedText());
  else if (placed == 0 && !stat.Cancelled)
    xMessage(xDMNoLabelsText());
}

void TFormKVDM::Settings() {
  TFormKVDMSet f(this);
  // Read again only after OK; the new sender applies from the next print on.
  if (f.exec() == QDialog::Accepted) Sender = TDMInformation::read();
}

void TFormKVDM::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F7:
      // The key is used up even when the button is disabled, so it does not travel on to the
      // parent window.
      if (ButtonCurrent->isEnabled()) ButtonCurrent->click();
      return;
    case Qt::Key_F8:
      if (ButtonFrom->isEnabled()) ButtonFrom->click();
      return;
    case Qt::Key_F9:
      if (ButtonSelected->isEnabled()) ButtonSelected->click();
      return;
    case Qt::Key_F10:
      ButtonSet->click();
      return;
    case Qt::Key_Escape:
      ButtonClose->click();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter moves on to the next field, as in a form, and does not reach QDialog's handling of
      // default buttons.
      focusNextChild();
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

void TFormKVDM::done(int r) {
  // Saves once, whatever way the dialog ends. Without m_shown a dialog that never appeared would
  // write papers not read from the file over the stored ones; m_closed stops a second call from
  // saving again.
  if (m_shown && !m_closed) {
    m_closed = true;
    xWaitCursor wait;
    // Only the paper on screen can have changes still in the fields; the others were stored when
    // the user switched away.
    StoreScreen();
    xEnsureLogFolder();
    xIniFile ini(xDMIniPath());
    bool ok = true;
    // The write stands on the left of &&, so each paper is still written after one has failed.
    for (const TPaperData& p : Papers) ok = xWritePaper(ini, p) && ok;
    ini.setValue(QStringLiteral("SET"), QStringLiteral("PAPERNO"), QString::number(PaperNo));
    if (!ok) xMessage(QStringLiteral("용지설정 중 저장할 수 없는 문자가 있어 그 항목은 저장되지 않았습니다."));
    // A failed save is reported, but the window closes all the same.
    if (!ini.save()) xMessage(QStringLiteral("설정파일에 저장할 수 없습니다.\r\r") + xDMIniPath());
  }
  QDialog::done(r);
}

void RegisterDMLabelScreens() {
  xRegisterDMWindow([](TxDM& request, QWidget* owner) {
    // The window lives for one request. Request is copied in before exec because the first show
    // reads it, and the result is true whether or not anything was printed.
    TFormKVDM f(owner);
    f.Request = request;
    f.exec();
    return true;
  });
}

#include "moc_uKVDM.cpp"
