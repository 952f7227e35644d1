// Another PC working on the company side tables of the same data root (the
// program folder of ORDERDESK_HOME):
//   corporate_side_peer member <count> <company number> <name prefix>
//       registers <count> new employees marked "등록", each with the
//       proposed personal number; a number another PC took meanwhile is
//       refused, and the peer takes the next proposal, as a user would.
//   corporate_side_peer preset <count> <column>
//       inserts <count> blanks into the preset column after its first row.
//   corporate_side_peer details <owner key> <value>
//       saves the company's other details with the first field <value>.
// Exit code 0 on success; the error's text on stderr otherwise.
#include <QCoreApplication>
#include <cstdio>

#include "side/ComDetails.h"
#include "side/CorpMember.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "side/uKVCom.h"
#include "testsupport/FlushKill.h"
#include "testsupport/PeerHelp.h"

namespace {

int member(const QStringList& args) {
  const QString root = xServerPath();
  xDataSet kvm, kvcmem;
  OpenKVM(root, kvm, false);
  OpenKVCMEM(root, kvcmem, true);
  CorpMemberRegistry reg(kvm, kvcmem);
  CorpMemberCompany company;
  company.number = args.at(3).rightJustified(10, QLatin1Char(' '));
  company.name = QStringLiteral("peer");
  const int count = args.at(2).toInt();
  for (int i = 0; i < count; ++i) {
    CorpMemberEntry e;
    e.name = args.at(4) + QString::number(i);
    e.choice = QStringLiteral("등록");
    for (int attempt = 0;; ++attempt) {
      if (attempt > 1000) return 3;
      e.number = reg.ProposeMemberNumber();
      const CorpMemberResult r = reg.RegisterCorpMember(e, company, true);
      if (r == CorpMemberResult::Saved) break;
      if (r != CorpMemberResult::DuplicateNumber) return 2;
    }
  }
  return 0;
}

int preset(const QStringList& args) {
  xDataSet t;
  xOpenPresetTable(t);
  PresetColumn column(t, args.at(3));
  for (int i = 0; i < args.at(2).toInt(); ++i) column.InsertPresetBlank(1);
  return 0;
}

int details(const QStringList& args) {
  xDataSet t;
  OpenKVCOM(xServerPath(), t, false);
  QStringList values(kComFields, QString());
  values[0] = args.at(3);
  return SaveComDetails(t, args.at(2), values) ? 0 : 2;
}

}  // namespace

const char kCorporateSidePeerUsage[] =
    "usage: corporate_side_peer member <count> <company> <prefix> | preset <count> <column> | "
    "details <owner key> <value>\n";

int main(int argc, char** argv) {
  if (odtest::peerHelp(argc, argv, kCorporateSidePeerUsage)) return 0;
  odtest::killAtFlushFromEnvironment();
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const QString mode = args.value(1);
  if ((mode == QLatin1String("member") && args.size() < 5) || (mode != QLatin1String("member") && args.size() < 4) ||
      (mode != QLatin1String("member") && mode != QLatin1String("preset") && mode != QLatin1String("details"))) {
    std::fputs(kCorporateSidePeerUsage, stderr);
    return 1;
  }
  try {
    if (mode == QLatin1String("member")) return member(args);
    if (mode == QLatin1String("preset")) return preset(args);
    return details(args);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 4;
  }
}
