#pragma once
// TFormKVCorpMember (" 사원정보관리"): the employees of one company
// (KVCMEM.DBF rows whose KVCMEM06 is the company number). An employee
// marked "등록" is registered as an individual in KVM.DBF with a personal
// number (CorpMemberRegistry).
//
// The opener sets the company's number and name and the address block of
// its "D.M 발송" box (head office when ticked, else the business office),
// shows the screen modally and frees it.
#include <QDialog>
#include <QHash>
#include <optional>

#include "side/CorpMember.h"
#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "widgets/xEntryGroup.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class TxEdit;
class xSearchGrid;

class TFormKVCorpMember : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVCorpMember(QWidget* parent = nullptr);
  ~TFormKVCorpMember() override;

  CorpMemberCompany Company;

  QString modeCaption() const;
  xDataSet& members() { return m_kvcmem; }
  xDataSet& individuals() { return m_kvm; }

  void ShowCorpMember();
  void ProposeMemberNumber();
  void NewMember();
  void ChangeMember();
  bool SaveMember();
  void DeleteMember();
  // The registration choice changed to `text`.
  void ChoiceChanged(const QString& text);

  xSearchGrid* DBGrid1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QLabel* LabelCount = nullptr;
  QLabel* LabelLastNo = nullptr;
  QGroupBox* GroupBoxEntry = nullptr;
  TxEdit* EditNo = nullptr;
  TxEdit* EditDept = nullptr;
  TxEdit* EditPosition = nullptr;
  TxEdit* EditName = nullptr;
  QComboBox* ComboChoice = nullptr;
  QPushButton* BitBtnSave = nullptr;    // "자료저장[F12]"
  QPushButton* BitBtnCancel = nullptr;  // "저장취소[Esc]"
  QPushButton* BitBtnNew = nullptr;     // "신규입력[F2]"
  QPushButton* BitBtnRep = nullptr;     // "자료수정[F3]"
  QPushButton* BitBtnDel = nullptr;     // "자료삭제[F4]"
  QPushButton* BitBtnExit = nullptr;    // "작업완료[Esc]"

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 public slots:
  void done(int r) override;

 private:
  void EnterBrowseMode();
  void EnterEditMode(const QString& caption);
  // Notes the current employee as a change starts from it.
  void LoadCorpMember();
  bool browsing() const;
  void pickPosition();

  xDataSet m_kvm;
  xDataSet m_kvcmem;
  // The employee a "자료수정" entry loaded.
  xLoadedRecord m_loaded;
  std::optional<xEntrySwitch> m_entry;
  bool m_opened = false;
  bool m_showing = false;
  QString m_storedNumber;
};
