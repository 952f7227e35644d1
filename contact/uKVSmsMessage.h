#pragma once
// " 문자메시지 - 이모티콘": the saved messages of KVSMS.DBF with six
// previews. "자료선택[F12]" or a double click chooses the current text
// (ChosenText); "작업완료[Esc]" closes without a choice.
#include <QDialog>
#include <array>

#include "tables/uLibKV.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class xTableModel;

class TFormKVSMSMessage : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVSMSMessage(QWidget* parent = nullptr);
  ~TFormKVSMSMessage() override;

  // The data root holding KVSMS.DBF (the data root of the PC by default).
  QString DataRoot;
  // The SMSMEM of the current record when the window closed with OK.
  QString ChosenText;

  QTableView* Grid = nullptr;
  xTableModel* Model = nullptr;
  QLabel* StaticTextRec = nullptr;
  std::array<QPlainTextEdit*, 6> Previews{};  // MemoMessageF1 .. F6
  QPushButton* ButtonAdd = nullptr;     // "신규입력[F2]"
  QPushButton* ButtonRep = nullptr;     // "자료수정[F3]"
  QPushButton* ButtonDel = nullptr;     // "자료삭제[F4]"
  QPushButton* ButtonSelect = nullptr;  // "자료선택[F12]"
  QPushButton* ButtonClose = nullptr;   // "작업완료[Esc]"

  xDataSet& table() { return m_grid; }

  // The record position and the six previews.
  void Refresh();
  void AddMessage();
  void ChangeMessage();
  void DeleteMessage();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  bool openTables();
  void closeTables();
  void runEntry(const QString& mode);
  xDataSet m_grid;
  xDataSet m_preview;
  bool m_open = false;
};
