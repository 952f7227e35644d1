#pragma once
// " 환경설정(택배운송장)": the waybill settings of this PC (KVSONG.INI [SGS])
// in six tabs. "저장[F12]" writes every key and closes with OK.
#include <QDialog>
#include <QMap>
#include <array>

#include "WaybillSettings.h"

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TxEdit;

class TFormKVSongSet : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVSongSet(QWidget* parent = nullptr);

  // The layouts offered, in order: (number, caption, courier name).
  struct Layout {
    const char* number;
    const char* caption;
    const char* name;
  };
  static const std::array<Layout, 26>& Layouts();

  QTabWidget* Tabs = nullptr;
  std::array<QRadioButton*, 26> RadioLayout{};
  QMap<QString, QCheckBox*> Flags;            // by key
  QMap<QString, TxEdit*> Texts;               // by key
  std::array<QRadioButton*, 3> RadioMode{};   // "현불(선불)", "착불", "신용(월불)"
  std::array<QPushButton*, 4> ButtonCodes{};  // CJ GLS (disabled), CJ, HD, LG
  QPushButton* ButtonSave = nullptr;          // "저장[F12]"
  QPushButton* ButtonCancel = nullptr;        // "취소[Esc]"

  // Into the controls / out of them, by the reading and writing rules.
  void Load(const WaybillSettings& s);
  WaybillSettings Store() const;
  // "저장[F12]": writes every key and closes with OK.
  void Save();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  bool m_shown = false;
};
