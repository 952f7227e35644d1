#pragma once
// One request for DM labels (the modal window " D.M'출력" of the contact
// subsystem). A screen fills the request with its table, the filter of
// "선택된 자료만 인쇄[F9]" and the field references it has, calls Show and
// drops the request. Until the contact subsystem registers its window,
// Show does nothing and the screens keep their DM buttons disabled
// (xDMWindowRegistered).
//
//   TxDM dm;
//   dm.Table = &guests;
//   dm.Filter = markCondition;           // built from safe literals
//   dm.Choice = "KVM39"; dm.PostCode = "KVM31"; dm.Address1 = "KVM32";
//   dm.Address2 = "KVM33"; dm.Name = "KVM01"; dm.Number = "KVM05";
//   dm.Show(this);
#include <QString>
#include <functional>

class QWidget;
class xDataSet;

class TxDM {
 public:
  xDataSet* Table = nullptr;  // not owned
  // xBase condition of the rows "선택된 자료만 인쇄[F9]" prints; empty: the
  // button is disabled.
  QString Filter;
  bool SelectedEnabled = true;
  // Field references (empty: the caller has none). Choice: rows holding
  // "0" are skipped; with a second address "1" prints the first, "2" the
  // second, "3" one label for each.
  QString Choice;
  QString PostCode, Address1, Address2;
  QString Company, Department, Position, Contact;
  // Representative: the corporate roster's; with it the second address
  // keeps its company lines. Info: customer information that can replace
  // or prefix the name.
  QString Representative, Info;
  QString Name;
  QString PostCode2, Address21, Address22;
  QString Number;

  // Hands the request to the registered window (modal). False, nothing
  // shown, while none is registered.
  bool Show(QWidget* owner = nullptr);
};

using xDMWindow = std::function<bool(TxDM& request, QWidget* owner)>;
// An empty function removes the window.
void xRegisterDMWindow(xDMWindow window);
bool xDMWindowRegistered();
