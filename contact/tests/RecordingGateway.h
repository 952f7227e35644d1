/*
 * Stands in for a gateway window by keeping what the setters are given in public fields and
 * returning it from the getters. Only AutoSend and showGateway add to Calls, so their order can be
 * checked, while a setter leaves just its last value. Between cases reset() empties the records
 * but does not touch the widget.
 */
#pragma once
// A gateway window for the dispatcher's tests: it keeps what the dispatcher
// hands it and records the calls in order.
#include <QStringList>
#include <QWidget>

#include "IxSmsGatewayForm.h"
#include "shell/xSMS.h"

class RecordingGateway : public IxSmsGatewayForm {
 public:
  QWidget window;
  QString Message, Sender, Recipient, Account;
  QStringList Lines;
  aSMSList List;
  int Width = 0;
  bool GroupFlag = false;
  QStringList Calls;  // "show", "auto", ...

  void reset() {
    Message.clear(), Sender.clear(), Recipient.clear(), Account.clear();
    Lines.clear();
    List.Clear();
    Width = 0;
    GroupFlag = false;
    Calls.clear();
  }

  // The widget is a member, so it belongs to the recorder and a caller must not delete it.
  QWidget* gatewayWidget() override { return &window; }
  QString message() const override { return Message; }
  void setMessage(const QString& text) override { Message = text; }
  QString sender() const override { return Sender; }
  void setSender(const QString& number) override { Sender = number; }
  QString recipient() const override { return Recipient; }
  void setRecipient(const QString& text) override { Recipient = text; }
  QStringList recipientLines() const override { return Lines; }
  void clearRecipientLines() override { Lines.clear(); }
  void addRecipientLine(const QString& line) override { Lines << line; }
  void setRecipientLines(const QStringList& lines) override { Lines = lines; }
  // Hands out the list itself, so changes made by the caller show in List at once.
  aSMSList& recipientList() override { return List; }
  void AutoSend() override { Calls << "auto"; }
  void setGatewayWidth(int pixels) override { Width = pixels; }
  void setAccountNo(const QString& number) override { Account = number; }
  void setGroupFlag(bool on) override { GroupFlag = on; }
  void showGateway() override { Calls << "show"; }
};
