/*
 * Runs order dialogs on behalf of screens that know them just by a class name and an interface.
 * Each setter stores its arguments in a closure, and exec() builds the real dialog on the stack
 * from them, with the link's parent as owner. A setter therefore has to come before exec(); the
 * period link alone prepares its closure on construction, so presets are optional there.
 */
#include "analysis/uOrderDialogLinks.h"

#include <QDialog>
#include <functional>

#include "shell/xHandOff.h"
#include "shell/xListHandOffs.h"
#include "tables/uLibKV.h"
#include "orders/history/uDQGuestAuto.h"
#include "orders/history/uDQHistComp.h"
#include "orders/history/uDQHistSort.h"
#include "orders/history/uDqMisuOne.h"
#include "widgets/xEdit.h"
#include "orders/history/xDQScope.h"

namespace {

// Never shown itself: exec() runs the dialog the interface call prepared
// (Rejected while nothing was set).
class LinkDialog : public QDialog {
 public:
  explicit LinkDialog(QWidget* owner) : QDialog(owner) {}
  int exec() override { return m_run ? m_run(parentWidget()) : int(QDialog::Rejected); }

 protected:
  // Empty until a setter fills it. Closures keep raw dataset pointers, so a dataset has to outlive
  // the exec() call.
  std::function<int(QWidget*)> m_run;
};

class HistSortLink : public LinkDialog, public IxHistSort {
 public:
  using LinkDialog::LinkDialog;
  void setHistory(xDataSet* history) override {
    m_run = [history](QWidget* owner) {
      // Checked when the dialog runs, not when the value is set, since the table may be closed in
      // between. The caller sees the same result as after a cancel.
      if (!history || !history->active()) return int(QDialog::Rejected);
      TFormDQHistSort d(*history, owner);
      return d.exec();
    };
  }
};

class HistCompLink : public LinkDialog, public IxHistComp {
 public:
  using LinkDialog::LinkDialog;
  void setHistory(xDataSet* history, const QString& customerKey, const QString& word) override {
    m_run = [history, customerKey, word](QWidget* owner) {
      if (!history || !history->active()) return int(QDialog::Rejected);
      TFormDQHistComp d(*history, customerKey, word, owner);
      return d.exec();
    };
  }
};

class GuestAutoLink : public LinkDialog, public IxGuestAuto {
 public:
  using LinkDialog::LinkDialog;
  void setCustomer(const QString& name, const QString& customerNo) override {
    m_run = [name, customerNo](QWidget* owner) {
      // The dialog takes the number before the name, the reverse of the setter; both are QString,
      // so a swap would still compile.
      TFormDQGuestAuto d(customerNo, name, owner);
      return d.exec();
    };
  }
};

class MisuOneLink : public LinkDialog, public IxMisuOne {
 public:
  using LinkDialog::LinkDialog;
  void setCustomer(xDataSet* guests, const QString& customerNo, const QString& name) override {
    m_run = [guests, customerNo, name](QWidget* owner) {
      if (!guests) return int(QDialog::Rejected);
      TFormDqMisuOne d(*guests, name, customerNo, owner);
      return d.exec();
    };
  }
};

// The period alone (" 범위설정" of the analysis screens): preset dates in,
// the typed dates out after an OK.
class PeriodLink : public LinkDialog, public IxPeriodScope {
 public:
  PeriodLink(QWidget* owner) : LinkDialog(owner) {
    m_run = [this](QWidget* o) {
      TFormDQScope d(0, QStringLiteral("DQScope36"), o);
      // An empty preset leaves the date the dialog starts with.
      if (!m_from.isEmpty()) d.EditStart->setText(m_from);
      if (!m_to.isEmpty()) d.EditEnd->setText(m_to);
      const int r = d.exec();
      // A cancel skips this, so fromDate() and toDate() keep returning the presets.
      if (r == QDialog::Accepted) {
        m_from = d.EditStart->text();
        m_to = d.EditEnd->text();
      }
      return r;
    };
  }
  void setPeriod(const QString& from, const QString& to) override {
    m_from = from;
    m_to = to;
  }
  QString fromDate() const override { return m_from; }
  QString toDate() const override { return m_to; }

 private:
  QString m_from, m_to;
};

template <typename Link>
void link(const char* className) {
  const QString name = QString::fromLatin1(className);
  // A name registered earlier keeps its factory, so a second call changes nothing.
  if (!xScreenRegistered(name)) xRegisterScreen(name, [](QWidget* owner) { return new Link(owner); });
}

}  // namespace

void RegisterOrderDialogLinks() {
  link<HistSortLink>("TFormDQHistSort");
  link<HistCompLink>("TFormDQHistComp");
  link<GuestAutoLink>("TFormDQGuestAuto");
  link<MisuOneLink>("TFormDqMisuOne");
  link<PeriodLink>("TFormDQScope36");
}
