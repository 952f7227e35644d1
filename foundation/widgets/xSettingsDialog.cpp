/*
 * Runs the life of a settings dialog: the derived class fills the tabs and then calls finishUi,
 * every show loads the stored values afresh, and closing goes through Save or reject. Edits and
 * boxes are registered by key as they are made, so showSettings and settingValues can move values
 * between controls and store without knowing the pages. The registration-number warnings run
 * beside this on focus changes. Two free functions serve the derived load() and save(): one picks
 * the value to show, the other writes the file and reports a failure.
 */
#include "widgets/xSettingsDialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

TxSettingsDialog::TxSettingsDialog(QWidget* parent, const char* name, const QString& caption, const QString& placeKey,
                                   int top, int left)
    : QDialog(parent), m_placeKey(placeKey), m_top(top), m_left(left) {
  setObjectName(QLatin1String(name));
  setWindowTitle(caption);
  setFont(xFormFont(12));
  auto* layout = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(PageControl, 1);
}

// Adds the button row to the vertical layout the constructor made, so it lands under the tabs; the
// cast relies on that layout still being the dialog's own.
void TxSettingsDialog::finishUi(int width, int height, const char* okName) {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BitBtnOk = xDialogButton(this, QStringLiteral("저장[F12]"), QString(), okName);
  BitBtnCancel = xDialogButton(this, QStringLiteral("취소[Esc]"), QString(), "BitBtnCancel");
  for (QPushButton* b : {BitBtnOk, BitBtnCancel}) buttons->addWidget(b);
  static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
  connect(BitBtnOk, &QPushButton::clicked, this, [this] { Save(); });
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(width, height);
}

bool TxSettingsDialog::Save() {
  // This refreshes the warnings and blocks nothing by itself; whether a refused number stops the
  // saving is up to save().
  checkBizNos();
  if (!save()) return false;
  accept();
  return true;
}

TxEdit* TxSettingsDialog::settingEdit(QWidget* page, const char* key, const char* name, int bytes,
                                      const QString& mask) {
  auto* e = new TxEdit(page);
  e->setObjectName(QString::fromLatin1(name));
  if (mask.isEmpty())
    e->setMaxLength(bytes);
  else
    e->setTextFormat(mask);
  // The key must be unique among the edits: a second insert under it replaces the first, which
  // would then be neither shown nor saved.
  m_texts.insert(QString::fromLatin1(key), e);
  return e;
}

QCheckBox* TxSettingsDialog::settingBox(QWidget* page, const char* key, const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption, page);
  box->setObjectName(QString::fromLatin1(name));
  m_flags.insert(QString::fromLatin1(key), box);
  return box;
}

void TxSettingsDialog::showSettings(const std::function<QString(const QString& key)>& value) {
  for (auto it = m_flags.cbegin(); it != m_flags.cend(); ++it) it.value()->setChecked(xYes(value(it.key())));
  for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) it.value()->setText(value(it.key()));
}

QHash<QString, QString> TxSettingsDialog::settingValues() const {
  QHash<QString, QString> v;
  for (auto it = m_flags.cbegin(); it != m_flags.cend(); ++it) v.insert(it.key(), xYN(it.value()->isChecked()));
  // Texts go in after the boxes, so a key used for both would keep the text.
  for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) v.insert(it.key(), it.value()->text());
  return v;
}

QLabel* TxSettingsDialog::heading(const QString& text, QWidget* page) {
  auto* l = new QLabel(text, page);
  l->setStyleSheet(QStringLiteral("color: navy; font-weight: bold"));
  return l;
}

QLabel* TxSettingsDialog::bizNoWarning(TxEdit* edit, QWidget* page) {
  auto* label = new QLabel(QStringLiteral("사업자등록번호에 오류가 있습니다"), page);
  label->setStyleSheet(QStringLiteral("color: red"));
  label->hide();
  edit->installEventFilter(this);
  m_bizNos.append({edit, label});
  return label;
}

void TxSettingsDialog::checkBizNos() {
  for (const auto& [edit, label] : m_bizNos) label->setVisible(!xIsBizNo(edit->text()));
}

void TxSettingsDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, as when a minimised window is restored;
  // loading again then would throw away what has been typed.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  for (const auto& bizNo : m_bizNos) bizNo.second->hide();
  load();
  PageControl->setCurrentIndex(0);
  xReadPosition(this, m_placeKey, m_top, m_left);
}

void TxSettingsDialog::keyPressEvent(QKeyEvent* e) {
  // F12 saves, Enter never closes; Esc cancels as in every dialog.
  if (xConfirmDialogKey(e, [this] { BitBtnOk->click(); })) return;
  QDialog::keyPressEvent(e);
}

bool TxSettingsDialog::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusOut)
    for (const auto& [edit, label] : m_bizNos)
      if (watched == edit) label->setVisible(!xIsBizNo(edit->text()));
  return QDialog::eventFilter(watched, e);
}

// Both accept() and reject() end here, so the place is kept whether the settings were saved or
// cancelled.
void TxSettingsDialog::done(int r) {
  xWritePosition(this, m_placeKey, y(), x());
  QDialog::done(r);
}

QString xShownSetting(const xIniFile& ini, const QString& section, const QString& key,
                      std::span<const xSettingDefault> defaults, const QString& otherwise) {
  // The flag tells a stored empty value from a missing key: the empty one is returned as it is,
  // and the defaults are not consulted.
  bool found = false;
  const QString v = ini.value(section, key, &found);
  if (found) return v;
  for (const xSettingDefault& d : defaults)
    if (key.compare(QLatin1String(d.key), Qt::CaseInsensitive) == 0) return QString::fromUtf8(d.value);
  return otherwise;
}

bool xSaveSettingsFile(const xIniFile& ini) {
  if (ini.save()) return true;
  xMessage(QStringLiteral("환경설정 파일을 저장할 수 없습니다.\r") + ini.path());
  return false;
}

#include "moc_xSettingsDialog.cpp"
