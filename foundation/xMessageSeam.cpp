/*
 * Passes messages and yes/no questions to the handler that was set, or to Qt message boxes while
 * none is. The handler is a plain pointer that is not owned here, so it must outlive its use.
 */
#include "xMessageSeam.h"

#include <QApplication>
#include <QMessageBox>

namespace {

class TxBoxMessageHandler final : public TxMessageHandler {
public:
    void message(const QString& text) override
    {
        QMessageBox::information(QApplication::activeWindow(), caption(), shown(text));
    }
    bool messageYN(const QString& text) override
    {
        return QMessageBox::question(QApplication::activeWindow(), caption(), shown(text),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            == QMessageBox::Yes;
    }

private:
    static QString caption() { return QApplication::applicationDisplayName(); }
    static QString shown(QString text)
    {
        // The pair goes first: replacing single \r first would turn each \r\n into two line
        // breaks.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return text;
    }
};

TxBoxMessageHandler g_boxes;
TxMessageHandler* g_handler = nullptr;

TxMessageHandler& handler() { return g_handler ? *g_handler : g_boxes; }

}  // namespace

TxMessageHandler* xSetMessageHandler(TxMessageHandler* h)
{
    // Null stands for the built-in boxes, so handing the result back later restores the earlier
    // state.
    TxMessageHandler* before = g_handler ? g_handler : nullptr;
    g_handler = h;
    return before;
}

void xShowMessage(const QString& text) { handler().message(text); }

bool xShowMessageYN(const QString& text) { return handler().messageYN(text); }
