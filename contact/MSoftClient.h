#pragma once
// The MSoft SMS service over HTTP form posts (KVUSER.INI [SMS] MSoftHost),
// with MMS photos uploaded by FTP (MSoftFtpHost, MSoftFtpUser,
// MSoftFtpPass). Every request is made once; a failed request (no address,
// no connection, time-out, HTTP error) is read as the service's failure
// value: login 3, balance -1, prices "0|0|0", a send -7, a photo -6.
#include <QDateTime>
#include <QString>

class MSoftClient {
 public:
  enum class Kind { SMS, LMS, MMS };

  QString Host;  // base address; blank: no service
  QString sid;
  QString spw;
  QString FtpHost;  // blank: no upload
  QString FtpUser;
  QString FtpPass;

  // Reads the host and the FTP account from KVUSER.INI [SMS] (the account
  // defaults to the service's own); the id and password are the caller's.
  void ReadSettings();

  // ---- login, balance, prices ----
  int Login();         // the answer's code; a failed request gives 3
  int CheckBalance();  // the balance; a failed request gives -1
  struct Prices {
    int sms = 0, lms = 0, mms = 0;
  };
  Prices CheckPrices();  // a failed request reads as "0|0|0"
  static Prices ParsePrices(const QString& answer);
  // The login table's text of a code other than 1 (without the tail).
  static QString LoginFailureText(int code);
  // Messages the balance pays for: whole-number division, 0 for a price of
  // 0 or below (nothing divides by it).
  static int Possible(int balance, int price);
  // The same to the nearest whole number (the count label).
  static int PossibleRounded(int balance, int price);

  // ---- sending ----
  // One message to one number; date: "" or "YYYY-MM-DD HH:MM"; title as
  // typed (sent trimmed with a line feed); file: the uploaded photo's name
  // (MMS). Returns the code; `answer` gets the body (empty when it failed).
  int Send(Kind kind, const QString& recv, const QString& from, const QString& content, const QString& title,
           const QString& date, const QString& file, QString* answer = nullptr);
  // The send table's text of a code (0 or below), or the completion text of
  // the kind (above 0). `answer`: the whole answer, for unknown codes.
  static QString SendText(int code, const QString& answer, Kind kind);
  // "YYYY-MM-DD HH:MM" from the reservation boxes' "YYYY.MM.DD" and "HH:MM".
  static QString ReservationText(const QString& date, const QString& time);

  // ---- photo ----
  // "test" + YYMMDDhhmmss + the file name's own text from its first ".".
  static QString RemotePhotoName(const QDateTime& now, const QString& path);
  // Stores the file under the remote name (active mode); true when the
  // server then reports a size above 0.
  bool UploadPhoto(const QString& path, const QString& remoteName, QString* error = nullptr);

  // ---- pages ----
  // "잔액충전": /payment/pay1.asp?sId=; "전송결과조회" and "예약취소 및
  // 관리메뉴": /user/login.asp?sId=&spw=; every value form-encoded. Empty
  // without a host.
  QString PaymentUrl() const;
  QString LoginPageUrl() const;
};
