/*
 * Sends cash receipts for approval and keeps the merchant number they are sent under, in a dialog
 * with a sending tab, a registration tab and a help tab. The caller sets the targets before the
 * first show, which opens the table and filters it down to them. Sending then works on that same
 * table through a short-lived ECashSender, while m_auth carries the contact with the authorizer.
 * The m_busy flag spans a send or a merchant check and blocks a second one as well as closing.
 * Leaving the dialog ends in done(), which saves the layout and closes the table.
 */
#include "cash/uKVECashQN.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/xbase/Filter.h"
#include "cash/ECashSender.h"
#include "grids/xGridSupport.h"
#include "settings/xSettings.h"
#include "tables/xTableModel.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

namespace {

// Names the saved settings of both the grid layout and the window position.
const QString kKveCashQnSection = QStringLiteral("KVECashQN5");

// The order matters beyond display: paintIndexColumn uses a place in this list as the grid's
// column number, so both must take their columns from here.
QList<xGridColumn> columns() {
  const char* fields[][2] = {
      {"KVEC18", "영수증번호"}, {"KVEC01", "발행일자"}, {"KVEC02", "년월"},     {"KVEC03", "구분"},
      {"KVEC04", "신분확인"},   {"KVEC05", "승인번호"}, {"KVEC06", "공급가액"}, {"KVEC07", "부가세"},
      {"KVEC08", "봉사료"},     {"KVEC09", "합계금액"}, {"KVEC10", "승인상태"}, {"KVEC11", "원거래"},
      {"KVEC12", "원거래일"},   {"KVEC13", "처리결과"}, {"KVEC14", "고객번호"}, {"KVEC15", "고객명"},
      {"KVEC16", "구분"},       {"KVEC17", "품목"},     {"KVEC21", "취소일자"}, {"KVEC22", "취소승인"},
      {"KVEC23", "취소사유"},   {"KVEC24", "발행일시"}, {"KVEC65", "검색"},     {"KVEC99", "선택"}};
  QList<xGridColumn> out;
  for (const auto& f : fields) {
    xGridColumn c;
    c.field = QString::fromLatin1(f[0]);
    c.title = QString::fromUtf8(f[1]);
    out << c;
  }
  return out;
}

}  // namespace

// The library must not be null, as it is dereferenced here, and m_library has to be declared ahead
// of m_auth, because members are initialised in the order of declaration.
TFormKVECashQN::TFormKVECashQN(QWidget* parent, std::unique_ptr<CashReceiptAuthorizer> library)
    : QDialog(parent), m_library(std::move(library)), m_auth(*m_library) {
  setObjectName(QStringLiteral("FormKVECashQN"));
  setWindowTitle(QStringLiteral(" 현금영수증"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  top->addWidget(PageControl1);

  // 1. sending
  auto* send = new QWidget(PageControl1);
  auto* sendLayout = new QVBoxLayout(send);
  auto* head = new QHBoxLayout;
  LabelQuery = new QLabel(QStringLiteral("전송대상은 다음과 같습니다 "), send);
  LabelQuery->setObjectName(QStringLiteral("LabelQuery"));
  LabelCount = new QLabel(send);
  LabelCount->setObjectName(QStringLiteral("LabelCount"));
  head->addWidget(LabelQuery);
  head->addWidget(LabelCount);
  head->addStretch();
  sendLayout->addLayout(head);
  const xListGrid list = xMakeListGrid(this, kKveCashQnSection);
  DBGrid1 = list.grid;
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  m_model = list.model;
  m_colors = list.colors;
  sendLayout->addWidget(DBGrid1, 1);
  auto* sendButtons = new QHBoxLayout;
  // The table isn't open at this point; the buttons are only tied to it, and the first show opens
  // it.
  xAddNavigatorButtons(
      this, sendButtons, m_kvecash, m_model, [] { return true; }, [] {});
  sendButtons->addStretch();
  SpeedButtonSend = new QPushButton(QStringLiteral("QN로 전송[F5]"), send);
  auto* close1 = new QPushButton(QStringLiteral("닫기[Esc]"), send);
  sendButtons->addWidget(SpeedButtonSend);
  sendButtons->addWidget(close1);
  sendLayout->addLayout(sendButtons);
  PageControl1->addTab(send, QStringLiteral(" 1.현금영수증 발행"));

  // 2. merchant registration
  auto* reg = new QWidget(PageControl1);
  auto* regLayout = new QVBoxLayout(reg);
  auto* noRow = new QHBoxLayout;
  noRow->addWidget(new QLabel(QStringLiteral("사업자등록번호"), reg));
  xEditECashNo = new TxEdit(reg);
  xEditECashNo->setObjectName(QStringLiteral("xEditECashNo"));
  xEditECashNo->setTextFormat(QStringLiteral("999-99-99999"));
  xEditECashNo->setImeMode(TxEdit::ImeMode::Alpha);
  noRow->addWidget(xEditECashNo);
  noRow->addStretch();
  regLayout->addLayout(noRow);
  auto* regButtons = new QHBoxLayout;
  SpeedButtonCheck = new QPushButton(QStringLiteral("가맹점등록 확인"), reg);
  SpeedButtonLoginRep = new QPushButton(QStringLiteral("회원정보저장"), reg);
  regButtons->addWidget(SpeedButtonCheck);
  regButtons->addWidget(SpeedButtonLoginRep);
  regButtons->addStretch();
  regLayout->addLayout(regButtons);
  LabelMsg = new QLabel(reg);
  LabelMsg->setObjectName(QStringLiteral("LabelMsg"));
  regLayout->addWidget(LabelMsg);
  regLayout->addStretch();
  auto* close2 = new QPushButton(QStringLiteral("닫기[Esc]"), reg);
  regLayout->addWidget(close2, 0, Qt::AlignRight);
  PageControl1->addTab(reg, QStringLiteral(" 2.현금영수증 로그인 및 가맹점등록 "));

  // 3. how it works
  auto* info = new QWidget(PageControl1);
  auto* infoLayout = new QVBoxLayout(info);
  for (const char* line :
       {"현금영수증은 [현금영수증 관리]에서 거래내역을 입력한 후 [QN 현금영수증]의 'QN로 전송[F5]'으로 발급합니다.",
        "전송하기 전에 '2.현금영수증 로그인 및 가맹점등록'에서 사업자등록번호를 저장하고 가맹점등록을 확인하세요.",
        "개인(소득공제)은 휴대폰번호, 주민등록번호 또는 카드번호로, 사업(지출증빙)은 사업자등록번호로 발급합니다.",
        "발급된 현금영수증은 국세청 홈택스(www.hometax.go.kr)에서 구매자가 직접 조회할 수 있습니다.",
        "승인된 현금영수증을 취소하려면 [현금영수증 관리]에서 승인취소를 선택하세요."}) {
    auto* l = new QLabel(QString::fromUtf8(line), info);
    l->setWordWrap(true);
    infoLayout->addWidget(l);
  }
  infoLayout->addStretch();
  auto* close3 = new QPushButton(QStringLiteral("닫기[Esc]"), info);
  infoLayout->addWidget(close3, 0, Qt::AlignRight);
  PageControl1->addTab(info, QStringLiteral(" 3.이용안내 "));

  // Without this, Enter in a dialog could press a button and start a send by accident. With no
  // focus on a click, the keyboard stays with the grid or the field. The loop has to run before
  // the two TabFocus calls, which it would otherwise undo.
  for (QPushButton* b : {SpeedButtonSend, SpeedButtonCheck, SpeedButtonLoginRep, close1, close2, close3}) {
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }
  // The registration tab has no function keys of its own: Tab reaches its
  // two buttons from the number field, Space presses them.
  SpeedButtonCheck->setFocusPolicy(Qt::TabFocus);
  SpeedButtonLoginRep->setFocusPolicy(Qt::TabFocus);
  // Closing goes through this class's reject(), so these buttons have no effect while a send or
  // check is running.
  for (QPushButton* b : {close1, close2, close3}) connect(b, &QPushButton::clicked, this, &QDialog::reject);
  connect(SpeedButtonSend, &QPushButton::clicked, this, [this] { SendClick(); });
  connect(SpeedButtonCheck, &QPushButton::clicked, this, [this] { CheckECashMerchant(); });
  connect(SpeedButtonLoginRep, &QPushButton::clicked, this, [this] { SaveMerchantNo(); });
  xEditECashNo->setText(m_auth.LoadECashMerchantNo());
  resize(900, 520);
}

// Covers a dialog destroyed without passing through done(). The model lets go of the table first,
// and an error of the close is swallowed because a destructor must not throw.
TFormKVECashQN::~TFormKVECashQN() {
  m_model->setTable(nullptr);
  try {
    m_kvecash.close();
  } catch (const std::exception&) {
  }
}

// Only stores the choice. It is applied when the first show filters the table, so this has to be
// called before that.
void TFormKVECashQN::setTargets(const QString& mark, int markCount, const std::optional<xbase::Condition>& extra,
                                bool extraOn) {
  m_mark = mark;
  m_markCount = markCount;
  m_extra = extra;
  m_extraOn = extraOn;
}

// Reads a dynamic property set from outside. It must read as the text "1": an unset property gives
// an empty text and a bool true gives "true", and both count as off.
bool TFormKVECashQN::infoMode() const { return property("InfoMode").toString() == QLatin1String("1"); }

void TFormKVECashQN::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The set-up runs once per dialog; later shows keep the table, the tab and the position as they
  // are.
  if (e->spontaneous() || m_shown) return;
  m_shown = true;
  xApplyFormColor(this);
  LabelMsg->clear();
  try {
    OpenKVECASH(xServerPath(), m_kvecash, false);
    m_kvecash.setCommitLevel(xbase::CommitLevel::Normal);
    // An error in opening or filtering is reported, yet the dialog still comes up, so the
    // registration tab can be used without the table.
    filterTargets();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  if (infoMode()) {
    PageControl1->setCurrentIndex(1);
    // Information mode is for registration only. SendClick and CheckECashMerchant both take care
    // not to switch this button on again.
    SpeedButtonSend->setEnabled(false);
    xEditECashNo->setFocus();
  } else {
    PageControl1->setCurrentIndex(0);
  }
  // Comes after filterTargets, which gives the grid the columns that the saved layout applies to.
  xLoadGridLayout(kKveCashQnSection, DBGrid1);
  xReadPosition(this, kKveCashQnSection, 190, 280);
}

// The sender is gone when this returns, but its filter stays on the table, and the grid shows the
// rows through it.
void TFormKVECashQN::filterTargets() {
  if (!m_kvecash.active()) return;
  ECashSender sender(m_kvecash, m_auth);
  const int count = sender.FilterECashTargets(m_mark, m_markCount, m_extra, m_extraOn);
  m_model->setTable(&m_kvecash.table(), columns());
  m_model->syncCurrent();
  LabelQuery->setText(QStringLiteral("전송대상은 다음과 같습니다"));
  LabelCount->setText(QString::number(count));
  paintIndexColumn();
}

// Marks the column the table is sorted by. With the order "kvec01" the tag becomes KVEC01 and
// column 1 turns yellow; with no open table the tag is empty and all columns are white.
void TFormKVECashQN::paintIndexColumn() {
  m_colors->clearColors();
  const QList<xGridColumn> cols = columns();
  const QString tag = m_kvecash.active() ? m_kvecash.orderName().toUpper() : QString();
  for (int i = 0; i < cols.size(); ++i)
    m_colors->setColumnColor(i, cols[i].field == tag ? QColor(Qt::yellow) : QColor(Qt::white));
  DBGrid1->viewport()->update();
}

void TFormKVECashQN::SendClick() {
  // Stops a second send should one be asked for while the first is running, and a send without a
  // table.
  if (m_busy || !SpeedButtonSend->isEnabled() || !m_kvecash.active()) return;
  m_busy = true;
  SpeedButtonSend->setEnabled(false);
  xWaitCursor wait;
  // Declared outside the try so that ResultText can still report the rows done before an error.
  ECashSender sender(m_kvecash, m_auth);
  try {
    sender.Send();
  } catch (const std::exception& error) {
    // A lock time-out ends the send; the rows done stay written and counted.
    xEngineErrorMessage(error);
  }
  LabelQuery->setText(sender.ResultText());
  // The send may have changed rows and moved the table, so the grid re-reads both the contents and
  // the current row.
  m_model->refresh();
  m_model->syncCurrent();
  SpeedButtonSend->setEnabled(!infoMode());
  m_busy = false;
}

void TFormKVECashQN::CheckECashMerchant() {
  if (m_busy) return;
  m_busy = true;
  SpeedButtonCheck->setEnabled(false);
  // The earlier state is kept rather than assuming enabled, because in information mode the send
  // button has to stay off after the check.
  const bool sendWas = SpeedButtonSend->isEnabled();
  SpeedButtonSend->setEnabled(false);
  {
    xWaitCursor wait;
    // Checks the number as it stands in the field, which need not have been saved yet.
    LabelMsg->setText(m_auth.CheckECashMerchant(xEditECashNo->text()));
  }
  SpeedButtonSend->setEnabled(sendWas);
  SpeedButtonCheck->setEnabled(true);
  m_busy = false;
}

void TFormKVECashQN::SaveMerchantNo() {
  QString refusal;
  // On success the field is loaded again, so it shows the number as stored. On refusal the typed
  // text stays for correction and the reason is shown.
  if (m_auth.SaveECashMerchantNo(xEditECashNo->text(), refusal))
    xEditECashNo->setText(m_auth.LoadECashMerchantNo());
  else
    xMessage(refusal);
}

void TFormKVECashQN::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) {
    // Goes through the button instead of calling SendClick, because click() does nothing on a
    // disabled button. That keeps F5 without effect during a send and in information mode.
    SpeedButtonSend->click();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TFormKVECashQN::closeEvent(QCloseEvent* e) {
  // Catches the title bar's close button while busy. Otherwise QDialog's own handler calls
  // reject(), so this route ends in done() as well.
  if (m_busy) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void TFormKVECashQN::reject() {
  if (m_busy) return;  // the send finishes first
  QDialog::reject();
}

void TFormKVECashQN::done(int r) {
  // Guards direct calls too, since closing the table here would pull it from under a running send.
  if (m_busy) return;
  if (m_kvecash.active()) {
    // Saved while the model still has its columns; only then is the model detached and the table
    // closed.
    xSaveGridLayout(kKveCashQnSection, DBGrid1);
    m_model->setTable(nullptr);
    m_kvecash.close();
  }
  // Written even when the table never opened. The top goes first, then the left.
  xWritePosition(this, kKveCashQnSection, y(), x());
  QDialog::done(r);
}

#include "moc_uKVECashQN.cpp"
