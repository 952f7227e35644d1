#pragma once
// The order-taking settings window " 접수환경설정" (TFormDQDaySet): seven
// tabs over DQTYPE.INI [SET] and [SGS]. "자료저장[F12]" saves and closes with
// OK, "저장취소[Esc]" closes without writing. The state of the controls comes
// from and goes to TDQDaySetData; the window only maps it to its controls.
#include <QDialog>
#include <QHash>
#include <QStringList>
#include <functional>

#include "setup/uDQDaySetData.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QTabWidget;
class TxEdit;

class TFormDQDaySet : public QDialog {
  Q_OBJECT
 public:
  explicit TFormDQDaySet(QWidget* parent = nullptr);
  ~TFormDQDaySet() override;

  // Writes every key from the controls; a value that cannot be stored or a
  // file that cannot be written gives a message, and false.
  bool SaveSettings();
  // "시험인쇄" of printer 1 or 2: saves, then prints the test pattern on
  // that printer's port (always the direct path).
  void TestPrint(int printer);
  // "양식변경" of printer 1 or 2: opens the layout file of the printer's list
  // in the text editor; nothing when the file is missing.
  void EditLayout(int printer);

  // How an editor is started (program, arguments); tests replace it.
  using TStarter = std::function<bool(const QString&, const QStringList&)>;
  static TStarter& LayoutEditorStarter();

  TDQDaySetState state() const;
  void setState(const TDQDaySetState& s);

  QTabWidget* Tabs = nullptr;
  QPushButton* ButtonSave = nullptr;    // "자료저장[F12]"
  QPushButton* ButtonCancel = nullptr;  // "저장취소[Esc]"
  QPushButton* ButtonTest1 = nullptr;   // "시험인쇄", store printer
  QPushButton* ButtonTest2 = nullptr;   // "시험인쇄", kitchen printer
  QPushButton* ButtonEdit1 = nullptr;   // "양식변경", store printer
  QPushButton* ButtonEdit2 = nullptr;   // "양식변경", kitchen printer

  QCheckBox* check(const QString& key) const { return m_checks.value(key); }
  TxEdit* edit(const QString& key) const { return m_edits.value(key); }
  QComboBox* combo(const QString& key) const { return m_combos.value(key); }
  QButtonGroup* radio(const QString& key) const { return m_radios.value(key); }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  QWidget* buildBasicTab();
  QWidget* buildDiscountTab();
  QWidget* buildPointsTab();
  QWidget* buildLayoutTab();
  QWidget* buildCompanyTab();
  QWidget* buildStatementTab();
  QWidget* buildMenuTab();
  QCheckBox* addCheck(const char* key, const QString& caption);
  TxEdit* addEdit(const char* key, int maxBytes);
  QComboBox* addCombo(const char* key, const QStringList& items, bool editable);
  QButtonGroup* addRadio(const char* key);
  // Button `id` of the key's radio group.
  QRadioButton* addRadioButton(const char* key, int id, const QString& text);
  // A radio button followed by its number field and the text after it.
  void addRadioWithEdit(QVBoxLayout* box, QRadioButton* r, const char* key, int maxBytes, int width,
                        const QString& tail);

  QHash<QString, QCheckBox*> m_checks;
  QHash<QString, TxEdit*> m_edits;
  QHash<QString, QComboBox*> m_combos;
  QHash<QString, QButtonGroup*> m_radios;
  QHash<QString, QList<QRadioButton*>> m_radioButtons;
};
