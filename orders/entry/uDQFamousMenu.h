#pragma once
// " 배달장소를 등록 및 선택합니다": the places the shop often delivers to
// (DQF.DBF: title, two place texts, a memo with directions). Found by typed
// text or by an initial-consonant key; a number keypad adds a unit or room
// number to the second place text before it is taken.
//
// FamousPlaces holds the rules without a window: the walk of FindPlace, the
// consonant syllables, the number suffix and the writes.
#include <QDialog>
#include <QString>
#include <QStringList>

#include "shell/xSideDialogs.h"
#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TColumnColorDelegate;
class TxEdit;
class xTableModel;

struct FamousPlaces {
  enum class Mode { Containment, Initial };

  // The syllable of consonant key `tag` (1 "가" .. 14 "하"); "" outside.
  static QString SyllableOfKey(int tag);
  // The consonant key captions "ㄱ".."ㅎ" in tag order.
  static QStringList ConsonantKeys();

  // Walks the table in its order from the first record (fromTop) or from
  // the record after the current one, to the first record whose DQF01
  //  - contains the trimmed text (containment; on character boundaries), or
  //  - whose first two bytes are not below the text's bytes, compared byte
  //    by byte (initial; the text is one syllable).
  // True when found (that record is current). At the end the record that
  // was current comes back and the result is false.
  static bool FindPlace(xbase::Table& dqf, const QString& text, bool fromTop, Mode mode);
  static QString NotFoundText();  // "해당 자료를 찾을수가 없습니다.\r확인후 다시 작업바랍니다."

  // The number suffix after a keypad key: "0".."9" and "-" append, "C"
  // empties, "B" takes the last character off; a drop-down item appends
  // itself when not blank. At most 32 bytes.
  static QString PressKey(const QString& suffix, const QString& key);
  static QString PickItem(const QString& suffix, const QString& item);
  static QStringList DropDownItems();  // "", "A".."E", "가".."마"
  // Result place 2: place 2, a blank and the suffix, trimmed.
  static QString ResultPlace2(const QString& place2, const QString& suffix);

  // Writes the four fields into a new record (isNew) or the current one,
  // under its lock, and commits. The memo is stored with CR LF line ends.
  // False (nothing written) when CP949 cannot hold a text: `refused` then
  // names the characters. With `loaded` a change goes only into the place
  // as the screen loaded it, while it is live and unchanged (false
  // otherwise, the check's answer in `loaded`).
  static bool SavePlace(xDataSet& dqf, bool isNew, const QString& title, const QString& place1, const QString& place2,
                        const QString& memo, QString* refused = nullptr, xLoadedRecord* loaded = nullptr);
  // The memo of the current record with "\n" line ends.
  static QString MemoOf(xDataSet& dqf);
  // Deletes the current record under its lock and commits; the next record
  // (or the last one) becomes current. False at the end of the table.
  static bool DeletePlace(xDataSet& dqf);
};

class TFormDQFamousMenu : public QDialog, public IxDQFamousMenu {
  Q_OBJECT
 public:
  explicit TFormDQFamousMenu(QWidget* parent = nullptr);
  ~TFormDQFamousMenu() override;

  // Input: a search text run when the window shows.
  QString SearchText;
  void setSearchText(const QString& text) override { SearchText = text; }
  // The result after OK.
  TDeliveryPlace Result;
  TDeliveryPlace chosenPlace() const override { return Result; }

  // The mode as the edit group's caption: "자료조회", "신규입력", "자료수정", "자료삭제".
  QString modeCaption() const;

  // Runs the search as its triggers do.
  void FindPlace(const QString& text, bool fromTop, FamousPlaces::Mode mode);
  void ShowPlace();

  QTableView* Grid = nullptr;
  xTableModel* model() const { return m_model; }
  TxEdit* EditSearch = nullptr;       // 찾으려는 호칭은 [F8]
  QPushButton* ButtonNext = nullptr;  // ▷
  QLabel* LabelPosition = nullptr;    // n / count
  QGroupBox* GroupEdit = nullptr;
  TxEdit* EditTitle = nullptr;
  TxEdit* EditPlace1 = nullptr;
  TxEdit* EditPlace2 = nullptr;
  QPlainTextEdit* EditMemo = nullptr;
  TxEdit* ResultPlace1 = nullptr;
  TxEdit* ResultPlace2 = nullptr;
  TxEdit* EditSuffix = nullptr;
  QComboBox* ComboSuffix = nullptr;
  QList<QPushButton*> ConsonantButtons;  // ㄱ..ㅎ
  QList<QPushButton*> KeypadButtons;     // 1..9, 0, -, C, B
  QPushButton* ButtonNew = nullptr;
  QPushButton* ButtonChange = nullptr;
  QPushButton* ButtonDelete = nullptr;
  QPushButton* ButtonSave = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QPushButton* ButtonSelect = nullptr;
  QPushButton* ButtonClose = nullptr;
  QPushButton* NavFirst = nullptr;
  QPushButton* NavPrior = nullptr;
  QPushButton* NavNext = nullptr;
  QPushButton* NavLast = nullptr;
  QPushButton* NavRefresh = nullptr;
  QPushButton* keypadButton(const QString& caption) const;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  void done(int r) override;

 private:
  void build();
  void BeginPlaceEdit();
  void EndPlaceEdit();
  void newPlace();
  void changePlace();
  void deletePlace();
  void SavePlace();
  void cancelEdit();
  void select();
  void keypad(const QString& key);
  void navigate(int how);
  void afterMove();
  bool editing() const;
  void setEditColors(const QColor& c);

  xDataSet m_dqf;
  // The place "자료수정" changes, as loaded.
  xLoadedRecord m_loaded;
  void loadPlace();
  xTableModel* m_model = nullptr;
  TColumnColorDelegate* m_colors = nullptr;
  bool m_opened = false;
  bool m_showing = false;
  QString m_suffix;
};
