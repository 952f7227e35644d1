#pragma once
// TFormKVLstSet (" 환경설정"): the ledger print's settings in KVLST.INI
// [KVLST]: the template (FORM), the closing line GLINE and whether it
// prints (GLINEOK). "양식변경" opens the chosen template in the text editor.
#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class TFormKVLstSet : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVLstSet(QWidget* parent = nullptr);

  // The five layouts of the list (position = FORM).
  static QStringList FormNames();
  // The template file of a list position in the data root's sys folder.
  static QString TemplatePath(int form);
  // Starts the editor (program, arguments); tests replace it.
  std::function<void(const QString& program, const QStringList& args)> StartEditor;

  QListWidget* ListForm = nullptr;
  QCheckBox* CheckGLine = nullptr;  // "2. 거래내역서 하단에 다음과 같이 인쇄합니다"
  QLineEdit* EditGLine = nullptr;
  QPushButton* ButtonEdit = nullptr;  // "양식변경"
  QPushButton* BitBtnOK = nullptr;    // "저장[F12]"
  QPushButton* BitBtnCancel = nullptr;

  // "양식변경": true when the editor was started (the file exists).
  bool EditTemplate();
  // "저장[F12]": writes the three keys and closes.
  void SaveSettings();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 public slots:
  void done(int r) override;
};
