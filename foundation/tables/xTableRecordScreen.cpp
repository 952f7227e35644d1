#include "tables/xTableRecordScreen.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <utility>

#include "settings/xSettings.h"
#include "text/xText.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "tables/uLibKV.h"
#include "tables/xNavigator.h"
#include "widgets/xDialogSupport.h"

TxTableRecordScreen::TxTableRecordScreen(QWidget* owner, const char* name, const char* caption,
                                         const QString& editPrefix, int widestEdit, xDataSet& rows,
                                         std::vector<xDataSet*> tables, const QString& orderSection,
                                         const QString& placeKey, int top0, int left0)
    : TxRecordScreen(owner, name, caption, editPrefix, widestEdit),
      m_rows(rows),
      m_tables(std::move(tables)),
      m_orderSection(orderSection),
      m_placeKey(placeKey),
      m_top0(top0),
      m_left0(left0) {}

bool TxTableRecordScreen::tablesOpen() const { return m_rows.active(); }

void TxTableRecordScreen::closeTables() { xCloseQuietly(m_tables); }

bool TxTableRecordScreen::goToKey(const QString& field, const QString& key) {
  if (!tablesOpen()) return false;
  xbase::Table& t = m_rows.table();
  const int tag = m_rows.order();
  const uint32_t recno = t.recNo();
  m_rows.setOrderByName(field);
  const bool found = m_rows.seek(key) && !t.eof() && m_rows.fieldText(field) == xTrimRight(key);
  if (!found) t.goTo(recno);
  m_rows.setOrder(tag);
  return found;
}

bool TxTableRecordScreen::cancelAgreed() const {
  return !browsing() &&
         xMessageYN(QStringLiteral("확실히 저장을 취소하시겠습니까 ?\r\r\"예\"를 선택하면 저장이 취소됩니다"));
}

void TxTableRecordScreen::fieldLeft(const QString& field) {
  TxEdit* edit = m_edits.value(field);
  if (!edit) return;
  if (field == m_numberField && m_mode == xEntryMode::New) edit->setText(xPadLeft(xTrim(edit->text()), 10));
  if (m_telephoneFields.contains(field)) {
    const QString formatted = xFormatTelNo(edit->text());
    if (formatted != edit->text()) edit->setText(formatted);
  }
}

void TxTableRecordScreen::move(int how) {
  if (!browsing() || !tablesOpen()) return;
  xbase::Table& t = m_rows.table();
  if (how <= 3)
    xNavigate(t, xNavStep(how));
  else if (!t.eof())
    t.refresh();
  showRecord();
}

void TxTableRecordScreen::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  xOpenAtKeptOrder(
      m_rows, m_orderSection, [this] { openTables(); }, [this] { closeTables(); });
  shown();
  xReadPosition(this, m_placeKey, m_top0, m_left0);
}

void TxTableRecordScreen::closeEvent(QCloseEvent* e) {
  xKeepOrder(m_rows, m_orderSection);
  closeTables();
  m_mode = xEntryMode::Browse;
  QWidget::closeEvent(e);
  if (m_handedFrom && m_handedFrom->isVisible()) {
    m_handedFrom->activateWindow();
    m_handedFrom->setFocus();
  }
  xWritePosition(this, m_placeKey, y(), x());
}

#include "moc_xTableRecordScreen.cpp"
