#pragma once
// The Mesora SMS service over HTTP form posts (KVUSER.INI [SMS]
// MesoraHost). Every request is made once; a request that fails (no
// address, no connection, time-out, HTTP error) is read as the service's
// substitute answer, so callers only ever read answers.
#include <QString>
#include <utility>
#include <vector>

// Delphi-style number layout used by the SMS windows ("###,###,##0",
// "###,###.#0", "###,###.##"): grouping when the pattern has ",", the
// decimals the pattern gives ("0" kept, "#" only when not zero).
QString xSmsFormatFloat(const QString& pattern, double value);

class MesoraClient {
 public:
  enum class Kind { SMS, LMS, MMS };

  QString Host;  // base address; blank: no service
  QString sid;
  QString spw;
  QString cid;

  // ---- login ----
  // Posts the login; the code is the text before the first "|" and cid the
  // rest, or 0 (cid unchanged) without a "|" or an answer.
  int Login(QString* answer = nullptr);
  // The code's text of the login table ("" for 1).
  static QString LoginFailureText(int code, const QString& answer);

  // ---- balance ----
  struct Balance {
    int code = 0;
    double balance = 0;
    double sms = 0, lms = 0, mms = 0;  // unit prices
    int free = 0;
  };
  // A failed request reads as "0|0.00|0.00|0.00|0.00|0.00".
  Balance CheckBalance();
  static Balance ParseBalance(const QString& answer);
  // Messages the balance pays for at a price; 0 for a price of 0 or below.
  static qint64 Possible(double balance, double price);

  // ---- sending ----
  // sRecv: one number or numbers joined by "|"; date: "" or 14 digits;
  // title: as typed (sent trimmed with a line feed); file: the stored photo.
  // A failed post reads as "-21|접속오류|0".
  QString SendOne(Kind kind, const QString& recv, const QString& from, const QString& date, const QString& title,
                  const QString& content, const QString& file);
  QString SendGroup(Kind kind, const QString& recv, const QString& from, const QString& date, const QString& title,
                    const QString& content, const QString& file);
  struct SendAnswer {
    int code = 0;
    QString detail;
  };
  // Code before the first "|", detail up to the second; -23 without a "|".
  static SendAnswer ParseSend(const QString& answer);
  // The send table's text of a code 0 or below; the completion text of the
  // kind for a code above 0.
  static QString SendText(int code, const QString& detail, Kind kind);
  // The texts of -1..-4 and -8..-12 alone (the group send's table); "" otherwise.
  static QString SendTableText(int code, const QString& detail);

  // ---- photo ----
  // Uploads the file as multipart part "FILE" (content type
  // "application/unknown") under `fileName`; a failed post reads as
  // "2|접속오류". Returns the stored name ("" on failure).
  QString UploadPhoto(const QString& path, const QString& fileName, QString* answer = nullptr);

  // ---- pages ----
  // The address of a service page with the query sId, sPw, cid, every value
  // form-encoded; empty without a host.
  QString PageUrl(const QString& path) const;

 private:
  QString post(const QString& path, const std::vector<std::pair<QString, QString>>& pairs, const QString& substitute);
};
