/*
 * Fills, edits, saves and prints the waybill of one order. LoadRecord fills Editor.Record,
 * ShowRecord puts it into the fields, and ReadRecord brings the typed text back before a save or a
 * destination look-up. The first show opens m_song, gives it to the editor and loads the record,
 * so setRequest has to come earlier. Both saving buttons share save(), and done() closes m_song,
 * so printing must be over before accept(). The registration at the end chooses between this
 * window and the one for selected rows.
 */
#include "uKVSongScopeOne.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <memory>

#include "address/uZipSeek.h"
#include "calendar/uKVCalendar.h"
#include "settings/xSettings.h"
#include "shell/xDBSong.h"
#include "shell/xHandOff.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "uKVSongScopeAll.h"
#include "WaybillUi.h"
#include "uRWPrt04.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "tables/xLoadedRecord.h"
#include "widgets/xSaveAsking.h"
#include "widgets/xHelpButton.h"

namespace {

const QString kPosition = QStringLiteral("DBSongScopeOne");

QLabel* label(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

}  // namespace

TFormKVSongScopeOne::TFormKVSongScopeOne(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVSongScopeOne"));
  setWindowTitle(QStringLiteral(" 택배운송장/현재위치 한건만"));
  setFont(xFormFont(12));

  GroupBasic = new QGroupBox(QStringLiteral(" 기본사항 "), this);
  auto* g1 = new QGridLayout(GroupBasic);
  // Fields and labels start as children of the window; adding them to a group's layout moves them
  // into that group box.
  EditNumber = field("EditNumber", 16);
  // KVSONG12 holds twelve digits; the field shows every one of them.
  EditFee = field("EditFee", 0, "999,999,999,999");
  EditDate = field("EditDate", 10, "9999.99.99");
  EditNumber->setMinimumWidth(150);
  LabelDate = label(QStringLiteral("*배송일자"), this);
  LabelDate->setCursor(Qt::PointingHandCursor);
  ButtonDelivered = new QPushButton(QStringLiteral("배송완료"), this);
  g1->addWidget(label(QStringLiteral("송장번호(필수)"), this), 0, 0);
  g1->addWidget(EditNumber, 0, 1);
  g1->addWidget(label(QStringLiteral("택배요금"), this), 0, 2);
  g1->addWidget(EditFee, 0, 3);
  g1->addWidget(LabelDate, 0, 4);
  g1->addWidget(EditDate, 0, 5);
  g1->addWidget(ButtonDelivered, 0, 6);

  auto* groupPay = new QGroupBox(QStringLiteral(" 요금구분 "), this);
  auto* gp = new QHBoxLayout(groupPay);
  const char* pay[4] = {"현불(선불)", "착불", "신용(월불)", "특급"};
  for (int i = 0; i < 4; ++i) {
    RadioPay[static_cast<size_t>(i)] = new QRadioButton(QString::fromUtf8(pay[i]), groupPay);
    gp->addWidget(RadioPay[static_cast<size_t>(i)]);
  }
  // The four buttons share one parent, so checking one clears the others.
  RadioPay[0]->setChecked(true);

  auto* group1 = new QGroupBox(QStringLiteral(" 배송정보1 "), this);
  auto* g2 = new QGridLayout(group1);
  EditOrderName = field("EditOrderName", 22);
  EditOrderTel = field("EditOrderTel", 20);
  CheckDirect = new QCheckBox(QStringLiteral("수취인 정보를 직접 입력합니다"), this);
  CheckReload = new QCheckBox(QStringLiteral("수취인 정보를 다시 가져옵니다"), this);
  EditName = field("EditName", 22);
  EditInfo = field("EditInfo", 22);
  EditClass = field("EditClass", 10);
  EditTel1 = field("EditTel1", 20);
  EditTel2 = field("EditTel2", 20);
  EditPost = field("EditPost", 7, "999-999");
  EditAddr1 = field("EditAddr1", 40);
  EditAddr2 = field("EditAddr2", 40);
  ButtonDest = new QPushButton(QStringLiteral("도착지 가져오기"), this);
  const int destLimits[5] = {40, 16, 16, 16, 16};
  for (int i = 0; i < 5; ++i) EditDest[static_cast<size_t>(i)] = field(QString("EditDest%1").arg(i + 1), destLimits[i]);
  int r = 0;
  g2->addWidget(label(QStringLiteral("주문자/성명"), this), r, 0);
  g2->addWidget(EditOrderName, r, 1);
  g2->addWidget(label(QStringLiteral("☏"), this), r, 2);
  g2->addWidget(EditOrderTel, r, 3);
  ++r;
  g2->addWidget(CheckDirect, r, 0, 1, 2);
  g2->addWidget(CheckReload, r, 2, 1, 2);
  ++r;
  g2->addWidget(label(QStringLiteral("수취인/성명"), this), r, 0);
  g2->addWidget(EditName, r, 1);
  g2->addWidget(label(QStringLiteral("정보"), this), r, 2);
  g2->addWidget(EditInfo, r, 3);
  ++r;
  g2->addWidget(label(QStringLiteral("분류"), this), r, 0);
  g2->addWidget(EditClass, r, 1);
  ++r;
  g2->addWidget(label(QStringLiteral("연락처1"), this), r, 0);
  g2->addWidget(EditTel1, r, 1);
  g2->addWidget(label(QStringLiteral("연락처2"), this), r, 2);
  g2->addWidget(EditTel2, r, 3);
  ++r;
  g2->addWidget(label(QStringLiteral("우편번호/주소"), this), r, 0);
  g2->addWidget(EditPost, r, 1);
  g2->addWidget(EditAddr1, r, 2, 1, 2);
  ++r;
  g2->addWidget(EditAddr2, r, 2, 1, 2);
  ++r;
  g2->addWidget(ButtonDest, r, 0);
  ++r;
  const char* destLabels[5] = {"도착지명/코드", "도착지약명", "도착지영업소명", "도착지정보", "도착지정보"};
  for (int i = 0; i < 5; ++i) {
    // Two label and field pairs share a row. For i = 3 the label goes to row r + 1, column 2, and
    // its field to column 3.
    g2->addWidget(label(QString::fromUtf8(destLabels[i]), this), r + i / 2, (i % 2) * 2);
    g2->addWidget(EditDest[static_cast<size_t>(i)], r + i / 2, (i % 2) * 2 + 1);
  }

  auto* group2 = new QGroupBox(QStringLiteral(" 배송정보2 "), this);
  auto* g3 = new QGridLayout(group2);
  EditGoods = field("EditGoods", 28);
  EditSpec = field("EditSpec", 28);
  EditQty = field("EditQty", 0, "9,999");
  EditMsg1 = field("EditMsg1", 40);
  EditMsg2 = field("EditMsg2", 40);
  g3->addWidget(label(QStringLiteral("상품정보"), this), 0, 0);
  g3->addWidget(EditGoods, 0, 1);
  g3->addWidget(label(QStringLiteral("규격"), this), 0, 2);
  g3->addWidget(EditSpec, 0, 3);
  g3->addWidget(label(QStringLiteral("수량"), this), 1, 0);
  g3->addWidget(EditQty, 1, 1);
  for (int i = 0; i < 8; ++i) {
    EditGoodsNames[static_cast<size_t>(i)] = field(QString("EditGoodsName%1").arg(i + 1), 28);
    // Same pairing as above: i = 5 gives row 4, columns 2 and 3. The eight names fill rows 2 to 5,
    // which is why the messages start at row 6.
    g3->addWidget(label(QStringLiteral("상품명%1").arg(i + 1), this), 2 + i / 2, (i % 2) * 2);
    g3->addWidget(EditGoodsNames[static_cast<size_t>(i)], 2 + i / 2, (i % 2) * 2 + 1);
  }
  g3->addWidget(label(QStringLiteral("배송메시지1"), this), 6, 0);
  g3->addWidget(EditMsg1, 6, 1, 1, 3);
  g3->addWidget(label(QStringLiteral("배송메시지2"), this), 7, 0);
  g3->addWidget(EditMsg2, 7, 1, 1, 3);

  ButtonSave = new QPushButton(QStringLiteral("자료저장만[F8]"), this);
  ButtonPrint = new QPushButton(QStringLiteral("인쇄+저장[F12]"), this);
  ButtonClose = new QPushButton(QStringLiteral("닫기[Esc]"), this);
  ButtonHelp = new QPushButton(QStringLiteral(" 도  움  말 "), this);
  ButtonSettings = new QPushButton(QStringLiteral("환 경 설 정 "), this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {ButtonHelp, ButtonSettings}) buttons->addWidget(b);
  buttons->addStretch();
  for (QPushButton* b : {ButtonSave, ButtonPrint, ButtonClose}) buttons->addWidget(b);
  for (QPushButton* b :
       {ButtonSave, ButtonPrint, ButtonClose, ButtonHelp, ButtonSettings, ButtonDest, ButtonDelivered}) {
    // Enter is used inside the fields for look-ups, so it must not also press a button; without
    // focus, a click leaves the cursor in its field.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }

  auto* top = new QHBoxLayout;
  top->addWidget(GroupBasic, 3);
  top->addWidget(groupPay, 2);
  auto* middle = new QHBoxLayout;
  middle->addWidget(group1, 1);
  middle->addWidget(group2, 1);
  auto* box = new QVBoxLayout(this);
  box->addLayout(top);
  box->addLayout(middle, 1);
  box->addLayout(buttons);

  connect(ButtonSave, &QPushButton::clicked, this, [this] { SaveOnly(); });
  connect(ButtonPrint, &QPushButton::clicked, this, [this] { SaveAndPrint(); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] { reject(); });
  xHelpButton(ButtonHelp, [] { xOpenWebPage(QStringLiteral("u_cow121"), QStringLiteral("u")); });
  connect(ButtonSettings, &QPushButton::clicked, this, [this] { OpenSettings(); });
  connect(ButtonDest, &QPushButton::clicked, this, [this] { Destination(); });
  // Puts today's date into the field and no more; it is stored with the next save.
  connect(ButtonDelivered, &QPushButton::clicked, this, [this] { EditDate->setText(xDateToStr(xToday())); });
  // clicked comes from the user alone, so a setChecked in code would not reload the record as
  // toggled would.
  connect(CheckDirect, &QCheckBox::clicked, this, [this] { DirectInput(); });
  connect(CheckReload, &QCheckBox::clicked, this, [this] { Reload(); });
  // A QLabel has no clicked signal; eventFilter watches its mouse release instead.
  LabelDate->installEventFilter(this);
  connect(EditDate, &QLineEdit::returnPressed, this, [this] {
    // Enter opens the calendar when no date is entered yet; a date already there is left alone.
    if (EditDate->text() == QString::fromLatin1(xEmptyDate)) chooseDate();
  });
  connect(EditPost, &QLineEdit::returnPressed, this, [this] {
    // An address already typed or loaded is kept: Enter in the postcode field searches only while
    // the first address line is blank.
    if (!xIsBlank(EditAddr1->text())) return;
    TxZipCode z;
    if (z.SeekCode(EditPost->text(), EditAddr2->text(), false)) {
      EditPost->setText(z.PostCode);
      EditAddr1->setText(z.Address);
      EditAddr2->setText(z.Extra);
    }
  });
  connect(EditAddr1, &QLineEdit::returnPressed, this, [this] {
    TxZipCode z;
    // Unlike the postcode field this has no blank check, so a hit replaces the postcode and both
    // address lines. Without a hit they stay as typed.
    if (z.Seek(EditAddr1->text(), EditAddr2->text(), false)) {
      EditPost->setText(z.PostCode);
      EditAddr1->setText(z.Address);
      EditAddr2->setText(z.Extra);
    }
  });
}

TFormKVSongScopeOne::~TFormKVSongScopeOne() { m_song.close(); }

TxEdit* TFormKVSongScopeOne::field(const QString& objectName, int limit, const QString& mask) {
  auto* e = new TxEdit(this);
  e->setObjectName(objectName);
  if (!mask.isEmpty()) {
    e->setTextFormat(mask);
    // Wide enough for the whole mask in the field's own font, so a full
    // value never shows cut.
    QStyleOptionFrame frame;
    frame.initFrom(e);
    frame.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, e);
    // Measures the mask with zeros in place of the nines, "999-999" as "000-000", plus 8 pixels.
    // The replacement works on a copy, since replace() changes the string it is called on.
    const QSize text(e->fontMetrics().horizontalAdvance(QString(mask).replace(QLatin1Char('9'), QLatin1Char('0'))) + 8,
                     e->fontMetrics().height());
    // The style adds its frame and margins to the text size; the text width alone would be too
    // narrow.
    e->setMinimumWidth(e->style()->sizeFromContents(QStyle::CT_LineEdit, &frame, text, e).width());
  }
  // A limit of 0 sets no length, as for the fee and the quantity, which have a mask instead. Where
  // both are given the limit counts the separators: 7 for "999-999".
  if (limit > 0) e->setMaxLength(limit);
  return e;
}

void TFormKVSongScopeOne::setRequest(TSongFillProc recordProc, TSongWriteBack writeBack, xDataSet* sourceTable) {
  // The first showEvent loads the record from these, so setting them later would leave the window
  // with a record loaded without them.
  Editor.RecordProc = std::move(recordProc);
  Editor.WriteBackProc = std::move(writeBack);
  Editor.SourceTable = sourceTable;
}

void TFormKVSongScopeOne::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Loading again on a later show would replace what the user typed with the stored record.
  if (m_shown) return;
  m_shown = true;
  xApplyFormColor(this);
  Editor.LoadSettings();
  GroupBasic->setTitle(Editor.GroupCaption());
  if (!xOpenSongTableOrClose(this, m_song, true)) return;
  // The editor gets its table only once it is open, and LoadRecord follows. When opening fails the
  // method has already returned and no record is loaded.
  Editor.SongTable = &m_song;
  Editor.LoadRecord(false);
  ShowRecord();
  EditNumber->setFocus();
  xReadPosition(this, kPosition, 330, 360);
}

void TFormKVSongScopeOne::done(int r) {
  // Closes the table and stores the position once, even when done() is called again.
  if (!m_closed) {
    m_closed = true;
    m_song.close();
    xWritePosition(this, kPosition, y(), x());
  }
  QDialog::done(r);
}

void TFormKVSongScopeOne::keyPressEvent(QKeyEvent* e) {
  if (!xPressKeyButton(e, {{Qt::Key_F8, ButtonSave}, {Qt::Key_F12, ButtonPrint}, {Qt::Key_Escape, ButtonClose}}))
    QDialog::keyPressEvent(e);
}

void TFormKVSongScopeOne::chooseDate() {
  QString d;
  if (xCalendarSelect(d)) EditDate->setText(d);
}

bool TFormKVSongScopeOne::eventFilter(QObject* watched, QEvent* e) {
  // Release on the date label opens the calendar; returning true ends the event here. Other events
  // take the normal way.
  if (watched == LabelDate && e->type() == QEvent::MouseButtonRelease) {
    chooseDate();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

void TFormKVSongScopeOne::ShowRecord() {
  // The indexes must match those in ReadRecord: a text shown here but not read back there would
  // lose its edits. Text[18] to Text[22] are the destination fields and Text[24] to Text[31] the
  // goods names.
  const aSongRecord& r = Editor.Record;
  const auto t = [](const QString& s) { return xTrim(s); };
  EditNumber->setText(t(r.Text[2]));
  EditFee->setText(r.Text[4]);
  EditDate->setText(t(r.Text[7]));
  // The index goes straight into RadioPay, so xPayModeButton has to answer 0 to 3.
  RadioPay[static_cast<size_t>(xPayModeButton(r.Text[6]))]->setChecked(true);
  EditOrderName->setText(t(r.Text[8]));
  EditOrderTel->setText(t(r.Text[9]));
  EditName->setText(t(r.Text[10]));
  EditInfo->setText(t(r.Text[11]));
  EditClass->setText(t(r.Text[12]));
  EditTel1->setText(t(r.Text[13]));
  EditTel2->setText(t(r.Text[14]));
  EditPost->setText(r.Text[15]);
  EditAddr1->setText(t(r.Text[16]));
  EditAddr2->setText(t(r.Text[17]));
  for (int i = 0; i < 5; ++i) EditDest[static_cast<size_t>(i)]->setText(t(r.Text[18 + i]));
  EditGoods->setText(t(r.Text[23]));
  for (int i = 0; i < 8; ++i) EditGoodsNames[static_cast<size_t>(i)]->setText(t(r.Text[24 + i]));
  EditQty->setText(QString::number(r.Quantity));
  EditMsg1->setText(t(r.Text[33]));
  EditMsg2->setText(t(r.Text[34]));
  EditSpec->setText(t(r.Text[35]));
}

void TFormKVSongScopeOne::ReadRecord() {
  // Overwrites the texts that have a field on screen. The others, such as Text[3] and Text[32],
  // keep what was loaded.
  aSongRecord& r = Editor.Record;
  r.Text[2] = EditNumber->text();
  r.Text[4] = EditFee->text();
  r.Text[7] = EditDate->text();
  // If no button is checked, index 3, the last payment button, is used.
  int pay = 3;
  for (int i = 0; i < 4; ++i)
    if (RadioPay[static_cast<size_t>(i)]->isChecked()) {
      pay = i;
      break;
    }
  r.Text[6] = xPayModeText(pay);
  r.Text[8] = EditOrderName->text();
  r.Text[9] = EditOrderTel->text();
  r.Text[10] = EditName->text();
  r.Text[11] = EditInfo->text();
  r.Text[12] = EditClass->text();
  r.Text[13] = EditTel1->text();
  r.Text[14] = EditTel2->text();
  r.Text[15] = EditPost->text();
  r.Text[16] = EditAddr1->text();
  r.Text[17] = EditAddr2->text();
  for (int i = 0; i < 5; ++i) r.Text[18 + i] = EditDest[static_cast<size_t>(i)]->text();
  r.Text[23] = EditGoods->text();
  for (int i = 0; i < 8; ++i) r.Text[24 + i] = EditGoodsNames[static_cast<size_t>(i)]->text();
  // Quantity is a number in the record, not one of its texts, so it is converted here and turned
  // back into text in ShowRecord.
  r.Quantity = xStrToInt(EditQty->text());
  r.Text[33] = EditMsg1->text();
  r.Text[34] = EditMsg2->text();
  r.Text[35] = EditSpec->text();
}

bool TFormKVSongScopeOne::save() {
  // SaveWaybill works on Editor.Record, so the typed text has to be there first.
  ReadRecord();
  // Starts as refused, so that if the save function below is never called the window does not take
  // the waybill for saved.
  WaybillEditor::SaveResult result = WaybillEditor::SaveResult::Refused;
  // A stored waybill another PC deleted or changed: the loaded record's
  // answer (write over it, load it again, or save the typed waybill as a
  // new row); the window keeps what was typed otherwise.
  const bool answered = xSaveLoadedRecord(
      Editor.Stored,
      [&](bool newNumberAgreed) {
        // Runs again with newNumberAgreed set once the user has agreed to a new number. result
        // keeps the outcome of the latest attempt for the check after the call.
        result = Editor.SaveWaybill(newNumberAgreed);
        // The row was changed or deleted elsewhere: an empty answer carries no message of the
        // editor, as this case has its own question.
        if (result == WaybillEditor::SaveResult::Elsewhere) return xSaveAnswer{};
        return xSaveAnswer{Editor.message(), result == WaybillEditor::SaveResult::AskNewNumber};
      },
      [this] {
        // Loading again gives up the typed text and shows the stored row.
        Editor.LoadRecord(false);
        ShowRecord();
      },
      [] {});  // the row is appended: nothing on screen changes
  // Shows the number as the record holds it after the attempt, whether or not it was saved.
  EditNumber->setText(xTrim(Editor.Record.Text[2]));
  // Both must hold: an answered question alone does not mean that the waybill was stored.
  if (!answered || result != WaybillEditor::SaveResult::Saved) {
    // The window stays open with what was typed; the number is focused.
    EditNumber->selectAll();
    EditNumber->setFocus();
    return false;
  }
  return true;
}

bool TFormKVSongScopeOne::SaveOnly() {
  if (!save()) return false;
  accept();
  return true;
}

bool TFormKVSongScopeOne::SaveAndPrint() {
  QApplication::processEvents();
  // The printer object gets the tables and not Editor.Record, so what was typed must be in m_song
  // before it prints. A failed save prints nothing and keeps the window open.
  if (!save()) return false;
  {
    // prt points to m_song and must be gone before accept() makes done() close that table.
    TRWPrt04 prt;
    prt.RecordProc = Editor.RecordProc;
    prt.SourceTable = Editor.SourceTable;
    prt.SongTable = &m_song;
    prt.RangeAll = false;
    prt.FilterOn = false;
    prt.Print(QStringLiteral("택배운송장"));
  }
  QApplication::processEvents();
  accept();
  return true;
}

void TFormKVSongScopeOne::Destination() {
  // Takes over the address as typed, so that the look-up does not search with the one loaded
  // earlier.
  ReadRecord();
  Editor.LookupDestination();
  // Writes back the five destination fields alone; the rest of the screen already equals the
  // record.
  for (int i = 0; i < 5; ++i) EditDest[static_cast<size_t>(i)]->setText(xTrim(Editor.Record.Text[18 + i]));
}

void TFormKVSongScopeOne::DirectInput() {
  // The record is loaded again on ticking and on unticking, so unticking brings the recipient
  // back. Edits in the other fields are replaced as well.
  Editor.LoadRecord(false);
  ShowRecord();
  if (CheckDirect->isChecked()) {
    // Clears the recipient and the first three destination fields on screen; the last two
    // destination fields keep their loaded text. Editor.Record follows at the next ReadRecord.
    for (TxEdit* e : {EditName, EditInfo, EditClass, EditTel1, EditTel2, EditPost, EditAddr1, EditAddr2, EditDest[0],
                      EditDest[1], EditDest[2]})
      e->clear();
  }
  EditName->selectAll();
  EditName->setFocus();
}

void TFormKVSongScopeOne::Reload() {
  // Passes true where the other loads in this window pass false; the fields are then filled afresh
  // from the record.
  Editor.LoadRecord(true);
  ShowRecord();
  EditName->selectAll();
  EditName->setFocus();
}

void TFormKVSongScopeOne::OpenSettings() {
  // The unique_ptr deletes the screen when the method ends, although this window is its parent.
  std::unique_ptr<QWidget> w(xCreateScreen(QStringLiteral("TFormKVSongSet"), this));
  auto* d = qobject_cast<QDialog*>(w.get());
  if (!d) return;
  if (d->exec() == QDialog::Accepted) {
    // Takes over the settings and the title without ShowRecord, so the typed fields stay as they
    // are.
    Editor.LoadSettings();
    GroupBasic->setTitle(Editor.GroupCaption());
  }
}

void xRegisterWaybillRequests() {
  // The handler runs the window with exec() and returns after it closes, so the forms can live on
  // the stack and use the request's table by pointer.
  xRegisterDBSongExecutor([](TxDBSong& request, QWidget* owner) {
    // Without a table there is no order to work on, and no window opens.
    if (!request.Table) return;
    // Selected leads to the window for many rows, which takes the Delivered and Export procedures.
    // Otherwise the single window opens, which takes StoreWaybill to write back to the caller.
    if (request.Selected) {
      TFormKVSongScopeAll form(owner);
      form.RecordProc = request.FillRecord;
      form.SourceTable = request.Table;
      form.DeliveredProc = request.Delivered;
      form.ExportProc = request.Export;
      form.exec();
      return;
    }
    TFormKVSongScopeOne form(owner);
    form.setRequest(request.FillRecord, request.StoreWaybill, request.Table);
    form.exec();
  });
}

#include "moc_uKVSongScopeOne.cpp"
