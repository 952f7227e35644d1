/*
 * Keeps up to nine documents for one owner, each slot holding a description and a file name, with
 * the files themselves in a common document folder. Showing the dialog reads the folder setting,
 * opens the table and loads the slots for DocOwnerKey, so the owner's key and name must be set
 * beforehand. Attaching a file works on the folder at once, while the slots reach the table only
 * through SaveDocs. A second small dialog edits the folder setting, after which the first one
 * reads it again and rechecks its files.
 */
#include "side/uKVDoc.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "session/xRights.h"
#include "settings/xClientPC.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xTabOrder.h"

namespace {
// Returns an empty string when the user cancels, which both dialogs take as "change nothing". They
// call it through their chooseFile member, so another picker can be put in its place.
QString openFileDialog(QWidget* owner, const QString& start) {
  return QFileDialog::getOpenFileName(owner, QString(), start,
                                      QStringLiteral("엑셀문서(*.xls);;파워포인트문서(*.ppt);;한글워드문서(*.hwp);;"
                                                     "MS워드문서(*.doc);;텍스트문서(*.txt);;모든문서(*)"));
}
}  // namespace

TFormKVDoc::TFormKVDoc(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVDoc"));
  setWindowTitle(QStringLiteral(" 문서관리"));
  setFont(xFormFont(12));
  chooseFile = openFileDialog;
  auto* top = new QVBoxLayout(this);
  LabelFolder = new QLabel(this);
  LabelFolder->setObjectName(QStringLiteral("LabelFolder"));
  top->addWidget(LabelFolder);
  auto* g = new QGridLayout;
  // Index i ties together a row's two edits, its three buttons and its position in TDocSlots; the
  // click handlers capture it by value.
  for (int i = 0; i < 9; ++i) {
    g->addWidget(new QLabel(QString::number(i + 1), this), i, 0);
    EditDesc[i] = new TxEdit(this);
    EditDesc[i]->setObjectName(QStringLiteral("EditDesc%1").arg(i + 1));
    EditDesc[i]->setMaxLength(20);
    EditFile[i] = new QLineEdit(this);
    EditFile[i]->setObjectName(QStringLiteral("EditFile%1").arg(i + 1));
    xSetFieldReadOnly(EditFile[i], true);  // set by 첨부: no Tab stop
    EditFile[i]->setMinimumWidth(320);
    ButtonAttach[i] = new QPushButton(QStringLiteral("첨부"), this);
    ButtonDelete[i] = new QPushButton(QStringLiteral("삭제"), this);
    ButtonView[i] = new QPushButton(QStringLiteral("보기"), this);
    g->addWidget(EditDesc[i], i, 1);
    g->addWidget(EditFile[i], i, 2);
    g->addWidget(ButtonAttach[i], i, 3);
    g->addWidget(ButtonDelete[i], i, 4);
    g->addWidget(ButtonView[i], i, 5);
    for (QPushButton* b : {ButtonAttach[i], ButtonDelete[i], ButtonView[i]}) {
      // Without auto default, Enter in a description does not press one of these buttons, and
      // without focus they stay out of the Tab order.
      b->setAutoDefault(false);
      b->setFocusPolicy(Qt::NoFocus);
    }
    connect(ButtonAttach[i], &QPushButton::clicked, this, [this, i] { AttachDoc(i); });
    connect(ButtonDelete[i], &QPushButton::clicked, this, [this, i] { DeleteDoc(i); });
    connect(ButtonView[i], &QPushButton::clicked, this, [this, i] { ViewDoc(i); });
  }
  top->addLayout(g);
  auto* buttons = new QHBoxLayout;
  BitBtnSet = new QPushButton(QStringLiteral("환경설정"), this);
  BitBtnCheck = new QPushButton(QStringLiteral("상태검사"), this);
  BitBtnSave = new QPushButton(QStringLiteral("자료저장[F12]"), this);
  BitBtnCancel = new QPushButton(QStringLiteral("저장취소[Esc]"), this);
  buttons->addWidget(BitBtnSet);
  buttons->addWidget(BitBtnCheck);
  buttons->addStretch();
  buttons->addWidget(BitBtnSave);
  buttons->addWidget(BitBtnCancel);
  for (QPushButton* b : {BitBtnSet, BitBtnCheck, BitBtnSave, BitBtnCancel}) {
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }
  top->addLayout(buttons);
  connect(BitBtnCheck, &QPushButton::clicked, this, [this] {
    xWaitCursor wait;
    CheckDocFiles();
  });
  connect(BitBtnSave, &QPushButton::clicked, this, [this] {
    // The dialog closes only after a successful save; otherwise it stays open with its entries.
    if (SaveDocs()) accept();
  });
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BitBtnSet, &QPushButton::clicked, this, [this] {
    TFormKVDocPath path(this);
    if (path.exec() == QDialog::Accepted) {
      // The new folder has to be read before the check, which looks for the files in m_folder. The
      // names in the slots do not change.
      readFolder();
      CheckDocFiles();
    }
  });
  resize(760, 420);
}

// An exception leaving a destructor would end the program, so a failed close is swallowed.
TFormKVDoc::~TFormKVDoc() {
  try {
    m_kvdoc.close();
  } catch (const std::exception&) {
  }
}

void TFormKVDoc::readFolder() {
  m_folder = xDocFolder();
  LabelFolder->setText(m_folder);
  // The file picker starts again in the document folder; AttachDoc then moves this to wherever the
  // last file was taken from.
  m_startFolder = m_folder;
}

// Runs on each show the program itself makes, reopening the table that done() closed. If the open
// fails, the error is shown and saving stays disabled.
void TFormKVDoc::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  readFolder();
  try {
    OpenKVDOC(xServerPath(), m_kvdoc, true);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  loadDocs();
  BitBtnSet->setEnabled(xCanSup());
  BitBtnSave->setEnabled(m_kvdoc.active());
  xReadPosition(this, QStringLiteral("KVDoc"), 120, 300);
}

// Fills the nine slots and notes the row in m_loaded for the comparison on saving; SaveDocs also
// uses it as its reload step. If reading throws, `loaded` keeps its default values and those are
// shown.
void TFormKVDoc::loadDocs() {
  TDocSlots loaded;
  try {
    loaded = xLoadDocSlots(m_kvdoc, DocOwnerKey, &m_loaded,
                           QStringLiteral("문서목록 ( ") + xTrim(DocOwnerName) + QStringLiteral(" )"));
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  for (int i = 0; i < 9; ++i) {
    EditDesc[i]->setText(loaded[size_t(i)].Description);
    EditFile[i]->setText(loaded[size_t(i)].FileName);
    // A first answer by name alone. Unless this is a client PC, the check below replaces it with
    // whether the file really exists; on a client PC that waits for the "상태검사" button.
    ButtonView[i]->setEnabled(!xIsBlank(loaded[size_t(i)].FileName));
  }
  if (!xIsClientPC()) CheckDocFiles();
}

// Black means the file was found, red that it was not, and only a found file can be viewed.
void TFormKVDoc::paintSlot(int i, bool present) {
  const QString style = present ? QStringLiteral("color: black") : QStringLiteral("color: red");
  EditDesc[i]->setStyleSheet(style);
  EditFile[i]->setStyleSheet(style);
  ButtonView[i]->setEnabled(present);
}

void TFormKVDoc::CheckDocFiles() {
  for (int i = 0; i < 9; ++i) {
    const QString name = xTrim(EditFile[i]->text());
    if (name.isEmpty()) continue;
    // Only a bare file name counts, so nothing outside the folder is looked up: "a.hwp" is
    // searched in m_folder, while "sub\a.hwp" is marked missing without a look at the disk. Empty
    // slots are skipped and keep their colour.
    const bool plain = !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
    paintSlot(i, plain && QFileInfo::exists(QDir(m_folder).filePath(name)));
  }
}

// Every check comes before xDocAttach, and the slot is filled only after it succeeds, so a refusal
// leaves the slot as it was. The new name is not stored until SaveDocs.
void TFormKVDoc::AttachDoc(int i) {
  const QString source = chooseFile ? chooseFile(this, m_startFolder) : QString();
  if (source.isEmpty()) return;
  const QString prefix = xDocPrefix(DocOwnerName);
  // The prefix is tested separately so that the message can name the characters of the owner's
  // name that CP949 lacks.
  if (!xCanEncodeCP949(prefix)) {
    xMessage(TxEdit::refusedTextMessage(xCP949Unencodable(prefix)));
    return;
  }
  const QString stored = xDocStoredName(prefix, source);
  bool ok = false;
  const QByteArray bytes = xToCP949(stored, &ok);
  // The limit is in CP949 bytes, not characters: a Hangul syllable takes two, so thirty of them
  // already fill the 60, prefix and extension included.
  if (!ok || bytes.size() > 60) {
    xMessage(QStringLiteral("문서파일 이름이 너무 길거나 저장할 수 없는 문자가 있습니다 : ") + stored);
    return;
  }
  QString error;
  if (!xDocAttach(m_folder, source, stored, error)) {
    xMessage(error);
    return;
  }
  m_startFolder = QFileInfo(source).absolutePath();
  EditFile[i]->setText(stored);
  const QString name = QFileInfo(source).fileName();
  // A description the user has typed is never replaced. The proposed one is cut to 20 bytes, the
  // limit set on the edit.
  if (xIsBlank(EditDesc[i]->text()) && name.contains(QLatin1Char('.')))
    EditDesc[i]->setText(xCopyBytes(xDocDescription(name), 1, 20));
  paintSlot(i, true);
  EditDesc[i]->setFocus();
}

// Empties the slot only; the file stays in the folder, and the table changes on saving.
void TFormKVDoc::DeleteDoc(int i) {
  EditDesc[i]->clear();
  EditFile[i]->clear();
  paintSlot(i, false);
  // paintSlot is used here to disable the view button. Its red is then taken off, since an empty
  // slot is not a missing file.
  EditDesc[i]->setStyleSheet(QString());
  EditFile[i]->setStyleSheet(QString());
}

void TFormKVDoc::ViewDoc(int i) {
  if (xIsBlank(EditFile[i]->text())) return;
  QString why;
  // An empty path means the file may not be opened, and `why` then holds the text for the user.
  const QString path = xDocOpenablePath(m_folder, EditFile[i]->text(), why);
  if (path.isEmpty()) {
    xMessage(why);
    return;
  }
  if (!xOpenUrl(QUrl::fromLocalFile(path))) xMessage(QStringLiteral("문서를 열 수 없습니다 : ") + path);
}

TDocSlots TFormKVDoc::docSlots() const {
  TDocSlots s;
  for (int i = 0; i < 9; ++i) {
    s[size_t(i)].Description = xTrim(EditDesc[i]->text());
    s[size_t(i)].FileName = xTrim(EditFile[i]->text());
  }
  return s;
}

bool TFormKVDoc::SaveDocs() {
  if (!m_kvdoc.active()) return false;
  // Collected before the store begins, because the reload callback overwrites the edits; the write
  // callback works from this copy.
  const TDocSlots docs = docSlots();
  // A row another PC deleted goes only with its company (deleted or
  // renumbered): it is refused, never made again.
  return xStoreLoadedEntry(
      m_loaded, m_kvdoc, !m_loaded.loaded() && !m_loaded.absent(),
      [&](bool, QString&) { return xSaveDocSlots(m_kvdoc, DocOwnerKey, docs, &m_loaded) >= 0; },
      [this] { loadDocs(); });
}

// Both keys act through the buttons, so F12 does nothing while saving is disabled. Neither reaches
// QDialog.
void TFormKVDoc::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    if (BitBtnSave->isEnabled()) BitBtnSave->click();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    BitBtnCancel->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Accept and reject both end here. A failed close is ignored so that the dialog can still finish.
void TFormKVDoc::done(int r) {
  try {
    m_kvdoc.close();
  } catch (const std::exception&) {
  }
  xWritePosition(this, QStringLiteral("KVDoc"), y(), x());
  QDialog::done(r);
}

// ---- the folder setting ------------------------------------------------------------

TFormKVDocPath::TFormKVDocPath(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVDocPath"));
  setWindowTitle(QStringLiteral(" 환경설정"));
  setFont(xFormFont(12));
  chooseFile = openFileDialog;
  auto* top = new QVBoxLayout(this);
  top->addWidget(
      new QLabel(QStringLiteral("{ 환경정보-서버지정 }에서 지정된 데이타베이스의 경로위치는 아래와 같습니다."), this));
  LabelRoot = new QLabel(this);
  LabelRoot->setObjectName(QStringLiteral("LabelRoot"));
  top->addWidget(LabelRoot);
  auto* row = new QHBoxLayout;
  EditPath = new TxEdit(this);
  EditPath->setObjectName(QStringLiteral("EditPath"));
  EditPath->setMaxLength(200);
  BitBtnChange = new QPushButton(QStringLiteral("위치변경"), this);
  row->addWidget(EditPath, 1);
  row->addWidget(BitBtnChange);
  top->addLayout(row);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BitBtnOk = new QPushButton(QStringLiteral("확인[F12]"), this);
  BitBtnCancel = new QPushButton(QStringLiteral("작업취소[Esc]"), this);
  buttons->addWidget(BitBtnOk);
  buttons->addWidget(BitBtnCancel);
  top->addLayout(buttons);
  for (QPushButton* b : {BitBtnChange, BitBtnOk, BitBtnCancel}) b->setAutoDefault(false);
  connect(BitBtnChange, &QPushButton::clicked, this, [this] {
    const QString file = chooseFile ? chooseFile(this, EditPath->text()) : QString();
    // The folder is chosen by picking any file inside it: "D:/docs/a.hwp" gives "D:/docs".
    // Cancelling keeps the typed path.
    if (!file.isEmpty()) EditPath->setText(QFileInfo(file).absolutePath());
  });
  connect(BitBtnOk, &QPushButton::clicked, this, [this] {
    // The folder must exist before the INI file can be written into it. The caller reads the
    // setting again once the dialog is accepted.
    xEnsureLogFolder();
    xIniWrite(xLogFile(QStringLiteral("KVDOC.INI")), QStringLiteral("KVDOC"), QStringLiteral("PATH"), EditPath->text());
    accept();
  });
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(560, 160);
}

void TFormKVDocPath::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  LabelRoot->setText(QStringLiteral("→ ") + xServerPath());
  const QString stored = xReadDocPathSetting();
  // A setting that reads "_" is replaced on screen by a proposed folder, which is stored only if
  // the user confirms it.
  EditPath->setText(stored == QLatin1String("_") ? xDocFolderProposal() : stored);
  xReadPosition(this, QStringLiteral("KVDocPath"), 160, 120);
}

void TFormKVDocPath::keyPressEvent(QKeyEvent* e) {
  if (xConfirmDialogKey(e, [this] { BitBtnOk->click(); })) return;
  QDialog::keyPressEvent(e);
}

// The position is saved whether the dialog was confirmed or cancelled.
void TFormKVDocPath::done(int r) {
  xWritePosition(this, QStringLiteral("KVDocPath"), y(), x());
  QDialog::done(r);
}

#include "moc_uKVDoc.cpp"
