#pragma once
// " 그림참조": the picture of one customer or company, typically a sketch map
// of the delivery place. Shows it stretched or at its own size, opens the
// sketch editor ("편집[F8]"), prints it ("출력[F9]") and stores it
// ("저장[F12]") as IMAGE/M<key>.OLE with its [STAT] value (xPictureStore.h).
//
// Order entry and the order board open it modally; one instance lives for
// the whole run in the main window's list of screens, which the customer
// and corporate screens show without modality and switch with LoadImage.
#include <QDialog>
#include <QImage>
#include <QPrinter>
#include <functional>
#include <memory>

#include "shell/xSideDialogs.h"
#include "entry/xPictureStore.h"

class QCheckBox;
class QLabel;
class QPushButton;

// The picture, stretched to the widget or at its own size from the top
// left (clipped).
class TPictureView : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  void setImage(const QImage& image);
  const QImage& image() const { return m_image; }
  void setStretch(bool on);
  bool stretch() const { return m_stretch; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QImage m_image;
  bool m_stretch = true;
};

class TFormKVImage : public QDialog, public IxKVImage {
  Q_OBJECT
 public:
  explicit TFormKVImage(QWidget* parent = nullptr);

  // Inputs.
  QString Key;
  QString GuestName;
  QString Address1;
  QString Address2;
  void setPictureInputs(const QString& key, const QString& name, const QString& address1,
                        const QString& address2) override;

  // Labels and the key's picture (the empty page when there is none; a
  // message for a file that cannot be read or a refused key).
  void LoadImage() override;
  // How the last load went.
  TPictureLoad::Kind loadKind() const { return m_loadKind; }

  // The printer "출력[F9]" uses: the default printer (nullptr: none).
  // Tests replace it.
  using TPrinterMaker = std::function<std::unique_ptr<QPrinter>()>;
  static TPrinterMaker& PrinterMaker();
  // Opens the sketch editor on the picture; the window's picture becomes
  // the drawing on OK. Tests replace the modal run.
  using TEditorRun = std::function<bool(class TSketchEditor& editor)>;
  static TEditorRun& EditorRun();

  QLabel* LabelName = nullptr;
  QLabel* LabelAddress = nullptr;
  TPictureView* Picture = nullptr;
  QCheckBox* CheckStretch = nullptr;    // 화면크기에 맞춤
  QPushButton* ButtonEdit = nullptr;    // 편집[F8]
  QPushButton* ButtonPrint = nullptr;   // 출력[F9]
  QPushButton* ButtonSave = nullptr;    // 저장[F12]
  QPushButton* ButtonCancel = nullptr;  // 취소[Esc]

  void EditPicture();
  void PrintPicture();
  void SavePicture();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  TPictureLoad::Kind m_loadKind = TPictureLoad::Kind::Missing;
};

// The order board's "고객약도": on a day without orders the message
// "주문입력후에 약도그리기 작업이 가능합니다.\r확인 후 다시 작업바랍니다.";
// otherwise the modal picture window of the order's customer. True when
// the picture was saved.
bool xShowOrderPicture(QWidget* owner, bool dayEmpty, const QString& customerNo, const QString& name,
                       const QString& address1, const QString& address2);
QString xOrderPictureEmptyDayText();
