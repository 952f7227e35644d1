// The SMS and waybill requests: nothing happens while their subsystems have
// registered nothing; once registered the request reaches them whole.
#include <gtest/gtest.h>

#include <QDir>

#include "testsupport/TestHome.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "shell/xDBSong.h"
#include "shell/xHandOff.h"
#include "shell/xSMS.h"
#include "tables/uLibKV.h"

TEST(SmsRequest, NothingRegisteredSendsNothing) {
  // The registration is global to the process, so the test clears it first instead of relying on
  // what ran before.
  xRegisterSMSSender({});
  EXPECT_FALSE(xSMSSenderRegistered());
  TxSMS sms;
  sms.Mode = "P";
  EXPECT_FALSE(sms.Send());
  EXPECT_FALSE(TxSMS::ShowGatewayForm());
}

// The sender runs inside Send() and copies the request, so the fields can be compared afterwards.
// Its return value becomes the result of Send().
TEST(SmsRequest, RegisteredSenderGetsTheFields) {
  TxSMS seen;
  int shown = 0;
  xRegisterSMSSender(
      [&](TxSMS& r, QWidget*) {
        seen = r;
        return true;
      },
      [&](QWidget*) { ++shown; });
  EXPECT_TRUE(xSMSSenderRegistered());
  TxSMS sms;
  sms.Mode = "P";
  sms.Name = "홍길동";
  sms.Phone = "010-1234-5678";
  sms.Message = "배달갑니다";
  sms.Sender = "02-123-4567";
  EXPECT_TRUE(sms.Send());
  EXPECT_EQ(seen.Mode, "P");
  EXPECT_EQ(seen.Name, "홍길동");
  EXPECT_EQ(seen.Phone, "010-1234-5678");
  EXPECT_EQ(seen.Message, "배달갑니다");
  EXPECT_EQ(seen.Sender, "02-123-4567");
  EXPECT_EQ(seen.Table, nullptr);
  EXPECT_TRUE(TxSMS::ShowGatewayForm());
  EXPECT_EQ(shown, 1);
  // Both callbacks refer to locals of this test, so they must be unregistered before it returns.
  xClearScreenRegistry();
  EXPECT_FALSE(xSMSSenderRegistered());
}

// The gateway number has three sources: "0" without the log folder, "5" with the folder but no
// stored value, and otherwise the stored value. The default sender is empty unless OKTele is "Y";
// then it is UserTele, or "0" while that is missing.
TEST(SmsRequest, GatewayAndDefaultSender) {
  const QString ini = xLogFile("KVUSER.INI");
  QDir(xLogFolder()).removeRecursively();
  EXPECT_EQ(TxSMS::ReadGatewayNo(), "0");
  EXPECT_EQ(xSMSDefaultSender(), "");
  xEnsureLogFolder();
  EXPECT_EQ(TxSMS::ReadGatewayNo(), "5");
  xIniWrite(ini, "SMS", "SMS", "3");
  EXPECT_EQ(TxSMS::ReadGatewayNo(), "3");
  xIniWrite(ini, "SMS", "OKTele", "Y");
  EXPECT_EQ(xSMSDefaultSender(), "0");
  xIniWrite(ini, "SMS", "UserTele", "02-555-1234");
  EXPECT_EQ(xSMSDefaultSender(), "02-555-1234");
  xIniWrite(ini, "SMS", "OKTele", "N");
  EXPECT_EQ(xSMSDefaultSender(), "");
  // The stored values would otherwise leak into later tests that read the same settings.
  QFile::remove(ini);
}

// Execute() needs both an executor and a table. The first half has a table without an executor,
// the second an executor without a table.
TEST(WaybillRequest, NothingRegisteredOrNoTable) {
  xRegisterDBSongExecutor({});
  EXPECT_FALSE(xDBSongRegistered());
  xDataSet day;
  TxDBSong song;
  song.Table = &day;
  EXPECT_FALSE(song.Execute());
  int runs = 0;
  xRegisterDBSongExecutor([&](TxDBSong&, QWidget*) { ++runs; });
  TxDBSong empty;
  EXPECT_FALSE(empty.Execute());
  // A missing table is caught before the executor is called.
  EXPECT_EQ(runs, 0);
  xRegisterDBSongExecutor({});
}

// The executor copies the request and notes whether both callbacks arrived. It does not call them,
// so the stubs need no real data, and only the address of `day` matters.
TEST(WaybillRequest, ExecutorGetsTableAndCallbacks) {
  xDataSet day;
  TxDBSong seen;
  bool filled = false;
  xRegisterDBSongExecutor([&](TxDBSong& r, QWidget*) {
    seen = r;
    filled = r.FillRecord && r.StoreWaybill;
  });
  TxDBSong song;
  song.Table = &day;
  song.FillRecord = [](xDataSet&) { return aSongRecord{}; };
  song.StoreWaybill = [](xDataSet&, const QString&, const QString&) { return true; };
  EXPECT_TRUE(song.Execute());
  EXPECT_EQ(seen.Table, &day);
  EXPECT_EQ(seen.Flag, 0);
  EXPECT_FALSE(seen.Selected);
  EXPECT_TRUE(filled);
  xClearScreenRegistry();
  EXPECT_FALSE(xDBSongRegistered());
}
