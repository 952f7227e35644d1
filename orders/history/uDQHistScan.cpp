#include "history/uDQHistScan.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "platform/xbase/Filter.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/xTableModel.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "history/uDQHistComp.h"
#include "history/uDQPrt33.h"
#include "delivery/uDayRows.h"
#include "widgets/uFontChange.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "history/xDQScope.h"
#include "grids/xGridSupport.h"
#include "widgets/xOrderDialog.h"
#include "orders/xKeyRange.h"

namespace {
const QString kDqHistScanKey = QStringLiteral("DQHistScanX3");
const QString kAmountMask = QStringLiteral("99,999,999");
}  // namespace

// ---- HistoryScan ----------------------------------------------------------------------------

HistoryScan::HistoryScan() = default;
HistoryScan::~HistoryScan() { close(); }

bool HistoryScan::open() {
  close();
  try {
    OpenDQHTable(xServerPath(), m_history, true);
    m_history.setOrderByName(QStringLiteral("DQH02"));
    OpenDQMTable(xServerPath(), m_guests, false);
    m_guests.setOrderByName(QStringLiteral("KVM05"));
  } catch (const std::exception& e) {
    close();
    xEngineErrorMessage(e);
    return false;
  }
  return true;
}

void HistoryScan::close() {
  m_history.close();
  m_guests.close();
}

const THistShown& HistoryScan::ShowCustomer(const QString& customerNo) {
  if (!isOpen()) return m_shown;
  const QString no = xPadLeft(customerNo.trimmed(), 10);
  m_shown.CustomerNo = no;
  xbase::Table& g = m_guests.table();
  if (m_guests.seek(no) && !g.deleted()) {
    m_shown.Found = true;
    m_shown.Name = m_guests.fieldText(QStringLiteral("KVM01")).trimmed();
    m_shown.Accumulated = std::llround(g.number("DQM03"));
    m_loaded.load(m_guests, QStringLiteral("고객 ") + m_shown.Name,
                  {{QStringLiteral("DQM03"), QStringLiteral("누적금액")}}, xLoadedRecord::Compare::Titled);
    // The master's position in number order.
    const uint32_t at = g.recNo();
    int row = 0, count = 0;
    for (g.goTop(); !g.eof(); g.skip()) {
      ++count;
      if (g.recNo() == at) row = count;
    }
    g.goTo(at);
    m_shown.Position = QString::number(row) + QStringLiteral(" / ") + QString::number(g.recCount());
  } else {
    m_shown.Found = false;
    m_loaded.forget();
    xDbfErrorMessage(false);
  }
  m_history.setOrderByName(QStringLiteral("DQH02"));
  xSetKeyRange(m_history, QStringLiteral("DQH02"), no);
  xbase::Table& h = m_history.table();
  m_shown.Count = 0;
  m_shown.Computed = 0;
  for (h.goTop(); !h.eof(); h.skip()) {
    ++m_shown.Count;
    m_shown.Computed += std::llround(h.number("DQH10"));
  }
  h.goTop();
  return m_shown;
}

void HistoryScan::Navigate(xNavStep step) {
  if (!isOpen()) return;
  xbase::Table& g = m_guests.table();
  if (!m_shown.CustomerNo.isEmpty() && m_guests.seek(m_shown.CustomerNo) && g.deleted()) g.goTop();
  xNavigate(g, step);
  if (g.eof()) return;
  ShowCustomer(m_guests.fieldText(QStringLiteral("KVM05")));
}

QString xHistoryRowChangedMessage() {
  return QStringLiteral(
      "다른 컴퓨터에서 삭제되었거나 바뀐 거래내역입니다.\r\r삭제하지 않았습니다. 확인 후 다시 작업바랍니다.");
}

bool HistoryScan::DeleteCurrent() {
  if (!isOpen() || m_history.table().eof()) return false;
  xbase::Table& h = m_history.table();
  const qint64 amount = std::llround(h.number("DQH10"));
  const uint32_t recno = h.recNo();
  if (!xLockIfUnchanged(m_history, {QStringLiteral("DQH1Q"), QStringLiteral("DQH02"), QStringLiteral("DQH10")})) {
    xMessage(xHistoryRowChangedMessage());
    return false;
  }
  xLockedWrite(m_history, [&] { h.deleteRecord(); });
  m_shown.Computed -= amount;
  --m_shown.Count;
  h.goTo(recno);
  h.skip();
  if (h.eof()) h.goBottom();
  return true;
}

bool HistoryScan::StoreAccumulated(qint64 amount) {
  if (!isOpen() || !m_shown.Found || !m_loaded.loaded()) return false;
  xbase::Table& g = m_guests.table();
  if (!xWriteLoadedRecord(m_loaded, m_guests, false, [&] { g.replace("DQM03", static_cast<double>(amount)); }))
    return false;
  m_loaded.noteWritten(m_guests);
  m_shown.Accumulated = amount;
  return true;
}

// ---- the window -------------------------------------------------------------------------------

TFormDQHistScan::TFormDQHistScan(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("FormDQHistScan"));
  setWindowTitle(QStringLiteral("  거래내역"));
  setFont(xFormFont(12));
  const xListGrid list = xMakeListGrid(this, kDqHistScanKey);
  Grid = list.grid;
  Model = list.model;
  list.colors->setColumnColor(0, QColor(Qt::yellow));
  // The grid's own pop-up is replaced by the screen's four items.
  Grid->setContextMenuPolicy(Qt::NoContextMenu);
  PopupMenu = new QMenu(this);
  PopupDelete = PopupMenu->addAction(QStringLiteral("&1. 자료삭제 - 현재 위치의 거래내역을 삭제합니다"));
  PopupRange = PopupMenu->addAction(QStringLiteral("&2. 일괄삭제 - 거래기간을 지정하여 일괄삭제합니다"));
  QAction* font =
      PopupMenu->addAction(QStringLiteral("&3. 폰트지정 - 화면에 보이는  목록의 글씨체와 크기를 변경합니다"));
  QAction* reset = PopupMenu->addAction(
      QStringLiteral("&4. 셀순서 초기화 - 이 버튼을 누르고 다시 실행하면 설정한 셀순서가 무시됩니다"));
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  disconnect(Grid, &QWidget::customContextMenuRequested, nullptr, nullptr);
  connect(Grid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu->popup(Grid->viewport()->mapToGlobal(p)); });
  connect(PopupDelete, &QAction::triggered, this, [this] { DeleteRow(); });
  connect(PopupRange, &QAction::triggered, this, [this] { DeleteRange(); });
  connect(font, &QAction::triggered, this, [this] { xChangeGridFont(Grid); });
  connect(reset, &QAction::triggered, this, [] { xResetGridLayout(kDqHistScanKey); });

  auto field = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
  };
  EditNo = field("EditNo");
  EditName = field("EditName");
  EditComputed = field("EditComputed");
  EditComputed->setAlignment(Qt::AlignRight);
  EditAccumulated = new TxEdit(this);
  EditAccumulated->setObjectName(QStringLiteral("EditAccumulated"));
  EditAccumulated->setTextFormat(kAmountMask);
  LabelCount = new QLabel(this);
  LabelPosition = new QLabel(this);
  auto button = [this](const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  ButtonPrint = button("보고서[F9]");
  ButtonFirst = button("처음");
  ButtonPrior = button("이전고객");
  ButtonNext = button("다음고객");
  ButtonLast = button("마지막");
  ButtonCorrect = button("누계실사");
  ButtonCorrect->setToolTip(QStringLiteral("누적금액, 포인트, 이용횟수를 변경하여 입력합니다"));
  ButtonAssign = button("할당");
  ButtonSave = button("저장");
  ButtonCancel = button("취소");
  ButtonClose = button("확인[Esc]");

  auto* head = new QGridLayout;
  head->addWidget(new QLabel(QStringLiteral("고객번호"), this), 0, 0);
  head->addWidget(EditNo, 0, 1);
  head->addWidget(new QLabel(QStringLiteral("고객성명"), this), 0, 2);
  head->addWidget(EditName, 0, 3);
  head->addWidget(LabelPosition, 0, 4);
  head->addWidget(new QLabel(QStringLiteral("누적금액"), this), 1, 0);
  head->addWidget(EditAccumulated, 1, 1);
  head->addWidget(new QLabel(QStringLiteral("계산금액"), this), 1, 2);
  head->addWidget(EditComputed, 1, 3);
  head->addWidget(LabelCount, 1, 4);
  auto* nav = new QHBoxLayout;
  for (QPushButton* b : {ButtonFirst, ButtonPrior, ButtonNext, ButtonLast}) nav->addWidget(b);
  nav->addStretch();
  for (QPushButton* b : {ButtonCorrect, ButtonAssign, ButtonSave, ButtonCancel}) nav->addWidget(b);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(ButtonPrint);
  bottom->addStretch();
  bottom->addWidget(ButtonClose);
  auto* top = new QVBoxLayout(this);
  top->addLayout(head);
  top->addLayout(nav);
  top->addWidget(Grid);
  top->addLayout(bottom);
  resize(900, 560);

  connect(ButtonFirst, &QPushButton::clicked, this, [this] {
    m_scan.Navigate(xNavStep::First);
    showFields();
  });
  connect(ButtonPrior, &QPushButton::clicked, this, [this] {
    m_scan.Navigate(xNavStep::Prior);
    showFields();
  });
  connect(ButtonNext, &QPushButton::clicked, this, [this] {
    m_scan.Navigate(xNavStep::Next);
    showFields();
  });
  connect(ButtonLast, &QPushButton::clicked, this, [this] {
    m_scan.Navigate(xNavStep::Last);
    showFields();
  });
  connect(ButtonCorrect, &QPushButton::clicked, this, [this] { SetCorrecting(true); });
  connect(ButtonAssign, &QPushButton::clicked, this,
          [this] { EditAccumulated->setText(QString::number(m_scan.shown().Computed)); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] {
    // The customer as shown: one another PC deleted is refused, an amount
    // another PC's order moved meanwhile is asked about; refused, the
    // correction stays on the screen.
    const qint64 amount = xStrToInt(EditAccumulated->text());
    bool reloaded = false;
    const bool stored = xStoreLoadedEntry(
        m_scan.loaded(), m_scan.guests(), false, [&](bool, QString&) { return m_scan.StoreAccumulated(amount); },
        [&] {
          reloaded = true;
          ShowCustomer(m_scan.shown().CustomerNo);
        });
    if (!stored && !reloaded) return;
    SetCorrecting(false);
    showFields();
  });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] {
    SetCorrecting(false);
    showFields();
  });
  connect(ButtonPrint, &QPushButton::clicked, this, [this] { Print(); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] { close(); });
}

TFormDQHistScan::~TFormDQHistScan() { Model->setTable(nullptr); }

void TFormDQHistScan::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (m_opened) return;
  m_opened = true;
  xApplyFormColor(this);
  setAutoFillBackground(true);
  xColorGridHeader(Grid);
  if (m_scan.open()) {
    auto col = [](const char* f, const char* t) {
      xGridColumn c;
      c.field = QLatin1String(f);
      c.title = QString::fromUtf8(t);
      return c;
    };
    Model->setTable(&m_scan.history().table(),
                    {col("DQH01", "판매일자"), col("DQH08", "시간"), col("DQH04", "약명"), col("DQH05", "제품명"),
                     col("DQH06", "수량"), col("DQH07", "단가"), col("DQH09", "구분"), col("DQH10", "판매금액"),
                     col("DQH11", "할인"), col("DQH12", "배달자"), col("DQH13", "배달일자"), col("DQH14", "배달시간"),
                     col("DQH1Q", "접수번호"), col("DQH02", "고객번호")});
    Model->followView(Grid);
  }
  m_correcting = false;
  applyMode();
  xLoadGridLayout(kDqHistScanKey, Grid);
  xReadPosition(this, kDqHistScanKey, 100, 60);
}

void TFormDQHistScan::closeEvent(QCloseEvent* e) {
  if (m_scan.isOpen()) xSaveGridLayout(kDqHistScanKey, Grid);
  Model->setTable(nullptr);
  m_scan.close();
  xWritePosition(this, kDqHistScanKey, y(), x());
  m_opened = false;
  e->accept();
  emit closed();
}

void TFormDQHistScan::ShowCustomer(const QString& customerNo) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_scan.ShowCustomer(customerNo);
  QApplication::restoreOverrideCursor();
  showFields();
}

void TFormDQHistScan::showFields() {
  const THistShown& s = m_scan.shown();
  if (s.Found) {
    EditNo->setText(s.CustomerNo);
    EditName->setText(s.Name);
    EditAccumulated->setText(QString::number(s.Accumulated));
    LabelPosition->setText(s.Position);
  }
  EditComputed->setText(xFormatIntMask(s.Computed, kAmountMask).trimmed());
  EditComputed->setStyleSheet(s.Matches() ? QStringLiteral("color: black;") : QStringLiteral("color: red;"));
  LabelCount->setText(QString::number(s.Count) + QStringLiteral(" 건"));
  if (m_scan.isOpen()) {
    Model->setTable(&m_scan.history().table(), Model->columns());
    Model->syncCurrent();
  }
}

void TFormDQHistScan::SetCorrecting(bool on) {
  if (on && !xCanRep()) return;
  m_correcting = on;
  applyMode();
  if (on) {
    EditAccumulated->setFocus();
    EditAccumulated->selectAll();
  } else {
    Grid->setFocus();
  }
}

void TFormDQHistScan::applyMode() {
  const bool normal = !m_correcting;
  PopupDelete->setEnabled(normal && xCanDel());
  PopupRange->setEnabled(normal && xCanDel());
  ButtonCorrect->setEnabled(normal && xCanRep());
  for (QPushButton* b : {ButtonFirst, ButtonPrior, ButtonNext, ButtonLast}) b->setEnabled(normal);
  ButtonPrint->setEnabled(normal && xCanPrt());
  for (QPushButton* b : {ButtonAssign, ButtonSave, ButtonCancel}) b->setEnabled(!normal);
  EditAccumulated->setReadOnly(normal);
  EditAccumulated->setFocusPolicy(normal ? Qt::NoFocus : Qt::StrongFocus);
  EditAccumulated->setColor(normal ? xQColor(xFormColor()) : QColor(Qt::white));
}

void TFormDQHistScan::DeleteRow() {
  if (!PopupDelete->isEnabled() || !m_scan.isOpen() || m_scan.history().table().eof()) return;
  if (!xMessageYN(QStringLiteral("확실히 삭제하겠습니까 ?\r\r거래내역을 삭제하더라도 이용횟수와 누적금액의\r"
                                 "내용은 변동이 없습니다.\r")))
    return;
  try {
    m_scan.DeleteCurrent();
  } catch (const std::exception& e) {
    xEngineErrorMessage(e);
  }
  Model->refresh();
  showFields();
}

void TFormDQHistScan::DeleteRange() {
  if (!PopupRange->isEnabled() || !m_scan.isOpen()) return;
  {
    TFormDQHistComp comp(m_scan.history(), m_scan.shown().CustomerNo, m_scan.shown().Name, this);
    comp.exec();
  }
  const QString no =
      m_scan.guests().table().eof() ? m_scan.shown().CustomerNo : m_scan.guests().fieldText(QStringLiteral("KVM05"));
  ShowCustomer(no);
}

void TFormDQHistScan::Print() {
  if (!ButtonPrint->isEnabled() || !m_scan.isOpen()) return;
  const THistShown shown = m_scan.shown();
  QString title = QStringLiteral("거래내역서 ( ") + shown.Name;
  TxDQScope38 scope;
  if (scope.Execute(this)) {
    xbase::Table& h = m_scan.history().table();
    QString date;
    int width = 10;
    if (scope.Kind == 1) {
      date = scope.Day;
      title += QStringLiteral(", 일별: ") + scope.Day;
    } else if (scope.Kind == 2) {
      date = scope.Month;
      width = 7;
      title += QStringLiteral(", 월별: ") + scope.Month;
    } else if (scope.Kind == 3) {
      title += QStringLiteral(", 기간별: ") + scope.Start + QStringLiteral(" ~ ") + scope.End;
    }
    title += QStringLiteral(" )");
    Model->setTable(nullptr);
    const QString start = scope.Start, end = scope.End;
    const int kind = scope.Kind;
    const QByteArray want = xToCP949(date);
    const int field = h.fieldIndex("DQH01");
    // The customer's key range stays; the kind narrows it by sale date.
    xbase::setQuery(h, [=](const xbase::RecordView& r) {
      const std::string_view d = r.raw(static_cast<size_t>(field));
      if (kind == 1 || kind == 2)
        return d.substr(0, static_cast<size_t>(width)) == std::string_view(want.constData(), want.size());
      if (kind == 3) {
        const QString text = QString::fromLatin1(d.data(), static_cast<int>(d.size()));
        return text >= start && text <= end;
      }
      return true;
    });
    TDQPrt33 prt;
    prt.Table = &h;
    prt.RangeFree = true;
    prt.Execute(title);
    xbase::clearQuery(h);
  }
  ShowCustomer(shown.CustomerNo);
}

void TFormDQHistScan::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F9:
      Print();
      return;
    case Qt::Key_PageUp:
      if (ButtonPrior->isEnabled()) ButtonPrior->click();
      return;
    case Qt::Key_PageDown:
      if (ButtonNext->isEnabled()) ButtonNext->click();
      return;
    case Qt::Key_Escape:
      close();
      return;
    default:
      QWidget::keyPressEvent(e);
  }
}

#include "moc_uDQHistScan.cpp"
