#pragma once
// The quick customer search " 빠른검색" (TFormDQGuestSeek), which other
// screens reach through the order library's SeekGuestQuick. The caller may
// narrow it with a condition; on OK it hands back the chosen row.
#include "board/xSearchDialogFrame.h"
#include "orderlib/uDQPrtRegistry.h"

class QCheckBox;
class QLabel;
class QRadioButton;

// Its cancel button reads "취소[Esc]".
class TFormDQGuestSeek : public TxSearchDialog, public IxDQGuestSeek {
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

  QLabel* LabelPrompt = nullptr;
  QRadioButton* RadioKind[3] = {};
  QCheckBox* CheckSort = nullptr;
  QCheckBox* CheckNext = nullptr;
  QPushButton* ButtonChoose = nullptr;  // "선택[F12]"

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  int kind() const;
  void applySort();
  void showPrompt();

  int m_filterMode = 0;
  QString m_filter;
  TGuestSeekResult m_chosen;
};
