/*
 * Records incoming calls and text messages as rows of the log and reports them to the window
 * through a sink. A call whose key is already in the log just has its CIDBUFF updated; otherwise
 * it passes the number filters, may be looked up, and is appended. Messages skip the key search
 * and the filters. Both kinds meet in appendRow, which writes the row, then tells the sink about
 * it and raises the notice.
 */
#include "CallRecorder.h"

#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"

namespace {

// Clears the busy mark however the recording ends.
struct BusyScope {
  // A reference to the recorder's own flag, so the early returns and exceptions of a recording
  // reset it too.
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
    // "a\nb\r\nc" becomes "a\r\nb\r\nc": the second break already has its carriage return. Testing
    // i == 0 first avoids looking before the start of the text.
    if (c == QLatin1Char('\n') && (i == 0 || text.at(i - 1) != QLatin1Char('\r'))) out += QLatin1Char('\r');
    out += c;
  }
  return out;
}

// The settings are held by pointer so that setSettings can exchange them; they, the log and the
// key maker must outlive the recorder. The sink may be null.
CallRecorder::CallRecorder(xDataSet& log, const CallerSettings& settings, LookupFn lookup, CallSink* sink,
                           CallerKeyMaker& keys)
    : m_log(log), m_settings(&settings), m_lookup(std::move(lookup)), m_sink(sink), m_keys(keys) {}

uint32_t CallRecorder::appendRow(CallRow row, bool freshKey) {
  xbase::Table& t = m_log.table();
  // A null key maker means the row's own key is used. The result goes back into `row`, so the sink
  // receives the key the row was stored under.
  row.key = xAppendCallRow(m_log, freshKey ? &m_keys : nullptr, row.key, [&](const QString& key) {
    m_log.setFieldText(QStringLiteral("CIDDATE"), row.date, kCallLogWrite);
    m_log.setFieldText(QStringLiteral("CIDTIME"), row.time, kCallLogWrite);
    m_log.setFieldText(QStringLiteral("CIDTELE"), row.shown, kCallLogWrite);
    m_log.setFieldText(QStringLiteral("CIDSERI"), row.custNo, kCallLogWrite);
    m_log.setFieldText(QStringLiteral("CIDNAME"), row.name, kCallLogWrite);
    m_log.setFieldText(QStringLiteral("CIDADDR"), row.addr, kCallLogWrite);
    m_log.setFieldText(QStringLiteral("CIDMODE"), row.kind, kCallLogWrite);
    m_log.setFieldText(QStringLiteral("CIDLINE"), row.line, kCallLogWrite);
    m_log.setFieldText(QStringLiteral("CIDDATA"), row.number, kCallLogWrite);
    m_log.setFieldText(QStringLiteral("CIDMEMO"), row.info, kCallLogWrite);
    m_log.setFieldText(QStringLiteral("CIDBUFF"), row.buff, kCallLogWrite);
    m_log.setFieldText(QStringLiteral("CIDSTAT"), row.stat, kCallLogWrite);
    m_log.setFieldText(QStringLiteral("CIDSNUM"), key, kCallLogWrite);
  });
  // Number and count are taken before the sink is called, since a sink may use the same log and
  // move its cursor.
  const uint32_t recno = t.recNo();
  m_knownCount = t.recCount();
  if (m_sink) {
    // The row is announced before its notice, so a window can have it in the grid when the notice
    // arrives.
    m_sink->rowAppended(recno, row);
    m_sink->notice(xBuildCallNotice(QStringLiteral("C"), row, *m_settings));
  }
  return recno;
}

namespace {

CallRow rowFrom(const TCallerData& d, const QString& dateTime) {
  CallRow row;
  row.dateTime = dateTime;
  // Relies on the fixed form "2024.03.07 14:25": characters 0 to 9 are the date, 11 to 15 the
  // time.
  row.date = dateTime.left(10);
  row.time = dateTime.mid(11, 5);
  // An unregistered caller keeps an empty number instead of one made of padding.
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
  BusyScope busy(m_busy);
  const QString n = number.trimmed();
  // A known key is handled before the filters, so a repeated report updates its row even where the
  // settings would drop the number.
  if (!key.isEmpty()) {
    const int before = m_log.order();
    m_log.setOrderByName(QStringLiteral("CIDSNUM"));
    // A seek matches a key's beginning: only the whole key is this call.
    const bool known = m_log.seek(key) && m_log.fieldText(QStringLiteral("CIDSNUM")) == key;
    // Must be read while the cursor still stands on the row found; the earlier index order is put
    // back right after, whether or not the key was found.
    const uint32_t recno = m_log.table().recNo();
    m_log.setOrder(before);
    if (known) {
      xbase::Table& t = m_log.table();
      t.goTo(recno);
      xLockedWrite(t, [&] { m_log.setFieldText(QStringLiteral("CIDBUFF"), buff, kCallLogWrite); });
      if (m_sink) m_sink->rowUpdated(recno, buff);
      return Result::Updated;
    }
  }

  TCallerData data;
  const QString lineName = xCallLineName(*m_settings, port, line, lineLabel);
  if (!n.isEmpty() && n != QLatin1String("?")) {
    // Longer than 7 characters is looked up. With NOLEN on, "12" is dropped, while "114" is long
    // enough to stay and is marked "스팸" if SPMON is on.
    if (n.size() > 7) {
      if (m_lookup) m_lookup(n, m_settings->text(QStringLiteral("ADDNO")), data);
    } else if (n.size() < 3 && m_settings->flag(QStringLiteral("NOLEN"))) {
      return Result::Dropped;
    } else if (m_settings->flag(QStringLiteral("SPMON"))) {
      data.Info = QStringLiteral("스팸");
    }
  } else if (m_settings->flag(QStringLiteral("NOBAL"))) {
    return Result::Dropped;
  }

  CallRow row = rowFrom(data, dateTime);
  row.shown = n.isEmpty() ? QStringLiteral("발신자표시제한") : xFormatTelNo(n);
  row.line = lineName;
  row.number = n;
  row.buff = buff;
  row.stat = QStringLiteral("T");
  row.key = key;
  // A call that came without a key gets a new one here.
  appendRow(row, key.isEmpty());
  return Result::Appended;
}

CallRecorder::Result CallRecorder::RecordIncomingSms(const QString& lineLabel, const QString& dateTime,
                                                     const QString& number, const QString& message,
                                                     const QString& key) {
  BusyScope busy(m_busy);
  TCallerData data;
  // Address mode "N" is fixed here, whereas calls use the ADDNO setting.
  if (m_lookup) m_lookup(number, QStringLiteral("N"), data);
  // The name line is written even when no customer was found, which lets a later re-match put the
  // name in. It replaces the look-up's information in the row.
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
