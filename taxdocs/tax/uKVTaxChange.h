#pragma once
// TFormKVTaxChange (" 문서번호정리"): pads the document numbers with leading
// zeros to one width, so that they sort as numbers (TaxNumberRepad does the
// work under the append lock, with a progress window that can cancel).
#include <QDialog>

class QComboBox;
class QPushButton;
class xDataSet;

class TFormKVTaxChange : public QDialog {
  Q_OBJECT
 public:
  TFormKVTaxChange(xDataSet& head, xDataSet& lines, QWidget* parent = nullptr);

  // "진행[F12]": the run; the dialog closes after it in every case.
  void Run();

  QComboBox* ComboBoxWidth = nullptr;   // 5 to 10, may be typed
  QPushButton* BitBtnRun = nullptr;     // "진행[F12]"
  QPushButton* BitBtnCancel = nullptr;  // "취소[Esc]"
  QPushButton* BitBtnHelp = nullptr;    // "도움말[F1]"

 public slots:
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  xDataSet& m_head;
  xDataSet& m_lines;
  bool m_closed = false;
};
