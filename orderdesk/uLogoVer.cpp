/*
 * Builds a small modal box whose constructor stacks centred labels above a single closing button.
 * The labels start out empty, so the opener fills them through the three setters before it runs
 * the dialog.
 */
#include "uLogoVer.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/xDialogSupport.h"
#include "shell/xHandOff.h"
#include "widgets/xMessage.h"
#include "settings/xSettings.h"

TFormLogoVer::TFormLogoVer(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormLogoVer"));
  setWindowTitle(QStringLiteral(" 제작자 정보"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setAutoFillBackground(true);
  xApplyFormColor(this);
  const QFont base = xFormFont(14);
  setFont(base);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(30, 24, 30, 18);
  LabelTagline = new QLabel(this);
  LabelTagline->setObjectName(QStringLiteral("LabelTagline"));
  LabelTitle = new QLabel(this);
  LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
  QFont big = base;
  big.setPixelSize(28);
  big.setBold(true);
  LabelTitle->setFont(big);
  LabelVersion = new QLabel(this);
  LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
  // The line grows from this bare word: a host and a telephone number are each added only when the
  // settings hold one.
  QString support = QStringLiteral("고객지원실");
  if (!xSupportSiteHost().isEmpty()) support += QStringLiteral(" ") + xSupportSiteHost();
  if (!xSupportTelephone().isEmpty()) support += QStringLiteral("  ☏ ") + xSupportTelephone();
  auto* site = new QLabel(support, this);
  // Text still equal to the bare word means neither was set, and the label is hidden. A hidden
  // widget takes no room in the layout, so no gap is left.
  site->setVisible(support != QStringLiteral("고객지원실"));
  auto* ok = new QPushButton(QStringLiteral("확인[Esc]"), this);
  ok->setObjectName(QStringLiteral("ButtonOK"));
  // The click ends in accept(), while the Esc named in the caption needs no shortcut here: QDialog
  // turns that key into reject() itself.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  for (QWidget* w : {static_cast<QWidget*>(LabelTagline), static_cast<QWidget*>(LabelTitle),
                     static_cast<QWidget*>(LabelVersion), static_cast<QWidget*>(site)})
    v->addWidget(w, 0, Qt::AlignHCenter);
  v->addSpacing(12);
  v->addWidget(ok, 0, Qt::AlignHCenter);
  setMinimumWidth(420);
}

void TFormLogoVer::setTagline(const QString& text) { LabelTagline->setText(text); }
void TFormLogoVer::setProgramTitle(const QString& text) { LabelTitle->setText(text); }
void TFormLogoVer::setVersionText(const QString& text) { LabelVersion->setText(text); }

#include "moc_uLogoVer.cpp"
