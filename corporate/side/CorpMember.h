#pragma once
// The employees of a company (KVCMEM.DBF) and their registration as
// individuals in KVM.DBF, without a window.
//
// An employee whose choice is not "안함" is registered: the row of KVM.DBF
// with its personal number is written (appended with today's KVM07 when no
// live row holds the number) with the company's name and address, and its
// search texts KVM65 and KVM66 are built from the row as read back. A
// registered employee switched to "안함" has that row deleted.
//
// A new registered employee's number must not be held by a live KVM.DBF row
// (any individual's): the test and the append run under KVM.DBF's append
// lock, so two PCs never register one number twice.
#include <QString>

class xDataSet;

struct CorpMemberEntry {
  QString number;    // KVCMEM01, as shown (right-aligned in 10)
  QString dept;      // KVCMEM02
  QString position;  // KVCMEM03
  QString name;      // KVCMEM04
  QString choice;    // KVCMEM05: "등록" or "안함"
};

// What the company screen hands over: the company and the address block of
// its "D.M 발송" box.
struct CorpMemberCompany {
  QString number;  // KVM05 of KVC.DBF
  QString name;    // KVM01 of KVC.DBF
  QString zip, address, detail, tel, fax;
};

enum class CorpMemberResult {
  Saved,
  BlankNumber,
  DuplicateNumber,
  RefusedText,
  Elsewhere,  // a change of an employee another PC deleted or changed since the screen loaded it:
              // nothing written, the loaded record's message says what
};

class xLoadedRecord;

class CorpMemberRegistry {
 public:
  // Both data sets open (KVM.DBF by OpenKVM, KVCMEM.DBF by OpenKVCMEM);
  // KVCMEM.DBF stays on its current row for a change.
  CorpMemberRegistry(xDataSet& kvm, xDataSet& kvcmem);

  // "LastNo": the highest personal number of KVM.DBF (deleted rows too, so
  // a number is never handed out twice), "0" right-aligned in 10 when empty.
  QString LastNumber();
  // The next personal number, right-aligned in 10.
  QString ProposeMemberNumber();
  // A typed number trimmed and right-aligned in 10.
  static QString AlignNumber(const QString& typed);

  // Saves the panel: KVM.DBF by the choice, then the KVCMEM.DBF row (a new
  // row when `isNew`, else the current one). `refused` gets a text that
  // CP949 cannot hold. With `loaded` (the employee as the screen loaded
  // it) a change is written only while the row is live and as loaded;
  // nothing is written otherwise, the individual neither.
  CorpMemberResult RegisterCorpMember(const CorpMemberEntry& e, const CorpMemberCompany& c, bool isNew,
                                      QString* refused = nullptr, xLoadedRecord* loaded = nullptr);

  // The search texts of the current KVM.DBF row (cut at 160 and 100 bytes).
  static QString SearchText65(const xDataSet& kvm);
  static QString SearchText66(const xDataSet& kvm);

 private:
  void writeIndividual(const CorpMemberEntry& e, const CorpMemberCompany& c, bool appendNew);
  void deleteIndividual(const QString& number);
  void writeMember(const CorpMemberEntry& e, const CorpMemberCompany& c, bool isNew);

  xDataSet& m_kvm;
  xDataSet& m_kvcmem;
};

inline bool xCorpMemberRegistered(const QString& choice) { return choice.trimmed() != QStringLiteral("안함"); }
