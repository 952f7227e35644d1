// A whole number read back out of a printed page (a report's text file or a
// preview's run): an amount or a count as the masks print it, with its
// thousands commas and the blanks that pad its field. Anything else fails the
// running test with the text it was given, so a field that printed "*****",
// a cut-off digit or a comma out of its place is seen, not read as 0.
#pragma once

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

namespace odtest {

// Whether a field left blank stands for 0 (the columns that print nothing
// for a zero) or is a fault.
enum class BlankAmount { Fails, IsZero };

inline qint64 printedAmount(const QString& text, BlankAmount blank = BlankAmount::Fails) {
  const QString field = text.trimmed();
  if (field.isEmpty() && blank == BlankAmount::IsZero) return 0;
  static const QRegularExpression grouped(QStringLiteral("^-?(\\d+|\\d{1,3}(,\\d{3})+)$"));
  if (!grouped.match(field).hasMatch()) {
    ADD_FAILURE() << "not a printed whole number: [" << text.toStdString() << "]";
    return 0;
  }
  bool ok = false;
  const qint64 value = QString(field).remove(QLatin1Char(',')).toLongLong(&ok);
  if (!ok) ADD_FAILURE() << "a printed number wider than 64 bits: [" << text.toStdString() << "]";
  return value;
}

}  // namespace odtest
