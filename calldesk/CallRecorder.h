#pragma once
// The call recorder: every incoming call or text message becomes one row of
// the caller-ID log KVCIDT.DBF, with its key, line name, the call filters
// and the caller look-up; what the call-log window must show goes to a sink.
#include <QString>
#include <cstdint>
#include <functional>

#include "CallNotice.h"
#include "CallerKeys.h"
#include "CallerLookup.h"
#include "CallerSettings.h"

#include "tables/uLibKV.h"

// What the call-log window does for a recording.
class CallSink {
 public:
  virtual ~CallSink() = default;
  // A row was appended to the log (record number, values written).
  virtual void rowAppended(uint32_t recno, const CallRow& row) = 0;
  // A known key's row got its CIDBUFF value (the grid updates its line).
  virtual void rowUpdated(uint32_t recno, const QString& buff) = 0;
  // The notice to show and the options to carry out.
  virtual void notice(const CallNotice& notice) = 0;
};

class CallRecorder {
 public:
  // OnLookupCaller: number, address mode ("Y"/"N"), caller data (out).
  using LookupFn = std::function<void(const QString&, const QString&, TCallerData&)>;
  enum class Result { Dropped, Appended, Updated };

  // `log` is KVCIDT.DBF opened by OpenKVCIDT; none of the objects is owned.
  CallRecorder(xDataSet& log, const CallerSettings& settings, LookupFn lookup, CallSink* sink, CallerKeyMaker& keys);

  Result RecordIncomingCall(int port, int line, const QString& lineLabel, const QString& dateTime,
                            const QString& number, const QString& buff, const QString& key);
  Result RecordIncomingSms(const QString& lineLabel, const QString& dateTime, const QString& number,
                           const QString& message, const QString& key);

  bool busy() const { return m_busy; }
  // Record count of the log after the last row this recorder appended.
  uint32_t knownCount() const { return m_knownCount; }
  void setSettings(const CallerSettings& settings) { m_settings = &settings; }

 private:
  // Appends the row, tells the sink and raises the notice of a live call.
  // With `freshKey` the row gets a new key (xAppendCallRow).
  uint32_t appendRow(CallRow row, bool freshKey);

  xDataSet& m_log;
  const CallerSettings* m_settings;
  LookupFn m_lookup;
  CallSink* m_sink;
  CallerKeyMaker& m_keys;
  bool m_busy = false;
  uint32_t m_knownCount = 0;
};

// Every line feed that does not follow a carriage return becomes CR LF.
QString xCrLfLines(const QString& text);
// How the log's fields are written (xDataSet::setFieldText): what a call
// brings from the line or a message (an emoji in a caller's name) is left
// out where CP949 cannot hold it, since no one is there to be asked, and the
// fields the log of an older edition lacks are left alone.
inline constexpr unsigned kCallLogWrite = kFieldSkipMissing | kFieldDropUnencodable;
