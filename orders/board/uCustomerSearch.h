#pragma once
// The logic of the three searches before and around an order, callable
// without a window: the customer search of a new order (TFormDQDayScan),
// the quick customer search of other screens (TFormDQGuestSeek) and the
// find among the day's orders (TFormDQDayFound).
//
// Typed text never enters an expression as syntax: it is searched
// literally (a typed '"', "'", "]" or ".or." is just text).
#include <QString>
#include <memory>
#include <vector>

#include "tables/uLibKV.h"

// How the customer list is sorted.
enum class TGuestSort { Name = 1, Place = 2, Amount = 3 };

// What a search step tells the dialog.
struct TSearchOutcome {
  enum Kind { Blank, One, Many, None } kind = None;
  int count = 0;
  QString line1;  // the dialog's first result line
  QString line2;  // the second
};

class CustomerSearch {
 public:
  // `guests` is the customer master, open; the search moves it and may
  // give it a restriction.
  explicit CustomerSearch(xDataSet& guests);
  ~CustomerSearch();
  CustomerSearch(const CustomerSearch&) = delete;
  CustomerSearch& operator=(const CustomerSearch&) = delete;

  // ---- the customer search of a new order --------------------------------------------
  // Orders the list (KVM01, DQM07+DQM10 or DQM03 descending); the matches
  // of a text search stay as they are, in the new order.
  void setSort(TGuestSort sort);
  TGuestSort sort() const { return m_sort; }
  // Enter in the search edit: "/" + customer number, "?" + card number as
  // typed, or a text every blank removed, contained in KVM65.
  TSearchOutcome scan(const QString& typed);

  // ---- the quick search ------------------------------------------------------------------
  // The caller's condition (safe literals), in use when mode is above 0.
  void setCallerFilter(int mode, const QString& condition);
  // Puts the caller's condition back (or none) on the table.
  void restoreCallerFilter();
  // kind 0: text (continued: then KVM05, then DQM12); 1: customer number;
  // 2: card number. One: the table stands on the chosen row.
  TSearchOutcome quick(int kind, const QString& typed, bool continued);
  // KVM05 or KVM01 as the list's order.
  void setQuickSort(bool byName);

  // ---- common ------------------------------------------------------------------------------
  // The text of the result lines of one found row.
  QString foundLine1() const;
  QString foundLine2() const;
  // Drops the list's restriction (the sort stays).
  void clearMatches();
  xDataSet& guests() { return m_guests; }

 private:
  bool seekLive(const char* tag, const QString& key);
  int showTextMatches(const QString& needle);
  void selectSortTag();

  xDataSet& m_guests;
  TGuestSort m_sort = TGuestSort::Name;
  bool m_quickByName = false;
  bool m_quick = false;
  int m_callerMode = 0;
  QString m_callerCondition;
  std::vector<uint32_t> m_matches;  // recnos of a text search, in list order
  bool m_matchesOn = false;
};

// The find among the day's orders, on the board's day table with its
// current filter. True at a match (the table stands on it; `message` is
// "찾기성공: " SEQ " - " name " / " place); false at the end (the table
// at its end, `message` "해당 자료를 찾을수가 없습니다."). `fromTop` is the
// start-from-the-top flag.
bool xFindInDay(xDataSet& day, const QString& typed, bool fromTop, QString& message);
