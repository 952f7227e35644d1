#pragma once
// " 폰트(Font)지정": the dialog in which the user picks the font name and
// size of a data grid (pop-up item "폰트지정" of the list screens).
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;

class TFormFontChange : public QDialog {
  Q_OBJECT
 public:
  explicit TFormFontChange(QWidget* parent = nullptr);

  // Set by the caller before the show.
  QString SampleText;
  QString FontName;
  QString FontSize;

  QComboBox* ComboBoxFName = nullptr;
  QSpinBox* SpinEditFSize = nullptr;
  QLabel* LabelFont = nullptr;
  QPushButton* BitBtnOK = nullptr;
  QPushButton* BitBtnCancel = nullptr;

  // The chosen name and size (xStrToInt of the spin editor's text).
  QString chosenName() const;
  int chosenSize() const;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void refreshSample();
};

// The whole "폰트지정" round for a grid: the dialog starts from the grid's
// font; on OK the grid and its header take the chosen name and size.
// True when the user confirmed.
bool xChangeGridFont(QTableView* grid, const QString& sampleText = QString());
