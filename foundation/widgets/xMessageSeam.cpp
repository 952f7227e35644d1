#include "widgets/xMessageSeam.h"

#include "widgets/xMessage.h"

namespace {

// The default: the system's own boxes TFormKVMessage / TFormKVMessageYN
// (xMessage.h), shown modally.
class TxBoxMessageHandler final : public TxMessageHandler {
 public:
  void message(const QString& text) override {
    QString shown = text;  // the information box never shows a backslash
    shown.replace(QLatin1Char('\\'), QLatin1Char('/'));
    xRunMessageBox(shown);
  }
  bool messageYN(const QString& text) override { return xRunMessageBoxYN(text); }
};

TxBoxMessageHandler g_boxes;
TxMessageHandler* g_handler = nullptr;

TxMessageHandler& handler() { return g_handler ? *g_handler : g_boxes; }

}  // namespace

TxMessageHandler* xSetMessageHandler(TxMessageHandler* h) {
  TxMessageHandler* before = g_handler ? g_handler : nullptr;
  g_handler = h;
  return before;
}

void xShowMessage(const QString& text) { handler().message(text); }

bool xShowMessageYN(const QString& text) { return handler().messageYN(text); }
