#pragma once
// TxTableRecordScreen: the one-row master screen (TxRecordScreen) over the
// shop's tables. At each show (not a spontaneous one) it takes the shop's
// colour, opens the screen's tables with its own table at the display order
// kept under [orderSection] (on an engine error the tables are closed and
// the message shown), lets the screen show its record and puts the window
// at its kept place. At close it keeps the order, closes the tables, lets
// the screen go back to browsing, gives the focus back to the window that
// handed it a record and keeps the place.
#include <QPointer>
#include <QString>
#include <vector>

#include "widgets/xRecordScreen.h"

class QCloseEvent;
class QShowEvent;
class xDataSet;

class TxTableRecordScreen : public TxRecordScreen {
  Q_OBJECT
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
  // The screen's steps at close, once its tables are closed.
  virtual void closed() = 0;

  bool tablesOpen() const;
  // Closes every table, ignoring one that will not close.
  void closeTables();

  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

  // The window that handed the screen a record: it gets the focus back at close.
  QPointer<QWidget> m_handedFrom;

 private:
  xDataSet& m_rows;
  std::vector<xDataSet*> m_tables;
  QString m_orderSection;
  QString m_placeKey;
  int m_top0;
  int m_left0;
};
