#pragma once
// What tells the saved-text windows apart: the SMS messages of KVSMS.DBF
// and the mail templates of KVMAIL.DBF share one list window
// (TxSavedTextList) and one entry dialog (TxSavedTextEntry).
#include <QString>
#include <functional>

#include "tables/uLibKV.h"

class QWidget;
class TxSavedTextEntry;
class xDataSet;
class xLoadedRecord;

struct xSavedTextKind {
  QString listName, listCaption, listPosition;
  QString entryName, entryCaption, entryPosition;
  // What a text is called in the entry dialog's messages ("메시지 <title>").
  QString entryWhat;
  // Opens the table of the data root (full commit).
  std::function<void(const QString& dataRoot, xDataSet& ds)> open;
  QString groupField, titleField, memoField;
  QString groupHeader, titleHeader;
  int titleWidth = 84;
  // true: the title is typed in the entry dialog (mail); false: it is the
  // summary of the text (SMS).
  bool titleTyped = false;
  QString addText, repText, delText, selectText, closeText;
  int previews = 1;  // memo previews of the current record and those after it
  // Makes the entry dialog (TFormKVSMSMsgGet, TFormKVMailMsgGet).
  std::function<TxSavedTextEntry*(QWidget* parent)> entry;
};

// KVSMS.DBF: " 문자메시지 - 이모티콘" / " 이모티콘-등록".
const xSavedTextKind& xSmsTextKind();
// KVMAIL.DBF: " 메일보내기-양식" / " 메일보내기-등록".
const xSavedTextKind& xMailTextKind();

// The stored text of the current record's memo field.
QString xSavedMemoOf(xDataSet& ds, const QString& memoField);
// Writes group, title and text into the current record or a new one
// (through the write bracket); the SMS title is the text's summary. False,
// with nothing appended or written, when CP949 cannot hold a text. With
// `loaded` a change goes only into the text as the entry dialog loaded it,
// while it is live and unchanged (false otherwise, the check's answer in
// `loaded`).
bool xSavedWriteRecord(xDataSet& ds, const xSavedTextKind& kind, const QString& group, const QString& title,
                       const QString& text, xWriteTo to = xWriteTo::Current, xLoadedRecord* loaded = nullptr);

// A change or deletion of a saved text that another PC deleted or changed
// since the window showed it: nothing is written.
QString xSavedChangedElsewhereMessage(bool deleting);
