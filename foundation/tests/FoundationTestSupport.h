#pragma once
// Helpers the tests of the foundation (and of the program built on it) share.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "session/xRights.h"
#include "session/xSession.h"
#include "settings/xIniFile.h"
#include "tables/uLibKV.h"
#include "widgets/xMessageSeam.h"
#include "excel/uExcel2DBF.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTest>

#include "testsupport/TestHome.h"

// The test's data root as a QString. The helper namespaces of the print and
// address tests take this one function with a using-declaration, so that
// tests of both compiled in one unity batch still find a single home().
namespace ftest::paths {
inline QString home() { return QString::fromStdString(odtest::home()); }
}  // namespace ftest::paths

namespace ftest {

// The bytes of a file; empty when it cannot be read.
inline QByteArray readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Writes a file anew (its folder is made when missing).
inline void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

// Records every message box instead of showing it, for its lifetime (the
// handler installed before comes back when it goes). Questions are answered
// from `answers` while it holds any, then with `answer`.
class RecordingMessages : public TxMessageHandler {
 public:
  explicit RecordingMessages(bool answerYes = true) : answer(answerYes) { m_before = xSetMessageHandler(this); }
  ~RecordingMessages() override { xSetMessageHandler(m_before); }
  RecordingMessages(const RecordingMessages&) = delete;
  RecordingMessages& operator=(const RecordingMessages&) = delete;

  void message(const QString& text) override {
    texts << text;
    messages << text;
  }
  bool messageYN(const QString& text) override {
    texts << text;
    questions << text;
    if (answers.empty()) return answer;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }

  // Forgets what was shown; the next questions get `next`.
  void restart(std::deque<bool> next = {}) {
    texts.clear();
    messages.clear();
    questions.clear();
    answers = std::move(next);
  }
  // The first text shown starts with `start`; an empty `start`: nothing
  // was shown.
  ::testing::AssertionResult firstShown(const QString& start) const {
    if (start.isEmpty())
      return texts.isEmpty() ? ::testing::AssertionSuccess()
                             : ::testing::AssertionFailure() << "shown: " << texts.join('|').toStdString();
    if (texts.isEmpty()) return ::testing::AssertionFailure() << "nothing shown";
    return texts.first().startsWith(start) ? ::testing::AssertionSuccess()
                                           : ::testing::AssertionFailure() << "shown: " << texts.first().toStdString();
  }

  QStringList texts;      // messages and questions, in the order shown
  QStringList messages;   // the information messages alone
  QStringList questions;  // the questions alone
  bool answer;
  std::deque<bool> answers;

 private:
  TxMessageHandler* m_before = nullptr;
};

// Runs `work` on the modal dialog of type Dialog once the event loop runs,
// that is once the exec() that follows has put the dialog up; the test fails
// when no such dialog is up then.
template <typename Dialog, typename Work>
void whenModal(Work work) {
  QTimer::singleShot(0, [work]() mutable {
    auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    work(d);
  });
}

// Polls every `intervalMs` for a visible modal dialog of type Dialog and
// hands the first one to `work` (once), for dialogs that come up somewhere
// inside a call of the test. `seen` counts the dialogs handed over.
template <typename Dialog>
class ModalPoller {
 public:
  explicit ModalPoller(std::function<void(Dialog&)> work, int intervalMs = 5) : m_work(std::move(work)) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
      if (!d || !d->isVisible()) return;
      m_timer.stop();
      ++seen;
      m_work(*d);
    });
    m_timer.start(intervalMs);
  }
  ModalPoller(const ModalPoller&) = delete;
  ModalPoller& operator=(const ModalPoller&) = delete;

  int seen = 0;

 private:
  QTimer m_timer;
  std::function<void(Dialog&)> m_work;
};

// Field name and text of one field of a row.
using FieldTexts = std::vector<std::pair<QString, QString>>;

// Appends a row holding `fields` (stored as text through the data set),
// marked deleted when asked, and commits it.
inline void appendRow(xDataSet& ds, const FieldTexts& fields, bool deleted = false) {
  xbase::Table& t = ds.table();
  t.appendBlank();
  for (const auto& f : fields) ASSERT_NO_THROW(ds.setFieldText(f.first, f.second)) << f.first.toStdString();
  if (deleted) t.deleteRecord();
  t.commit();
  t.unlockRecord(t.recNo());
}

// The style a view's delegate gives the cell (row, column), drawn selected
// or not: its text colours, background and alignment as painted.
inline QStyleOptionViewItem cellStyle(QAbstractItemView* view, int row, int column, bool selected) {
  struct Opener : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
  };
  QStyleOptionViewItem o;
  o.initFrom(view->viewport());
  o.state.setFlag(QStyle::State_Selected, selected);
  auto* delegate = qobject_cast<QStyledItemDelegate*>(view->itemDelegate());
  if (!delegate) return o;
  void (QStyledItemDelegate::*init)(QStyleOptionViewItem*, const QModelIndex&) const = &Opener::initStyleOption;
  (delegate->*init)(&o, view->model()->index(row, column));
  return o;
}

// A cell's text colour as the view's delegate paints it: the row the test
// names by `row` (rowOf finds it), the column of `field` (columnOf), drawn
// selected or not; an invalid `text` stands for the view's own colour.
struct TextColour {
  const char* row;
  const char* field;
  bool selected;
  QColor text;
};
inline void expectTextColours(QAbstractItemView* view, const std::function<int(const char*)>& rowOf,
                              const std::function<int(const char*)>& columnOf,
                              std::initializer_list<TextColour> cells) {
  for (const TextColour& c : cells) {
    const QPalette::ColorRole role = c.selected ? QPalette::HighlightedText : QPalette::Text;
    const int row = rowOf(c.row);
    ASSERT_GE(row, 0) << c.row;
    EXPECT_EQ(cellStyle(view, row, columnOf(c.field), c.selected).palette.color(role),
              c.text.isValid() ? c.text : view->viewport()->palette().color(role))
        << c.row << " " << c.field << (c.selected ? " selected" : "");
  }
}

// The text of `field` in every row the data set shows, top to bottom in its
// current order.
inline QStringList columnOf(xDataSet& ds, const QString& field) {
  QStringList out;
  for (ds.table().goTop(); !ds.table().eof(); ds.table().skip(1)) out << ds.fieldText(field);
  return out;
}

// Turns rights on (KVUSER.INI [PASS] PassNoUse "N") with an account
// signed in that holds the given rights.
struct Rights {
  bool add = true, rep = true, del = true, sup = true;
};
inline void signIn(const Rights& r) {
  QDir().mkpath(QFileInfo(xSharedUserIniPath()).absolutePath());
  xIniFile ini(xSharedUserIniPath());
  ini.setValue("PASS", "PassNoUse", "N");
  ini.save();
  xSessionInfo s;
  s.signedIn = true;
  s.canAdd = r.add;
  s.canRep = r.rep;
  s.canDel = r.del;
  s.canSup = r.sup;
  xSetSession(s);
}

// Another process holding a table open shared (a forked child) for the
// object's lifetime, with its append lock and one record's lock when asked
// (`lockedRecord` 0: none); the constructor returns once the child holds them.
class TableHolder {
 public:
  explicit TableHolder(const QString& path, bool appendLock = false, uint32_t lockedRecord = 0) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    m_pid = fork();
    if (m_pid == 0) {
      close(fds[0]);
      xbase::Table t;
      t.open(QFile::encodeName(path).toStdString());
      if (appendLock) t.lockAppend();
      if (lockedRecord > 0) t.lockRecord(lockedRecord);
      char c = 'x';
      (void)!write(fds[1], &c, 1);
      pause();
      _exit(0);
    }
    close(fds[1]);
    char c = 0;
    EXPECT_EQ(read(fds[0], &c, 1), 1);
    close(fds[0]);
  }
  ~TableHolder() {
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
  }
  TableHolder(const TableHolder&) = delete;
  TableHolder& operator=(const TableHolder&) = delete;

 private:
  pid_t m_pid = 0;
};

// Another PC (a forked child) holding one record of a table locked for
// the object's lifetime.
class RecordHolder : public TableHolder {
 public:
  RecordHolder(const QString& path, uint32_t recno) : TableHolder(path, false, recno) {}
};

// Answers whatever an Excel import puts up while it lives: the workbook
// dialog with `sheet`, the duplicate choice with `mode` ("skip", "over",
// "init"), and the import screen's save key (F12) once.
class ExcelImportDriver {
 public:
  ExcelImportDriver(const QString& sheet, const QString& mode) {
    QObject::connect(&m_timer, &QTimer::timeout, [this, sheet, mode] {
      QWidget* w = QApplication::activeModalWidget();
      if (auto* d = qobject_cast<QFileDialog*>(w)) {
        d->selectFile(sheet);
        static_cast<QDialog*>(d)->accept();
      } else if (auto* c = qobject_cast<TFormExcel2Stat*>(w)) {
        (mode == "over" ? c->RadioOver : mode == "init" ? c->RadioInit : c->RadioSkip)->setChecked(true);
        QTest::keyClick(c, Qt::Key_F12);
      } else if (auto* f = qobject_cast<TFormExcel2DBF*>(w); f && f->ButtonSave->isEnabled() && !m_saved) {
        m_saved = true;
        // The save runs its own dialogs: pressed from the event loop, not
        // from this timer's slot, so the timer can answer them.
        QTimer::singleShot(0, f, [f] { QTest::keyClick(f, Qt::Key_F12); });
      }
    });
    m_timer.start(5);
  }
  ExcelImportDriver(const ExcelImportDriver&) = delete;
  ExcelImportDriver& operator=(const ExcelImportDriver&) = delete;

 private:
  QTimer m_timer;
  bool m_saved = false;
};

}  // namespace ftest
