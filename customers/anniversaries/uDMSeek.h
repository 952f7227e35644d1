/*
 * Two modal helpers for an anniversary list: one returns a record number found in its own dataset,
 * the other works directly on the caller's dataset.
 */
#pragma once
// TFormDMSeek (" 빠른검색") and TFormDMSort (" 정렬순서") of the
// anniversary list.
#include <QDialog>
#include <array>

#include "tables/uLibKV.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TListGrid;
class TxEdit;

class TFormDMSeek : public QDialog {
  Q_OBJECT
 public:
  explicit TFormDMSeek(QWidget* parent = nullptr);
  ~TFormDMSeek() override;

  uint32_t ChosenRecNo = 0;  // after OK
  std::array<QRadioButton*, 4> Items{};
  TxEdit* EditSeek = nullptr;
  QLabel* LabelResult = nullptr;
  TListGrid* Grid = nullptr;
  QPushButton* BitBtnGo = nullptr;
  QPushButton* BitBtnChoose = nullptr;
  QPushButton* BitBtnClose = nullptr;
  xDataSet& rows() { return m_kvms; }

  int kind() const;
  void Search();
  void Choose();
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  xDataSet m_kvms;
  // Set by the first done() and not reset, so one object serves a single showing.
  bool m_closed = false;
};

class TFormDMSort : public QDialog {
  Q_OBJECT
 public:
  explicit TFormDMSort(QWidget* parent = nullptr);
  // Call before the show, which reads the current order. The dataset is not owned and must outlive
  // the dialog's use of it.
  void setTable(xDataSet* t) { m_table = t; }
  std::array<QRadioButton*, 7> Items{};
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  xDataSet* m_table = nullptr;
};
