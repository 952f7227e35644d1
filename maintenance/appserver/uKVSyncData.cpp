/*
 * Builds a read-only window over one row of the sync queue and fills it on request. The
 * constructor makes the boxes once; after that LoadRecord looks the key up in the table and either
 * copies the row's fields into them or has ClearRecord empty them. Three static functions turn the
 * one-letter codes of the row into the texts shown. The data root is kept between loads and read
 * again at each show, and the window's place on the screen is restored on show and written back on
 * close.
 */
#include "appserver/uKVSyncData.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xMemoFiles.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

namespace {

TxEdit* readOnlyEdit(QWidget* parent) {
  auto* e = new TxEdit(parent);
  e->setReadOnly(true);
  return e;
}

}  // namespace

TFormKVSyncData::TFormKVSyncData(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormKVSyncData"));
  setWindowTitle(QStringLiteral(" 앱서버 연동작업"));
  setFont(xFormFont());
  auto* outer = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  outer->addWidget(PageControl1);
  auto* page = new QWidget(PageControl1);
  PageControl1->addTab(page, QStringLiteral(" 상세정보 "));
  auto* grid = new QGridLayout(page);

  static const char* const baseTitles[] = {"고객번호", "고객명",   "고객정보", "전화번호",
                                           "휴대폰",   "기본주소", "상세주소"};
  int row = 0;
  // The index is the field number, so slots 0 and 1 of xEditSync stay null and titles are taken at
  // i - 2: i = 2 gives "고객번호" and the box for SYNC02.
  for (int i = 2; i <= 8; ++i, ++row) {
    grid->addWidget(new QLabel(QString::fromUtf8(baseTitles[i - 2]), page), row, 0);
    xEditSync[size_t(i)] = readOnlyEdit(page);
    xEditSync[size_t(i)]->setObjectName(QStringLiteral("xEditSync%1").arg(i, 2, 10, QLatin1Char('0')));
    grid->addWidget(xEditSync[size_t(i)], row, 1);
  }
  // The table holds the addresses of the member pointers, so the loop below can create each box
  // and store it in its member. The rows go on from where the base fields ended.
  const struct {
    const char* title;
    TxEdit** edit;
    const char* name;
  } kinds[] = {{"수정일시", &xEditSync09, "xEditSync09"},
               {"작업구분", &xEditSync11, "xEditSync11"},
               {"완료구분", &xEditSync12, "xEditSync12"},
               {"메모전송", &xEditSync14, "xEditSync14"}};
  for (const auto& k : kinds) {
    grid->addWidget(new QLabel(QString::fromUtf8(k.title), page), row, 0);
    *k.edit = readOnlyEdit(page);
    (*k.edit)->setObjectName(QString::fromLatin1(k.name));
    grid->addWidget(*k.edit, row++, 1);
  }
  Memo1 = new QPlainTextEdit(page);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  // Seven base rows and four kind rows leave row at 11, so the memo spans 20 - 11 + 1 = 10 rows,
  // 11 to 20, beside the data boxes in rows 0 to 19.
  grid->addWidget(Memo1, row, 0, 20 - row + 1, 2);
  for (int i = 0; i < 20; ++i) {
    LabelHead[size_t(i)] = new QLabel(page);
    LabelHead[size_t(i)]->setObjectName(QStringLiteral("LabelHead%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    xEditData[size_t(i)] = readOnlyEdit(page);
    xEditData[size_t(i)]->setObjectName(QStringLiteral("xEditData%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    xEditData[size_t(i)]->setMinimumWidth(300);
    grid->addWidget(LabelHead[size_t(i)], i, 2);
    grid->addWidget(xEditData[size_t(i)], i, 3);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  AdvSmoothButtonEsc = new QPushButton(QStringLiteral("   닫기[Esc]"), this);
  AdvSmoothButtonEsc->setObjectName(QStringLiteral("AdvSmoothButtonEsc"));
  connect(AdvSmoothButtonEsc, &QPushButton::clicked, this, &QWidget::close);
  buttons->addWidget(AdvSmoothButtonEsc);
  outer->addLayout(buttons);
  // Comes last because it writes to every box and label made above.
  ClearRecord();
}

// The match is exact, so a small "a" or a blank also gives the "(X)기타" text.
QString TFormKVSyncData::ActionText(const QString& s) {
  if (s == QLatin1String("A")) return QStringLiteral("(A)신규");
  if (s == QLatin1String("R")) return QStringLiteral("(R)수정");
  if (s == QLatin1String("D")) return QStringLiteral("(D)삭제");
  return QStringLiteral("(X)기타");
}

// Yes and no are tested separately; a value that is neither shows as "(X)기타" instead of passing
// for waiting.
QString TFormKVSyncData::StateText(const QString& s) {
  if (xYes(s)) return QStringLiteral("(Y)완료");
  if (xNo(s)) return QStringLiteral("(N)대기");
  return QStringLiteral("(X)기타");
}

// Has no third text, unlike StateText: whatever is not a yes counts as left out.
QString TFormKVSyncData::MemoText(const QString& s) {
  return xYes(s) ? QStringLiteral("(Y)메모전송") : QStringLiteral("(N)메모제외");
}

void TFormKVSyncData::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  xApplyFormColor(this);
  m_root = xServerPath();
  xReadPosition(this, QStringLiteral("KVSyncData"), 90, 2);
}

void TFormKVSyncData::closeEvent(QCloseEvent* e) {
  // The place goes out as top, then left.
  xWritePosition(this, QStringLiteral("KVSyncData"), y(), x());
  QWidget::closeEvent(e);
}

void TFormKVSyncData::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    // Goes through the button, so Esc and a click share one way to close.
    AdvSmoothButtonEsc->click();
    return;
  }
  QWidget::keyPressEvent(e);
}

void TFormKVSyncData::ClearRecord() {
  for (int i = 2; i <= 8; ++i) xEditSync[size_t(i)]->setText(QString());
  for (int i = 0; i < 20; ++i) {
    xEditData[size_t(i)]->setText(QString());
    LabelHead[size_t(i)]->setText(QStringLiteral("기본사항%1").arg(i + 1, 2, 10, QLatin1Char('0')));
  }
  Memo1->clear();
  for (TxEdit* e : {xEditSync09, xEditSync11, xEditSync12, xEditSync14}) e->setText(QString());
}

void TFormKVSyncData::LoadRecord(const QString& key) {
  // A record may be loaded before the window is first shown, when showEvent has not yet set the
  // root.
  if (m_root.isEmpty()) m_root = xServerPath();
  try {
    xDataSet ds;
    OpenKVSYNC(m_root, ds, false);
    // The seek below searches in this order, so it has to be set first.
    ds.setOrderByName(QStringLiteral("SYNC01"));
    const QString k = xTrimRight(key);
    // The field is compared again after the seek, so a row that merely starts with the key is not
    // taken for it. A blank key skips the search and empties the window.
    if (!k.isEmpty() && ds.seek(k) && ds.fieldText(QStringLiteral("SYNC01")) == k) {
      const auto f = [&](const QString& name) { return ds.fieldText(name); };
      for (int i = 2; i <= 8; ++i)
        xEditSync[size_t(i)]->setText(f(QStringLiteral("SYNC%1").arg(i, 2, 10, QLatin1Char('0'))));
      for (int i = 0; i < 20; ++i) {
        LabelHead[size_t(i)]->setText(f(QStringLiteral("HEAD%1").arg(i + 1, 2, 10, QLatin1Char('0'))));
        xEditData[size_t(i)]->setText(f(QStringLiteral("DATA%1").arg(i + 1, 2, 10, QLatin1Char('0'))));
      }
      // Date and time share one box, which is why there is no box for SYNC10.
      xEditSync09->setText(f(QStringLiteral("SYNC09")) + QLatin1Char(' ') + f(QStringLiteral("SYNC10")));
      xEditSync11->setText(ActionText(f(QStringLiteral("SYNC11"))));
      xEditSync12->setText(StateText(f(QStringLiteral("SYNC12"))));
      xEditSync14->setText(MemoText(f(QStringLiteral("SYNC14"))));
      // The memo file is named by SYNC13; a name that could reach outside
      // the MEMO folder is never read.
      Memo1->clear();
      const QString name = xTrim(f(QStringLiteral("SYNC13")));
      if (!name.isEmpty() && xIsSafeFileKey(name)) {
        const QString path = xResolvePath(xJoinPath(m_root, QStringLiteral("MEMO/") + name + QStringLiteral(".TXT")));
        // When the file is missing, the memo stays empty from the clear above, and the rest of the
        // row is still shown.
        if (QFileInfo(path).isFile()) Memo1->setPlainText(xReadMemoLines(path).join(QLatin1Char('\n')));
      }
    } else {
      ClearRecord();
    }
    ds.close();
  } catch (const std::exception& e) {
    // A failure midway may have filled some boxes already; emptying them keeps parts of two
    // records from standing together behind the message.
    ClearRecord();
    xEngineErrorMessage(e);
  }
}

#include "moc_uKVSyncData.cpp"
