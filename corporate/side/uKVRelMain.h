#pragma once
// TFormKVRelMain (" 관계인 자료"): the persons related to one company
// (family, relatives, referrers) with their home and work addresses, rows
// of KVREL.DBF whose owner key KVREL01 is the company number + "C".
#include <optional>
#include <QDialog>
#include <QHash>

#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "tables/xTableModel.h"
#include "widgets/xEntryGroup.h"

class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class TxEdit;
class xSearchGrid;

// The 19 grid columns of the related persons.
QList<xGridColumn> xRelColumns();

class TFormKVRelMain : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVRelMain(QWidget* parent = nullptr);
  ~TFormKVRelMain() override;

  QString RelOwnerKey;  // company number as stored (10) + "C"

  QString modeCaption() const;
  xDataSet& table() { return m_rel; }
  TxEdit* edit(const QString& field) const { return m_edits.value(field); }

  QGroupBox* GroupBoxRel = nullptr;
  QLabel* LabelCount = nullptr;
  xSearchGrid* DBGrid1 = nullptr;
  QPushButton* BitBtnNew = nullptr;     // "신규입력[F2]"
  QPushButton* BitBtnRep = nullptr;     // "자료수정[F3]"
  QPushButton* BitBtnDel = nullptr;     // "자료삭제[F4]"
  QPushButton* BitBtnSave = nullptr;    // "자료저장[F12]"
  QPushButton* BitBtnCancel = nullptr;  // "저장취소[Esc]"
  QPushButton* BitBtnExit = nullptr;    // "작업완료[Esc]"
  QMenu* PopupMenu1 = nullptr;

  void ShowRelRecord();
  void SaveRelRecord();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 public slots:
  void done(int r) override;

 private:
  TxEdit* makeEdit(const QString& field, int maxBytes, const QString& format = QString());
  void EnterRelBrowseMode();
  void EnterRelEditMode(const QString& caption);
  // Notes the current person as a change starts from it.
  void LoadRelRecord();
  void ClearRelFields();
  void deleteClick();
  void pick(const QString& field);
  void addressEnter(const QString& field);
  bool browsing() const;

  xDataSet m_rel;
  // The person a "자료수정" entry loaded.
  xLoadedRecord m_loaded;
  QHash<QString, TxEdit*> m_edits;
  std::optional<xEntrySwitch> m_entry;
};
