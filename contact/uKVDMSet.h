#pragma once
// The sender of DM labels (" D.M'출력-환경설정", TFormKVDMSet): three address
// lines, the postcode and the telephone in KVDM.INI [DMINFO].
#include <QDialog>

class QPushButton;
class TxEdit;

class TFormKVDMSet : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVDMSet(QWidget* parent = nullptr);

  TxEdit* xEditUser_Addr1 = nullptr;    // "첫번째줄"
  TxEdit* xEditUser_Addr2 = nullptr;    // "두번째줄"
  TxEdit* xEditUser_Addr3 = nullptr;    // "세번째줄"
  TxEdit* xEditUser_Call = nullptr;     // "우편번호"
  TxEdit* xEditUser_Tele = nullptr;     // "전화번호"
  QPushButton* ButtonSave = nullptr;    // "자료저장[F12]"
  QPushButton* ButtonCancel = nullptr;  // "저장취소[Esc]"

  // Stores the five boxes and closes with OK; a text the code page cannot
  // hold is refused with a message and the window stays.
  void Save();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  bool m_shown = false;
};
