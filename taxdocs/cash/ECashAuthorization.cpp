/*
 * Carries out cash-receipt requests against the authorisation library and turns its fixed-width
 * answers into ECashAnswer or a text to show. Server, log and merchant settings are put into the
 * library first, then a request is built and run on a worker thread while the caller's event loop
 * turns. Settings are read from the INI file at each preparation, so a changed host applies to the
 * next request; the merchant number is kept in m_merchantNo and changes on load or save.
 */
#include "cash/ECashAuthorization.h"

#include <QCoreApplication>
#include <algorithm>
#include <QDir>
#include <QEventLoop>
#include <QMutex>
#include <QThread>

#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"

namespace {

const QString kSection = QStringLiteral("ECASH");

QByteArray cp(const QString& text) { return xToCP949(text); }

// Offsets count bytes, so the cut comes before decoding: a Hangul syllable takes two bytes in
// CP949 but one QChar.
QString text(const QByteArray& result, int from, int count) { return xFromCP949(result.mid(from, count)); }

// Anything other than 개인, blank included, counts as proof of expense.
int usageOf(const QString& kind) { return xTrim(kind) == QStringLiteral("개인") ? 0 : 1; }

// One request at a time, also when two windows send at once.
QMutex& requestMutex() {
  static QMutex m;
  return m;
}

}  // namespace

void xRunOffThread(const std::function<void()>& work) {
  QMutexLocker one(&requestMutex());
  if (!QCoreApplication::instance()) {
    work();
    return;
  }
  QEventLoop loop;
  std::exception_ptr failure;
  QThread* thread = QThread::create([&] {
    try {
      work();
    } catch (...) {
      // An exception must not leave the thread function, or the program ends; it is kept here and
      // thrown again in the calling thread.
      failure = std::current_exception();
    }
  });
  // Queued, so that a thread finishing before loop.exec() still ends the loop: the quit waits as
  // an event, while a direct call at that moment would be lost.
  QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  thread->start();
  loop.exec();
  // finished is emitted while the thread is still winding down, and a running QThread must not be
  // deleted. After the wait, failure and whatever the work wrote can be read here.
  thread->wait();
  delete thread;
  if (failure) std::rethrow_exception(failure);
}

ECashAuthorization::ECashAuthorization(CashReceiptAuthorizer& library, const QString& dataRoot)
    : m_lib(library), m_root(dataRoot.isEmpty() ? xServerPath() : dataRoot) {
  LoadECashMerchantNo();
}

QString ECashAuthorization::settingsPath() const { return xResolvePath(QStringLiteral("LOG/KVECASH.INI"), m_root); }

QString ECashAuthorization::logPath() { return xLogFolder() + QStringLiteral("TEST.TXT"); }

QString ECashAuthorization::LoadECashMerchantNo() {
  const xIniFile ini(settingsPath());
  const QString value = ini.value(kSection, QStringLiteral("NO"), QStringLiteral("000-00-00000"));
  // With no NO entry the default becomes 0000000000, not an empty number.
  m_merchantNo = xTrim(value).remove(QLatin1Char('-'));
  return value;
}

bool ECashAuthorization::SaveECashMerchantNo(const QString& editText, QString& refusal) {
  refusal.clear();
  // The length is counted after trimming, but the text is stored as typed.
  if (xTrim(editText).size() < 4) {
    refusal = QStringLiteral("오류: 사업자등록번호");
    return false;
  }
  QDir().mkpath(xResolvePath(QStringLiteral("LOG"), m_root));
  xIniFile ini(settingsPath());
  ini.setValue(kSection, QStringLiteral("NO"), editText);
  if (!ini.save()) {
    refusal = QStringLiteral("환경설정 파일을 저장할 수 없습니다.\r") + ini.path();
    return false;
  }
  // Brings m_merchantNo in line with the file, so the next Prepare() uses the new number.
  LoadECashMerchantNo();
  return true;
}

void ECashAuthorization::prepareServerAndLog() {
  const xIniFile ini(settingsPath());
  const QString host = xTrim(ini.value(kSection, QStringLiteral("HOST"), QString()));
  const int port = xStrToInt(ini.value(kSection, QStringLiteral("PORT"), QStringLiteral("5500")));
  m_lib.SetServerA(cp(host), port);
  xEnsureLogFolder();
  m_lib.SetLogFileA(1, cp(logPath()));
}

// Run before each approval and cancel, because CheckECashMerchant puts its own business code and
// encryption flag into the same library.
void ECashAuthorization::Prepare() {
  prepareServerAndLog();
  const xIniFile ini(settingsPath());
  m_lib.SetEncrypt(cp(xTrim(ini.value(kSection, QStringLiteral("ENCRYPT"), QStringLiteral("N")))));
  m_lib.SetBussinessCode(cp(m_merchantNo));
  m_lib.SetCorpNum("420");
  m_lib.SetJumCode(cp(m_merchantNo));
}

// The answer is cut by byte: approval number 0 to 8, code 29 to 32, message 33 to 52, which ends
// exactly at the 53 bytes of kApprovalResultSize.
ECashAnswer ECashAuthorization::approvalCall(bool cancelCall, CashReceiptAuthorizer::Request r) {
  ECashAnswer a;
  QByteArray result;
  int rc = 0;
  xRunOffThread([&] { rc = cancelCall ? m_lib.CaUserCancelRequest(result, r) : m_lib.CaUserRequest(result, r); });
  a.result = rc;
  a.dateTime = QString::fromLatin1(r.dateTime);
  switch (rc) {
    case 0:
      a.approvalNo = xTrim(text(result, 0, 9));
      a.code = text(result, 29, 4);
      a.message = xTrim(text(result, 33, 20));
      // Result 0 alone is no approval: a refusal by the server also arrives here, with another
      // code and its message.
      a.approved = a.code == QLatin1String("0000");
      break;
    case -1:
      a.message = QStringLiteral("송신에러");
      break;
    case -3:
      a.message = QStringLiteral("전문생성오류");
      break;
    case -5:
      a.message = QStringLiteral("자동취소");
      break;
    default:
      // Other results take the message from the buffer; code and approvalNo stay empty.
      a.message = xTrim(text(result, 33, 20));
      break;
  }
  return a;
}

namespace {
CashReceiptAuthorizer::Request baseRequest(const QString& identity, const QString& kind, qint64 supply, qint64 vat) {
  CashReceiptAuthorizer::Request r;
  r.requestNo = 1;
  // Amounts beyond the library's int reach the build as a value it refuses.
  auto clamp = [](qint64 v) { return int(std::clamp<qint64>(v, -2147483647LL, 2147483647LL)); };
  // A supply of 3000000000 becomes 2147483647; a plain cast would wrap it to -1294967296.
  r.supply = clamp(supply);
  r.vat = clamp(vat);
  r.usage = usageOf(kind);
  r.identity = xDigitsOnly(identity).toLatin1();
  r.identityKind = 1;
  r.dateTime = xNow().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
  return r;
}
}  // namespace

ECashAnswer ECashAuthorization::RequestCashReceipt(const QString& identity, const QString& kind, qint64 supply,
                                                   qint64 vat) {
  Prepare();
  return approvalCall(false, baseRequest(identity, kind, supply, vat));
}

ECashAnswer ECashAuthorization::RequestCashReceiptCancel(const QString& origNo, const QString& origDate,
                                                         const QString& identity, const QString& kind, qint64 supply,
                                                         qint64 vat, const QString& reason) {
  Prepare();
  CashReceiptAuthorizer::Request r = baseRequest(identity, kind, supply, vat);
  r.cancel = 1;
  r.origNo = cp(xTrim(origNo));
  const QString d = xTrim(origDate);
  // Picks by position: 2024.03.05 gives 2024, 03 and 05, so 20240305. The separators may be any
  // character, but a text without them comes out wrong.
  r.origDate = cp(d.mid(0, 4) + d.mid(5, 2) + d.mid(8, 2));
  r.text = cp(reason);
  // Cancelling a known approval is an ordinary request with the cancel flag and the original
  // number; CaUserCancelRequest serves only NetworkCancel.
  return approvalCall(false, r);
}

ECashAnswer ECashAuthorization::NetworkCancel(const QString& identity, const QString& kind, qint64 supply, qint64 vat,
                                              const QString& lostDateTime) {
  CashReceiptAuthorizer::Request r = baseRequest(identity, kind, supply, vat);
  // Replaces the current time set by baseRequest, and so is also the dateTime in the answer.
  r.dateTime = cp(xTrim(lostDateTime));
  return approvalCall(true, r);
}

QString ECashAuthorization::CheckECashMerchant(const QString& editText) {
  prepareServerAndLog();
  // Checks the number in the edit field, which need not be saved yet; m_merchantNo stays as it is.
  m_lib.SetBussinessCode(xDigitsOnly(editText).toLatin1());
  m_lib.SetEncrypt("N");
  m_lib.SetCorpNum("420");
  QByteArray result;
  xRunOffThread([&] { m_lib.CaAuthOpenRequestA(result); });
  // Name 0 to 19, code 20 to 23 and message 24 to 43 fill the 44 bytes. The call's return value is
  // not used: an answer left blank has an empty code and ends in the error text.
  result.resize(CashReceiptAuthorizer::kOpenResultSize, ' ');
  const QString code = xTrim(text(result, 20, 4));
  if (code != QLatin1String("0000"))
    return QStringLiteral("오류: ") + xTrim(text(result, 24, 20)) + QStringLiteral(" (") + code + QStringLiteral(")");
  return QStringLiteral("정상: ") + xTrim(text(result, 0, 20));
}
