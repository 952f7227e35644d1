#pragma once
// TFormCorpSeek (" 빠른검색"): finds a company by name, people, telephone,
// address, other items or number and hands back the chosen company. The
// caller may narrow the search with a condition object. The dialog keeps
// where it was (order, search, count, row) per PC and restores it when it
// opens again: the filter is rebuilt from the step that matched, the search
// text as read back and the caller's current condition, never parsed from
// stored text.
#include <QDialog>
#include <optional>

#include "platform/xbase/Expression.h"
#include "shell/xHandOff.h"
#include "tables/uLibKV.h"

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class TxEdit;
class xSearchGrid;

// The search steps a filter comes from.
enum class CorpSeekStep { None = 0, Search65 = 1, Address66 = 2, Other64 = 3, Number05 = 4 };

// The condition of a step for a typed text (the caller's condition joined
// when given): 1 KVM65 contains the text without blanks and "-"; 2 KVM66
// contains it without blanks, upper-cased; 3 KVM64 contains it without
// blanks; 4 KVM05 contains the trimmed text right-aligned in 10. False when
// CP949 cannot hold the text.
bool xCorpSeekCondition(CorpSeekStep step, const QString& typed, const std::optional<xbase::Condition>& caller,
                        std::optional<xbase::Condition>& out);

class TFormCorpSeek : public QDialog, public IxCorpSeek {
  Q_OBJECT
 public:
  explicit TFormCorpSeek(QWidget* parent = nullptr);
  ~TFormCorpSeek() override;

  // IxCorpSeek
  void setCorpCondition(int condCount, const xbase::Condition* condition) override;
  TCorpPick corpPick() const override { return Pick; }

  int CondCount = 0;
  std::optional<xbase::Condition> CondText;
  TCorpPick Pick;

  // Enter in the search edit or "▷".
  void RunCorpSeek();
  // "선 택[F12]": fills the results from the current row and closes with OK.
  void ChooseCorp();
  int scope() const;  // 0, 1, 2

  xDataSet& table() { return m_kvc; }
  TxEdit* EditSeek = nullptr;
  QLabel* LabelPrompt = nullptr;
  QRadioButton* RadioScope[3] = {};
  QCheckBox* CheckBoxSort = nullptr;  // "관리번호순이 아닌 업체명순으로 정렬합니다."
  QCheckBox* CheckBoxNext = nullptr;  // "1번 검색항목에 연속검색 기능을 사용합니다."
  xSearchGrid* DBGrid1 = nullptr;
  QPushButton* BitBtnSeek = nullptr;    // "▷"
  QPushButton* BitBtnChoose = nullptr;  // "선 택[F12]"
  QPushButton* BitBtnCancel = nullptr;  // "취 소[Esc]"
  QPushButton* BitBtnPrompt = nullptr;  // "찾을 자료는[F8]"
  QMenu* PopupMenu1 = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 public slots:
  void done(int r) override;

 private:
  void SetCorpSeekOrder();
  void ResetCorpSeekPrompt();
  void applyFilter(const std::optional<xbase::Condition>& condition);
  void resultStep();
  void refreshGrid();

  xDataSet m_kvc;
  CorpSeekStep m_step = CorpSeekStep::None;
  QString m_query;  // the filter text last applied, for QUERY
  int m_count = 0;
};
