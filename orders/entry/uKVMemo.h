#pragma once
// " 메 모 장": edits the free-text memo file of one customer or company.
//
// KVMemoRules holds what is more than wiring: where the empty line for new
// text goes, the view switch and its setting (KVMemo.INI [SET] SYNC in the
// program's LOG folder). The window only shows and saves.
#include <QDialog>
#include <QStringList>

#include "shell/xSideDialogs.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

struct KVMemoRules {
  // The lines as the window shows them and the line of the caret (its
  // column is 0). Top insert: an empty line before a first line that is not
  // blank, caret on line 0. Otherwise: an empty line after a last line that
  // is not blank, caret on the last line. An empty memo stays empty.
  struct Prepared {
    QStringList lines;
    int caretLine = 0;
  };
  static Prepared Prepare(QStringList lines, bool topInsert);

  // What the view switch asks of the window. On: no wrap, width 723 (the
  // text as the app page shows it). Off: wrap; width = caller's width + 25
  // and font size = the caller's, each only when above 0 (else 0: keep).
  struct View {
    bool wrap = false;
    int width = 0;
    int fontSize = 0;
  };
  static View ViewOf(bool switchOn, int callerWidth, int callerFontSize);

  // KVMemo.INI in the LOG folder.
  static QString IniPath();
  // The switch: on exactly when SYNC is "Y"; absent counts as "Y". Creates
  // the LOG folder and the file when missing.
  static bool ReadSync();
  static bool WriteSync(bool on);

  // A memo path the window may use: not empty and its file name passes the
  // file-name key rule.
  static bool PathAllowed(const QString& path);
};

class TFormKVMemo : public QDialog, public IxKVMemo {
  Q_OBJECT
 public:
  explicit TFormKVMemo(QWidget* parent = nullptr);

  // Inputs, set before the show.
  QString MemoPath;
  int CallerWidth = 0;
  int CallerFontSize = 0;
  bool TopInsert = false;
  void setMemoInputs(const QString& path, int callerWidth, int callerFontSize, bool topInsert) override;

  QPlainTextEdit* Memo = nullptr;
  QCheckBox* CheckSync = nullptr;       // 앱페이지에서 보여지는 상태
  QPushButton* ButtonSave = nullptr;    // "  자료저장[F12]"
  QPushButton* ButtonCancel = nullptr;  // " 저장취소[Esc]"

  // Applies the view switch as it stands.
  void applyView();

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  void save();
  bool m_refused = false;
  int m_designFontSize = 0;
};
