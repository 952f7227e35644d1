#include "tables/xTableRecordScreen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QShowEvent>
#include <QTimer>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/xbase/Filter.h"
#include "platform/xbase/Index.h"
#include "settings/xSettings.h"
#include "tables/xIndexBuild.h"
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

TxTableRecordScreen::~TxTableRecordScreen() {
  // A screen's destructor closes its tables first (closeTables), which
  // waits for a making; this is for one whose open failed half-way.
  m_making.reset();
  delete m_inputWait;
}

bool TxTableRecordScreen::tablesOpen() const { return m_rows.active(); }

void TxTableRecordScreen::closeTables() {
  if (m_making) {
    // A making not started yet is dropped: the table closes without its
    // index, which its next opener makes.
    try {
      if (m_making->started()) m_making->wait();
    } catch (const std::exception&) {
      // Closed all the same; the making closed the table it failed on.
    }
    m_making.reset();
    delete m_inputWait;
  }
  xCloseQuietly(m_tables);
}

// ---- the index made behind the screen --------------------------------------------

namespace {

// While the index is made behind a screen: the first key or click on the
// screen (it or a control of it) waits for the making before it goes on.
class InputWaitsForMaking : public QObject {
 public:
  explicit InputWaitsForMaking(TxTableRecordScreen* screen) : m_screen(screen) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Paint && watched == m_screen && m_screen->indexBeingMade()) {
      // The making starts once the screen has painted its first record:
      // the clerk sees it without the making's threads on the same cores.
      QMetaObject::invokeMethod(
          m_screen, [screen = m_screen] { screen->startMakingNow(); }, Qt::QueuedConnection);
      return false;
    }
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::ShortcutOverride:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        break;
      default:
        return false;
    }
    auto* w = qobject_cast<QWidget*>(watched);
    if (!m_screen || !m_screen->indexBeingMade() || !w || (w != m_screen && !m_screen->isAncestorOf(w))) return false;
    m_screen->finishMaking();
    // Only input sent around the wait's loop (which holds the window
    // system's input back) can find the making still under way here.
    return m_screen && m_screen->indexBeingMade();
  }

 private:
  QPointer<TxTableRecordScreen> m_screen;
};

}  // namespace

void TxTableRecordScreen::openOwnTable(const char* opener, const QString& folder, bool fullCommit) {
  const xOpenerDef* def = xFindOpener(opener);
  if (!def) throw std::invalid_argument(std::string("no opener ") + opener);
  m_making = xRunOpenerBehind(*def, folder, m_rows, fullCommit);
  m_makingTags = def->tags;
}

void TxTableRecordScreen::startMaking() {
  m_shownRecNo = m_rows.table().eof() ? 0 : m_rows.table().recNo();
  m_making->onEnd([this] { QTimer::singleShot(0, this, [this] { finishMaking(); }); });
  auto* wait = new InputWaitsForMaking(this);
  m_inputWait = wait;
  qApp->installEventFilter(wait);
  // Started at the screen's first paint, or after a moment when none comes
  // (a window nobody sees).
  QTimer::singleShot(500, this, [this] { startMakingNow(); });
}

void TxTableRecordScreen::startMakingNow() {
  if (m_making) m_making->start();
}

void TxTableRecordScreen::finishMaking() {
  if (!m_making || m_finishing) return;
  if (m_making->waiting()) {
    // A wait for it is under way further out (an opener of the same table):
    // after that one.
    QTimer::singleShot(0, this, [this] { finishMaking(); });
    return;
  }
  m_finishing = true;
  std::exception_ptr failure;
  try {
    m_making->wait();
  } catch (...) {
    failure = std::current_exception();
  }
  m_making.reset();
  if (m_inputWait) m_inputWait->deleteLater();
  if (!failure) {
    try {
      m_rows.setOrder(m_keptOrder);
      if (m_shownRecNo != 0)
        m_rows.table().goTo(m_shownRecNo);
      else
        m_rows.table().goBottom();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) {
    closeTables();
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      xEngineErrorMessage(error);
    }
  }
  m_finishing = false;
  indexMade();
}

int TxTableRecordScreen::shownOrder() const { return m_making ? m_keptOrder : m_rows.order(); }

QString TxTableRecordScreen::positionText() {
  if (m_making)  // on the last record of the order
    return QStringLiteral("%1 / %1").arg(m_shownCount);
  xbase::Table& t = m_rows.table();
  return QStringLiteral("%1 / %2").arg(xOrderPosition(t)).arg(xbase::visibleCount(t));
}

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
  try {
    openTables();
    if (m_making) {
      // Without the index: the record the kept order ends on, found by one
      // pass over the records, and the order the screen will take.
      m_keptOrder = xKeptOrder(m_orderSection, int(m_makingTags.size()));
      const xTagDef& tag = m_makingTags[size_t(m_keptOrder - 1)];
      const xbase::OrderEnd end =
          xbase::orderEndWithoutIndex(m_rows.table(), {tag.name, tag.key, tag.descending}, true);
      m_shownCount = end.shown;
      if (end.recno != 0)
        m_rows.table().goTo(end.recno);
      else
        m_rows.table().goBottom();
    } else {
      m_rows.setOrder(xKeptOrder(m_orderSection, int(m_rows.tagNames().size())));
      m_rows.table().goBottom();
    }
  } catch (const std::exception& error) {
    closeTables();
    xEngineErrorMessage(error);
  }
  shown();
  if (m_making) startMaking();
  xReadPosition(this, m_placeKey, m_top0, m_left0);
}

void TxTableRecordScreen::closeEvent(QCloseEvent* e) {
  finishMaking();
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
