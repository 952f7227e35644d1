#pragma once
// How the screens of the system reach each other without knowing each
// other's classes.
//
//  - The main window's hand-off routines (open an order window for a caller,
//    show a customer, pick a business partner, undelete a customer) are
//    handed to the screens that need them as an xMainHandOffs bundle, set
//    just before each show (IxTakesHandOffs).
//  - Every screen and dialog of another subsystem is registered by class
//    name ("TFormDQDay") with a factory; the main window creates the
//    long-lived screens in its fixed order from the registry and disables
//    the menu items whose screen is not registered.
//  - A few operations of particular screens are reached through small
//    interfaces (IxGotoGuest, IxCorpForCall, IxPartnerSeek, IxSystemCheck).
//  - The shell routines of the common unit: xOpenWebPage, xRegisterServer
//    and the start of the caller-ID program CallDesk.
//
// A subsystem joins the program by offering one function that registers
// its screens, e.g. in customers/:
//   void RegisterCustomerScreens() {
//     xRegisterScreen("TFormDQGuest", [](QWidget* o) { return new TFormDQGuest(o); });
//     xRegisterScreen("TFormDqWooSu", [](QWidget* o) { return new TFormDqWooSu(o); });
//   }
// which RegisterOrderDeskScreens() (orderdesk/OrderDeskApp.cpp) calls before
// the main window is created. Long-lived screens should hide themselves
// when closed; modal dialogs are QDialogs, created and freed per use.
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class xDataSet;
namespace xbase {
class Condition;
}

// ---- hand-off routine types ----------------------------------------------------

// A routine of the main window called by other screens: Sender (the calling
// screen), Tel, CustomerNo (KVM05), Kind ("C": corporate customer), Line
// (caller-ID line label), CallerKey (CIDSNUM). OpenOrderWindow and
// ShowGuestRecord have this type.
using TCallerEvent = std::function<bool(QObject* sender, const QString& tel, const QString& customerNo,
                                        const QString& kind, const QString& line, const QString& callerKey)>;

// The 14 texts of a chosen business partner, in the order EJDOC01, EJDOC12,
// EJDOC34, EJDOC04, EJDOC03, EJDOC05, EJDOC06, EJDOC07, EJDOC09, EJDOC24,
// EJDOC25, EJDOC26, EJDOC31, EJDOC32.
using TPartnerTexts = std::array<QString, 14>;
// SeekPartner: true and the 14 texts filled when the user chose a partner;
// false and the texts unchanged otherwise.
using TSeekPartnerEvent = std::function<bool(TPartnerTexts& out)>;
// RestoreDeletedRecord (number, table code): true when the record came back.
using TRestoreEvent = std::function<bool(const QString& number, const QString& tableCode)>;

struct xMainHandOffs {
  QPointer<QWidget> mainWindow;
  TCallerEvent openOrderWindow;
  TCallerEvent showGuestRecord;
  TSeekPartnerEvent seekPartner;
  TRestoreEvent restoreDeletedRecord;
};

// A screen that takes the main window's routines implements this; the main
// window calls it every time just before it shows the screen.
class IxTakesHandOffs {
 public:
  virtual ~IxTakesHandOffs() = default;
  virtual void takeHandOffs(const xMainHandOffs& handOffs) = 0;
};

// ---- operations of particular screens ---------------------------------------------

// The customer-master screen (TFormDQGuest): position on a customer for a caller.
class IxGotoGuest {
 public:
  virtual ~IxGotoGuest() = default;
  virtual void GotoGuest(QObject* caller, const QString& customerNo) = 0;
  // True while the screen was opened (or last positioned) by a jump; the
  // callers' protocol (xJumpToGuest, xGuestJump.h) reads it.
  virtual bool OpenedByJump() const = 0;
};

// The corporate-customer screen (TFormCorpMain): show a company for a call.
class IxCorpForCall {
 public:
  virtual ~IxCorpForCall() = default;
  virtual void ShowCorpForCall(QObject* sender, const QString& tel, const QString& customerNo,
                               const QString& callerKey) = 0;
};

// The corporate-customer screen: a new company for a caller (CallDesk).
class IxNewCorpForCaller {
 public:
  virtual ~IxNewCorpForCaller() = default;
  virtual void NewCorpCustomerForCaller(const QString& tel, const QString& callerKey) = 0;
};

// The corporate quick search (TFormCorpSeek, a QDialog): an optional extra
// condition of the caller, and the chosen company after an OK close.
struct TCorpPick {
  uint32_t RecNo = 0;
  QString Number, Name, Phone, CeoMobile, Mail, AddrPhone, Zip, Addr1, Addr2, Fax, Ceo, Contact, ContactMobile;
};
class IxCorpSeek {
 public:
  virtual ~IxCorpSeek() = default;
  // condCount above 0: only rows for which `condition` holds are searched
  // (nullptr: none). The condition is copied.
  virtual void setCorpCondition(int condCount, const xbase::Condition* condition) = 0;
  virtual TCorpPick corpPick() const = 0;
};

// The consultation log (TFormKVFront): the caller its next new entry takes.
class IxFrontCaller {
 public:
  virtual ~IxFrontCaller() = default;
  virtual void SetFrontCallerData(const QString& customerNo, const QString& name, const QString& tel) = 0;
};

// The quick partner search (TFormKVSaupSeek, a QDialog): its 14 result
// texts after an OK close.
class IxPartnerSeek {
 public:
  virtual ~IxPartnerSeek() = default;
  virtual TPartnerTexts partnerTexts() const = 0;
};

// ---- the system check's table registry ------------------------------------------

// An opener of a fixed table: (folder, dataset, full commit, rebuild index).
using xFixedOpenerFn = void (*)(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild);

struct xTableRegistryEntry {
  QString name;  // "DQM.DBF/SMT"
  xFixedOpenerFn opener = nullptr;
};

// At most 99 name and opener pairs, counted from 1.
class xTableRegistry {
 public:
  static constexpr int kMax = 99;
  // False (nothing added) when the registry is full or the opener is missing.
  bool add(const QString& name, xFixedOpenerFn opener);
  int count() const { return static_cast<int>(m_entries.size()); }
  const xTableRegistryEntry& at(int n) const { return m_entries.at(static_cast<size_t>(n - 1)); }

 private:
  std::vector<xTableRegistryEntry> m_entries;
};

// The eight tables the main window appends after the shared ones: DQG, DQH,
// DQM (with memos), DQS, DQP, DQA, DQB, DQF (with memos).
void xAppendMainWindowTables(xTableRegistry& registry);

// The system-check dialog (TFormKVSystem, a QDialog) as the main window
// prepares it before the modal show.
class IxSystemCheck {
 public:
  virtual ~IxSystemCheck() = default;
  virtual void setDataRoot(const QString& dataRoot) = 0;
  // Holds the shared tables the dialog registered itself; the main window
  // appends its eight.
  virtual xTableRegistry& tableRegistry() = 0;
  virtual void setRestoreDeletedRecord(TRestoreEvent restore) = 0;
  // Deletes every index file of the data root and its COIN, TIME, DATA folders.
  virtual void DeleteIndexFiles() = 0;
};

// ---- registry of screens ------------------------------------------------------------

// Creates a screen or dialog with the given owner (the main window). A
// long-lived screen should be a window of its own (Qt::Window) so that it
// lives with its owner; a modal dialog is freed by whoever created it.
using xScreenFactory = std::function<QWidget*(QWidget* owner)>;

// Registers (or replaces; an empty factory removes) the factory of a class
// ("TFormDQDay", "TFormDqAnal", "TFormKVSaupSeek", "TFormKVSystem", ...).
void xRegisterScreen(const QString& className, xScreenFactory factory);
bool xScreenRegistered(const QString& className);
// A new instance, or nullptr when the class is not registered.
QWidget* xCreateScreen(const QString& className, QWidget* owner);
// Every registration removed, the SMS sender and waybill executor too (tests).
void xClearScreenRegistry();

// The long-lived instance of a screen by its form name ("FormDQGuest"), as
// the main window created it; nullptr when there is none.
QWidget* xScreenInstance(const QString& formName);
void xSetScreenInstance(const QString& formName, QWidget* screen);

// The order window of the order subsystem (TFormDQDayMenu), with its
// hand-off fields.
struct TOrderWindowArgs {
  QDateTime OrderDate;
  bool NewOrder = true;
  bool NewCustomer = false;
  QString CustomerNo;
  QString CallerTel;
  QString CallerLine;
  QString CallerKey;
  QString OrderNo;
  // Opened by CallDesk for a caller; a new caller's number (NewCustomer).
  bool ForCaller = false;
  QString NewCallerTel;
  // The text typed in the customer search, for a new customer's order.
  QString PrefillText;
  // The window's name ("DayFormNew", "DayForm" + an order number, "Form" + a
  // caller key, both without "-"): xCreateOrderWindow makes it the object
  // name and keeps the window under it for xBringWindowForward.
  QString WindowName;
};
using xOrderWindowFactory = std::function<QWidget*(QWidget* owner, const TOrderWindowArgs& args)>;
void xRegisterOrderWindow(xOrderWindowFactory factory);  // empty: none
bool xOrderWindowRegistered();
QWidget* xCreateOrderWindow(QWidget* owner, const TOrderWindowArgs& args);

// The live non-modal order window xCreateOrderWindow made under that name
// (never another window that bears it), brought to the front; nullptr (and
// nothing shown) when there is none. A call is never taken in two windows.
QWidget* xBringWindowForward(const QString& name);

// Named actions of other subsystems that are no screen (the free SMS send
// "TxSMS.SendFree", ...): registered like screens, run with the owner.
using xAction = std::function<bool(QWidget* owner)>;
void xRegisterAction(const QString& name, xAction action);  // empty: removes
bool xActionRegistered(const QString& name);
bool xRunAction(const QString& name, QWidget* owner);  // false when not registered

// The application title (task-bar text): the title word in use, set by the
// main window's start-up configuration; "주문배달" until then.
QString xApplicationTitle();
void xSetApplicationTitle(const QString& title);

// ---- shell routines ------------------------------------------------------------------

// The support site (the per-PC setting, "http://" added when it names no
// scheme, no trailing "/"; empty when not set) and its host for messages.
QString xSupportSiteBase();
QString xSupportSiteHost();

// The address xOpenWebPage opens: kind "h": base + "/manualRoom" + name;
// otherwise base + "/rozaVedu/upgrade/co/" + name + ".htm"; an empty
// address while no support site is set.
QUrl xWebPageUrl(const QString& name, const QString& kind);
// Opens the page in the desktop's browser; when that fails shows
// xHelpSiteFailedText(). Without a support site it says where to set one.
// Returns true.
bool xOpenWebPage(const QString& name, const QString& kind);
// "인터넷을 통한 도움말자료실에 연결이 안됩니다." and, when a support site
// is set, where its tips are.
QString xHelpSiteFailedText();
// Opens an address in the desktop's browser; false when the desktop refuses.
bool xOpenUrl(const QUrl& url);
// Replaces the browser start (tests); an empty function restores it.
void xSetUrlOpener(std::function<bool(const QUrl&)> opener);

// COM registration has nothing to register on Linux: a missing file gives
// "<path>을 찾을수가 없습니다..." and false; a present one is reported as
// not registrable ("<path>를 레지스터에 등록할 수 없습니다.") and false.
bool xRegisterServer(const QString& path);

// The caller-ID program: "calldesk" (letter case ignored) in the folder of
// the running OrderDesk executable, started with the argument "1".
// Returns true when it was started; otherwise shows the message that it
// must be installed separately (or that it could not start) and returns false.
bool xStartCallDesk(const QString& folder = QString());
// The program xStartCallDesk would start; empty when there is none.
QString xFindCallDesk(const QString& folder = QString());
QString xCallDeskMissingText();
