#pragma once
// TFormKVTaxMain (" 세금계산서/거래명세서 관리"): the working screen of the
// tax documents, a grid over KVTAX.DBF from which documents are added,
// changed, found, sorted, marked, printed and deleted; it hands the marked
// or shown rows to the form printers, issue lists and the e-tax window,
// withdraws registered e-tax invoices and opens a partner's history. The
// main window makes it at start, hands it SeekPartner before every show
// (IxTakesHandOffs) and shows it on top, not modal.
#include "grids/xMarkedList.h"
#include "orderlib/uLibDQPrt.h"
#include "shell/xHandOff.h"
#include "tables/uLibKV.h"
#include "tax/uKVTaxListOps.h"

#include <optional>

struct xGridColumn;
class QPushButton;
struct xShownRow;

// The list's 28 columns: "선택" (the row carries `mark`), then the header
// fields with their titles, amounts as "###,###,##0".
QList<xGridColumn> xTaxMainColumns(const QString& mark);

class TFormKVTaxMain : public xMarkedListScreen, public IxTakesHandOffs {
  Q_OBJECT
 public:
  explicit TFormKVTaxMain(QWidget* parent = nullptr);
  ~TFormKVTaxMain() override;

  void takeHandOffs(const xMainHandOffs& handOffs) override { m_seekPartner = handOffs.seekPartner; }

  void AddDocument();     // "신규입력[F2]"
  void ChangeDocument();  // "자료수정[F3]"
  void SeekDocument();    // "자료검색[F5]"
  void SortOrder();       // "정렬순서[F6]"
  void ShowAll();         // "전체자료[F12]": a new mark, no range
  void SetRange();        // "범위설정[F11]"
  // Applies a range (as the range dialog's result gives it).
  void ApplyRange(const TTaxScope45& scope);
  int rangeCount() const { return m_rangeCount; }
  void OpenSettings();                // "환경설정"
  void PrintForms(TaxFormKind kind);  // "세금계산서 인쇄[F7]", "거래명세서 인쇄[F8]"
  void IssueList(bool perCompany);    // "기간별 발행내역[F9]", "업체별 발행내역[F10]"
  void OpenETax();                    // "전자세금계산서"
  void OpenHistory();                 // "개별발행이력"
  void WithdrawCurrent();             // pop-up "&1. 연동취소" of the current row
  void WithdrawByKey();               // pop-up "&2. 연동취소" of a typed key
  void DeleteCurrent();               // pop-up "&3. 현재위치삭제"
  void RepadNumbers();                // pop-up "&4. 문서번호정리"
  void OpenHelp();                    // pop-up "&7. 도움말"
  // The mark, the range and their counts as the printers and the e-tax
  // window get them.
  TTaxListView listView() const;
  void ToggleMark() override;  // Space
  void ApplyRights();
  void MarkSortColumn() override;
  void ShowRecordPosition() override;

  xDataSet& head() { return m_head; }
  xDataSet& lines() { return m_lines; }
  const TSGSet& settings() const { return m_settings; }

  QPushButton* SpeedButtonAdd = nullptr;
  QPushButton* SpeedButtonRep = nullptr;
  QPushButton* SpeedButtonSek = nullptr;
  QPushButton* SpeedButtonSrt = nullptr;
  QPushButton* SpeedButtonAll = nullptr;
  QPushButton* SpeedButtonSco = nullptr;
  QPushButton* SpeedButtonExt = nullptr;
  QPushButton* SpeedButtonSet = nullptr;
  QPushButton* SpeedButtonPr1 = nullptr;
  QPushButton* SpeedButtonPr2 = nullptr;
  QPushButton* SpeedButtonLs1 = nullptr;
  QPushButton* SpeedButtonLs2 = nullptr;
  QPushButton* SpeedButtonTax = nullptr;
  QPushButton* SpeedButtonPri = nullptr;
  QAction* PopUpCancel = nullptr;
  QAction* PopUpAbort = nullptr;
  QAction* PopUpDele = nullptr;
  QAction* PopUpDocu = nullptr;
  QAction* PopUpHelp = nullptr;

 protected:
  xDataSet& listSet() override { return m_head; }
  QList<xGridColumn> gridColumns() const override;
  void openTables() override;
  void shown() override;
  void closeTables() override { closeListTables({&m_head, &m_lines}); }

 private:
  xDataSet m_head, m_lines;
  TSGSet m_settings;
  int m_rangeCount = 0;
  std::optional<xbase::Condition> m_range;
  TSeekPartnerEvent m_seekPartner;
};
