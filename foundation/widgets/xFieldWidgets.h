#pragma once
// The edits and labels of a screen's fields, made one way for every screen
// that lays out fields by hand (the master screens, the order window's
// customer part, the side screens of a company). Each screen keeps its
// names, widths and what a key or a click on them does.
#include <QString>

class QLabel;
class QObject;
class QWidget;
class TxEdit;

// An edit named `name` on `owner`: with `format` it takes that mask, else at
// most `maxBytes` bytes; `watcher`, when given, sees its events first.
TxEdit* xFieldEdit(QWidget* owner, const QString& name, int maxBytes, const QString& format = QString(),
                   QObject* watcher = nullptr);
// At least as wide as `bytes` digits, counted between `fewest` and `most`.
void xFitEditWidth(TxEdit* edit, int bytes, int fewest, int most);
// A label named `name` on `owner`; a clickable one shows the hand and is
// watched by `watcher` (when given).
QLabel* xFieldLabel(QWidget* owner, const QString& name, const QString& text, bool clickable,
                    QObject* watcher = nullptr);
