#pragma once
// Drives an import screen (TFormExcel2DBF) that a call of the test shows:
// the file dialog is answered with a workbook, "자료저장[F12]" is pressed
// once the sheet has loaded, the duplicate choice is answered with a mode,
// and the screen is closed after its save when it stayed open (a refusal),
// or at once when the workbook was refused as it loaded.
// Message boxes are the caller's (ftest::RecordingMessages).
//
//   xlsdrive::SheetImportDriver drive(path, "over");
//   importer.Execute();
#include <QApplication>
#include <QFileDialog>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "excel/uExcel2DBF.h"

namespace xlsdrive {

class SheetImportDriver {
 public:
  SheetImportDriver(QString path, QString mode) : m_path(std::move(path)), m_mode(std::move(mode)) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { step(); });
    m_timer.start(5);
  }
  SheetImportDriver(const SheetImportDriver&) = delete;
  SheetImportDriver& operator=(const SheetImportDriver&) = delete;

  bool saved = false;  // the save step ran

 private:
  void step() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) return;
    if (auto* files = qobject_cast<QFileDialog*>(w)) {
      files->selectFile(m_path);
      static_cast<QDialog*>(files)->accept();
      m_chosen = true;
    } else if (auto* stat = qobject_cast<TFormExcel2Stat*>(w)) {
      (m_mode == QLatin1String("over")   ? stat->RadioOver
       : m_mode == QLatin1String("init") ? stat->RadioInit
                                         : stat->RadioSkip)
          ->setChecked(true);
      stat->ButtonOK->click();
    } else if (auto* form = qobject_cast<TFormExcel2DBF*>(w)) {
      if (m_chosen && !m_pressed && !form->ButtonSave->isEnabled()) {
        // The workbook was refused when it loaded: the screen is closed.
        m_pressed = true;
        QMetaObject::invokeMethod(
            form, [form] { form->close(); }, Qt::QueuedConnection);
        return;
      }
      if (m_pressed || !form->ButtonSave->isEnabled()) return;
      m_pressed = true;
      QMetaObject::invokeMethod(
          form,
          [this, form] {
            form->Save();
            saved = true;
            if (form->isVisible()) form->close();
          },
          Qt::QueuedConnection);
    }
  }

  QString m_path;
  QString m_mode;
  bool m_pressed = false;
  bool m_chosen = false;  // the file dialog was answered
  QTimer m_timer;
};

}  // namespace xlsdrive
