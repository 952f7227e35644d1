// The grid model over an open table: lazy rows, order and filter, record
// position, following the current record, refresh after other writers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "text/xCodePage.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xShownRow.h"
#include "tables/xTableModel.h"

namespace {

std::string tablePath() { return odtest::home() + "/GRID.DBF"; }

// GRID.DBF with NAME C12 (Korean text), AMT N8 and SEQ C5; rows 1..n.
void tableModelMakeTable(int n) {
  xbase::Table::create(tablePath(), {{"NAME", 'C', 12}, {"AMT", 'N', 8}, {"SEQ", 'C', 5}});
  xbase::Table t;
  xbase::OpenOptions o;
  o.exclusive = true;
  t.open(tablePath(), o);
  t.setCommitLevel(xbase::CommitLevel::Normal);
  for (int i = 1; i <= n; ++i) {
    t.appendBlank();
    const QByteArray name = xToCP949(QStringLiteral("고객%1").arg(i));
    t.replace("NAME", std::string_view(name.constData(), size_t(name.size())));
    t.replace("AMT", i * 100);
    t.replace("SEQ", std::to_string(i));
    t.commit();
    t.unlockRecord(t.recNo());
  }
}

QList<xGridColumn> columns() {
  return {{"NAME", "고객성명", {}, 0},
          {"AMT", "금액", {}, 0},
          {"", "NAME_N", [](const xbase::RecordView& r) { return QStringLiteral("#%1").arg(r.recno); }, 0}};
}

// Another writer on GRID.DBF (another PC): `work` runs on its own handle of
// the table, on record `recno`, under the record's lock.
void tableModelOtherWriter(uint32_t recno, const std::function<void(xbase::Table&)>& work) {
  xbase::Table other;
  other.open(tablePath(), {});
  if (recno == 0) {
    other.appendBlank();
  } else {
    other.goTo(recno);
    other.lockRecord(recno);
  }
  work(other);
  other.commit();
  other.unlockRecord(other.recNo());
}


// GRID.DBF of `rows` rows opened shared, as a screen opens it, with a model
// over it in the test's columns (reading `fetch` rows at a time when given)
// and, with `follow`, a view the model follows.
struct TableModelGrid {
  xbase::Table t;
  xTableModel m;
  QTableView view;
  explicit TableModelGrid(int rows, bool follow = false, int fetch = 0) {
    tableModelMakeTable(rows);
    t.open(tablePath(), {});
    if (fetch > 0) m.setFetchSize(fetch);
    m.setTable(&t, columns());
    if (follow) m.followView(&view);
  }
};

}  // namespace

TEST(TableModel, FetchesRowsLazilyInChunks) {
  TableModelGrid g(1000, false, 100);
  auto& [t, m, view] = g;
  EXPECT_EQ(m.rowCount(), 100);
  EXPECT_EQ(m.columnCount(), 3);
  EXPECT_TRUE(m.canFetchMore());
  m.fetchMore();
  EXPECT_EQ(m.rowCount(), 200);
  m.fetchAll();
  EXPECT_EQ(m.rowCount(), 1000);
  EXPECT_FALSE(m.canFetchMore());
  EXPECT_EQ(m.data(m.index(0, 0)).toString(), QStringLiteral("고객1"));
  EXPECT_EQ(m.data(m.index(999, 1)).toString(), QStringLiteral("100000"));
  EXPECT_EQ(m.data(m.index(4, 2)).toString(), QStringLiteral("#5"));
  EXPECT_EQ(m.data(m.index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
  EXPECT_EQ(m.data(m.index(0, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));
  EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("고객성명"));
  EXPECT_EQ(m.headerData(1, Qt::Horizontal, kFieldNameRole).toString(), QStringLiteral("AMT"));
  EXPECT_TRUE(m.setHeaderData(0, Qt::Horizontal, int(Qt::AlignCenter), kColumnAlignRole));
  EXPECT_EQ(m.headerData(0, Qt::Horizontal, kColumnAlignRole).toInt(), int(Qt::AlignCenter));
  EXPECT_EQ(m.data(m.index(3, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
  // Reading rows never moved the table.
  EXPECT_EQ(t.recNo(), 1u);
}

TEST(TableModel, AllFieldsWhenNoColumnsAreGiven) {
  tableModelMakeTable(3);
  xbase::Table t;
  t.open(tablePath(), {});
  xTableModel m;
  m.setTable(&t);
  ASSERT_EQ(m.columnCount(), 3);
  EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), QStringLiteral("SEQ"));
  EXPECT_EQ(m.data(m.index(2, 2)).toString(), QStringLiteral("3"));
}

TEST(TableModel, HidesDeletedAndFilteredRecords) {
  tableModelMakeTable(20);
  xbase::Table t;
  t.open(tablePath(), {});
  for (uint32_t r : {2u, 3u, 10u}) {
    t.goTo(r);
    t.lockRecord(r);
    t.deleteRecord();
    t.commit();
    t.unlockRecord(r);
  }
  const int amt = t.fieldIndex("AMT");
  t.setFilter([amt](const xbase::RecordView& r) {
    return std::stoi(std::string(r.raw(static_cast<size_t>(amt)))) % 200 == 0;  // even rows only
  });
  xTableModel m;
  m.setFetchSize(3);
  m.setTable(&t, columns());
  m.fetchAll();
  std::vector<uint32_t> rows;
  for (int i = 0; i < m.rowCount(); ++i) rows.push_back(m.recNoAt(i));
  EXPECT_EQ(rows, (std::vector<uint32_t>{4, 6, 8, 12, 14, 16, 18, 20}));
  EXPECT_EQ(m.rowOfRecNo(10), -1);
  EXPECT_EQ(m.rowOfRecNo(12), 3);
}

TEST(TableModel, FollowsAndMovesTheCurrentRecord) {
  TableModelGrid g(500, false, 50);
  auto& [t, m, view] = g;
  t.goTo(321);
  QSignalSpy spy(&m, &xTableModel::currentRowChanged);
  m.syncCurrent();
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toInt(), 320);
  EXPECT_GE(m.rowCount(), 321) << "rows were fetched up to the current record";
  EXPECT_EQ(m.positionText(), QStringLiteral("321/500"));
  EXPECT_TRUE(m.setCurrentRow(9));
  EXPECT_EQ(t.recNo(), 10u);
  EXPECT_EQ(m.positionText(), QStringLiteral("10/500"));
  EXPECT_FALSE(m.setCurrentRow(100000));
  t.goBottom();
  t.skip(1);
  EXPECT_EQ(m.currentRow(), -1) << "eof";
}

TEST(TableModel, RefreshShowsOtherWritersChanges) {
  TableModelGrid g(10);
  auto& [t, m, view] = g;
  EXPECT_FALSE(m.refresh()) << "nothing changed";
  EXPECT_EQ(m.data(m.index(0, 1)).toString(), QStringLiteral("100"));
  // Another PC appends two rows and changes row 1.
  for (int i = 0; i < 2; ++i) tableModelOtherWriter(0, [](xbase::Table& o) { o.replace("AMT", 7); });
  tableModelOtherWriter(1, [](xbase::Table& o) { o.replace("AMT", 55); });
  QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
  EXPECT_TRUE(m.refresh());
  EXPECT_EQ(m.rowCount(), 12);
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(m.data(m.index(0, 1)).toString(), QStringLiteral("55"));
  EXPECT_EQ(m.positionText(), QStringLiteral("1/12"));
  EXPECT_FALSE(m.refresh());
}

TEST(TableModel, RefreshAfterADeletionResetsTheRows) {
  TableModelGrid g(5);
  auto& [t, m, view] = g;
  tableModelOtherWriter(2, [](xbase::Table& o) { o.deleteRecord(); });
  QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
  m.refresh();
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(m.rowCount(), 4);
  EXPECT_EQ(m.recNoAt(1), 3u);
}

TEST(TableModel, GridAndTableMoveTogether) {
  TableModelGrid g(30, true);
  auto& [t, m, view] = g;
  view.setCurrentIndex(m.index(7, 0));
  EXPECT_EQ(t.recNo(), 8u);
  t.goTo(20);
  m.syncCurrent();
  EXPECT_EQ(view.currentIndex().row(), 19);
}

TEST(TableModel, WithoutATable) {
  xTableModel m;
  m.setTable(nullptr, columns());
  EXPECT_EQ(m.rowCount(), 0);
  EXPECT_FALSE(m.canFetchMore());
  EXPECT_EQ(m.positionText(), QStringLiteral("0/0"));
  EXPECT_FALSE(m.refresh());
  EXPECT_EQ(m.currentRow(), -1);
}

TEST(TableModel, FollowingTheSameViewAgainKeepsOneLink) {
  tableModelMakeTable(10);
  xbase::Table t;
  t.open(tablePath(), {});
  xTableModel m;
  QTableView view;
  view.setModel(&m);
  m.setTable(&t, columns());
  m.followView(&view);
  m.followView(&view);  // a screen shown twice
  QSignalSpy moved(view.selectionModel(), &QItemSelectionModel::currentChanged);
  t.goTo(4);
  m.syncCurrent();
  EXPECT_EQ(moved.count(), 1);
  view.setCurrentIndex(m.index(6, 1));
  EXPECT_EQ(t.recNo(), 7u);
}

TEST(TableModel, RowsFollowTheSelectedTag) {
  tableModelMakeTable(30);
  xDataSet ds;
  ds.setDatabaseName(QString::fromStdString(odtest::home()));
  ds.setTableName("GRID.DBF");
  ds.setExclusive(true);
  ds.open();
  ds.indexTag("SEQ", "SEQ");         // text order: 1, 10, 11, ..., 19, 2, 20, ...
  ds.indexTag("AMTD", "AMT", true);  // descending amounts
  ds.close();
  ds.setExclusive(false);
  ds.open();
  ds.setOrder(1);
  xTableModel m;
  m.setTable(&ds.table(), columns());
  m.fetchAll();
  ASSERT_EQ(m.rowCount(), 30);
  EXPECT_EQ(m.recNoAt(0), 1u);
  EXPECT_EQ(m.recNoAt(1), 10u);
  EXPECT_EQ(m.recNoAt(11), 2u);
  ds.setOrder(2);
  m.refresh();
  EXPECT_EQ(m.recNoAt(0), 30u);
  EXPECT_EQ(m.recNoAt(29), 1u);
  ds.table().goTo(12);
  EXPECT_EQ(m.currentRow(), 18);
  EXPECT_EQ(m.positionText(), QStringLiteral("12/30"));
  EXPECT_EQ(m.rowPositionText(), QStringLiteral("19/30"));
}

TEST(TableModel, GridLayoutsRoundTripThroughTheModel) {
  tableModelMakeTable(3);
  xbase::Table t;
  t.open(tablePath(), {});
  {
    xTableModel m;
    QTableView grid;
    m.setTable(&t, columns());
    grid.setModel(&m);
    ASSERT_TRUE(xLoadGridLayout("uGridTest", &grid));  // the screen's show
    grid.horizontalHeader()->moveSection(1, 0);        // 금액 first
    grid.horizontalHeader()->resizeSection(0, 77);
    m.setHeaderData(0, Qt::Horizontal, int(Qt::AlignRight | Qt::AlignVCenter), kColumnAlignRole);
    ASSERT_TRUE(xSaveGridLayout("uGridTest", &grid));
  }
  xTableModel m;
  QTableView grid;
  m.setTable(&t, columns());
  grid.setModel(&m);
  ASSERT_TRUE(xLoadGridLayout("uGridTest", &grid));
  EXPECT_EQ(grid.horizontalHeader()->logicalIndex(0), 1);
  EXPECT_EQ(grid.horizontalHeader()->sectionSize(0), 77);
  EXPECT_EQ(m.data(m.index(0, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
  EXPECT_EQ(m.data(m.index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
}

// Asked for a record far past the rows read so far (the last row of a large
// table), the grid moves its window to the record instead of reading every
// row before it. The rows before the window come in at row 0, the position
// still counts from the order's first row, and a record before the window
// moves it back.
TEST(TableModel, AFarRecordMovesTheWindowInsteadOfReadingEveryRowBeforeIt) {
  tableModelMakeTable(3000);
  xbase::Table t;
  t.open(tablePath(), {});
  const int amt = t.fieldIndex("AMT");
  t.setFilter([amt](const xbase::RecordView& r) {  // every tenth record hidden
    return std::stoi(std::string(r.raw(static_cast<size_t>(amt)))) % 1000 != 0;
  });
  xTableModel m;
  m.setFetchSize(100);
  m.setTable(&t, columns());
  t.goBottom();
  m.syncCurrent();
  const int row = m.currentRow();
  ASSERT_GE(row, 0);
  EXPECT_EQ(m.recNoAt(row), 2999u);
  EXPECT_LT(m.rowCount(), 1000) << "the rows before the window are not read";
  EXPECT_TRUE(m.canFetchBefore());
  EXPECT_FALSE(m.canFetchMore());
  EXPECT_EQ(m.rowPositionText(), QStringLiteral("2700/3000"));
  EXPECT_EQ(m.positionOfRow(row - 1), 2699);
  EXPECT_EQ(m.positionOfRow(-1), 0);
  EXPECT_EQ(m.data(m.index(row, 0)).toString(), QStringLiteral("고객2999"));

  QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
  m.fetchBefore();
  ASSERT_EQ(inserted.count(), 1);
  EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
  EXPECT_EQ(m.currentRow(), row + 100);
  EXPECT_EQ(m.rowPositionText(), QStringLiteral("2700/3000"));

  t.goTo(25);
  m.syncCurrent();
  EXPECT_EQ(m.currentRow(), 22) << "records 10 and 20 are hidden";
  EXPECT_FALSE(m.canFetchBefore());
  EXPECT_EQ(m.rowPositionText(), QStringLiteral("23/3000"));

  t.goBottom();
  m.syncCurrent();
  m.fetchAll();
  EXPECT_EQ(m.rowCount(), 2700);
  EXPECT_EQ(m.currentRow(), 2699);
  EXPECT_EQ(m.recNoAt(0), 1u);
}

// A grid on a moved window: scrolling up to its first row brings the rows
// before it in and the view keeps showing the rows it showed; another PC's
// new record joins the end at the next refresh.
TEST(TableModel, ScrollingUpAWindowKeepsTheViewAndRefreshKeepsTheWindow) {
  TableModelGrid g(3000, true, 100);
  auto& [t, m, view] = g;
  view.resize(400, 300);
  view.show();
  t.goBottom();
  m.syncCurrent();
  EXPECT_EQ(m.recNoAt(view.currentIndex().row()), 3000u);
  ASSERT_TRUE(m.canFetchBefore());

  const int windowRows = m.rowCount();
  view.verticalScrollBar()->setValue(0);
  const uint32_t top = m.recNoAt(view.indexAt(QPoint(1, 1)).row());
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(m.rowCount(), windowRows + 100) << "the rows before the window came in";
  EXPECT_EQ(m.recNoAt(view.indexAt(QPoint(1, 1)).row()), top) << "the view stays on its rows";
  EXPECT_EQ(m.recNoAt(view.currentIndex().row()), 3000u);

  tableModelOtherWriter(0, [](xbase::Table& o) { o.replace("AMT", 7); });
  const int before = m.rowCount();
  EXPECT_TRUE(m.refresh());
  EXPECT_EQ(m.rowCount(), before + 1);
  EXPECT_EQ(m.recNoAt(m.rowCount() - 1), 3001u);
  EXPECT_TRUE(m.canFetchBefore());
  EXPECT_EQ(m.recNoAt(view.currentIndex().row()), 3000u);

  QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(t.recNo(), 1u) << "Ctrl+Home goes to the first record, not the window's first row";
  EXPECT_FALSE(m.canFetchBefore());
}

TEST(TableModel, ASeekToARowAnotherWriterAddedIsHighlightedAtItsPlace) {
  TableModelGrid g(30, true);
  auto& [t, m, view] = g;
  t.goTo(10);
  m.syncCurrent();
  ASSERT_FALSE(m.canFetchMore());  // every row read
  tableModelOtherWriter(0, [](xbase::Table& o) { o.replace("SEQ", "31"); });
  t.goTo(31);  // a search found it
  m.syncCurrent();
  EXPECT_EQ(view.currentIndex().row(), 30);
  EXPECT_EQ(m.recNoAt(view.currentIndex().row()), 31u);
  EXPECT_EQ(m.currentPosition(), 31);
  EXPECT_EQ(m.rowPositionText(), QStringLiteral("31/31"));
}

TEST(TableModel, ARefreshThatRereadsEveryRowKeepsTheCurrentRecordHighlighted) {
  TableModelGrid g(30, true);
  auto& [t, m, view] = g;
  t.goTo(20);
  m.syncCurrent();
  tableModelOtherWriter(3, [](xbase::Table& o) { o.deleteRecord(); });
  m.refresh();
  ASSERT_TRUE(view.currentIndex().isValid());
  EXPECT_EQ(m.recNoAt(view.currentIndex().row()), 20u);
  EXPECT_EQ(m.currentPosition(), 19);
  // The current record itself deleted elsewhere: no row stays highlighted.
  tableModelOtherWriter(20, [](xbase::Table& o) { o.deleteRecord(); });
  m.refresh();
  EXPECT_FALSE(view.currentIndex().isValid());
  EXPECT_EQ(m.currentPosition(), 0);
}

TEST(TableModel, TheShownRowIsCheckedUnderItsLock) {
  struct Case {
    const char* name;
    std::function<void(xbase::Table&)> other;  // another writer on the row after it was shown
    xShownRowLock::State state;
    QStringList changed;
  };
  const Case cases[] = {
      {"untouched", {}, xShownRowLock::State::Same, {}},
      {"deleted", [](xbase::Table& o) { o.deleteRecord(); }, xShownRowLock::State::Deleted, {}},
      {"shown field changed", [](xbase::Table& o) { o.replace("AMT", 1); }, xShownRowLock::State::Changed, {"금액"}},
      {"field the grid does not show", [](xbase::Table& o) { o.replace("SEQ", "x"); }, xShownRowLock::State::Same, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableModelGrid g(10, true);
    auto& [t, m, view] = g;
    view.setCurrentIndex(m.index(4, 0));
    t.goTo(9);  // the table moved elsewhere in code; the row highlighted counts
    xShownRow row;
    ASSERT_TRUE(xShownRowOf(&view, row));
    EXPECT_EQ(row.recNo, 5u);
    EXPECT_EQ(t.recNo(), 5u);
    if (c.other) tableModelOtherWriter(5, c.other);
    xShownRowLock lock(t, row);
    EXPECT_EQ(lock.state(), c.state);
    EXPECT_EQ(lock.changed(), c.changed);
    EXPECT_EQ(t.isLocked(5), c.state == xShownRowLock::State::Same);
    if (c.state == xShownRowLock::State::Deleted) {
      EXPECT_TRUE(lock.message().startsWith(QStringLiteral("다른 컴퓨터에서 삭제된 자료입니다.")));
    }
    if (c.state == xShownRowLock::State::Changed) {
      EXPECT_TRUE(lock.message().startsWith(QStringLiteral("다른 컴퓨터에서 바뀐 자료입니다 (금액).")));
    }
    lock.release();
    EXPECT_FALSE(t.isLocked(5));
    {
      // An action's lock checks the row it is handed the same way; without
      // a row it holds the table's current record as it is.
      xRowActionLock action(t, &row);
      EXPECT_EQ(action.ok(), c.state == xShownRowLock::State::Same);
      EXPECT_EQ(action.message(), lock.message());
      EXPECT_EQ(t.isLocked(5), action.ok());
    }
    EXPECT_FALSE(t.isLocked(5));
    {
      xRowActionLock plain(t, nullptr);
      EXPECT_TRUE(plain.ok());
      EXPECT_TRUE(t.isLocked(5));
      plain.release();
      EXPECT_FALSE(t.isLocked(5));
    }
    t.close();
    std::remove(tablePath().c_str());
  }
  xShownRow none;
  QTableView bare;
  EXPECT_FALSE(xShownRowOf(&bare, none));
  EXPECT_FALSE(xShownRowOf(nullptr, none));
}

// The grid's read of its rows throws under the row's lock (a calculated
// column that fails): the lock goes with the constructor, and another PC
// locks and changes the row at once.
TEST(TableModel, AShownRowLockWhoseGridReadThrowsLetsTheRecordGo) {
  tableModelMakeTable(10);
  xbase::Table t;
  t.open(tablePath(), {});
  bool fail = false;
  QList<xGridColumn> cols = columns();
  cols[2].calc = [&fail](const xbase::RecordView& r) {
    if (fail) throw std::runtime_error("the column cannot be worked out");
    return QStringLiteral("#%1").arg(r.recno);
  };
  xTableModel m;
  QTableView view;
  m.setTable(&t, cols);
  m.followView(&view);
  view.setCurrentIndex(m.index(4, 0));
  xShownRow row;
  ASSERT_TRUE(xShownRowOf(&view, row));
  fail = true;
  EXPECT_THROW(xShownRowLock(t, row), std::runtime_error);
  EXPECT_FALSE(t.isLocked(5));
  fail = false;
  tableModelOtherWriter(5, [](xbase::Table& o) { o.replace("AMT", 7); });
  t.goTo(5);
  EXPECT_EQ(t.number("AMT"), 7);
  m.setTable(nullptr, {});
  t.close();
  std::remove(tablePath().c_str());
}

namespace {

// The delete of a list screen's highlighted row: nothing without a row, a
// question asked on the row, the delete only while the row is as shown,
// else the message of what another PC did.
TEST(TableModel, TheShownRowIsDeletedOnlyAsShownAndAfterAYes) {
  struct Case {
    const char* name;
    int highlighted;  // grid row, -1: none
    bool yes;
    std::function<void(xbase::Table&)> other;  // another writer on the row while the question is up
    bool asked;
    bool removed;
    const char* message;  // the start of the message shown, "" none
  };
  const Case cases[] = {
      {"no row highlighted", -1, true, {}, false, false, "삭제할 자료가 없습니다."},
      {"the clerk says no", 4, false, {}, false, false, ""},
      {"the row as shown", 4, true, {}, true, true, ""},
      {"deleted by another PC", 4, true, [](xbase::Table& o) { o.deleteRecord(); }, true, false,
       "다른 컴퓨터에서 삭제된 자료입니다."},
      {"changed by another PC", 4, true, [](xbase::Table& o) { o.replace("AMT", 1); }, true, false,
       "다른 컴퓨터에서 바뀐 자료입니다 (금액)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ftest::RecordingMessages messages(c.yes);
    TableModelGrid g(10, true);
    auto& [t, m, view] = g;
    view.setCurrentIndex(c.highlighted >= 0 ? m.index(c.highlighted, 0) : QModelIndex());
    t.goTo(9);  // the table moved elsewhere in code; the row highlighted counts
    QString askedOn;
    uint32_t removedRecNo = 0;
    const bool asked = xDeleteShownRow(
        &view,
        [&] {
          askedOn = QStringLiteral("%1 삭제?").arg(t.recNo());
          if (c.other) tableModelOtherWriter(t.recNo(), c.other);
          return askedOn;
        },
        [&] {
          removedRecNo = t.recNo();
          EXPECT_TRUE(t.isLocked(removedRecNo));
        });
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(removedRecNo, c.removed ? uint32_t(c.highlighted + 1) : 0u);
    EXPECT_EQ(askedOn, c.highlighted >= 0 ? QStringLiteral("%1 삭제?").arg(c.highlighted + 1) : QString());
    EXPECT_EQ(messages.questions.size(), c.highlighted >= 0 ? 1 : 0);
    if (*c.message) {
      ASSERT_EQ(messages.messages.size(), 1);
      EXPECT_TRUE(messages.messages[0].startsWith(QString::fromUtf8(c.message))) << messages.messages[0].toStdString();
    } else {
      EXPECT_TRUE(messages.messages.isEmpty());
    }
    EXPECT_FALSE(t.isLocked(uint32_t(c.highlighted + 1)));
    t.close();
    std::remove(tablePath().c_str());
  }
}

}  // namespace
