#include "CallRecorder.h"

#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"

namespace {

// Clears the busy mark however the recording ends.
struct BusyScope {
  bool& flag;
  explicit BusyScope(bool& f) : flag(f) { flag = true; }
  ~BusyScope() { flag = false; }
};

}  // namespace

QString xCrLfLines(const QString& text) {
  QString out;
  out.reserve(text.size() + 8);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\n') && (i == 0 || text.at(i - 1) != QLatin1Char('\r'))) out += QLatin1Char('\r');
    out += c;
  }
  return out;
}

CallRecorder::CallRecorder(xDataSet& log, const CallerSettings& settings, LookupFn lookup, CallSink* sink,
                           CallerKeyMaker& keys)
    : log_(log), settings_(&settings), lookup_(std::move(lookup)), sink_(sink), keys_(keys) {}

uint32_t CallRecorder::appendRow(CallRow row, bool freshKey) {
  xbase::Table& t = log_.table();
  row.key = xAppendCallRow(log_, freshKey ? &keys_ : nullptr, row.key, [&](const QString& key) {
    log_.setFieldText(QStringLiteral("CIDDATE"), row.date, kCallLogWrite);
    log_.setFieldText(QStringLiteral("CIDTIME"), row.time, kCallLogWrite);
    log_.setFieldText(QStringLiteral("CIDTELE"), row.shown, kCallLogWrite);
    log_.setFieldText(QStringLiteral("CIDSERI"), row.custNo, kCallLogWrite);
    log_.setFieldText(QStringLiteral("CIDNAME"), row.name, kCallLogWrite);
    log_.setFieldText(QStringLiteral("CIDADDR"), row.addr, kCallLogWrite);
    log_.setFieldText(QStringLiteral("CIDMODE"), row.kind, kCallLogWrite);
    log_.setFieldText(QStringLiteral("CIDLINE"), row.line, kCallLogWrite);
    log_.setFieldText(QStringLiteral("CIDDATA"), row.number, kCallLogWrite);
    log_.setFieldText(QStringLiteral("CIDMEMO"), row.info, kCallLogWrite);
    log_.setFieldText(QStringLiteral("CIDBUFF"), row.buff, kCallLogWrite);
    log_.setFieldText(QStringLiteral("CIDSTAT"), row.stat, kCallLogWrite);
    log_.setFieldText(QStringLiteral("CIDSNUM"), key, kCallLogWrite);
  });
  const uint32_t recno = t.recNo();
  knownCount_ = t.recCount();
  if (sink_) {
    sink_->rowAppended(recno, row);
    sink_->notice(xBuildCallNotice(QStringLiteral("C"), row, *settings_));
  }
  return recno;
}

namespace {

CallRow rowFrom(const TCallerData& d, const QString& dateTime) {
  CallRow row;
  row.dateTime = dateTime;
  row.date = dateTime.left(10);
  row.time = dateTime.mid(11, 5);
  row.custNo = d.CustNo.trimmed().isEmpty() ? QString() : xPadLeft(d.CustNo.trimmed(), 10);
  row.name = d.Name;
  row.addr = d.Addr1.trimmed() + QLatin1Char(' ') + d.Addr2.trimmed();
  row.kind = d.Kind;
  row.info = d.Info;
  return row;
}

}  // namespace

CallRecorder::Result CallRecorder::RecordIncomingCall(int port, int line, const QString& lineLabel,
                                                      const QString& dateTime, const QString& number,
                                                      const QString& buff, const QString& key) {
  BusyScope busy(busy_);
  const QString n = number.trimmed();
  if (!key.isEmpty()) {
    const int before = log_.order();
    log_.setOrderByName(QStringLiteral("CIDSNUM"));
    // A seek matches a key's beginning: only the whole key is this call.
    const bool known = log_.seek(key) && log_.fieldText(QStringLiteral("CIDSNUM")) == key;
    const uint32_t recno = log_.table().recNo();
    log_.setOrder(before);
    if (known) {
      xbase::Table& t = log_.table();
      t.goTo(recno);
      xLockedWrite(t, [&] { log_.setFieldText(QStringLiteral("CIDBUFF"), buff, kCallLogWrite); });
      if (sink_) sink_->rowUpdated(recno, buff);
      return Result::Updated;
    }
  }

  TCallerData data;
  const QString lineName = xCallLineName(*settings_, port, line, lineLabel);
  if (!n.isEmpty() && n != QLatin1String("?")) {
    if (n.size() > 7) {
      if (lookup_) lookup_(n, settings_->text(QStringLiteral("ADDNO")), data);
    } else if (n.size() < 3 && settings_->flag(QStringLiteral("NOLEN"))) {
      return Result::Dropped;
    } else if (settings_->flag(QStringLiteral("SPMON"))) {
      data.Info = QStringLiteral("스팸");
    }
  } else if (settings_->flag(QStringLiteral("NOBAL"))) {
    return Result::Dropped;
  }

  CallRow row = rowFrom(data, dateTime);
  row.shown = n.isEmpty() ? QStringLiteral("발신자표시제한") : xFormatTelNo(n);
  row.line = lineName;
  row.number = n;
  row.buff = buff;
  row.stat = QStringLiteral("T");
  row.key = key;
  appendRow(row, key.isEmpty());
  return Result::Appended;
}

CallRecorder::Result CallRecorder::RecordIncomingSms(const QString& lineLabel, const QString& dateTime,
                                                     const QString& number, const QString& message,
                                                     const QString& key) {
  BusyScope busy(busy_);
  TCallerData data;
  if (lookup_) lookup_(number, QStringLiteral("N"), data);
  const QString memo = QStringLiteral(" 고 객 명: ") + data.Name + QStringLiteral("\r\n\r\n") + xCrLfLines(message);
  CallRow row = rowFrom(data, dateTime);
  row.shown = xFormatTelNo(number);
  row.line = lineLabel;
  row.number = number;
  row.info = memo;
  row.buff.clear();
  row.stat = QStringLiteral("S");
  row.key = key;
  appendRow(row, false);
  return Result::Appended;
}
