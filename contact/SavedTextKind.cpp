/*
 * Describes the two sorts of saved text as data and holds the reading and writing they share. The
 * windows take names, field names, widths and captions from an xSavedTextKind and call its open
 * and entry functions, so they need no branches of their own for SMS or mail. Writing goes through
 * xSavedWriteRecord, which prepares the three fields in the same way for a new record and for a
 * changed one.
 */
#include "SavedTextKind.h"

#include "SmsSavedMessages.h"
#include "uKVMailMsgGet.h"
#include "uKVSmsMsgGet.h"
#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "text/xCodePage.h"

const xSavedTextKind& xSmsTextKind() {
  // Built once, at the first call; later calls return the same object, so references to it stay
  // valid while the program runs.
  static const xSavedTextKind k = [] {
    xSavedTextKind s;
    s.listName = QStringLiteral("FormKVSMSMessage");
    s.listCaption = QStringLiteral(" 문자메시지 - 이모티콘");
    s.listPosition = QStringLiteral("xSMSMessage");
    s.entryName = QStringLiteral("FormKVSMSMsgGet");
    s.entryCaption = QStringLiteral(" 이모티콘-등록");
    s.entryPosition = QStringLiteral("SMSMsgGet");
    s.entryWhat = QStringLiteral("메시지");
    s.open = [](const QString& root, xDataSet& ds) { OpenKVSMS(root, ds, true); };
    s.groupField = QStringLiteral("SMSGRP");
    s.titleField = QStringLiteral("SMSMSG");
    s.memoField = QStringLiteral("SMSMEM");
    s.groupHeader = QStringLiteral("메시지 그룹");
    s.titleHeader = QStringLiteral("메시지 내용");
    // Serves twice: as the length limit of the title edit and as the width the title is cut to
    // when written.
    s.titleWidth = 84;
    // The title edit stays hidden, and xSavedWriteRecord makes the title from the text.
    s.titleTyped = false;
    s.addText = QStringLiteral("신규입력[F2]");
    s.repText = QStringLiteral("자료수정[F3]");
    s.delText = QStringLiteral("자료삭제[F4]");
    s.selectText = QStringLiteral("자료선택[F12]");
    s.closeText = QStringLiteral("작업완료[Esc]");
    s.previews = 6;
    s.entry = [](QWidget* parent) -> TxSavedTextEntry* { return new TFormKVSMSMsgGet(parent); };
    return s;
  }();
  return k;
}

const xSavedTextKind& xMailTextKind() {
  static const xSavedTextKind k = [] {
    xSavedTextKind s;
    s.listName = QStringLiteral("FormKVMailMessage");
    s.listCaption = QStringLiteral(" 메일보내기-양식");
    s.listPosition = QStringLiteral("KVMailMessage");
    s.entryName = QStringLiteral("FormKVMailMsgGet");
    s.entryCaption = QStringLiteral(" 메일보내기-등록");
    s.entryPosition = QStringLiteral("KVMailMsgGet");
    s.entryWhat = QStringLiteral("메일 양식");
    s.open = [](const QString& root, xDataSet& ds) { OpenKVMAIL(root, ds, true); };
    s.groupField = QStringLiteral("MAILGRP");
    s.titleField = QStringLiteral("MAILMSG");
    s.memoField = QStringLiteral("MAILMEM");
    s.groupHeader = QStringLiteral("메시지 그룹");
    s.titleHeader = QStringLiteral("메시지 제목");
    s.titleWidth = 50;
    // The typed title is stored, so the entry dialog shows its title row.
    s.titleTyped = true;
    s.addText = QStringLiteral("신규[F2]");
    s.repText = QStringLiteral("수정[F3]");
    s.delText = QStringLiteral("삭제[F4]");
    s.selectText = QStringLiteral("선택[F12]");
    s.closeText = QStringLiteral("닫기[Esc]");
    s.previews = 1;
    s.entry = [](QWidget* parent) -> TxSavedTextEntry* { return new TFormKVMailMsgGet(parent); };
    return s;
  }();
  return k;
}

QString xSavedMemoOf(xDataSet& ds, const QString& memoField) {
  const std::string memo = ds.table().memo(memoField.toStdString());
  // The length is passed along, so the text does not end early at a zero byte in the memo.
  return xFromCP949(QByteArray(memo.data(), qsizetype(memo.size())));
}

// The order matters: first the title is settled, then all three texts are checked, and only then
// is the table touched. A refusal for the characters therefore leaves the record as it was and the
// state in loaded unchanged.
bool xSavedWriteRecord(xDataSet& ds, const xSavedTextKind& kind, const QString& group, const QString& title,
                       const QString& text, xWriteTo to, xLoadedRecord* loaded) {
  const QString shownTitle = kind.titleTyped ? title : xSmsSummary(text);
  // The texts are checked in full, before the cuts below, so a character that would be cut off can
  // still refuse the write.
  if (!xCanEncodeCP949(group) || !xCanEncodeCP949(shownTitle) || !xCanEncodeCP949(text)) return false;
  // One function sets the fields for both ways of writing, so a new and a changed record are
  // stored alike.
  const auto write = [&] {
    ds.setFieldText(kind.groupField, xCP949Left(group, 20));
    ds.setFieldText(kind.titleField, xCP949Left(shownTitle, kind.titleWidth));
    ds.setFieldText(kind.memoField, xSmsStoredText(text));
  };
  // Only a change of the current record is compared with the loaded one. A new record has nothing
  // to compare and takes the plain locked write, even when loaded is given.
  if (loaded && to == xWriteTo::Current) return xWriteLoadedRecord(*loaded, ds, false, write);
  xLockedWrite(ds.table(), to, write);
  return true;
}

// Only the middle sentence depends on deleting: it says that nothing was deleted or that nothing
// was saved.
QString xSavedChangedElsewhereMessage(bool deleting) {
  return QStringLiteral("다른 컴퓨터에서 삭제되었거나 바뀐 메시지입니다.\r\r") +
         (deleting ? QStringLiteral("삭제하지 않았습니다.") : QStringLiteral("저장하지 않았습니다.")) +
         QStringLiteral(" 확인 후 다시 작업바랍니다.");
}
