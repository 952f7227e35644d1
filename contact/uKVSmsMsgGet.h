#pragma once
// " 이모티콘-등록": one saved message. Mode "ADD" appends a record, "REP"
// changes the current record of the list window's table.
#include <QDialog>

class QPushButton;
class TxEdit;
class TxSmsMemo;
class xDataSet;

class TFormKVSMSMsgGet : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVSMSMsgGet(QWidget* parent = nullptr);

  QString Mode;              // "ADD" or "REP"
  xDataSet* Table = nullptr; // the list window's table (not owned)

  TxEdit* xEditGroup = nullptr;
  TxSmsMemo* MemoMessage = nullptr;
  QPushButton* ButtonSave = nullptr;    // "자료저장[F12]"
  QPushButton* ButtonCancel = nullptr;  // "저장취소[Esc]"

  // "자료저장[F12]": writes the record and closes with OK.
  bool Save();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;
};
