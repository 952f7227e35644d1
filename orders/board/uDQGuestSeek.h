#pragma once
// The quick customer search " 빠른검색" (TFormDQGuestSeek), which other
// screens reach through the order library's SeekGuestQuick. The caller may
// narrow it with a condition; on OK it hands back the chosen row.
#include <QDialog>
#include <memory>

#include "orderlib/uDQPrtRegistry.h"
#include "tables/uLibKV.h"
#include "board/uCustomerSearch.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class xSearchGrid;

class TFormDQGuestSeek : public QDialog, public IxDQGuestSeek {
  Q_OBJECT
 public:
  explicit TFormDQGuestSeek(QWidget* parent = nullptr);
  ~TFormDQGuestSeek() override;

  void setFilter(int mode, const QString& condition) override;
  TGuestSeekResult chosenGuest() const override { return m_chosen; }

  // Enter in the search edit.
  void Search();
  // "선택[F12]": takes the current row and closes with OK.
  void Choose();

  QLineEdit* EditSearch = nullptr;
  QLabel* LabelPrompt = nullptr;
  QRadioButton* RadioKind[3] = {};
  QCheckBox* CheckSort = nullptr;
  QCheckBox* CheckNext = nullptr;
  xSearchGrid* DBGrid1 = nullptr;
  QPushButton* ButtonChoose = nullptr;  // "선택[F12]"
  QPushButton* ButtonCancel = nullptr;  // "취소[Esc]"
  QMenu* PopupMenu1 = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void done(int r) override;

 private:
  int kind() const;
  void applySort();
  void showPrompt();

  xDataSet m_guests;
  std::unique_ptr<CustomerSearch> m_search;
  int m_filterMode = 0;
  QString m_filter;
  TGuestSeekResult m_chosen;
  bool m_closed = false;
};
