// The commands of the stand-in device, and its frames read back by the
// decoder of its model.
#include <gtest/gtest.h>

#include "CidSim.h"
#include "text/xClock.h"

TEST(CidSim, CommandsGiveTheModelsFrames) {
  xFixedClock clock(QDateTime(QDate(2027, 1, 2), QTime(9, 0)));
  struct Case {
    const char* model;
    const char* line;
    int calls;       // calls the model's decoder finds in the bytes
    const char* number;
    bool error;
  };
  const Case cases[] = {
      {"7", "call 2 0212345678", 1, "0212345678", false},
      {"7", "stored 1 12311230 01012345678", 1, "01012345678", false},
      {"8", "stored 1 12311230 01012345678", 0, "", true},
      {"4", "raw 50 70 71 5f", 1, "01", false},
      {"4", "raw 50 7g", 0, "", true},
      {"4", "raw 100", 0, "", true},
      {"5", "call 1 0311112222", 1, "0311112222", false},
      {"9", "call 12 01012345678", 1, "01012345678", false},
      {"8", "call x 02", 0, "", true},
      {"8", "dial 1 02", 0, "", true},
  };
  for (const Case& c : cases) {
    CidSim sim(QString::fromLatin1(c.model));
    const CidSim::Reply r = sim.command(QString::fromLatin1(c.line));
    EXPECT_EQ(!r.message.isEmpty(), c.error) << c.line;
    auto d = xMakeCallerDecoder(QString::fromLatin1(c.model), false, QString());
    int calls = 0;
    for (const CallerEvent& e : d->decode(1, r.bytes))
      if (e.kind == CallerEvent::Kind::Call) {
        ++calls;
        EXPECT_EQ(e.number.trimmed(), QString::fromLatin1(c.number)) << c.line;
      }
    EXPECT_EQ(calls, c.calls) << c.line;
  }
  CidSim sim(QStringLiteral("8"));
  EXPECT_EQ(sim.command(QStringLiteral("split 3")).bytes, QByteArray());
  EXPECT_EQ(sim.command(QStringLiteral("call 1 02")).pieces, 3);
  EXPECT_TRUE(sim.command(QStringLiteral("quit")).quit);
  // The test query is answered; other bytes are not.
  EXPECT_FALSE(sim.answer(SendUsbCallStarQuery()).isEmpty());
  EXPECT_TRUE(sim.answer("SIE").isEmpty());
  EXPECT_FALSE(CidSim(QStringLiteral("7")).answer("SME").isEmpty());
}
