/*
 * Edits one saved text in a dialog whose captions, fields and title handling come from the kind.
 * Mode and Table have to be set before the dialog is shown, because showEvent uses them to choose
 * between empty edits and the current record. showRecord also notes that record in m_loaded, and
 * Save writes against this note, so a change made elsewhere in the meantime is noticed. The dialog
 * closes with OK only after the text has been written.
 */
#include "SavedTextEntry.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "SmsMemo.h"
#include "SmsSavedMessages.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

// Keeps a reference to the kind, which must therefore outlive the dialog; the shared kinds last as
// long as the program.
TxSavedTextEntry::TxSavedTextEntry(const xSavedTextKind& kind, QWidget* parent) : QDialog(parent), m_kind(kind) {
  setObjectName(kind.entryName);
  setWindowTitle(kind.entryCaption);
  setFont(xFormFont(12));
  auto* v = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("메시지 그룹")));
  xEditGroup = new TxEdit;
  xEditGroup->setObjectName(QStringLiteral("xEditGroup"));
  xEditGroup->setMaxLength(20);
  row->addWidget(xEditGroup);
  v->addLayout(row);
  xEditTitle = new TxEdit(this);  // owned here also when the kind types no title
  xEditTitle->setObjectName(QStringLiteral("xEditMSG"));
  xEditTitle->setMaxLength(kind.titleWidth);
  if (kind.titleTyped) {
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(QStringLiteral("메시지 제목")));
    titleRow->addWidget(xEditTitle);
    v->addLayout(titleRow);
  } else {
    xEditTitle->hide();
  }
  v->addWidget(new QLabel(QStringLiteral("메시지 내용")));
  MemoMessage = new TxSmsMemo;
  MemoMessage->setObjectName(QStringLiteral("MemoMessage"));
  MemoMessage->setMinimumSize(220, 160);
  v->addWidget(MemoMessage);
  auto* buttons = new QHBoxLayout;
  ButtonSave = new QPushButton(QStringLiteral("자료저장[F12]"));
  ButtonCancel = new QPushButton(QStringLiteral("저장취소[Esc]"));
  // Push buttons in a dialog are auto-default by nature, and Enter in one of the edits would press
  // one of them.
  ButtonSave->setAutoDefault(false);
  ButtonCancel->setAutoDefault(false);
  buttons->addWidget(ButtonSave);
  buttons->addWidget(ButtonCancel);
  v->addLayout(buttons);
  connect(ButtonSave, &QPushButton::clicked, this, [this] { Save(); });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TxSavedTextEntry::showEvent(QShowEvent* e) {
  xApplyFormColor(this);
  // Without an open table or a current record the edits are emptied as for a new text, whatever
  // the mode.
  if (Mode == QLatin1String("ADD") || !Table || !Table->active() || Table->table().eof()) {
    xEditGroup->clear();
    xEditTitle->clear();
    MemoMessage->clear();
    // Drops the note of a record shown earlier, so that Save in mode "REP" refuses and does not
    // write into a record that is not on show.
    m_loaded.forget();
  } else {
    showRecord();
  }
  xReadPosition(this, m_kind.entryPosition, y(), x());
  QDialog::showEvent(e);
  MemoMessage->setFocus();
}

void TxSavedTextEntry::showRecord() {
  const QString title = xTrim(Table->fieldText(m_kind.titleField));
  xEditGroup->setText(xTrim(Table->fieldText(m_kind.groupField)));
  xEditTitle->setText(title);
  MemoMessage->setText(xSmsShownText(xSavedMemoOf(*Table, m_kind.memoField)));
  // An SMS message's title is the summary of its text: a change of either is
  // told as one of its text.
  m_loaded.load(*Table, m_kind.entryWhat + QLatin1Char(' ') + title,
                {{m_kind.groupField, QStringLiteral("메시지 그룹")},
                 {m_kind.titleField, m_kind.titleTyped ? QStringLiteral("메시지 제목") : QStringLiteral("메시지 내용")},
                 {m_kind.memoField, QStringLiteral("메시지 내용")}});
}

bool TxSavedTextEntry::Save() {
  if (!Table || !Table->active()) return false;
  const bool adding = Mode == QLatin1String("ADD");
  if (!adding && !m_loaded.loaded()) return false;  // no text was shown to change
  const QString group = xEditGroup->text(), title = xEditTitle->text(), text = MemoMessage->text();
  // The first function does the writing, the second shows the record again, and the third turns
  // the dialog to "ADD", so that the typed text can go in as a new record.
  if (!xStoreLoadedEntry(
          m_loaded, *Table, adding,
          [&](bool isNew, QString& refused) {
            if (xSavedWriteRecord(*Table, m_kind, group, title, text, isNew ? xWriteTo::NewRecord : xWriteTo::Current,
                                  &m_loaded))
              return true;
            // The write fails either because the record changed or because CP949 cannot hold the
            // text. State Same rules out the first, so the message names the characters that
            // cannot be stored.
            if (m_loaded.state() == xLoadedRecord::State::Same)
              refused = TxEdit::refusedTextMessage(xCP949Unencodable(group + title + text));
            return false;
          },
          [this] { showRecord(); }, [this] { Mode = QStringLiteral("ADD"); }))
    return false;
  accept();
  return true;
}

// F12 and Esc are used up here; other keys go on to QDialog.
void TxSavedTextEntry::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    Save();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Both accept and reject end here, so the window position is stored whether the text was saved or
// cancelled.
void TxSavedTextEntry::done(int r) {
  xWritePosition(this, m_kind.entryPosition, y(), x());
  QDialog::done(r);
}

#include "moc_SavedTextEntry.cpp"
