#pragma once
// The entry dialog of one saved text. Mode "ADD" appends a record, "REP"
// changes the current record of the list window's table, as the dialog
// loaded it: one another PC deleted meanwhile is refused with the typing
// kept (and offered as a new text), one it changed is asked about. The mail
// templates also take a title; an SMS message's title is its summary.
#include <QDialog>

#include "SavedTextKind.h"
#include "tables/xLoadedRecord.h"

class QPushButton;
class TxEdit;
class TxSmsMemo;
class xDataSet;

class TxSavedTextEntry : public QDialog {
  Q_OBJECT
 public:
  TxSavedTextEntry(const xSavedTextKind& kind, QWidget* parent = nullptr);

  QString Mode;               // "ADD" or "REP"
  xDataSet* Table = nullptr;  // the list window's table (not owned)

  TxEdit* xEditGroup = nullptr;
  TxEdit* xEditTitle = nullptr;  // mail templates only (hidden for SMS)
  TxSmsMemo* MemoMessage = nullptr;
  QPushButton* ButtonSave = nullptr;    // "자료저장[F12]"
  QPushButton* ButtonCancel = nullptr;  // "저장취소[Esc]"

  // "자료저장[F12]": writes the record and closes with OK; a text another
  // PC deleted or changed is answered first (the dialog stays open unless
  // the text is written).
  bool Save();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  // Shows the table's current record and notes it as loaded ("REP").
  void showRecord();
  const xSavedTextKind& m_kind;
  xLoadedRecord m_loaded;
};
