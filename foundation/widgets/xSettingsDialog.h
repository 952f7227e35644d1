#pragma once
// TxSettingsDialog: the frame of a screen's settings dialog (" 환경설정" and
// its kind): pages of tabs over "저장[F12]" and "취소[Esc]", the stored
// settings shown on the first page at every show, saved by "저장" (or F12)
// and closed only when they were stored, Enter never closing it, the
// window's place kept under its key. Each dialog keeps its pages, captions,
// files and keys; the frame lends it the edits and boxes of settings kept by
// key and the registration numbers with their warning.
#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <span>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QShowEvent;
class QTabWidget;
class TxEdit;
class xIniFile;

class TxSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  QTabWidget* PageControl = nullptr;
  QPushButton* BitBtnOk = nullptr;  // "저장[F12]"
  QPushButton* BitBtnCancel = nullptr;

  // "저장[F12]": the controls stored (save()) and the dialog closed with OK;
  // false, the dialog staying, when they were not.
  bool Save();
  // Every registration number's warning against its edit now.
  void checkBizNos();

 public slots:
  void done(int r) override;

 protected:
  // The dialog `name` captioned `caption`, kept at `placeKey`, first shown
  // at `top`, `left`; its tabs made, still empty.
  TxSettingsDialog(QWidget* parent, const char* name, const QString& caption, const QString& placeKey, int top,
                   int left);
  // Once the pages are added: the two buttons under them (the first named
  // `okName`), the first size.
  void finishUi(int width, int height, const char* okName = "BitBtnOk");

  // The stored settings into the controls; the controls into the store:
  // false, after the message that says why, when they were not stored.
  virtual void load() = 0;
  virtual bool save() = 0;

  // An edit of a text setting kept under `key` (texts()): `bytes` long at
  // the most, or shaped by `mask` when one is given.
  TxEdit* settingEdit(QWidget* page, const char* key, const char* name, int bytes, const QString& mask = QString());
  // A box of a "Y"/"N" setting kept under `key` (flags()).
  QCheckBox* settingBox(QWidget* page, const char* key, const char* name, const QString& caption);
  // The edits and boxes kept by key shown from `value` (a box ticked for
  // "Y"); their values by key as they are stored (texts as shown, boxes "Y"
  // or "N").
  void showSettings(const std::function<QString(const QString& key)>& value);
  QHash<QString, QString> settingValues() const;
  // A heading line of a page, in the settings dialogs' navy.
  static QLabel* heading(const QString& text, QWidget* page);

  // The warning "사업자등록번호에 오류가 있습니다" of a registration-number
  // edit: hidden at every show, shown after the edit loses the focus with a
  // number xIsBizNo refuses (or at checkBizNos()), hidden again once it is
  // corrected. The caller places the label.
  QLabel* bizNoWarning(TxEdit* edit, QWidget* page);

  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QString m_placeKey;
  int m_top, m_left;
  QHash<QString, TxEdit*> m_texts;
  QHash<QString, QCheckBox*> m_flags;
  QList<QPair<TxEdit*, QLabel*>> m_bizNos;
};

// Writes a settings file: false, after the message naming the file, when
// it cannot be written.
bool xSaveSettingsFile(const xIniFile& ini);

// What a settings dialog shows for `key` of [section] (keys matched without
// regard to letter case): the stored value, else the dialog's own default
// for the key in `defaults` (key, value), else `otherwise`.
struct xSettingDefault {
  const char* key;
  const char* value;
};
QString xShownSetting(const xIniFile& ini, const QString& section, const QString& key,
                      std::span<const xSettingDefault> defaults, const QString& otherwise = QString());
