#include "SavedTextEntry.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "SmsMemo.h"
#include "SmsSavedMessages.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xUniqueKeys.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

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
  if (Mode == QLatin1String("ADD") || !Table || !Table->active() || Table->table().eof()) {
    xEditGroup->clear();
    xEditTitle->clear();
    MemoMessage->clear();
  } else {
    xEditGroup->setText(xTrim(Table->fieldText(m_kind.groupField)));
    xEditTitle->setText(xTrim(Table->fieldText(m_kind.titleField)));
    MemoMessage->setText(xSmsShownText(xSavedMemoOf(*Table, m_kind.memoField)));
  }
  xReadPosition(this, m_kind.entryPosition, y(), x());
  QDialog::showEvent(e);
  MemoMessage->setFocus();
}

bool TxSavedTextEntry::Save() {
  if (!Table || !Table->active()) return false;
  try {
    xbase::Table& t = Table->table();
    std::optional<xRecordLock> lock;
    const bool adding = Mode == QLatin1String("ADD");
    if (!adding) {
      if (t.eof()) return false;
      // The text as it is now: one another PC deleted or changed since the
      // dialog showed it is not written over.
      const uint32_t recno = t.recNo();
      if (!xLockIfUnchanged(*Table, {m_kind.groupField, m_kind.titleField})) {
        xMessage(xSavedChangedElsewhereMessage(false));
        return false;
      }
      lock.emplace(t, recno);  // held already; given up on every path
    }
    if (!xSavedWriteRecord(*Table, m_kind, xEditGroup->text(), xEditTitle->text(), MemoMessage->text(),
                           adding ? xWriteTo::NewRecord : xWriteTo::Current))
      return false;
  } catch (const std::exception& e) {
    xEngineErrorMessage(e);
    return false;
  }
  accept();
  return true;
}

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

void TxSavedTextEntry::done(int r) {
  xWritePosition(this, m_kind.entryPosition, y(), x());
  QDialog::done(r);
}

#include "moc_SavedTextEntry.cpp"
