#pragma once
// The change log KVEVENT.DBF: one row per change, deletion, renumbering or
// deletion of all data, written by WriteEvent from every subsystem; the
// viewer TFormKVEvent (" 이벤트관리자") lists the rows and restores deleted
// records through its caller's callback; TFormKVScope92 (" 범위설정") asks
// for a day, a month or a period.
//
//   xDataSet ev;
//   OpenKVEVENT(xServerPath(), ev, true);
//   WriteEvent("DQM", "삭제", customerNo, QString(), ev);
//   ev.close();
#include <QDialog>
#include <QString>
#include <functional>

#include "tables/uLibKV.h"
#include "widgets/xDateRangeBox.h"

class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;
class QTableView;
class TxEdit;
class xTableModel;

// Appends one row: date "YYYY.MM.DD" and time "HH:MM" of the clock (xNow),
// the four texts and the signed-in user's ID (xUserID); each text is cut to
// its field's width without splitting a two-byte character. The caller
// opens and closes the change-log dataset. Raises the engine's error
// (xbase::Error) when the row cannot be written; a text that CP949 cannot
// hold is stored blank rather than as "?".
void WriteEvent(const QString& category, const QString& action, const QString& keyBefore, const QString& valueAfter,
                xDataSet& events);
// The fields of such a row in the current record of `events`, which the
// caller has appended (appendBlank) and commits itself, or takes into an
// action that writes several tables (xJournalAction).
void xFillEvent(const QString& category, const QString& action, const QString& keyBefore, const QString& valueAfter,
                xDataSet& events);

// A delete-all under way leaves a mark in the data root from before its
// first change until its "ALLCLEAR" row is in the change log, so that a
// delete-all killed in between still leaves the row: the next start (or
// the delete-all itself, at its end) finishes it.
QString xAllClearMarkPath(const QString& root);
// Writes the mark, flushed with its folder; false when it cannot be written.
bool xBeginAllClear(const QString& root);
// With the mark there: the change log gets its "ALLCLEAR" row (unless its
// last row already is one), then the mark goes. Raises the engine's error
// when the row cannot be written (the mark then stays).
void xFinishAllClear(const QString& root);

// The kinds of TFormKVScope92.
enum xScopeKind { kScopeNone = 0, kScopeDay = 1, kScopeMonth = 2, kScopePeriod = 3 };

// The xBase condition on KVEVENT01 for a range: a day equals "YYYY.MM.DD";
// a month "YYYY.MM" selects dates greater than month + ".00" and less than
// month + ".32"; a period selects first <= date <= last. Values enter only as
// quoted literals. Empty for kScopeNone.
QString xEventRangeFilter(int kind, const QString& first, const QString& last = QString());

// Range dialog " 범위설정": after exec() the caller reads Kind (0 when closed
// with "취소[Esc]") and Text1 / Text2.
class TFormKVScope92 : public QDialog, public TxDayMonthPeriod {
  Q_OBJECT
 public:
  explicit TFormKVScope92(QWidget* parent = nullptr);

  int Kind = kScopeNone;
  QString Text1;  // day "YYYY.MM.DD", month "YYYY.MM" or first day
  QString Text2;  // last day (kind 3)

  QPushButton* ButtonOK = nullptr;      // "설정[F12]"
  QPushButton* ButtonCancel = nullptr;  // "취소[Esc]"

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void kindChanged();
  void store();
};

// The change-log viewer " 이벤트관리자".
class TFormKVEvent : public QDialog {
  Q_OBJECT
 public:
  // Restores the record of a "삭제" row: (key before, category) -> restored.
  using RestoreCallback = std::function<bool(const QString& key, const QString& category)>;
  // Writes the Excel file of the restricted table (Excel export, once it is
  // available); while unset, the export item stays disabled.
  using ExportCallback = std::function<void(xDataSet& events)>;

  explicit TFormKVEvent(QWidget* parent = nullptr);
  ~TFormKVEvent() override;

  RestoreCallback OnRestore;
  ExportCallback OnExport;

  QTableView* Grid = nullptr;
  QPushButton* ButtonRestore = nullptr;  // "삭제자료복구[F2]"
  QPushButton* ButtonClose = nullptr;    // "확인[Esc]"
  QMenu* PopupMenu = nullptr;
  QAction* ActionSortDate = nullptr;
  QAction* ActionSortKey = nullptr;
  QAction* ActionExport = nullptr;
  QAction* ActionFont = nullptr;
  QAction* ActionResetLayout = nullptr;

  xDataSet& events() { return m_events; }
  xTableModel* model() const { return m_model; }

  // The restore of the current row (the button and F2).
  void restoreCurrent();
  // Selects a tag by name and recolours the columns.
  void sortBy(const QString& tag);
  // The export of a range: asks for it with TFormKVScope92 (or takes the
  // given kind and texts when `kind` is not kScopeNone), restricts the table,
  // runs OnExport and restores tag, restriction and row.
  void exportRange(int kind = kScopeNone, const QString& first = QString(), const QString& last = QString());
  // Whether the restore button is enabled for the current row.
  void updateButtons();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void colourColumns();
  void closeTable();

  xDataSet m_events;
  xTableModel* m_model = nullptr;
  bool m_opened = false;
};

// The export every new viewer starts with as its OnExport (the Excel export
// installs it at program start; an empty function leaves new viewers
// without one).
void xSetKVEventExportHandler(TFormKVEvent::ExportCallback handler);
