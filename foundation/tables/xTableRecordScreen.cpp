#include "tables/xTableRecordScreen.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <utility>

#include "settings/xSettings.h"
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
  closed();
  QWidget::closeEvent(e);
  if (m_handedFrom && m_handedFrom->isVisible()) {
    m_handedFrom->activateWindow();
    m_handedFrom->setFocus();
  }
  xWritePosition(this, m_placeKey, y(), x());
}

#include "moc_xTableRecordScreen.cpp"
