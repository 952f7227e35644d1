#pragma once
// TFormCorpDupe (" 자료중복확인"): the companies whose search text KVM65
// contains a value typed for a new company. "해당자료로 이동[F12]" (also
// Enter or a double click in the grid) closes with OK and the chosen
// record number; "확인[Esc]" cancels.
#include <QDialog>
#include <QString>

#include "tables/uLibKV.h"

class QMenu;
class QPushButton;
class xSearchGrid;

class TFormCorpDupe : public QDialog {
  Q_OBJECT
 public:
  explicit TFormCorpDupe(QWidget* parent = nullptr);
  ~TFormCorpDupe() override;

  // The typed value (blanks and "-" are taken out before the look-up).
  QString DupeValue;
  // The record number chosen with "해당자료로 이동[F12]".
  uint32_t DupeRecNo = 0;

  xDataSet& table() { return m_kvc; }
  xSearchGrid* DBGrid1 = nullptr;
  QPushButton* BitBtnGo = nullptr;
  QPushButton* BitBtnExit = nullptr;
  QMenu* PopupMenu1 = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 public slots:
  void done(int r) override;

 private:
  void choose();
  xDataSet m_kvc;
};
