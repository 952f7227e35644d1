#pragma once
// The per-PC settings dialog " 서버지정": the data root, the start-up
// options of the main window and the screen colour. It reads and writes
// KVUSER.INI [SERVER] and KVCOLOR.INI [COLOR] in the program's LOG folder;
// closing with OK (after "저장[F12]") tells the caller to apply the new
// settings at once. Also the colour-table window TFormColorTable.
#include <QColor>
#include <QDialog>

#include "widgets/xEdit.h"

class QCheckBox;
class QLineEdit;

class QPushButton;
class QRadioButton;
class QTabWidget;

class TFormKVServer : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVServer(QWidget* parent = nullptr);

  // The three colour tiles below the sample.
  static constexpr unsigned int kTileColors[3] = {16773091, 16772846, 16105118};

  QTabWidget* PageControl = nullptr;
  TxEdit* xEditServerName = nullptr;
  TxEdit* xEditAppName = nullptr;
  QCheckBox* CheckBoxAppMode = nullptr;
  QCheckBox* CheckBoxHomePage = nullptr;
  QCheckBox* CheckBoxAutoSave = nullptr;
  QCheckBox* CheckBoxDispFull = nullptr;
  QCheckBox* CheckBoxDateShow = nullptr;
  QCheckBox* CheckBoxAutoBack = nullptr;
  QRadioButton* RadioButtonC1 = nullptr;
  QRadioButton* RadioButtonC2 = nullptr;
  QRadioButton* RadioButtonC3 = nullptr;
  QLineEdit* EditColor = nullptr;  // read-only colour sample
  QPushButton* Tiles[3] = {};
  QPushButton* ButtonHere = nullptr;    // "현재위치로 지정"
  QPushButton* ButtonBrowse = nullptr;  // "네트워크 검색"
  QPushButton* ButtonColor = nullptr;   // "색상변경"
  QPushButton* ButtonTable = nullptr;   // "사용중인 색상들 보기"
  QPushButton* ButtonHelp = nullptr;
  QPushButton* ButtonSave = nullptr;
  QPushButton* ButtonCancel = nullptr;

  // The sample's colour as a Windows colour value.
  unsigned int sampleColor() const { return m_sample; }
  void setSampleColor(unsigned int winColor);

  // Loads every control from the two files (also done at each show).
  void LoadSettings();
  // Writes both files; false (with a message) when a value cannot be stored.
  bool SaveSettings();
  // "네트워크 검색" with the chosen file: the path field becomes its folder.
  void TakeChosenFile(const QString& filePath);
  // "색상변경" with the chosen colour: the sample takes it, mode 3 is checked.
  void TakeChosenColor(const QColor& color);

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void save();
  void browse();
  void chooseColor();
  unsigned int m_sample = 15461355;
};

// " 자동색상표 보기": the twelve colours of the automatic colour mode.
class TFormColorTable : public QDialog {
  Q_OBJECT
 public:
  explicit TFormColorTable(QWidget* parent = nullptr);
};
