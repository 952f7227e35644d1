#pragma once
// TFormDQGuestAll (" 전체보기"): every customer in a grid over the customer
// screen's own DQM.DBF data set, so moving in the list moves the screen.
// Created by the customer screen on "전체[F7]", shown modally and freed.
#include <QDialog>
#include <QList>

#include "tables/xTableModel.h"

class QLabel;
class QPushButton;
class TListGrid;
class xDataSet;

class TFormDQGuestAll : public QDialog {
  Q_OBJECT
 public:
  explicit TFormDQGuestAll(QWidget* parent = nullptr);

  // The customer screen's DQM.DBF (not owned) and its change log (kept for
  // the caller's sake; the list does not use it).
  void setTable(xDataSet* guests) { m_table = guests; }
  void setChangeLog(xDataSet* events) { m_events = events; }

  // The 24 columns of the list, in their designed order.
  static QList<xGridColumn> Columns();

  void CurrentSort();
  void ShowPosition();
  void ApplyRights();

  TListGrid* Grid = nullptr;
  QLabel* LabelPosition = nullptr;
  QPushButton* BitBtnSeek = nullptr;
  QPushButton* BitBtnSort = nullptr;
  QPushButton* BitBtnHist = nullptr;
  QPushButton* BitBtnCard = nullptr;
  QPushButton* BitBtnExit = nullptr;
  QPushButton* NavFirst = nullptr;
  QPushButton* NavPrior = nullptr;
  QPushButton* NavNext = nullptr;
  QPushButton* NavLast = nullptr;
  QPushButton* NavRefresh = nullptr;

  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void seekClick();
  void sortClick();
  void historyClick();
  void cardClick();
  void move(int how);

  xDataSet* m_table = nullptr;
  xDataSet* m_events = nullptr;
  bool m_closed = false;
};
