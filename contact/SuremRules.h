#pragma once
// The Surem gateway's rules without a window: the three-part number split,
// the reservation texts, the 88-byte SMS pieces, the 90-byte MMS subject
// and the code tables of login, SMS and MMS.
#include <QString>
#include <QStringList>
#include <array>

// Sender and receiver digits in three parts: "013…" 4/3/rest, 11 digits
// 3/4/4, 10 digits 3/3/4, 9 digits 2/3/4, any other length 3/3/rest.
std::array<QString, 3> xSuremSplitNumber(const QString& digits);

// The reservation date and time: "00000000" / "000000" for an immediate
// send; otherwise the date's 8 digits and the time's 4 digits + "00".
struct SuremReservation {
  QString date;
  QString time;
  QString joined() const { return date + time; }  // the MMS form, 14 characters
};
SuremReservation xSuremReservation(bool reserved, const QString& dateBox, const QString& timeBox);

// The message in pieces of at most 88 bytes, never splitting a character.
QStringList xSuremSmsPieces(const QString& message);
// The subject cut to its first 90 bytes without splitting a character.
QString xSuremSubject(const QString& title);

QString xSuremLoginText(int code);  // code other than 1
QString xSuremSmsText(int code);    // 1: the completion text
QString xSuremMmsText(int code);    // 1: the completion text
