#include "WaybillEditor.h"

#include <QDateTime>
#include <optional>

#include "RegionCodes.h"
#include "SongRow.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xUniqueKeys.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"

QString WaybillEditor::NewInUseQuestion() {
  return QStringLiteral(
      "입력하신 송장번호가 이미 존재합니다.\r중복되어서는 안됩니다.!\r\r새로운 송장번호를 자동으로 부여한 "
      "후\r저장하겠습니까 ?");
}

QString WaybillEditor::ChangedInUseQuestion() {
  return QStringLiteral(
      "변경하신 송장번호가 이미 다른 자료에서 사용중입니다.\r송장번호는 중복되어서는 안됩니다.!\r\r새로운 송장번호를 "
      "자동으로 부여한 후\r저장하겠습니까 ?");
}

QString WaybillEditor::OrderCancelledMessage() {
  return QStringLiteral("다른 컴퓨터에서 취소된 주문입니다.\r\r송장을 저장하지 않았습니다.");
}

QString WaybillEditor::CallerChangedMessage() {
  return QStringLiteral(
      "다른 컴퓨터에서 삭제되었거나 송장번호(고객)가 바뀐 주문입니다.\r\r저장하지 않았습니다. 창을 닫고 다시 "
      "작업바랍니다.");
}

int xPayModeButton(const QString& mode) {
  if (mode == QStringLiteral("현불")) return 0;
  if (mode == QStringLiteral("착불")) return 1;
  if (mode == QStringLiteral("신용")) return 2;
  return 3;
}

QString xPayModeText(int button) {
  switch (button) {
    case 0:
      return QStringLiteral("현불");
    case 1:
      return QStringLiteral("착불");
    case 2:
      return QStringLiteral("신용");
    default:
      return QStringLiteral("특급");
  }
}

void WaybillEditor::LoadSettings() { Settings = WaybillSettings::Read(WaybillSettings::Reader::Entry); }

QString WaybillEditor::GroupCaption() const {
  return QStringLiteral(" ") + xTrim(Settings.value("SGS_SONGNAME")) + QStringLiteral(" ");
}

QString WaybillEditor::NewWaybillNo() { return xNow().toString(QStringLiteral("yyMMdd-HH-mm-ss")); }

QString WaybillEditor::NextWaybillNo(const QString& number) {
  QDateTime stamp = QDateTime::fromString(QStringLiteral("20") + number, QStringLiteral("yyyyMMdd-HH-mm-ss"));
  if (!stamp.isValid()) stamp = xNow();
  return stamp.addSecs(1).toString(QStringLiteral("yyMMdd-HH-mm-ss"));
}

void WaybillEditor::LoadRecord(bool fresh) {
  Record = RecordProc && SourceTable ? RecordProc(*SourceTable) : aSongRecord{};
  CallerNo = Record.Text[2];
  m_sourceCustomer = Record.Text[1];
  m_sourceNo = Record.Text[2];
  Record.Text[4] = Settings.value("SGS_SONGWONS");
  Record.Text[6] = Settings.value("SGS_SONGMODE");
  if (xNo(Settings.value("SGS_SONGBIGO"))) {
    Record.Text[33] = Settings.value("SGS_SONGBIG1");
    Record.Text[34] = Settings.value("SGS_SONGBIG2");
  }
  Stored.forget();
  const bool stored = SongTable && SongTable->active() && xSeekWaybill(*SongTable, CallerNo);
  if (stored)
    Stored.load(*SongTable, QStringLiteral("운송장 ") + xTrim(CallerNo),
                {{QStringLiteral("KVSONG11"), QStringLiteral("송장번호")},
                 {QStringLiteral("KVSONG12"), QStringLiteral("택배요금")},
                 {QStringLiteral("KVSONG13"), QStringLiteral("결제")},
                 {QStringLiteral("KVSONG41"), QStringLiteral("배송일자")},
                 {QStringLiteral("KVSONG02"), QStringLiteral("주문자/성명")},
                 {QStringLiteral("KVSONG03"), QStringLiteral("주문자 전화")},
                 {QStringLiteral("KVSONG36"), QStringLiteral("수취인/성명")},
                 {QStringLiteral("KVSONG37"), QStringLiteral("정보")},
                 {QStringLiteral("KVSONG38"), QStringLiteral("분류")},
                 {QStringLiteral("KVSONG34"), QStringLiteral("연락처1")},
                 {QStringLiteral("KVSONG35"), QStringLiteral("연락처2")},
                 {QStringLiteral("KVSONG31"), QStringLiteral("우편번호/주소")},
                 {QStringLiteral("KVSONG32"), QStringLiteral("우편번호/주소")},
                 {QStringLiteral("KVSONG33"), QStringLiteral("우편번호/주소")},
                 {QStringLiteral("KVSONG42"), QStringLiteral("상품정보")},
                 {QStringLiteral("KVSONG44"), QStringLiteral("수량")},
                 {QStringLiteral("KVSONG48"), QStringLiteral("배송메시지1")},
                 {QStringLiteral("KVSONG49"), QStringLiteral("배송메시지2")},
                 {QStringLiteral("KVSONG43"), QStringLiteral("규격")}});
  if (!fresh && stored && !xTrim(SongTable->fieldText(QStringLiteral("KVSONG32"))).isEmpty()) {
    const aSongRecord stored = xSongRecordOfRow(*SongTable);
    for (int m = 4; m <= 35; ++m)
      if (m != 5 && m != 32) Record.Text[m] = stored.Text[m];
    Record.Quantity = stored.Quantity;
  }
  if (xIsBlank(Record.Text[2])) Record.Text[2] = NewWaybillNo();
  if (xIsBlank(Record.Text[18])) LookupDestination();
}

void WaybillEditor::LookupDestination() {
  const TDestination d =
      ::LookupDestination(Settings.value("SGS_SONGFORM"), Record.Text[15], Record.Text[16], xServerPath());
  for (int i = 0; i < 5; ++i) Record.Text[18 + i] = d[static_cast<size_t>(i)];
}

WaybillEditor::SaveResult WaybillEditor::SaveWaybill(bool newNumberAgreed) {
  m_message.clear();
  if (!SongTable || !SongTable->active()) return SaveResult::Refused;
  // A blank number gets an automatic one, as the load does.
  if (xIsBlank(Record.Text[2])) Record.Text[2] = NewWaybillNo();
  const bool isNew = xIsBlank(CallerNo);
  QString number = xTrim(Record.Text[2]);
  for (int m = 1; m <= 35; ++m)
    if (!xCanEncodeCP949(Record.Text[m])) {
      m_message =
          QStringLiteral("한글 코드(CP949)로 저장할 수 없는 글자가 있습니다: ") + xCP949Unencodable(Record.Text[m]);
      return SaveResult::Refused;
    }
  std::optional<xRecordLock> source;  // the caller's record, up to the write-back
  xbase::Table& t = SongTable->table();
  xAppendLock lock(t);
  // The check, the append or rename and the commit all run under the
  // append lock; the question is the window's, asked with it released, and
  // a yes saves again from the check on. The automatic number a yes gives
  // is never asked about: when it is taken too, the next second's number is
  // tried until one is free.
  bool automatic = false;
  for (;;) {
    const bool check = isNew || number != xTrim(CallerNo);
    if (!check || !xSeekWaybill(*SongTable, number)) break;
    if (automatic) {
      number = NextWaybillNo(number);
      continue;
    }
    if (!newNumberAgreed) {
      lock.release();
      Record.Text[2] = number;
      m_message = isNew ? NewInUseQuestion() : ChangedInUseQuestion();
      return SaveResult::AskNewNumber;
    }
    number = NewWaybillNo();
    automatic = true;
  }
  Record.Text[2] = number;
  // The caller's record as it is now: one that another PC deleted or gave
  // another waybill or customer since it was loaded stays as it is.
  if (SourceTable && SourceTable->active() && RecordProc) {
    xbase::Table& s = SourceTable->table();
    if (s.eof()) return SaveResult::Refused;
    source.emplace(s, s.recNo());
    const aSongRecord now = RecordProc(*SourceTable);
    if (s.deleted() || now.Text[1] != m_sourceCustomer || now.Text[2] != m_sourceNo) {
      m_message = CallerChangedMessage();
      return SaveResult::Refused;
    }
    // An order another PC cancelled meanwhile gets no waybill: its cancel
    // mark as the record holds it now, read under the record's lock.
    if (s.fieldIndex("DQDK3") >= 0 && !xIsBlank(SourceTable->fieldText(QStringLiteral("DQDK3")))) {
      m_message = OrderCancelledMessage();
      return SaveResult::Refused;
    }
  }
  // The stored waybill as it was loaded, live: written under the check's
  // lock (the write bracket lets it go).
  xLoadedRelease release(&Stored);
  if (!isNew && Stored.loaded() && Stored.check(*SongTable) != xLoadedRecord::State::Same) {
    m_message = Stored.message();
    return SaveResult::Elsewhere;
  }
  const bool found = !isNew && (Stored.loaded() || xSeekWaybill(*SongTable, CallerNo));
  bool written = false;
  xLockedWrite(t, found ? xWriteTo::Current : xWriteTo::NewRecord,
               [&] { written = xWriteSongRow(*SongTable, Record); });
  if (!written) return SaveResult::Refused;
  lock.release();
  // The row is committed; only now does the order point at it.
  if (WriteBackProc && SourceTable && WriteBackProc(*SourceTable, number, Record.Text[7])) m_sourceNo = number;
  CallerNo = number;
  Stored.noteWritten(*SongTable);
  return SaveResult::Saved;
}
