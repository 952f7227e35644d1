#pragma once
// The waybill of one order as the entry window edits it, without a window:
// the defaults of a new waybill, the stored waybill laid over the order,
// the automatic number, the destination look-up and the save, which
// answers a number in use with its question instead of asking it. The
// window (uKVSongScopeOne.h) reads its fields into Record, calls these and
// shows what they answer.
#include <QString>
#include <functional>

#include "WaybillSettings.h"
#include "orderlib/uLibDQPrt.h"
#include "tables/xLoadedRecord.h"

class xDataSet;

using TSongFillProc = std::function<aSongRecord(xDataSet& table)>;
using TSongWriteBack = std::function<bool(xDataSet& table, const QString& number, const QString& date)>;

class WaybillEditor {
 public:
  // ---- set by the caller
  TSongFillProc RecordProc;
  TSongWriteBack WriteBackProc;
  xDataSet* SourceTable = nullptr;  // the caller's table (not owned)
  xDataSet* SongTable = nullptr;    // KVSONG.DBF, open (not owned)

  // ---- state
  WaybillSettings Settings;
  aSongRecord Record;
  QString CallerNo;  // the number the caller's record carried
  // The stored waybill of CallerNo as the load found it: a save writes
  // into it only while it is live and as loaded.
  xLoadedRecord Stored;

  // KVSONG.INI with the entry form's defaults.
  void LoadSettings();
  // " " + trimmed courier name + " " (" _ " when never set).
  QString GroupCaption() const;
  // The record from the caller, the defaults, and (unless fresh) the
  // stored waybill of the caller's number when its address line 1 is not
  // blank; a blank number gets an automatic one, an empty destination the
  // look-up.
  void LoadRecord(bool fresh);
  // "YYMMDD-HH-MM-SS" of the clock.
  static QString NewWaybillNo();
  // The automatic number one second after `number` (an automatic number;
  // any other text counts from now).
  static QString NextWaybillNo(const QString& number);
  // Fields 18-22 from the postcode and address line 1 by the layout.
  void LookupDestination();

  enum class SaveResult {
    Saved,         // the row written and committed, the number written back
    AskNewNumber,  // the number is in use: nothing written; message() is the question,
                   // and a yes saves again with newNumberAgreed
    Refused,       // nothing written; message() says why when there is something to say
    Elsewhere,     // the stored waybill was deleted or changed by another PC since the load:
                   // nothing written, Stored's message says what
  };
  // Saves Record: the duplicate test, the row written and committed under
  // the table's append lock, then the number written back to the caller.
  // A number in use answers AskNewNumber (Record's number is the one in
  // question); saved again with `newNumberAgreed`, a taken number gives way
  // to the automatic number of the clock, and to the next second's while
  // that is taken too. Refused: text CP949 cannot hold, or another PC
  // deleted the caller's record, gave it another waybill or customer, or
  // cancelled the order since it was loaded. Elsewhere: another PC deleted
  // or changed the stored waybill (Stored) since it was loaded. The
  // caller's record is read
  // again under its record lock, with the table's append lock held, so the
  // state checked is the state written beside. Shows nothing; raises the
  // engine's error (nothing written, the order left alone).
  SaveResult SaveWaybill(bool newNumberAgreed = false);
  // The question of AskNewNumber or why the last save refused.
  const QString& message() const { return m_message; }

  static QString NewInUseQuestion();
  static QString ChangedInUseQuestion();
  static QString CallerChangedMessage();
  static QString OrderCancelledMessage();

 private:
  // The caller's record as loaded (and as the last save left it): its
  // customer and waybill numbers, checked again under its lock on a save.
  QString m_sourceCustomer, m_sourceNo;
  QString m_message;
};

// The pay-mode radio buttons: 0 "현불(선불)", 1 "착불", 2 "신용(월불)", 3
// "특급". Text to button (any other text: 3) and button to text.
int xPayModeButton(const QString& mode);
QString xPayModeText(int button);
