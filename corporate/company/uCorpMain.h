#pragma once
// TFormCorpMain (" 업체 자료관리"): the shop's corporate customers, one
// company of KVC.DBF at a time with two address blocks (business office and
// head office), a memo file and buttons to the company's side screens. New
// companies are entered here, the shown one changed or deleted.
//
// A long-lived tool window that stays on top. The mode is the caption of
// the input group: "조회" (browse), "입력" (new) or "수정" (change). A call
// handed over by CallDesk, the main window or the corporate ledger list
// comes in through IxCorpForCall; CallDesk starts a new company for an
// unknown caller through IxNewCorpForCaller. Writing is CorpWriter's.
#include <memory>

#include "tables/xLoadedRecord.h"
#include "company/CorpWriter.h"
#include "shell/xHandOff.h"
#include "tables/uLibKV.h"
#include "company/uCorpMainSet.h"
#include "tables/xTableRecordScreen.h"

class QCheckBox;
class QGroupBox;
class QPlainTextEdit;

class TFormCorpMain : public TxTableRecordScreen, public IxCorpForCall, public IxNewCorpForCaller {
  Q_OBJECT
 public:
  explicit TFormCorpMain(QWidget* owner = nullptr);
  ~TFormCorpMain() override;

  // IxCorpForCall: saves a pending edit, shows the company and marks the
  // telephone edit that rang; the caller key serves the next save.
  void ShowCorpForCall(QObject* sender, const QString& tel, const QString& customerNo,
                       const QString& callerKey) override;
  // IxNewCorpForCaller: a new company for a caller not registered yet.
  void NewCorpCustomerForCaller(const QString& tel, const QString& callerKey) override;

  bool OpenedByCall() const { return m_openedByCall; }
  QWidget* CallOwner() const { return m_handedFrom.data(); }
  const QString& CallerKey() const { return m_callerKey; }

  void ShowCorpRecord();
  void ApplyCorpSettings();
  const TCorpSettings& settings() const { return m_settings; }
  // Saves in an edit mode (F12); true when the screen is back in browse.
  bool SaveEntry();
  // The duplicate check of a watched edit (Enter in mode "입력").
  void CheckCorpDuplicate(const QString& field);

  // For tests and the side screens.
  xDataSet& companies() { return m_kvc; }
  CorpWriter* writer() const { return m_writer.get(); }

  QGroupBox* GroupBoxBase = nullptr;
  QGroupBox* GroupBoxBiz = nullptr;
  QGroupBox* GroupBoxHead = nullptr;
  QCheckBox* CheckBoxKVM80 = nullptr;   // "도로명" of the business office
  QCheckBox* CheckBoxKVM90 = nullptr;   // "도로명" of the head office
  QCheckBox* CheckBoxDMBiz = nullptr;   // "D.M 발송" of the business office
  QCheckBox* CheckBoxDMHead = nullptr;  // "D.M 발송" of the head office
  QCheckBox* CheckBoxKVM49 = nullptr;   // "문자발송"
  QPlainTextEdit* MemoCorp = nullptr;

  QPushButton* SpeedButtonNew = nullptr;   // "신규등록[F2]"
  QPushButton* SpeedButtonRep = nullptr;   // "자료수정[F3]"
  QPushButton* SpeedButtonDel = nullptr;   // "삭제[F4]"
  QPushButton* SpeedButtonSeek = nullptr;  // "자료검색[F5]"
  QPushButton* SpeedButtonSort = nullptr;  // "정렬[F6]"
  QPushButton* SpeedButtonAll = nullptr;   // "전체[F7]"
  QPushButton* SpeedButtonPrt = nullptr;   // "출력[F9]"
  QPushButton* BitBtnSaveOk = nullptr;     // "저장[F12]"
  QPushButton* BitBtnCancel = nullptr;     // "취소[Esc]"
  QPushButton* BitBtnExit = nullptr;       // "완료[Esc]"
  QPushButton* ButtonLst = nullptr;        // "거래내역"
  QPushButton* ButtonMember = nullptr;     // "사원정보"
  QPushButton* ButtonCom = nullptr;        // "기타내역"
  QPushButton* ButtonModel = nullptr;      // "일련번호"
  QPushButton* ButtonRel = nullptr;        // "관계인자료"
  QPushButton* ButtonDoc = nullptr;        // "문서파일" / "문서있음"
  QPushButton* ButtonTel = nullptr;        // "수신내역"
  QPushButton* ButtonSaup = nullptr;       // "사업자정보"
  QPushButton* ButtonMemo = nullptr;       // "메 모 장"
  QPushButton* ButtonImage = nullptr;      // "그림참조" / "그림있음"
  QPushButton* ButtonSMS = nullptr;        // "개별문자"
  QPushButton* ButtonMail = nullptr;       // "e-메일전송"
  QPushButton* ButtonSet = nullptr;        // "환경설정"
  QPushButton* ButtonAS = nullptr;         // "A/S현황"

 protected:
  void openTables() override;
  void shown() override;
  void showRecord() override { ShowCorpRecord(); }
  bool handleKey(QObject* watched, QKeyEvent* e) override;
  void fieldEntered(const QString& field) override;
  void labelClicked(const QString& field) override;

 private:
  void buildUi();

  void EnterCorpBrowseMode();
  void EnterCorpEditMode(xEntryMode mode);
  void SetCorpEditColours();
  void SetCorpViewColours();
  void ClearCorpFields();
  void ShowCorpPosition();
  void updateButtons();
  void fillFields(const CorpEntry& e);
  CorpEntry readEntry() const;
  bool hasDocuments(const QString& number);

  void newClick();
  void repClick();
  void delClick();
  void sortClick();
  void seekClick();
  void allClick();
  void printClick();
  void relClick();
  void docClick();
  void telClick();
  void saupClick();
  void cancelClick();
  void settingsClick();
  void smsClick();
  void mailClick();
  void memoClick();
  void pictureClick();

  bool fieldEnter(const QString& field);
  void addressEnter(int block);
  void postCodeEnter(int block);
  void roadNameClicked(int block);
  void takeZipResult(int block, int kind, const QString& code, const QString& address, const QString& extra,
                     const QString& areaCode);
  void GoMemo();

  xDataSet m_events;
  xDataSet m_kvc;
  xDataSet m_kvdoc;
  std::unique_ptr<CorpWriter> m_writer;
  // The company shown, as a change starting from it was loaded.
  xLoadedRecord m_loaded;
  bool m_openedByCall = false;
  QString m_callerKey;
  // The hand-off did not find its company: the key serves a new company only.
  bool m_callerKeyNewOnly = false;
  TCorpSettings m_settings;
  CorpEntry m_shown;
  QString m_dataRoot;
};
