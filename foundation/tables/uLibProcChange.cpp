/*
 * Gives records of a master table new numbers, either one through a dialog or a run from the
 * current position onward, and carries the change into dependent tables and files. Both ways pass
 * through renumberRecord, which tests and writes under the table's append lock and the record's
 * lock. With a carry function set, the key, the event row and the carry's writes form one journal
 * action; without it the key is written directly and the event row follows. The renumbering
 * classes at the end keep their dependent tables open and, in plan, add writes to an action
 * without running it.
 */
#include "tables/uLibProcChange.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "tables/uKVEvent.h"
#include "tables/xActionJournal.h"
#include "tables/uLibDQ.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "tables/xMemoFiles.h"
#include "tables/xUniqueKeys.h"
#include "widgets/xMessage.h"
#include "widgets/xProgress.h"
#include "settings/xSettings.h"
#include "text/xText.h"

namespace {

// The field as stored (all its characters).
QString rawText(const xbase::Table& t, const QString& field) {
  const int i = t.fieldIndex(field.toStdString());
  if (i < 0) throw xbase::Error("Field not found: " + field.toStdString());
  // Padding is kept, so a value read here compares equal to another raw value, but not to a
  // trimmed one.
  return xFromCP949(QByteArray::fromStdString(t.rawField(i)));
}

// Leading spaces stay, since they are part of a padded number: " 42 " becomes " 42", which still
// differs from "42".
QString rightTrimmed(const QString& s) {
  int n = s.size();
  while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
  return s.left(n);
}


// Writes fields of one record under its lock and commits.
void writeRecord(xDataSet& ds, uint32_t recno, const QList<QPair<QString, QString>>& values) {
  xbase::Table& t = ds.table();
  // The cursor has to be on the record first: setFieldText takes no record number and works on the
  // current one.
  t.goTo(recno);
  xLockedWrite(t, [&] {
    for (const auto& v : values) ds.setFieldText(v.first, v.second);
  });
}

// A second, unrestricted handle of a dataset's table, ordered by the key's tag.
class NumberProbe {
 public:
  // Opening may fail or the table may lack the key's tag. Neither is reported: m_indexed stays
  // false and taken() reads the records of m_ds instead. The probe keeps a reference to ds, so it
  // must not outlive it.
  NumberProbe(xDataSet& ds, const QString& keyField) : m_ds(ds), m_key(keyField) {
    try {
      m_probe.setDatabaseName(ds.databaseName());
      m_probe.setTableName(ds.tableName());
      m_probe.setIndexName(ds.indexName());
      m_probe.open();
      m_indexed = m_probe.hasTag(keyField);
      if (m_indexed)
        m_probe.setOrderByName(keyField);
      else
        m_probe.close();
    } catch (const std::exception&) {
      m_probe.close();
      m_indexed = false;
    }
  }

  // Both sides are compared without trailing spaces, so the caller may pass a number with or
  // without right padding. Left padding must match what is stored.
  bool taken(const QString& number) {
    const QString want = rightTrimmed(number);
    if (m_indexed) {
      xbase::Table& t = m_probe.table();
      // One probe serves a whole ChangeAllFrom run while records are being written through another
      // handle, hence the refresh before each seek.
      t.refresh();
      m_probe.seek(want);
      // A deleted record does not occupy its number, so the walk goes on past it to a live one
      // with the same value. Equal values stand together in tag order, so the first different
      // value ends the search.
      for (; !t.eof(); t.skip(1)) {
        const QString v = rightTrimmed(rawText(t, m_key));
        if (v != want) return false;
        if (!t.deleted()) return true;
      }
      return false;
    }
    // Every record, whatever the dataset's restriction.
    xbase::Table& t = m_ds.table();
    const int i = t.fieldIndex(m_key.toStdString());
    if (i < 0) throw xbase::Error("Field not found: " + m_key.toStdString());
    const xbase::Field& f = t.fields()[static_cast<size_t>(i)];
    // The records are compared as stored bytes, so the wanted number is converted to the table's
    // code page once, before the loop.
    const QByteArray wantBytes = xToCP949(want);
    std::string rec;
    const uint32_t n = t.recCount();
    for (uint32_t r = 1; r <= n; ++r) {
      if (!t.readRecord(r, rec)) break;
      // The first byte of a DBF record is its deletion flag, '*' for a deleted one.
      if (!rec.empty() && rec[0] == '*') continue;
      // The field's offset does not count the flag byte, hence the 1: a field at offset 0 with
      // width 10 occupies bytes 1 to 10 of the record.
      std::string v = rec.substr(1 + static_cast<size_t>(f.offset), static_cast<size_t>(f.width));
      while (!v.empty() && v.back() == ' ') v.pop_back();
      if (v == wantBytes.toStdString()) return true;
    }
    return false;
  }

 private:
  xDataSet& m_ds;
  QString m_key;
  xDataSet m_probe;
  bool m_indexed = false;
};

// Outcome of renumberRecord. Changed means the record is gone, deleted or no longer holds the old
// number; Taken means a live record already has the new one. In both cases the new number is not
// written.
enum class Renumbered { Written, Changed, Taken };

using CarryFn = std::function<void(const QString&, const QString&, xJournalAction&)>;

// Writes the new number (and `values`) into record `recno` when it is still
// live and still holds `oldNo`, and no live record holds the new number. The
// test and the write run under the table's append lock, under which new
// numbers are taken, and the record's lock, so no other PC can take the
// number, delete the record or renumber it in between. With `carry` the
// write, the change-log row in `events` and the carry's writes are one
// action; an action a dead program left on the record is finished first.
Renumbered renumberRecord(xDataSet& ds, NumberProbe& probe, uint32_t recno, const QString& keyField,
                          const QString& oldNo, const QString& newNo, const QList<QPair<QString, QString>>& values,
                          const CarryFn& carry = {}, xDataSet* events = nullptr) {
  xbase::Table& t = ds.table();
  // The append lock is taken before the record lock. Both are scope objects held until return, so
  // they also cover action.run below.
  xAppendLock append(t);
  t.goTo(recno);
  xRecordLock lock(t, recno);  // the record as it is now
  // This comes before the test of the old number, because finishing a left-over action can itself
  // change the record. Without a carry nothing is finished here and the set of tables stays empty.
  const xActionTables tables =
      carry ? xFinishActionsOnRecord(t, recno, {events ? &events->table() : nullptr}) : xActionTables();
  // oldNo must be the whole stored field with its padding, as rawText returns it. A trimmed number
  // would not match and would be reported as Changed.
  if (t.eof() || t.deleted() || rawText(t, keyField) != oldNo) return Renumbered::Changed;
  if (probe.taken(newNo)) return Renumbered::Taken;
  if (!carry) {
    writeRecord(ds, recno, values);
    return Renumbered::Written;
  }
  xJournalAction action(xActionRootOf(t), QStringLiteral("renumber"));
  action.setSubject(QStringLiteral("번호 %1 → %2").arg(oldNo.trimmed(), newNo.trimmed()));
  // The fields are set directly, not through writeRecord, which would commit them on their own.
  // takeChange then hands the change to the action, so it must follow the last setFieldText.
  for (const auto& v : values) ds.setFieldText(v.first, v.second);
  action.takeChange(t);
  if (events) {
    events->table().appendBlank();
    xFillEvent(QStringLiteral("ONE"), QStringLiteral("변경"), oldNo, newNo, *events);
    action.takeAppend(events->table());
  }
  // The carry only gets its chance to add writes here; they have to be in the action before run
  // starts.
  carry(oldNo, newNo, action);
  action.run(tables);
  // Leaves the table on the renumbered record, as the path without a carry does, whatever run did
  // to the cursor.
  t.goTo(recno);
  return Renumbered::Written;
}

// The length limit equals the width xPadNumber pads to, so a typed number is not longer than its
// padded form. A read-only edit also refuses focus, which keeps the Tab key on the fields that can
// be changed.
TxEdit* numberEdit(QWidget* parent, const QString& name, bool readOnly) {
  auto* e = new TxEdit(parent);
  e->setObjectName(name);
  e->setImeMode(TxEdit::ImeMode::Alpha);
  e->setMaxLength(10);
  e->setReadOnly(readOnly);
  if (readOnly) e->setFocusPolicy(Qt::NoFocus);
  return e;
}

}  // namespace

// Trimming first makes the result independent of how the number was typed: "42" and " 42 " both
// give the same ten characters ending in 42.
QString xPadNumber(const QString& number) { return xPadLeft(number.trimmed(), 10); }

QString xRenumberChangedMessage() {
  return QStringLiteral(
      "다른 컴퓨터에서 삭제되었거나 고유번호가 바뀐 자료입니다.\r\r"
      "고유번호를 바꾸지 않았습니다. 확인 후 다시 작업바랍니다.");
}

QString xRenumberTakenMessage() {
  return QStringLiteral(
      "변경후 고유번호를 다른 컴퓨터에서 먼저 사용하였습니다.\r\r"
      "고유번호를 바꾸지 않았습니다. 다른 번호로 다시 작업바랍니다.");
}

// Takes no lock, so the answer can be out of date a moment later. It serves for an early message
// in the dialog; renumberRecord repeats the test under the locks before it writes.
bool xNumberTaken(xDataSet& ds, const QString& keyField, const QString& number) {
  NumberProbe p(ds, keyField);
  return p.taken(number);
}

// ============================================================================
// TFormChangeNo
// ============================================================================

TFormChangeNo::TFormChangeNo(xDataSet* table, const QString& keyField, const QString& oldNo, const QString& secondField,
                             const QString& oldSecond, QWidget* parent)
    : QDialog(parent), m_table(table), m_keyField(keyField), m_secondField(secondField) {
  setWindowTitle(QStringLiteral(" 고유번호(관리번호,고객번호,접수번호)변경"));
  setObjectName(QStringLiteral("FormChangeNo"));
  auto* note = new QLabel(QStringLiteral("현재위치 한건의 자료에 대해서만 변경작업을 합니다."), this);
  EditOld = numberEdit(this, QStringLiteral("EditOld"), true);
  EditNew = numberEdit(this, QStringLiteral("EditNew"), false);
  EditOldSecond = new TxEdit(this);
  EditOldSecond->setObjectName(QStringLiteral("EditOldSecond"));
  EditOldSecond->setReadOnly(true);
  EditOldSecond->setFocusPolicy(Qt::NoFocus);
  EditNewSecond = new TxEdit(this);
  EditNewSecond->setObjectName(QStringLiteral("EditNewSecond"));
  CheckMoveNext = new QCheckBox(QStringLiteral("고유번호 변경후에 변경이전의 다음위치로 이동"), this);
  LabelResult = new QLabel(this);
  LabelResult->setStyleSheet(QStringLiteral("color: red"));
  // Sets ButtonOK and ButtonCancel, so it has to run before they are laid out and connected below.
  xMakeConfirmButtons(this, ButtonOK, ButtonCancel);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("변경전"), this), 0, 0);
  grid->addWidget(EditOld, 0, 1);
  grid->addWidget(EditOldSecond, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("변경후"), this), 1, 0);
  grid->addWidget(EditNew, 1, 1);
  grid->addWidget(EditNewSecond, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(LabelResult, 1);
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* top = new QVBoxLayout(this);
  top->addWidget(note);
  top->addLayout(grid);
  top->addWidget(CheckMoveNext);
  top->addLayout(buttons);

  EditOld->setText(oldNo);
  // The second pair of edits is created in either case and just hidden when there is no second
  // field, so confirm() can read EditNewSecond without a test.
  const bool second = !secondField.trimmed().isEmpty();
  EditOldSecond->setVisible(second);
  EditNewSecond->setVisible(second);
  if (second) {
    EditOldSecond->setText(oldSecond);
    // The old value arrives with its padding; it is trimmed here so that the user edits the bare
    // text.
    EditNewSecond->setText(oldSecond.trimmed());
  }
  connect(ButtonOK, &QPushButton::clicked, this, [this] { confirm(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormChangeNo::showEvent(QShowEvent* e) {
  // The work in this block is done on the first show only. Showing the dialog again must not take
  // the record numbers anew, since the cursor has been moved by then.
  if (!m_shown) {
    m_shown = true;
    xApplyFormColor(this);
    if (m_table && m_table->active()) {
      xbase::Table& t = m_table->table();
      // The neighbour is looked up before the renumbering, because a new number can move the
      // record elsewhere in key order. On the last record skip(1) reaches the end and goBottom
      // returns to it, so NextRecNo equals CurrentRecNo; 0 means no record was found. The cursor
      // stays on the neighbour while the dialog is open, and ChangeOne puts it right afterwards.
      CurrentRecNo = t.recNo();
      t.skip(1);
      if (t.eof()) t.goBottom();
      NextRecNo = t.eof() ? 0 : t.recNo();
    }
    LabelResult->clear();
    CheckMoveNext->setChecked(xReadFound(QStringLiteral("xChangeNo")) != 0);
    xReadPosition(this, QStringLiteral("xChangeNo"), 200, 200);
  }
  QDialog::showEvent(e);
  EditNew->setFocus();
}

void TFormChangeNo::keyPressEvent(QKeyEvent* e) {
  if (!xConfirmDialogKey(e, [this] { confirm(); })) QDialog::keyPressEvent(e);
}

void TFormChangeNo::confirm() {
  const QString oldNo = xPadNumber(EditOld->text());
  const QString newNo = xPadNumber(EditNew->text());
  // The test trims again because the padded form of an empty entry is not an empty string.
  if (newNo.trimmed().isEmpty()) {
    LabelResult->setText(QStringLiteral("변경후 고유번호가 공백이므로 작업이 불가능합니다."));
    return;
  }
  Q_UNUSED(oldNo);
  bool taken = false;
  try {
    // Without an active table the test is skipped and the number is accepted as typed.
    taken = m_table && m_table->active() && xNumberTaken(*m_table, m_keyField, newNo);
  } catch (const std::exception& err) {
    // The dialog stays open after an error or a refusal, so the user can try again or cancel.
    xEngineErrorMessage(err);
    return;
  }
  if (taken) {
    LabelResult->setText(QStringLiteral("변경후 고유번호가 이미 존재하므로 작업이 불가능합니다."));
    return;
  }
  // The results are set just before accept(), so a caller may use them only when exec() returned
  // Accepted.
  NewNo = newNo;
  NewSecond = EditNewSecond->text().trimmed();
  accept();
}

// Qt leads both accept() and reject() through done(), so the check box and the window position are
// remembered after a cancel as well.
void TFormChangeNo::done(int r) {
  MoveNext = CheckMoveNext->isChecked();
  xWriteFound(QStringLiteral("xChangeNo"), MoveNext ? 1 : 0);
  xWritePosition(this, QStringLiteral("xChangeNo"), 200, 200);
  QDialog::done(r);
}

// ============================================================================
// TFormChangeNoAuto
// ============================================================================

TFormChangeNoAuto::TFormChangeNoAuto(const QString& oldNo, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" 고유번호 자동변경(관리번호,고객번호,접수번호)변경"));
  setObjectName(QStringLiteral("FormChangeNoAuto"));
  auto* notes = new QLabel(QStringLiteral("작업전에 반드시 확인하십시오.\n"
                                          "1. 고유번호를 개별적으로 하나씩 변경하는 작업을 한꺼번에 \n"
                                          "변경하는 기능을 제공합니다.\n"
                                          "2. 순차적으로 변경하다가 동일한 관리번호를 만나면 작업을\n"
                                          "중단합니다. 중단위치부터 다시 작업을 진행하면 됩니다.\n"
                                          "3. 처음부터가 아닌 현재위치부터 변경작업을 하는것에 유의하십시오.\n"
                                          "4. 현재자료의 정렬순서로 순번이 부여되므로 원하는 정렬순서를\n"
                                          "     지정하고 작업을 하십시오."),
                           this);
  EditOld = numberEdit(this, QStringLiteral("EditOld"), true);
  EditNew = numberEdit(this, QStringLiteral("EditNew"), false);
  LabelResult = new QLabel(this);
  LabelResult->setStyleSheet(QStringLiteral("color: red"));
  xMakeConfirmButtons(this, ButtonOK, ButtonCancel);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("변경전"), this), 0, 0);
  grid->addWidget(EditOld, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("변경후"), this), 1, 0);
  grid->addWidget(EditNew, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(LabelResult, 1);
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* top = new QVBoxLayout(this);
  top->addWidget(notes);
  top->addLayout(grid);
  top->addLayout(buttons);
  EditOld->setText(oldNo);
  connect(ButtonOK, &QPushButton::clicked, this, [this] { confirm(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormChangeNoAuto::showEvent(QShowEvent* e) {
  xApplyFormColor(this);
  xReadPosition(this, QStringLiteral("xChangeNoAuto"), 200, 200);
  QDialog::showEvent(e);
  EditNew->setFocus();
}

void TFormChangeNoAuto::keyPressEvent(QKeyEvent* e) {
  if (!xConfirmDialogKey(e, [this] { confirm(); })) QDialog::keyPressEvent(e);
}

// Only an empty entry is refused here. The dialog has no table to look in, so a number already in
// use shows up during the run, when renumberRecord returns Taken.
void TFormChangeNoAuto::confirm() {
  const QString n = EditNew->text().trimmed();
  if (n.isEmpty()) {
    LabelResult->setText(QStringLiteral("변경후 고유번호가 공백이므로 작업이 불가능합니다."));
    return;
  }
  NewNo = xPadNumber(n);
  accept();
}

void TFormChangeNoAuto::done(int r) {
  xWritePosition(this, QStringLiteral("xChangeNoAuto"), 200, 200);
  QDialog::done(r);
}

// ============================================================================
// TLibProcChange
// ============================================================================

bool TLibProcChange::ChangeOneTo(uint32_t recNo, const QString& oldNo, const QString& newNo, const QString& oldSecond,
                                 const QString& newSecond, uint32_t moveTo) {
  // Shows a message and returns false when the record was changed or the number is taken. Engine
  // errors are not caught here; ChangeOne reports them. Table must be set and active.
  const bool second = !SecondField.trimmed().isEmpty();
  QList<QPair<QString, QString>> values{{KeyField, newNo}};
  // The second field goes into the same list as the key, so both are written together or not at
  // all when the number is refused.
  if (second) values.append({SecondField, newSecond});
  NumberProbe probe(*Table, KeyField);
  switch (renumberRecord(*Table, probe, recNo, KeyField, oldNo, newNo, values, CarryInto, EventTable)) {
    case Renumbered::Changed:
      xMessage(xRenumberChangedMessage());
      return false;
    case Renumbered::Taken:
      xMessage(xRenumberTakenMessage());
      return false;
    case Renumbered::Written:
      break;
  }
  // With a carry, renumberRecord has already put this event row into its action; writing it here
  // too would log the change twice.
  if (EventTable && !CarryInto) WriteEvent(QStringLiteral("ONE"), QStringLiteral("변경"), oldNo, newNo, *EventTable);
  // 0 means stay on the renumbered record. The move comes before the callbacks, so they find the
  // table at its final position.
  if (moveTo) Table->table().goTo(moveTo);
  // At most one callback runs, and OnChangeEx has precedence. In its arguments the new second
  // value stands before the new number.
  if (OnChangeEx)
    OnChangeEx(oldNo, oldSecond, SecondField, newSecond, newNo);
  else if (OnChange)
    OnChange(oldNo, newNo);
  return true;
}

bool TLibProcChange::ChangeOne(QWidget* parent) {
  if (!Table || !Table->active() || Table->table().eof()) return false;
  try {
    xbase::Table& t = Table->table();
    // The old values are read before the dialog opens, since its first show moves the cursor to
    // the next record.
    const QString oldNo = rawText(t, KeyField);
    const bool second = !SecondField.trimmed().isEmpty();
    const QString oldSecond = second ? rawText(t, SecondField) : QString();
    TFormChangeNo dlg(Table, KeyField, oldNo, SecondField, oldSecond, parent);
    if (dlg.exec() != QDialog::Accepted) {
      // Undoes the move made by the dialog's first show. 0 means the dialog noted no position, so
      // there is nothing to restore.
      if (dlg.CurrentRecNo) t.goTo(dlg.CurrentRecNo);
      return false;
    }
    xWaitCursor wait;
    uint32_t moveTo = 0;
    // With current record 7 and next record 9, a ticked box gives 9. On the last record both
    // numbers are equal and the table stays there. Unticked, moveTo remains 0 and ChangeOneTo does
    // not move.
    if (dlg.MoveNext) moveTo = dlg.NextRecNo ? dlg.NextRecNo : dlg.CurrentRecNo;
    return ChangeOneTo(dlg.CurrentRecNo, oldNo, dlg.NewNo, oldSecond, dlg.NewSecond, moveTo);
  } catch (const std::exception& err) {
    xEngineErrorMessage(err);
    return false;
  }
}

TLibProcChange::RunEnd TLibProcChange::ChangeAll(QWidget* parent) {
  if (!Table || !Table->active() || Table->table().eof()) return RunEnd::Cancelled;
  QString oldNo;
  try {
    oldNo = rawText(Table->table(), KeyField);
  } catch (const std::exception& err) {
    xEngineErrorMessage(err);
    return RunEnd::Error;
  }
  // This dialog does not touch the table, so ChangeAllFrom starts at the record whose number is
  // shown in it.
  TFormChangeNoAuto dlg(oldNo, parent);
  if (dlg.exec() != QDialog::Accepted) return RunEnd::Cancelled;
  return ChangeAllFrom(dlg.NewNo, parent);
}

// Renumbers from the current record onward in the selected order, one renumberRecord call per
// record. Records already done keep their new numbers however the run ends; the return value tells
// why it stopped.
TLibProcChange::RunEnd TLibProcChange::ChangeAllFrom(const QString& firstNewNo, QWidget* parent) {
  if (!Table || !Table->active() || Table->table().eof()) return RunEnd::Cancelled;
  xbase::Table& t = Table->table();
  RunEnd end = RunEnd::Error;
  TFormProgressTerm progress(parent);
  // Points to a local object, so it has to be null again before the function returns. That is why
  // the exits from the loop use break, not return.
  m_progress = &progress;
  try {
    QString newNo = xPadNumber(firstNewNo);
    QString oldNo = rawText(t, KeyField);
    const uint32_t start = t.recNo();

    // How far into the selected order the run starts.
    int position = 0;
    // Counts the records before the start: a run starting at the third record of the order gives
    // 2. The walk moves the cursor, hence the goTo after it.
    for (t.goTop(); !t.eof() && t.recNo() != start; t.skip(1)) ++position;
    t.goTo(start);
    progress.SetTitle(QStringLiteral("관리번호 자동변경"));
    progress.SetMax(static_cast<int>(t.recCount()));
    progress.SetCount(position);
    progress.show();

    // One "ALL" row marks the run as a whole, with its first old and new number; the "ONE" rows of
    // the single records follow it.
    if (EventTable) WriteEvent(QStringLiteral("ALL"), QStringLiteral("자동"), oldNo, newNo, *EventTable);
    NumberProbe probe(*Table, KeyField);
    for (;;) {
      // The next record is fixed before the write. Afterwards skip(1) would start from the place
      // the new number has in key order and could pass over records not yet done.
      const uint32_t current = t.recNo();
      t.skip(1);
      const uint32_t next = t.eof() ? 0 : t.recNo();
      t.goTo(current);
      progress.StepIt();
      // Tested before the write, so a stop leaves the current record with its old number.
      if (progress.Cancelled) {
        progress.hide();
        xMessage(QStringLiteral("사용자가 작업을 중단시켰습니다."));
        end = RunEnd::UserStop;
        break;
      }
      const Renumbered r =
          renumberRecord(*Table, probe, current, KeyField, oldNo, newNo, {{KeyField, newNo}}, CarryInto, EventTable);
      // The clashing record keeps its old number, so a later run can start there with another one.
      if (r == Renumbered::Taken) {
        progress.hide();
        xMessage(
            QStringLiteral("작업을 중단합니다.\r\r동일한 관리번호가 발견되어 작업을 중단합니다.\r"
                           "중단위치에서 관리번호를 다시 부여하여 작업을 진행하면 됩니다"));
        end = RunEnd::Clash;
        break;
      }
      if (r == Renumbered::Changed) {
        progress.hide();
        xMessage(QStringLiteral("작업을 중단합니다.\r\r") + xRenumberChangedMessage());
        end = RunEnd::Changed;
        break;
      }
      // The run changes the key field alone, so OnChange is called here even when OnChangeEx is
      // set.
      if (OnChange) OnChange(oldNo, newNo);
      if (EventTable && !CarryInto)
        WriteEvent(QStringLiteral("ONE"), QStringLiteral("변경"), oldNo, newNo, *EventTable);
      // Lets the progress window handle input, so a cancel can be seen in the next step.
      QCoreApplication::processEvents();
      if (next == 0) {
        progress.hide();
        xMessage(QStringLiteral("작업을 중단합니다.\r\r자료의 마지막에 도달하였습니다."));
        end = RunEnd::EndOfTable;
        break;
      }
      t.goTo(next);
      // In key order, renumbered records can move behind the rest. Take A=5, B=6, C=7 and first
      // new number 10: A becomes 10 and B 11, and the record after C is then A. C still becomes
      // 12, then the run meets its start and stops, so A is not numbered a second time.
      if (next == start) {
        progress.hide();
        xMessage(
            QStringLiteral("작업을 완료하였습니다.\r\r"
                           "초기자료위치와 다음자료위치가 동일하면 자료의 마지막으로\r"
                           "인식하여 작업을 중단합니다.\r"
                           "마지막까지 작업이 정상적으로 완료되지않은 경우에\r"
                           "중단된 위치 다음부터 작업을 다시 시도하십시오."));
        end = RunEnd::BackAtStart;
        break;
      }
      oldNo = rawText(t, KeyField);
      // The successor is formed from the bare code and padded again, so it has the same form as
      // the first number.
      newNo = xPadNumber(xNextCode(newNo.trimmed()));
    }
  } catch (const std::exception& err) {
    progress.hide();
    xEngineErrorMessage(err);
    end = RunEnd::Error;
  }
  m_progress = nullptr;
  return end;
}

// ============================================================================
// Change events of the masters
// ============================================================================

namespace {

// One dependent table of a change event.
struct Dependent {
  // Null when the table's file does not exist; findRecords then returns no rows.
  std::unique_ptr<xDataSet> ds;
  QString tag;    // tag to seek with ("" : walk the table)
  QString field;  // the field that carries the number
};

using OpenerFn = void (*)(const QString&, xDataSet&, bool, bool);

// Opens a dependent table through its opener; a missing table is passed over.
Dependent openDependent(const QString& root, const char* file, OpenerFn opener, const QString& tag,
                        const QString& field) {
  Dependent d;
  d.tag = tag;
  d.field = field;
  if (!QFileInfo::exists(xResolvePath(xJoinPath(root, QString::fromLatin1(file)), QString()))) return d;
  d.ds = std::make_unique<xDataSet>();
  opener(root, *d.ds, false, false);
  // When the table lacks the tag, d.tag is cleared, which makes findRecords walk all visible
  // records instead of seeking.
  if (!tag.isEmpty() && d.ds->hasTag(tag))
    d.ds->setOrderByName(tag);
  else
    d.tag.clear();
  return d;
}

// Record numbers of the visible records whose `field` equals `value` (all
// its characters) and that `extra` accepts.
std::vector<uint32_t> findRecords(Dependent& d, const QString& value,
                                  const std::function<bool(xDataSet&)>& extra = {}) {
  // Only record numbers are collected. The writes come later, when the action runs, so changing
  // the key cannot move rows about during this walk.
  std::vector<uint32_t> out;
  if (!d.ds || !d.ds->active()) return out;
  xDataSet& ds = *d.ds;
  xbase::Table& t = ds.table();
  const int fi = t.fieldIndex(d.field.toStdString());
  if (fi < 0) return out;
  const int width = t.fields()[static_cast<size_t>(fi)].width;
  // The value is brought to the form the field can hold before comparing. For width 4, "AB" is
  // padded and trimmed back to "AB", while "ABCDE" is cut to "ABCD".
  const QString want = rightTrimmed(xCP949PadRight(value, width).left(width));
  auto matches = [&] { return rightTrimmed(rawText(t, d.field)) == want && (!extra || extra(ds)); };
  if (!d.tag.isEmpty()) {
    // The handles stay open from one number to the next, so the table is refreshed before it is
    // searched again.
    t.refresh();
    ds.seek(want);
    // In tag order the matching rows are adjacent. `extra` may reject one of them without ending
    // the loop; only a different value does that.
    for (; !t.eof() && rightTrimmed(rawText(t, d.field)) == want; t.skip(1))
      if (!extra || extra(ds)) out.push_back(t.recNo());
    return out;
  }
  for (t.goTop(); !t.eof(); t.skip(1))
    if (matches()) out.push_back(t.recNo());
  return out;
}

// The rows of `d` holding `oldValue` get `newValue`: writes of `action`.
void carryRows(const QString& root, Dependent& d, const QString& oldValue, const QString& newValue,
               xJournalAction& action, const std::function<bool(xDataSet&)>& extra = {}, bool onlyOne = false) {
  std::vector<uint32_t> rows = findRecords(d, oldValue, extra);
  if (rows.empty()) return;
  // With onlyOne the first row found is taken, and further rows of the same number keep the old
  // one.
  if (onlyOne && rows.size() > 1) rows.resize(1);
  xbase::Table& t = d.ds->table();
  const int width = t.fields()[static_cast<size_t>(t.fieldIndex(d.field.toStdString()))].width;
  // The action gets the field's exact bytes, so the value is cut or filled with spaces to the full
  // width: eleven bytes in a field of 12 get one space.
  QByteArray bytes = xToCP949(newValue).left(width);
  bytes.append(width - bytes.size(), ' ');
  for (uint32_t r : rows) {
    // A write names its table and record number and holds no handle, so the dataset may be closed
    // before the action runs.
    xActionWrite w;
    w.table = xActionTableName(root, t);
    w.recno = r;
    w.fields.emplace_back(d.field, bytes);
    action.add(std::move(w));
  }
}

// A file left at the new number (by a deleted record) is kept beside it
// under a name that shows it was replaced ("DQM-900.replaced-20240510-
// 093000.TXT"); then the rename completes. Nothing is deleted. Both are
// writes of `action`.
void carryFile(const QString& root, const QString& from, const QString& to, xJournalAction& action) {
  // An empty path or a missing file at the old number is normal and plans nothing.
  if (from.isEmpty() || to.isEmpty()) return;
  if (!QFileInfo::exists(from)) return;
  if (QFileInfo::exists(to)) {
    const QFileInfo target(to);
    const QString stem = target.completeBaseName(), suffix = target.suffix();
    const QString stamp = xNow().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside;
    // The first try has no counter. If that name exists, "-1", "-2" and so on are added after the
    // time stamp until a free name is found.
    for (int n = 0;; ++n) {
      aside = target.dir().filePath(stem + QStringLiteral(".replaced-") + stamp +
                                    (n ? QStringLiteral("-%1").arg(n) : QString()) +
                                    (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix));
      if (!QFileInfo::exists(aside)) break;
    }
    // Added before the main rename, so that the new name is free when its turn comes.
    action.add(xActionRename(root, to, aside));
  }
  action.add(xActionRename(root, from, to));
}

// Makes a carry's writes as an action of their own.
template <class Carry>
void runCarry(const QString& root, Carry& carry, const QString& oldNo, const QString& newNo) {
  // Used by operator(), where no master record is being written. plan takes the same arguments as
  // CarryFn, so it can also add its writes to the action of renumberRecord.
  xJournalAction action(root, QStringLiteral("renumber"));
  action.setSubject(QStringLiteral("번호 %1 → %2").arg(oldNo.trimmed(), newNo.trimmed()));
  carry.plan(oldNo, newNo, action);
  action.run({});
}

}  // namespace

struct xCustomerRenumbering::Tables {
  Dependent dqh, dqs, kvms, ejdoc, kvdoc, dqa, cidt, cid;
};

xCustomerRenumbering::xCustomerRenumbering(const QString& dataRoot)
    : m_root(dataRoot), m_t(std::make_unique<Tables>()) {
  // The tables are opened once here and kept for the object's lifetime, so a run over many numbers
  // does not open them again for each one.
  m_t->dqh = openDependent(m_root, "DQH.DBF", &OpenDQHTable, QStringLiteral("DQH02"), QStringLiteral("DQH02"));
  m_t->dqs = openDependent(m_root, "DQS.DBF", &OpenDQSTable, QStringLiteral("DQS01"), QStringLiteral("DQS01"));
  m_t->kvms = openDependent(m_root, "KVMS.DBF", &OpenKVMS, QStringLiteral("KVMS01"), QStringLiteral("KVMS01"));
  m_t->ejdoc = openDependent(m_root, "EJDOC.DBF", &OpenEJDOC, QStringLiteral("EJDOC01"), QStringLiteral("EJDOC01"));
  m_t->kvdoc = openDependent(m_root, "KVDOC.DBF", &OpenKVDOC, QStringLiteral("KVDOC01"), QStringLiteral("KVDOC01"));
  m_t->dqa = openDependent(m_root, "DQA.DBF", &OpenDQATable, QStringLiteral("DQA01"), QStringLiteral("DQA01"));
  m_t->cidt = openDependent(m_root, "KVCIDT.DBF", &OpenKVCIDT, QStringLiteral("CIDSERI"), QStringLiteral("CIDSERI"));
  m_t->cid = openDependent(m_root, "KVCID.DBF", &OpenKVCID, QStringLiteral("CIDSERI"), QStringLiteral("CIDSERI"));
}

// Defined here because destroying the owned Tables needs its complete type, which this source file
// supplies.
xCustomerRenumbering::~xCustomerRenumbering() = default;

void xCustomerRenumbering::operator()(const QString& oldNo, const QString& newNo) {
  runCarry(m_root, *this, oldNo, newNo);
}

// oldNo must be in its stored, padded form: it is joined with letters and compared with whole
// fields, so a number trimmed on the left would find no rows.
void xCustomerRenumbering::plan(const QString& oldNo, const QString& newNo, xJournalAction& action) {
  Tables& t = *m_t;
  const QString& root = m_root;
  carryRows(root, t.dqh, oldNo, newNo, action);
  carryRows(root, t.dqs, oldNo, newNo, action);
  // These rows hold the letter M in front of the number; a ten-character number makes an
  // eleven-character key.
  carryRows(root, t.kvms, QStringLiteral("M") + oldNo, QStringLiteral("M") + newNo, action);
  carryRows(
      root, t.ejdoc, oldNo, newNo, action,
      [](xDataSet& ds) { return ds.fieldText(QStringLiteral("EJDOC35")) == QStringLiteral("M"); }, true);
  carryRows(root, t.kvdoc, QStringLiteral("M") + oldNo, QStringLiteral("M") + newNo, action, {}, true);
  carryRows(root, t.dqa, oldNo, newNo, action);
  // Calls matched to a company carry the company's number.
  auto customerCall = [](xDataSet& ds) { return ds.fieldText(QStringLiteral("CIDMODE")) != QStringLiteral("C"); };
  // customerCall accepts every mode except "C", an empty one included. xCorpRenumbering takes
  // exactly the "C" rows, so no call row is claimed by both.
  carryRows(root, t.cidt, oldNo, newNo, action, customerCall);
  carryRows(root, t.cid, oldNo, newNo, action, customerCall);

  // Day tables of the DATA folder.
  aDirectory files;
  xListDirectory(xJoinPath(xJoinPath(m_root, QStringLiteral("DATA")), QStringLiteral("*.DBF")), files);
  const QString dataDir = xResolvePath(xJoinPath(m_root, QStringLiteral("DATA")), QString());
  for (const aDirectoryEntry& f : files) {
    if (f.kind != QStringLiteral("F")) continue;
    QCoreApplication::processEvents();
    const QString name = f.name.trimmed();
    // Only day tables (with DQD01) are walked; other or unreadable files stay
    // as they are. A look at the file's records in large pieces first: a day
    // without the old number is not opened with its index at all.
    bool dayTable = false;
    try {
      xbase::Table probe;
      xbase::OpenOptions ro;
      ro.readOnly = true;
      probe.open(QFile::encodeName(xJoinPath(dataDir, name)).toStdString(), ro);
      // It writes nothing: closing it needs no flush to the disk.
      probe.setCommitLevel(xbase::CommitLevel::Normal);
      const int field = probe.fieldIndex("DQD01");
      if (field >= 0 && probe.recCount() > 0) {
        const xbase::Field& fd = probe.fields()[static_cast<size_t>(field)];
        std::string key = xToCP949(oldNo).toStdString();
        // Raw field bytes include the padding, so the key is brought to the field's exact width: a
        // ten-byte number in a 12-byte field gets two spaces.
        key.resize(static_cast<size_t>(fd.width), ' ');
        // Returning false ends the scan at the first hit. A hit only means that the table is worth
        // opening; carryRows then searches for the rows itself.
        probe.scanRecords(1, probe.recCount(), [&](const xbase::RecordView& v) {
          if (v.raw(static_cast<size_t>(field)) == key) dayTable = true;
          return !dayTable;
        });
      }
      probe.close();
    } catch (const std::exception&) {
      // Resets a hit found before the error, so a file that failed during the look is left out.
      dayTable = false;
    }
    if (!dayTable) continue;
    Dependent day;
    day.field = QStringLiteral("DQD01");
    day.ds = std::make_unique<xDataSet>();
    OpenDayTable(m_root, *day.ds, false, name);
    // day.tag is empty, so findRecords walks the table from top to end; no index order is needed
    // for that.
    day.ds->setOrder(0);
    carryRows(root, day, oldNo, newNo, action);
    // Closing is possible before the action runs, since the planned writes refer to the table by
    // name.
    day.ds->close();
  }

  carryFile(root, xCustomerPicturePath(oldNo), xCustomerPicturePath(newNo), action);
  carryFile(root, xCustomerMemoPath(oldNo), xCustomerMemoPath(newNo), action);
}

struct xCorpRenumbering::Tables {
  Dependent kvlst, kvcom, kvcmem, kvmodel, kvrel, kvdoc, ejdoc, cidt, cid;
};

xCorpRenumbering::xCorpRenumbering(const QString& dataRoot) : m_root(dataRoot), m_t(std::make_unique<Tables>()) {
  m_t->kvlst = openDependent(m_root, "KVLST.DBF", &OpenKVLST, QStringLiteral("KVLST01"), QStringLiteral("KVLST01"));
  m_t->kvcom = openDependent(m_root, "KVCOM.DBF", &OpenKVCOM, QStringLiteral("KVCOM01"), QStringLiteral("KVCOM01"));
  m_t->kvcmem =
      openDependent(m_root, "KVCMEM.DBF", &OpenKVCMEM, QStringLiteral("KVCMEM06"), QStringLiteral("KVCMEM06"));
  m_t->kvmodel =
      openDependent(m_root, "KVMODEL.DBF", &OpenKVMODEL, QStringLiteral("KVMODEL07"), QStringLiteral("KVMODEL07"));
  m_t->kvrel = openDependent(m_root, "KVREL.DBF", &OpenKVREL, QStringLiteral("KVREL01"), QStringLiteral("KVREL01"));
  m_t->kvdoc = openDependent(m_root, "KVDOC.DBF", &OpenKVDOC, QStringLiteral("KVDOC01"), QStringLiteral("KVDOC01"));
  m_t->ejdoc = openDependent(m_root, "EJDOC.DBF", &OpenEJDOC, QStringLiteral("EJDOC01"), QStringLiteral("EJDOC01"));
  m_t->cidt = openDependent(m_root, "KVCIDT.DBF", &OpenKVCIDT, QStringLiteral("CIDSERI"), QStringLiteral("CIDSERI"));
  m_t->cid = openDependent(m_root, "KVCID.DBF", &OpenKVCID, QStringLiteral("CIDSERI"), QStringLiteral("CIDSERI"));
}

xCorpRenumbering::~xCorpRenumbering() = default;

void xCorpRenumbering::operator()(const QString& oldNo, const QString& newNo) { runCarry(m_root, *this, oldNo, newNo); }

void xCorpRenumbering::plan(const QString& oldNo, const QString& newNo, xJournalAction& action) {
  Tables& t = *m_t;
  const QString& root = m_root;
  const QString c = QStringLiteral("C");
  // The place of the letter differs by table: here it follows the number, in KVDOC it stands
  // before it, and two tables hold the bare number. For number N the keys are N+"C", "C"+N and N;
  // a key built the wrong way round would match nothing.
  carryRows(root, t.kvlst, oldNo + c, newNo + c, action);
  carryRows(root, t.kvcom, oldNo + c, newNo + c, action);
  carryRows(root, t.kvcmem, oldNo, newNo, action);
  carryRows(root, t.kvmodel, oldNo, newNo, action);
  carryRows(root, t.kvrel, oldNo + c, newNo + c, action);
  carryRows(root, t.kvdoc, c + oldNo, c + newNo, action, {}, true);
  // The business-registration row the tax documents read, and the calls
  // matched to the company (customers' rows of the same number stay).
  carryRows(
      root, t.ejdoc, oldNo, newNo, action,
      [](xDataSet& ds) { return ds.fieldText(QStringLiteral("EJDOC35")) == QStringLiteral("C"); }, true);
  // Customers and companies can have the same number in the call tables, so the mode decides whose
  // row it is. Without this test a company's new number would also go to a customer's calls.
  auto corpCall = [](xDataSet& ds) { return ds.fieldText(QStringLiteral("CIDMODE")) == QStringLiteral("C"); };
  carryRows(root, t.cidt, oldNo, newNo, action, corpCall);
  carryRows(root, t.cid, oldNo, newNo, action, corpCall);
  // The files come last in the plan, after the table rows, and a company without a picture or memo
  // adds nothing here.
  carryFile(root, xCorpPicturePath(oldNo), xCorpPicturePath(newNo), action);
  carryFile(root, xCorpMemoPath(oldNo), xCorpMemoPath(newNo), action);
}

#include "moc_uLibProcChange.cpp"
