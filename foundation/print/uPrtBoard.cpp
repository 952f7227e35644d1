/*
 * Shows a print job page by page, as plain text from a spool of fixed-size records or as a drawn
 * picture. PageCount, SpoolFile and Preview are to be filled before the first show; showEvent then
 * opens the spool, sets the range of the page bar and calls ShowPage. From then on the bar drives
 * the paging, and the first and last buttons only move it. ShowPage reads the spool again for the
 * text and uses ShowsSheet to decide whether the text or the picture is visible.
 */
#include "print/uPrtBoard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include "text/xCodePage.h"
#include "widgets/xDialogSupport.h"
#include "print/xPrtOn.h"
#include "settings/xSettings.h"
#include "text/xText.h"

TFormPrtBoard::TFormPrtBoard(QWidget* parent) : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormPrtBoard"));
  setWindowTitle(QStringLiteral(" 미리보기"));
  auto* root = new QVBoxLayout(this);
  Memo = new QPlainTextEdit(this);
  Memo->setReadOnly(true);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  root->addWidget(Memo, 1);
  PageView = new QScrollArea(this);
  PageView->setObjectName(QStringLiteral("PageView"));
  PageView->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  PageView->setBackgroundRole(QPalette::Dark);
  PageImage = new QLabel(PageView);
  PageView->setWidget(PageImage);
  PageView->hide();
  root->addWidget(PageView, 1);

  auto* bar = new QHBoxLayout;
  ButtonFirst = new QPushButton(QStringLiteral("첫페이지"), this);
  ButtonLast = new QPushButton(QStringLiteral("마지막페이지"), this);
  PageBar = new QScrollBar(Qt::Horizontal, this);
  PageBar->setMinimumWidth(200);
  PageBar->setPageStep(1);
  LabelPage = new QLabel(this);
  LabelPage->setMinimumWidth(120);
  ButtonSmaller = new QPushButton(QStringLiteral("더작게"), this);
  ButtonSmall = new QPushButton(QStringLiteral("작 게"), this);
  ButtonNormal = new QPushButton(QStringLiteral("보 통"), this);
  ButtonLarge = new QPushButton(QStringLiteral("크게"), this);
  ButtonDone = new QPushButton(QStringLiteral("작업완료[Esc]"), this);
  bar->addWidget(ButtonFirst);
  bar->addWidget(ButtonLast);
  bar->addWidget(PageBar, 1);
  bar->addWidget(LabelPage);
  for (QPushButton* b : {ButtonSmaller, ButtonSmall, ButtonNormal, ButtonLarge, ButtonDone}) bar->addWidget(b);
  for (QPushButton* b : {ButtonFirst, ButtonLast, ButtonSmaller, ButtonSmall, ButtonNormal, ButtonLarge, ButtonDone})
    b->setAutoDefault(false);
  root->addLayout(bar);

  // m_page is still 0 here, so this sets only the memo font and a zoom of 1.0 and draws nothing.
  setFontSize(9);
  connect(ButtonFirst, &QPushButton::clicked, this, [this] { PageBar->setValue(1); });
  connect(ButtonLast, &QPushButton::clicked, this, [this] { PageBar->setValue(PageCount); });
  connect(PageBar, &QScrollBar::valueChanged, this, [this](int v) { ShowPage(v); });
  connect(ButtonSmaller, &QPushButton::clicked, this, [this] { setFontSize(4); });
  connect(ButtonSmall, &QPushButton::clicked, this, [this] { setFontSize(6); });
  connect(ButtonNormal, &QPushButton::clicked, this, [this] { setFontSize(9); });
  connect(ButtonLarge, &QPushButton::clicked, this, [this] { setFontSize(12); });
  connect(ButtonDone, &QPushButton::clicked, this, &QDialog::accept);
}

TFormPrtBoard::~TFormPrtBoard() = default;

void TFormPrtBoard::setFontSize(int points) {
  QFont f(xFontFamily(QStringLiteral("굴림체")));
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  f.setPointSize(points);
  Memo->setFont(f);
  // The sheet follows the same buttons: normal size is 96 dots per inch.
  m_zoom = points / 9.0;
  // The sheet is a picture of fixed size, so a new zoom means rendering it again: 12 points give
  // 128 dots per inch, 6 points give 64.
  if (m_page > 0 && ShowsSheet()) showSheet();
}

bool TFormPrtBoard::ShowsSheet() const { return m_page > 0 && Preview.DrawnAsSheet(m_page); }

void TFormPrtBoard::showSheet() {
  m_sheet = Preview.Render(m_page, 96.0 * m_zoom);
  PageImage->setPixmap(QPixmap::fromImage(m_sheet));
  PageImage->resize(m_sheet.size());
}

void TFormPrtBoard::showEvent(QShowEvent* e) {
  if (!m_opened) {
    m_opened = true;
    xApplyFormColor(this);
    setAutoFillBackground(true);
    m_file.setFileName(SpoolFile);
    m_file.open(QIODevice::ReadOnly);
    if (PageCount < 1) PageCount = 1;
    // Raising the range from Qt's initial value of 0 would emit valueChanged and load a page too
    // early. With the signals held back, page 1 is loaded once, by the call below.
    PageBar->blockSignals(true);
    PageBar->setRange(1, PageCount);
    PageBar->setValue(1);
    PageBar->blockSignals(false);
    ShowPage(1);
    setWindowState(windowState() | Qt::WindowMaximized);
  }
  QDialog::showEvent(e);
}

void TFormPrtBoard::ShowPage(int n) {
  m_page = n;
  LabelPage->setText(QStringLiteral("Page: ") + QString::number(n) + QStringLiteral(" / ") +
                     QString::number(PageCount));
  QStringList lines;
  // Covers a call made before the first show, or after done has closed the spool.
  if (!m_file.isOpen() && !SpoolFile.isEmpty()) {
    m_file.setFileName(SpoolFile);
    m_file.open(QIODevice::ReadOnly);
  }
  if (m_file.isOpen()) {
    // The spool has no page index, so each call counts the page marks from the start.
    m_file.seek(0);
    int count = 0;
    for (;;) {
      const QByteArray rec = m_file.read(kSpoolRecordBytes);
      if (rec.size() < kSpoolRecordBytes) break;
      const QByteArray text = TxSpoolRecord::fromBytes(rec).slot[0];
      const QByteArray mark = text.trimmed();
      if (mark == ".TopPage" || mark == ".NewPage" || mark == ".EndPage") {
        // Page n is what lies between mark n and the next one. For .TopPage, A, .NewPage, B and n
        // = 2, A is passed over at count 1 and B is taken at count 2. Lines before the first mark
        // belong to no page.
        if (++count > n) break;
        continue;
      }
      if (count == n) lines.append(xFromCP949(text));
    }
  }
  Memo->setPlainText(lines.join(QLatin1Char('\n')));
  const bool sheet = ShowsSheet();
  if (sheet) {
    showSheet();
  } else {
    // Drops the old picture, so that SheetImage is empty while the memo shows the page.
    m_sheet = QImage();
    PageImage->clear();
  }
  Memo->setVisible(!sheet);
  PageView->setVisible(sheet);
}

QString TFormPrtBoard::PageText() const { return Memo->toPlainText(); }

void TFormPrtBoard::done(int r) {
  m_file.close();
  QDialog::done(r);
}

#include "moc_uPrtBoard.cpp"
