#pragma once
// " 택배운송장 / 선택된 자료들만": the waybills of a selection of the caller's
// rows in one print job, optionally only those with a waybill number or a
// fee; on "확인[Esc]" the caller may mark them delivered and export them.
#include <QDialog>
#include <array>
#include <functional>

#include "WaybillEditor.h"
#include "tables/uLibKV.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

class TFormKVSongScopeAll : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVSongScopeAll(QWidget* parent = nullptr);
  ~TFormKVSongScopeAll() override;

  TSongFillProc RecordProc;
  xDataSet* SourceTable = nullptr;
  std::function<void(xDataSet&)> DeliveredProc;
  std::function<void(xDataSet&)> ExportProc;

  QGroupBox* GroupMode = nullptr;            // " 인쇄구분 " (caption: the courier name)
  std::array<QRadioButton*, 3> RadioMode{};  // P1, P2, P3
  QCheckBox* CheckDelivered = nullptr;       // "배송완료처리"
  QCheckBox* CheckExcel = nullptr;           // "엑셀파일로 저장"
  QPushButton* ButtonPrint = nullptr;        // "인쇄시작[F12]"
  QPushButton* ButtonOK = nullptr;           // "확인[Esc]"
  QPushButton* ButtonHelp = nullptr;         // "도움말[F1]"
  QPushButton* ButtonSettings = nullptr;     // "환경설정[F2]"

  void LoadSettings();
  // "인쇄시작[F12]": prints in the chosen mode, then closes.
  void PrintAll();
  // "확인[Esc]": the caller's procedures when ticked and present, then closes.
  void Confirm();
  // "P1", "P2" or "P3".
  QString PrintMode() const;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  xDataSet m_song;
  bool m_shown = false;
  bool m_closed = false;
};
