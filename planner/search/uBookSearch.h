#pragma once
// The find and sort dialogs of the money books and the yearly events list,
// built once and configured per screen (class name, caption, row text,
// result line, hint, choices, position key):
//   TFormBookFound  " 자료찾기": a search text, "대소문자구분",
//                   "중간문자검색", "검색범위" ("현재부터"/"처음부터");
//   TFormBookSort   " 정렬순서": one choice per tag of the table.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

#include "cashbook/CoinBook.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TxEdit;
class xDataSet;

class TFormBookFound : public QDialog {
  Q_OBJECT
 public:
  // `positionKey` for xReadPosition/xWritePosition ("CoinFound", ...).
  TFormBookFound(const QString& positionKey, QWidget* parent = nullptr);

  xDataSet* Table = nullptr;  // searched in its current order (not owned)
  // The text of the current row that the search looks at, and the result
  // line shown for a match.
  std::function<QString(xDataSet&)> RowText;
  std::function<QString(xDataSet&)> ResultText;
  // Called around the walk (the screen disables and enables its grid).
  std::function<void(bool busy)> OnBusy;

  TxEdit* EditFind = nullptr;
  QCheckBox* CheckCase = nullptr;     // "대소문자구분"
  QCheckBox* CheckPartial = nullptr;  // "중간문자검색"
  QComboBox* ComboScope = nullptr;    // "현재부터", "처음부터"
  QLabel* LabelResult = nullptr;
  QLabel* LabelHint = nullptr;
  QPushButton* ButtonNext = nullptr;   // "▷"
  QPushButton* ButtonClose = nullptr;  // "종료[Esc]"

  // One search step; false when no row matched (the message was shown).
  bool FindNext();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  QString m_key;
};

// The cash book's configuration of the find dialog (" 자료찾기", "CoinFound").
class TFormCoinFound : public TFormBookFound {
  Q_OBJECT
 public:
  explicit TFormCoinFound(QWidget* parent = nullptr);
};

class TFormBookSort : public QDialog {
  Q_OBJECT
 public:
  // One radio button per choice; choice n selects tag n of the table.
  TFormBookSort(const QStringList& choices, const QString& positionKey, QWidget* parent = nullptr);
  xDataSet* Table = nullptr;  // (not owned) its tag changes at once
  QList<QRadioButton*> Choices;
  QPushButton* ButtonOK = nullptr;  // "확인[Esc]"

  // Selects tag n (1-based) on the table.
  void Choose(int n);

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  QString m_key;
};

// " 정렬순서" of the cash book: "적요일자순", "적요순", "비고순" ("CoinSort").
class TFormCoinSort : public TFormBookSort {
  Q_OBJECT
 public:
  explicit TFormCoinSort(QWidget* parent = nullptr);
};

// The message when the end is reached without a match.
QString xNotFoundMessage();
