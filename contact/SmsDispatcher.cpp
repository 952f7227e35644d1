/*
 * Takes a send request, finds the gateway window for the configured number, fills it and shows it.
 * Providers sit in one map keyed by number, and Register() hooks Send and ShowGatewayForm into the
 * SMS layer. Both read the number anew on each call, so a changed setting applies to the next
 * request. FillForm does the filling and hands group requests to BuildGroupList, which gathers the
 * recipients under a progress window.
 */
#include "SmsDispatcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMap>

#include "IxSmsGatewayForm.h"
#include "SmsRecipients.h"
#include "text/xText.h"
#include "widgets/xMessage.h"
#include "widgets/xProgress.h"

namespace {

// The map is built on the first call, so a registration made during static initialisation finds it
// ready.
QMap<QString, xSmsGatewayProvider>& gateways() {
  static QMap<QString, xSmsGatewayProvider> g;
  return g;
}

}  // namespace

void xRegisterSmsGateway(const QString& number, xSmsGatewayProvider provider) {
  if (provider)
    gateways().insert(number, std::move(provider));
  else
    gateways().remove(number);
}

bool xSmsGatewayRegistered(const QString& number) { return gateways().contains(number); }

IxSmsGatewayForm* xSmsGateway(const QString& number, QWidget* owner) {
  const auto it = gateways().constFind(number);
  // An unknown number and an empty provider both give nullptr. A provider may return nullptr as
  // well, so callers test the result.
  if (it == gateways().constEnd() || !*it) return nullptr;
  return (*it)(owner);
}

void xClearSmsGateways() { gateways().clear(); }

bool SmsDispatcher::Send(TxSMS& request, QWidget* owner) {
  const QString number = TxSMS::ReadGatewayNo();
  IxSmsGatewayForm* form = xSmsGateway(number, owner);
  if (form) FillForm(*form, number, request, owner);
  return true;
}

void SmsDispatcher::ShowGatewayForm(QWidget* owner) {
  if (IxSmsGatewayForm* form = xSmsGateway(TxSMS::ReadGatewayNo(), owner)) form->showGateway();
}

void SmsDispatcher::FillForm(IxSmsGatewayForm& form, const QString& number, TxSMS& request, QWidget* owner) {
  // 1. width; the lines are cleared.
  if (number == QLatin1String("3"))
    form.setGatewayWidth(563);
  else if (number == QLatin1String("4"))
    form.setGatewayWidth(558);
  form.clearRecipientLines();
  // 2, 3. message and sender.
  form.setMessage(request.Message);
  form.setSender(xIsBlank(request.Sender) ? xSMSDefaultSender() : request.Sender);
  // 4-6. the recipients of the mode.
  if (request.Mode == QLatin1String("N")) {
    form.setRecipient(QString());
  } else if (request.Mode == QLatin1String("P")) {
    // A single recipient gets line number 1 and a blank mark, meaning neither excluded nor
    // duplicate.
    form.addRecipientLine(xSmsRecipientLine(1, QLatin1Char(' '), request.Phone, request.Name));
    form.setRecipient(xTrim(request.Phone));
  } else if (request.Mode == QLatin1String("A")) {
    BuildGroupList(form, number, request, owner);
  }
  // 7. the account of the shared window.
  if (number == QLatin1String("1") || number == QLatin1String("2")) form.setAccountNo(number);
  // 8. show; an automatic request sends at once.
  if (request.AutoSend) form.setAutoPending(true);
  // The pending flag must be up before the window shows: SmsGatewayWindow::signInOnShow copies it
  // into m_auto, which keeps sign-in messages quiet.
  form.showGateway();
  if (request.AutoSend) form.AutoSend();
  QApplication::processEvents();
}

void SmsDispatcher::BuildGroupList(IxSmsGatewayForm& form, const QString& number, TxSMS& request, QWidget* owner) {
  SmsGroupResult result;
  {
    // The braces end the progress window's life before the list-full message can appear.
    TFormProgressTerm bar(owner);
    bar.SetTitle(QStringLiteral("단체발송 주소록 생성중입니다."));
    bool started = false;
    QElapsedTimer shown;
    result = xSmsBuildGroupList(request, [&](int row, int maximum) {
      if (!started) {
        // The maximum becomes known with the first call, so the bar is set up here.
        bar.SetMax(maximum);
        started = true;
        shown.start();
        // Later calls move the bar when 40 ms have passed: with calls at 0, 15, 30 and 45 ms, the
        // first and the last do. Cancelled is still read on each call, and false tells the builder
        // to stop.
        bar.SetPosition(row);
      } else if (shown.elapsed() >= 40) {
        // The window repaints and lets the user cancel a few times a second.
        bar.SetPosition(row);
        shown.restart();
      }
      return !bar.Cancelled;
    });
  }
  if (result.full) xMessage(xSmsListFullText());
  form.setRecipient(xSmsGroupText(request.List.Count()));
  if (number == QLatin1String("3")) form.setGroupFlag(true);
  // List and lines come from the same build, because a window may pair row r with item r + 1, as
  // SmsGatewayWindow::ToggleExclusion does.
  form.recipientList() = request.List;
  form.setRecipientLines(result.lines);
}

void SmsDispatcher::Register() {
  xRegisterSMSSender([](TxSMS& request, QWidget* owner) { return SmsDispatcher::Send(request, owner); },
                     [](QWidget* owner) { SmsDispatcher::ShowGatewayForm(owner); });
}
