#pragma once
// The stand-in caller-ID device of tools/cidsim: reads commands, gives the
// bytes the chosen model would send, and answers the model's test query.
#include <QByteArray>
#include <QString>

#include "calldesk/CallerDecoders.h"

class CidSim {
 public:
  explicit CidSim(const QString& cidis, const CallKeeperDecoder::Mask& mask = {});

  struct Reply {
    QByteArray bytes;  // to write on the device side
    int pieces = 1;    // write them in this many pieces, pausing between
    QString message;   // to print (errors, help)
    bool quit = false;
  };
  // One command line:
  //   call <line> <number> [MMDDHHMM]   a live call (model 7: stamped with the box's clock)
  //   stored <line> <MMDDHHMM> <number> a stored call (model 7)
  //   raw <hex> <hex> ...               bytes as they are ("50 70 71 5f")
  //   split <n>                         later frames go out in n pieces (1: whole)
  //   test                              the model's test answer
  //   help, quit
  Reply command(const QString& line);
  // What the host sent: the test answer when it holds the model's query.
  QByteArray answer(const QByteArray& fromHost) const;
  static QString help();

 private:
  QString m_cidis;
  CallKeeperDecoder::Mask m_mask;
  int m_pieces = 1;
};
