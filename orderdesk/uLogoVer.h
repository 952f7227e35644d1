#pragma once
// The about box of the main menu: tagline, program title and version.
#include <QDialog>

class QLabel;

class TFormLogoVer : public QDialog {
  Q_OBJECT
 public:
  explicit TFormLogoVer(QWidget* parent = nullptr);
  void setTagline(const QString& text);
  void setProgramTitle(const QString& text);
  void setVersionText(const QString& text);

  QLabel* LabelTagline = nullptr;
  QLabel* LabelTitle = nullptr;
  QLabel* LabelVersion = nullptr;
};
