#pragma once
// TxTableRecordScreen: the one-row master screen (TxRecordScreen) over the
// shop's tables. At each show (not a spontaneous one) it takes the shop's
// colour, opens the screen's tables with its own table at the display order
// kept under [orderSection] (on an engine error the tables are closed and
// the message shown), lets the screen show its record and puts the window
// at its kept place. At close it keeps the order, closes the tables, goes
// back to browsing, gives the focus back to the window that handed it a
// record and keeps the place.
//
// It holds the screen's mode (browse, new, change), moves through its own
// table with the navigator and the page keys while browsing, finds the row
// of a number handed over, asks before an entry is dropped, and treats a
// field left during an entry: the number of a new record padded to its ten
// characters, a telephone written in the shop's form.
//
// A screen whose own table has lost its index (after a restore, a copied
// data folder) opens it through openOwnTable: the screen stands at once on
// the record the kept order ends on, found without the index, and the index
// is made behind it. Until the index is whole the table is the making's:
// the first key or click on the screen, its close and a jump to it wait
// for the making behind the index window, then go on as ever.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "tables/xEntryMode.h"
#include "widgets/xRecordScreen.h"

class QCloseEvent;
class QShowEvent;
class xDataSet;
class xIndexBuildBehind;
struct xTagDef;

class TxTableRecordScreen : public TxRecordScreen {
  Q_OBJECT
 public:
  ~TxTableRecordScreen() override;
  xEntryMode mode() const { return m_mode; }
  QString modeCaption() const { return xEntryModeCaption(m_mode); }

  // Whether the own table's index is being made behind the screen.
  bool indexBeingMade() const { return m_making != nullptr; }
  // Waits for that making (behind the index window) and puts the table in
  // the screen's order on the record shown; nothing when none runs. A
  // making that failed closes the tables with the engine's message.
  void finishMaking();
  // Starts that making now (it starts at the screen's first paint).
  void startMakingNow();

 protected:
  // `rows` is the screen's own table and `tables` every table it opens,
  // closed in that order (members of the screen, opened at each show);
  // the window's place is kept under `placeKey`, first at top0 / left0.
  TxTableRecordScreen(QWidget* owner, const char* name, const char* caption, const QString& editPrefix, int widestEdit,
                      xDataSet& rows, std::vector<xDataSet*> tables, const QString& orderSection,
                      const QString& placeKey, int top0, int left0);

  // Opens the screen's tables (its own one last decides tablesOpen).
  virtual void openTables() = 0;
  // The screen's steps at a show, once its tables are open.
  virtual void shown() = 0;
  // Shows the current row of the screen's own table.
  virtual void showRecord() = 0;
  // The index made behind the screen is whole and the table in the
  // screen's order on the record shown (or the tables closed, when the
  // making failed).
  virtual void indexMade() {}

  // For openTables: opens the own table by the opener of that name
  // (OpenDQMTable, ...) as xCallOpener does, a missing index made behind
  // the screen.
  void openOwnTable(const char* opener, const QString& folder, bool fullCommit);
  // The own table's display order (its tag number), also while the index
  // is made.
  int shownOrder() const;
  // "position / count" of the own table's current row in its order.
  QString positionText();

  bool tablesOpen() const;
  // Closes every table, ignoring one that will not close.
  void closeTables();
  // Makes the row whose `field` holds `key` (as stored, blanks at the right
  // aside) the current one, in that field's order, and keeps the screen's
  // order; false, with the row left where it was, when there is none.
  bool goToKey(const QString& field, const QString& key);
  // While an entry is typed: asks whether to drop it; true when the clerk
  // agrees.
  bool cancelAgreed() const;

  bool browsing() const final { return m_mode == xEntryMode::Browse; }
  void fieldLeft(const QString& field) override;
  // While browsing with the tables open: 0..3 as the navigator, 4 reads the
  // shown row again; then the screen shows its record.
  void move(int how) final;

  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

  // The window that handed the screen a record: it gets the focus back at close.
  QPointer<QWidget> m_handedFrom;
  xEntryMode m_mode = xEntryMode::Browse;
  // The edits of telephone numbers, formatted when they are left.
  QStringList m_telephoneFields;

 private:
  void startMaking();

  xDataSet& m_rows;
  std::vector<xDataSet*> m_tables;
  QString m_orderSection;
  QString m_placeKey;
  int m_top0;
  int m_left0;
  // The making behind the screen, the own table's tags, and what the
  // screen stands on meanwhile: the kept order, the record and how many
  // records the table shows.
  std::unique_ptr<xIndexBuildBehind> m_making;
  std::vector<xTagDef> m_makingTags;
  int m_keptOrder = 0;
  uint32_t m_shownRecNo = 0;
  uint32_t m_shownCount = 0;
  bool m_finishing = false;
  QPointer<QObject> m_inputWait;
};
