#pragma once
// TFormKVCallerPortSet: " 환경설정", the labels of lines 6 to 20 (CIDx06 ..
// CIDx20 of KVCALLER.INI [SET]) for devices with more than five lines.
#include <QDialog>

class QPushButton;
class TxEdit;

class TFormKVCallerPortSet : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVCallerPortSet(QWidget* parent = nullptr);
  TxEdit* Edits[15] = {};               // 회선(6) .. 회선(20)
  QPushButton* ButtonSave = nullptr;    // 저장[F12]
  QPushButton* ButtonCancel = nullptr;  // 취소[Esc]
  bool Save();
  void done(int r) override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};
