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

// Only what CP949 can hold reaches the log: a character from outside it
// (a message's emoji) is left out rather than stored as "?".
QString storable(const QString& text) {
  if (xCanEncodeCP949(text)) return text;
  QString out;
  const QList<uint> cps = text.toUcs4();
  for (uint cp : cps) {
    const QString ch = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
    if (xCanEncodeCP949(ch)) out += ch;
  }
  return out;
}

}  // namespace

void xPutCallField(xDataSet& ds, const char* name, const QString& value) {
  const QString f = QLatin1String(name);
  const xbase::Table& t = ds.table();
  const int idx = t.fieldIndex(name);
  if (idx < 0) return;
  const int width = t.fields()[static_cast<size_t>(idx)].width;
  // A text longer than its field is cut on a character boundary.
  ds.setFieldText(f, xCP949Left(storable(value), width));
}

namespace {
void put(xDataSet& ds, const char* name, const QString& value) { xPutCallField(ds, name, value); }
}  // namespace

QString xCrLfLines(const QString& text) {
  QString out;
  out.reserve(text.size() + 8);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\n') && (i == 0 || text.at(i - 1) != QLatin1Char('\r')))
      out += QLatin1Char('\r');
    out += c;
  }
  return out;
}

CallRecorder::CallRecorder(xDataSet& log, const CallerSettings& settings, LookupFn lookup,
                           CallSink* sink, CallerKeyMaker& keys)
    : log_(log), settings_(&settings), lookup_(std::move(lookup)), sink_(sink), keys_(keys) {}

uint32_t CallRecorder::appendRow(CallRow row, bool freshKey) {
  xbase::Table& t = log_.table();
  row.key = xAppendCallRow(log_, freshKey ? &keys_ : nullptr, row.key, [&](const QString& key) {
    put(log_, "CIDDATE", row.date);
    put(log_, "CIDTIME", row.time);
    put(log_, "CIDTELE", row.shown);
    put(log_, "CIDSERI", row.custNo);
    put(log_, "CIDNAME", row.name);
    put(log_, "CIDADDR", row.addr);
    put(log_, "CIDMODE", row.kind);
    put(log_, "CIDLINE", row.line);
    put(log_, "CIDDATA", row.number);
    put(log_, "CIDMEMO", row.info);
    put(log_, "CIDBUFF", row.buff);
    put(log_, "CIDSTAT", row.stat);
    put(log_, "CIDSNUM", key);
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
                                                      const QString& dateTime,
                                                      const QString& number, const QString& buff,
                                                      const QString& key) {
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
      t.lockRecord(recno);
      xCommitLocked(t, [&] { put(log_, "CIDBUFF", buff); });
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

CallRecorder::Result CallRecorder::RecordIncomingSms(const QString& lineLabel,
                                                     const QString& dateTime,
                                                     const QString& number,
                                                     const QString& message, const QString& key) {
  BusyScope busy(busy_);
  TCallerData data;
  if (lookup_) lookup_(number, QStringLiteral("N"), data);
  const QString memo = QStringLiteral(" 고 객 명: ") + data.Name + QStringLiteral("\r\n\r\n") +
                       xCrLfLines(message);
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
