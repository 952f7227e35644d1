#pragma once
// The seam every message box of this system goes through.
//
// Screens and services show their messages with xShowMessage /
// xShowMessageYN; the installed handler shows them. The default handler
// shows the system's boxes TFormKVMessage / TFormKVMessageYN of xMessage.h
// (modal, on the active window); tests install a handler
// that records the texts and answers the questions. "\r" in a message text
// is a line break.

#include <QString>

class TxMessageHandler {
 public:
  virtual ~TxMessageHandler() = default;
  // An information message with an OK button.
  virtual void message(const QString& text) = 0;
  // A question with Yes and No; true for Yes.
  virtual bool messageYN(const QString& text) = 0;
};

// Installs a handler (nullptr restores the default one) and returns the one
// installed before. The handler is not owned.
TxMessageHandler* xSetMessageHandler(TxMessageHandler* handler);

void xShowMessage(const QString& text);
bool xShowMessageYN(const QString& text);
