/*
 * Builds the two-page dialog for the quote settings and moves the values between its controls and
 * the settings file. One table of rows creates the supplier edits and puts each into its named
 * member and into m_edits; loading and saving then walk m_edits by index against
 * TQuoteSettings::Values. Value 0, the layout, goes through the list box instead, and m_storedForm
 * keeps it as read for the case that no entry stands for it.
 */
#include "quote/uKVGJSet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "customers/GuestHandOffs.h"
#include "settings/xSettings.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xRowsApart.h"

TFormKVGJSet::TFormKVGJSet(QWidget* parent)
    : TxSettingsDialog(parent, "FormKVGJSet", QStringLiteral(" 견적서 환경설정"), QStringLiteral("KVGJSet"), 190, 280) {
  {
    auto* page = new QWidget(PageControl);
    auto* v = new QVBoxLayout(page);
    v->addWidget(heading(QStringLiteral("1. 견적서에 사용할 양식을 선택하세요."), page));
    ListBoxForm = new QListWidget(page);
    ListBoxForm->setObjectName(QStringLiteral("ListBoxForm"));
    ListBoxForm->addItems(xQuoteLayoutNames());
    xRowsApart(ListBoxForm);
    v->addWidget(ListBoxForm, 1);
    PageControl->addTab(page, QStringLiteral(" 1.기본설정  "));
  }
  {
    auto* page = new QWidget(PageControl);
    auto* v = new QVBoxLayout(page);
    v->addWidget(heading(QStringLiteral("견적서에 인쇄할 공급자정보를 입력하세요 "), page));
    auto* g = new QGridLayout;
    struct Row {
      TxEdit** edit;
      const char* name;
      const char* caption;
      int bytes;
      bool alpha;
    };
    // The order of these rows is the order of the keys: the edit at place i - 1 is loaded from and
    // saved to Values[i]. Moving a row alone would write one field's text under another field's
    // key. Every place in m_edits needs a row, because a place left null would be dereferenced on
    // load.
    const Row rows[] = {
        {&xEditFrNo, "xEditFrNo", "등록번호", 24, false},     {&xEditFrComp, "xEditFrComp", "업 체 명", 24, false},
        {&xEditFrName, "xEditFrName", "대표자명", 10, false}, {&xEditFrAddr1, "xEditFrAddr1", "사업장주소1", 32, false},
        {&xEditFrAddr2, "xEditFrAddr2", "주소2", 32, false},  {&xEditFrUp, "xEditFrUp", "업    태", 40, false},
        {&xEditFrJong, "xEditFrJong", "종    목", 40, false}, {&xEditFrTel, "xEditFrTel", "전화번호", 40, true},
        {&xEditFrFax, "xEditFrFax", "팩스번호", 40, true},    {&xEditFrDam, "xEditFrDam", "견적담당", 40, false},
    };
    int r = 0;
    for (const Row& row : rows) {
      auto* e = new TxEdit(page);
      e->setObjectName(QString::fromLatin1(row.name));
      e->setMaxLength(row.bytes);
      e->setImeMode(row.alpha ? TxEdit::ImeMode::Alpha : TxEdit::ImeMode::Hangul);
      *row.edit = e;
      m_edits[size_t(r)] = e;
      g->addWidget(new QLabel(QString::fromUtf8(row.caption), page), r, 0);
      g->addWidget(e, r, 1);
      ++r;
    }
    v->addLayout(g);
    v->addStretch(1);
    PageControl->addTab(page, QStringLiteral(" 2.공급자정보 "));
  }

  finishUi(520, 420, "BitBtnSave");
}

void TFormKVGJSet::LoadFromFile() {
  const TQuoteSettings s = xReadQuoteSettings(QuoteDefaults::Dialog);
  m_storedForm = s.GForm();
  bool ok = false;
  const int index = s.GForm().toInt(&ok);
  // A text that is no number converts to 0 with ok false, so the flag keeps it from choosing the
  // first layout. Row -1 leaves nothing chosen.
  ListBoxForm->setCurrentRow(ok && index >= 0 && index < ListBoxForm->count() ? index : -1);
  for (int i = 1; i < kQuoteSettingCount; ++i) m_edits[size_t(i - 1)]->setText(s.Values[size_t(i)]);
}

TQuoteSettings TFormKVGJSet::shownSettings() const {
  TQuoteSettings s;
  const int index = ListBoxForm->currentRow();
  // No entry chosen (a stored value outside the list): the stored value stays.
  s.Values[0] = index >= 0 ? QString::number(index) : m_storedForm;
  for (int i = 1; i < kQuoteSettingCount; ++i) s.Values[size_t(i)] = m_edits[size_t(i - 1)]->text();
  return s;
}

bool TFormKVGJSet::save() {
  if (xWriteQuoteSettings(shownSettings())) return true;
  xMessage(QStringLiteral("환경설정 파일을 저장할 수 없습니다.\r") + xQuoteSettingsPath());
  return false;
}

#include "moc_uKVGJSet.cpp"
