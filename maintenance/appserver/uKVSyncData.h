#pragma once
// " 앱서버 연동작업", page " 상세정보 ": one queued record of KVSYNC.DBF as
// the app server receives it, with the customer's memo file. Nothing in it
// is saved. Created at start and reloaded for every request.
#include <QString>
#include <QWidget>
#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TxEdit;

class TFormKVSyncData : public QWidget {
  Q_OBJECT
 public:
  explicit TFormKVSyncData(QWidget* parent = nullptr);

  // The queue row of the key: shown when found, otherwise the window emptied.
  void LoadRecord(const QString& key);
  void ClearRecord();

  QTabWidget* PageControl1 = nullptr;
  std::array<TxEdit*, 9> xEditSync{};   // [2]..[8]: SYNC02..SYNC08
  TxEdit* xEditSync09 = nullptr;        // 수정일시
  TxEdit* xEditSync11 = nullptr;        // 작업구분
  TxEdit* xEditSync12 = nullptr;        // 완료구분
  TxEdit* xEditSync14 = nullptr;        // 메모전송
  std::array<QLabel*, 20> LabelHead{};  // HEAD01..HEAD20
  std::array<TxEdit*, 20> xEditData{};  // DATA01..DATA20
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* AdvSmoothButtonEsc = nullptr;

  // The kind texts of ShowRecord.
  static QString ActionText(const QString& sync11);
  static QString StateText(const QString& sync12);
  static QString MemoText(const QString& sync14);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QString m_root;
};
