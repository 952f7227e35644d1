#pragma once
// " 자료찾기" of the quote and old-style list screens: the search text
// "찾을 자료는[F8]" (F8 selects it), "대소문자구분" (off), "중간문자검색" (on),
// the scope "현재부터" / "처음부터" ("처음부터" at opening and after any
// change of the text), "▷", "종료[Esc]", the result line and two hint
// lines. Enter or "▷" runs `Find`; without a match the message
// "해당 자료를 찾을수가 없습니다.\r확인후 다시 작업바랍니다." shows. After each
// search a beep, and the scope goes to "현재부터" so the next search goes
// on after the record found.
#include <QStringList>
#include <functional>

#include "widgets/xOrderDialog.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TxEdit;

class TxRecordFindDialog : public TxOrderDialog {
  Q_OBJECT
 public:
  // find(text, matchCase, anywhere, fromStart): true when the table now
  // stands on a match, whose result line `foundText` gives.
  using FindFn = std::function<bool(const QString&, bool, bool, bool)>;
  TxRecordFindDialog(const QString& positionKey, int top, int left, const QStringList& hints, FindFn find,
                     std::function<QString()> foundText, QWidget* parent = nullptr);

  TxEdit* EditData = nullptr;
  QCheckBox* CheckCase = nullptr;
  QCheckBox* CheckMiddle = nullptr;
  QRadioButton* RadioCurrent = nullptr;
  QRadioButton* RadioFirst = nullptr;
  QPushButton* ButtonGo = nullptr;
  QPushButton* ButtonClose = nullptr;
  QLabel* LabelResult = nullptr;

  bool Search();
  // Called after each search that found a record.
  std::function<void()> Moved;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  FindFn m_find;
  std::function<QString()> m_foundText;
};
