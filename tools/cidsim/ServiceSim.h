#pragma once
// The operator's side of the telephone-service stand-ins for tools/cidsim
// --service: answers the requests of the line protocol (platform/telephony/
// Telephony.h) and turns typed commands into events.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class ServiceSim {
 public:
  int loginCode = 200;
  bool linesLogIn = true;
  QStringList entries;
  QList<QJsonObject> missedCalls, missedSms;

  // The answer to a request (undefined: none is sent) and a note of what
  // the program asked, without passwords or keys.
  QJsonValue answer(const QJsonObject& request, QString* note) const;
  // Acknowledgements remove their entries.
  void apply(const QJsonObject& request);

  struct Reply {
    QJsonObject event;  // empty: nothing to send
    QString message;
    bool quit = false;
  };
  // One command line:
  //   code <n>                                   the telecom log-in answer
  //   call <caller> <callee> <result> <seq>      a call event ("200" live)
  //   sms <caller> <callee> <seq> <text...>      a text message
  //   ring <line> <text>                         a ring on line 01..09
  //   missed <caller> <callee> <seq> <date> <time>           a missed call
  //   missedsms <caller> <callee> <seq> <date> <time> <text...>
  //   entry <text>                               an entry of the entry list
  //   lines on|off                               line log-ins succeed or fail
  //   help, quit
  Reply command(const QString& line);
  static QString help();
};
