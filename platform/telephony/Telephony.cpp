/*
 * Exchanges JSON lines with a peer over a local socket and presents them as telephone controls.
 * The two factory functions at the end choose do-nothing controls for a blank setting and linked
 * ones otherwise. A request blocks its caller and reads the socket itself until the answer with
 * its id is in, the link drops or the time runs out; events read meanwhile are queued and
 * delivered later from the event loop. Outside a request, readyRead feeds the same line reader and
 * events go out at once. The telecom control owns its link, while the nine lines share one and are
 * told apart by the "line" text.
 */
#include "Telephony.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTimer>
#include <QtDebug>

namespace {
// One value for all links of the process. The wait loop of a request reads it afresh on each pass.
int gAnswerMs = 5000;
}

// ---- the link ---------------------------------------------------------------------

TelephonyLink::TelephonyLink(const QString& name, QObject* parent) : QObject(parent) {
  m_socket = new QLocalSocket(this);
  m_socket->connectToServer(name);
  // Blocks the constructor, at most 2 seconds: with the default of 5000 ms the smaller value,
  // 2000, applies. A failure here only sets m_lost; OnLinkLost is not called, as no owner can have
  // set it yet.
  if (!m_socket->waitForConnected(std::min(gAnswerMs, 2000))) {
    m_lost = true;
    qWarning("telephony: no peer at the configured link");
  }
  connect(m_socket, &QLocalSocket::readyRead, this, [this] {
    // While a request waits, its own loop reads the socket. Reading here too would hand events to
    // the owner in the middle of that request.
    if (!m_waitingFor) readLines(true);
  });
  connect(m_socket, &QLocalSocket::disconnected, this, [this] {
    // m_lost is set once and never cleared, so the owner hears of a loss at most once.
    if (m_lost) return;
    m_lost = true;
    qWarning("telephony: the peer closed the link");
    if (OnLinkLost) OnLinkLost(QStringLiteral("연결이 끊어졌습니다"));
  });
}

TelephonyLink::~TelephonyLink() = default;

void TelephonyLink::setAnswerTimeoutMs(int ms) { gAnswerMs = ms; }
int TelephonyLink::answerTimeoutMs() { return gAnswerMs; }

// A link that was lost, or never came up within the constructor's wait, stays down for good:
// nothing here connects again.
bool TelephonyLink::connected() const { return !m_lost && m_socket->state() == QLocalSocket::ConnectedState; }

void TelephonyLink::send(const QString& op, QJsonObject args) {
  if (!connected()) return;
  // "id" and "op" are written last and replace arguments of the same name.
  args.insert(QStringLiteral("id"), m_nextId++);
  args.insert(QStringLiteral("op"), op);
  // Compact JSON holds no raw line break, since one inside a text is escaped, so the added newline
  // is the only one and marks the end of the message.
  m_socket->write(QJsonDocument(args).toJson(QJsonDocument::Compact) + '\n');
  m_socket->flush();
}

QJsonValue TelephonyLink::request(const QString& op, QJsonObject args) {
  if (!connected()) return QJsonValue(QJsonValue::Undefined);
  // send() uses up m_nextId and moves it on, so the id has to be noted before the call.
  const int id = m_nextId;
  send(op, std::move(args));
  // Ids start at 1, which leaves 0 free to mean that no request is waiting.
  m_waitingFor = id;
  m_answered = false;
  m_answer = QJsonValue(QJsonValue::Undefined);
  QElapsedTimer t;
  t.start();
  // Events that arrive meanwhile wait until the answer is in.
  while (!m_answered && connected() && t.elapsed() < gAnswerMs) {
    // Bytes the socket already holds would not end a wait for new ones, so they are read straight
    // away. The lower bound of 1 ms matters because the time may run out between the loop's test
    // and this line, and a wait of -1 would have no limit.
    if (m_socket->bytesAvailable() == 0) m_socket->waitForReadyRead(int(std::max<qint64>(1, gAnswerMs - t.elapsed())));
    readLines(false);
  }
  m_waitingFor = 0;
  // The queued events go out on a later turn of the event loop, so the caller has its answer
  // before any handler runs. With this link as context, the timer does nothing once the link is
  // gone.
  if (!m_pending.isEmpty())
    QTimer::singleShot(0, this, [this] {
      // The queue is emptied before the handlers run, because a handler may make a request of its
      // own and queue new events. A second timer that finds the queue empty does nothing.
      const QList<QJsonObject> events = std::exchange(m_pending, {});
      for (const QJsonObject& e : events)
        if (OnEvent) OnEvent(e);
    });
  if (!m_answered) qWarning("telephony: no answer to \"%s\" in time", qPrintable(op));
  return m_answered ? m_answer : QJsonValue(QJsonValue::Undefined);
}

// Takes what the socket has and handles each complete line; an unfinished one stays in m_buffer
// for the next call. `dispatch` false queues events instead of delivering them.
void TelephonyLink::readLines(bool dispatch) {
  m_buffer += m_socket->readAll();
  for (;;) {
    const qsizetype nl = m_buffer.indexOf('\n');
    if (nl < 0) {
      // Without this bound a peer that never ends its line would grow the buffer forever.
      // m_skipping makes the rest of that line go too, up to its newline; otherwise the tail would
      // be parsed as a message of its own.
      if (m_buffer.size() > kMaxLine) {
        qWarning("telephony: dropped an over-long line from the peer");
        m_buffer.clear();
        m_skipping = true;
      }
      return;
    }
    const QByteArray line = m_buffer.left(nl);
    m_buffer.remove(0, nl + 1);
    if (m_skipping) {
      m_skipping = false;
      continue;
    }
    // The limit counts the newline: 65,535 bytes plus "\n" pass, 65,536 plus "\n" are dropped.
    // This catches an over-long line that arrived complete, so m_skipping is not needed.
    if (line.size() + 1 > kMaxLine) {
      qWarning("telephony: dropped an over-long line from the peer");
      continue;
    }
    handleLine(line, dispatch);
  }
}

void TelephonyLink::handleLine(const QByteArray& line, bool dispatch) {
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(line, &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) {
    qWarning("telephony: dropped a malformed line from the peer");
    return;
  }
  const QJsonObject o = doc.object();
  // "re" is tested first, so an object with both "re" and "event" counts as an answer.
  if (o.contains(QStringLiteral("re"))) {
    // An answer that comes after its request timed out carries an older id and is dropped here, so
    // it cannot pass for the answer to a later request. Answers to operations sent without waiting
    // end up here as well.
    if (m_waitingFor && o.value(QStringLiteral("re")).toInt() == m_waitingFor) {
      m_answer = o.value(QStringLiteral("result"));
      m_answered = true;
    } else {
      qWarning("telephony: dropped an answer nobody waits for");
    }
    return;
  }
  if (!o.value(QStringLiteral("event")).isString()) {
    qWarning("telephony: dropped a line that is neither answer nor event");
    return;
  }
  if (!dispatch) {
    m_pending << o;
    return;
  }
  if (OnEvent) OnEvent(o);
}

// ---- unavailable ------------------------------------------------------------------

namespace {

// The callbacks can be set as on the linked control, but nothing here ever calls them.
class UnavailableTelecom : public TelecomControl {
 public:
  int Login(int, const QString&, const QString&, const QString&) override { return 500; }
  void Logout() override {}
  QStringList EntryList() override { return {}; }
  void AccountWindow() override {}
  int MissedCallCount(int) override { return 0; }
  QList<TQnEntry> MissedCalls(int, int, int) override { return {}; }
  int MissedSmsCount(int) override { return 0; }
  QList<TQnEntry> MissedSms(int, int, int) override { return {}; }
  void AckCall(const QString&) override {}
  void AckSms(const QString&) override {}
  int SignUp(const QString&) override { return 500; }
};

class UnavailableLine : public PhoneLineControl {
 public:
  bool Login(const QString&, const QString&, const QString&) override { return false; }
  void Logout() override {}
  void MakeCall(const QString&, const QString&, const QString&) override {}
  void Reject() override {}
  void PickUp(const QString&) override {}
  void Hold() override {}
  void Release() override {}
  void RecordStart() override {}
  void RecordStop() override {}
  void Forward(const QStringList&) override {}
};

// ---- linked -----------------------------------------------------------------------

QString text(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toVariant().toString(); }

// Anything but an array, including the undefined value of a failed request, gives an empty list.
// An element that is not an object still yields an entry, with all texts empty.
QList<TQnEntry> entries(const QJsonValue& v) {
  QList<TQnEntry> out;
  for (const QJsonValue& e : v.toArray()) {
    const QJsonObject o = e.toObject();
    // Filled by position, so the order must match the fields of TQnEntry.
    out << TQnEntry{text(o, "caller"), text(o, "callee"), text(o, "message"), text(o, "seq"), text(o, "date")};
  }
  return out;
}

class LinkedTelecom : public TelecomControl {
 public:
  explicit LinkedTelecom(const QString& name) : m_link(name) {
    m_link.OnEvent = [this](const QJsonObject& e) { event(e); };
    // Looks up the control's own OnLinkLost at the time of the loss, so the owner may set it after
    // construction.
    m_link.OnLinkLost = [this](const QString& why) {
      if (OnLinkLost) OnLinkLost(why);
    };
  }
  int Login(int kind, const QString& key, const QString& user, const QString& password) override {
    const QJsonValue v =
        m_link.request(QStringLiteral("login"), {{"kind", kind}, {"key", key}, {"user", user}, {"password", password}});
    // Only a number counts as a code; an undefined value after a timeout, or a text, becomes 500.
    return v.isDouble() ? v.toInt() : 500;
  }
  void Logout() override { m_link.send(QStringLiteral("logout"), {}); }
  QStringList EntryList() override {
    QStringList out;
    for (const QJsonValue& e : m_link.request(QStringLiteral("entries"), {}).toArray()) out << e.toVariant().toString();
    return out;
  }
  void AccountWindow() override { m_link.send(QStringLiteral("account"), {}); }
  int MissedCallCount(int kind) override {
    // toInt() turns the undefined value of a failed request into 0, so a failure looks the same as
    // no missed calls.
    return m_link.request(QStringLiteral("missedCallCount"), {{"kind", kind}}).toInt();
  }
  QList<TQnEntry> MissedCalls(int kind, int from, int count) override {
    return entries(m_link.request(QStringLiteral("missedCalls"), {{"kind", kind}, {"from", from}, {"count", count}}));
  }
  int MissedSmsCount(int kind) override {
    return m_link.request(QStringLiteral("missedSmsCount"), {{"kind", kind}}).toInt();
  }
  QList<TQnEntry> MissedSms(int kind, int from, int count) override {
    return entries(m_link.request(QStringLiteral("missedSms"), {{"kind", kind}, {"from", from}, {"count", count}}));
  }
  // Waits for the answer although its value is not used, so the call can block for the whole
  // answer time.
  void AckCall(const QString& seq) override { m_link.request(QStringLiteral("ackCall"), {{"seq", seq}}); }
  void AckSms(const QString& seq) override { m_link.request(QStringLiteral("ackSms"), {{"seq", seq}}); }
  int SignUp(const QString& key) override {
    const QJsonValue v = m_link.request(QStringLiteral("signup"), {{"key", key}});
    return v.isDouble() ? v.toInt() : 500;
  }

 private:
  void event(const QJsonObject& e) {
    const QString name = text(e, "event");
    if (name == QLatin1String("call")) {
      if (OnEventCID)
        OnEventCID(text(e, "caller"), text(e, "callee"), text(e, "result"), text(e, "clSeq"), text(e, "miSeq"));
    } else if (name == QLatin1String("sms")) {
      if (OnEventSMS) OnEventSMS(text(e, "caller"), text(e, "callee"), text(e, "message"), text(e, "slSeq"));
    } else if (name == QLatin1String("connect")) {
      if (OnEventConnect) OnEventConnect(e.value(QStringLiteral("result")).toInt());
    } else if (name == QLatin1String("login")) {
      if (OnEventLogin) OnEventLogin(e.value(QStringLiteral("result")).toInt());
    } else {
      qWarning("telephony: dropped an unknown event");
    }
  }
  TelephonyLink m_link;
};

class LinkedLine : public PhoneLineControl {
 public:
  LinkedLine(std::shared_ptr<TelephonyLink> link, int line)
      : m_link(std::move(link)), m_line(QStringLiteral("%1").arg(line, 2, 10, QLatin1Char('0'))) {}
  bool Login(const QString& user, const QString& password, const QString& extra) override {
    return m_link
        ->request(QStringLiteral("lineLogin"), args({{"user", user}, {"password", password}, {"extra", extra}}))
        .toBool();
  }
  void Logout() override { m_link->send(QStringLiteral("lineLogout"), args({})); }
  void MakeCall(const QString& number, const QString& a, const QString& b) override {
    m_link->send(QStringLiteral("dial"), args({{"number", number}, {"a", a}, {"b", b}}));
  }
  void Reject() override { m_link->send(QStringLiteral("reject"), args({})); }
  void PickUp(const QString& extension) override {
    m_link->send(QStringLiteral("pickup"), args({{"extension", extension}}));
  }
  void Hold() override { m_link->send(QStringLiteral("hold"), args({})); }
  void Release() override { m_link->send(QStringLiteral("release"), args({})); }
  void RecordStart() override { m_link->send(QStringLiteral("recordStart"), args({})); }
  void RecordStop() override { m_link->send(QStringLiteral("recordStop"), args({})); }
  void Forward(const QStringList& a) override {
    m_link->send(QStringLiteral("forward"), args({{"arguments", QJsonArray::fromStringList(a)}}));
  }
  // Called by the shared link's handler for events that carry this line's number. An unknown name,
  // or one without a handler set, is passed over silently.
  void event(const QJsonObject& e) {
    const QString name = text(e, "event"), t = text(e, "text");
    if (name == QLatin1String("ring") && OnSendRingEvent)
      OnSendRingEvent(t);
    else if (name == QLatin1String("loginResult") && OnSendLoginResultEvent)
      OnSendLoginResultEvent(t);
    else if (name == QLatin1String("channelList") && OnSendChannelListEvent)
      OnSendChannelListEvent(t);
    else if (name == QLatin1String("channelOut") && OnSendChannelOutEvent)
      OnSendChannelOutEvent(t);
  }
  const QString& line() const { return m_line; }

 private:
  QJsonObject args(QJsonObject o) const {
    o.insert(QStringLiteral("line"), m_line);
    return o;
  }
  std::shared_ptr<TelephonyLink> m_link;
  QString m_line;
};

}  // namespace

std::unique_ptr<TelecomControl> xMakeTelecomControl(const QString& link) {
  if (link.trimmed().isEmpty()) return std::make_unique<UnavailableTelecom>();
  // The control is returned even when the peer cannot be reached; its calls then give their
  // failure values.
  return std::make_unique<LinkedTelecom>(link.trimmed());
}

std::vector<std::unique_ptr<PhoneLineControl>> xMakePhoneLines(const QString& link) {
  std::vector<std::unique_ptr<PhoneLineControl>> lines;
  if (link.trimmed().isEmpty()) {
    for (int i = 0; i < 9; ++i) lines.push_back(std::make_unique<UnavailableLine>());
    return lines;
  }
  // Each line holds a share of the one link, which closes when the last of them is gone.
  auto shared = std::make_shared<TelephonyLink>(link.trimmed());
  // Plain pointers, because the lines own the link and owning pointers in its handlers would form
  // a ring that never frees itself. The lines therefore have to be kept and dropped together.
  std::vector<LinkedLine*> raw;
  for (int i = 1; i <= 9; ++i) {
    auto l = std::make_unique<LinkedLine>(shared, i);
    raw.push_back(l.get());
    lines.push_back(std::move(l));
  }
  shared->OnEvent = [raw](const QJsonObject& e) {
    const QString line = text(e, "line");
    // The text must match exactly: an event for "3" reaches no line, one for "03" reaches the
    // third.
    for (LinkedLine* l : raw)
      if (l->line() == line) l->event(e);
  };
  shared->OnLinkLost = [raw](const QString& why) {
    // All nine lines depend on the same connection, so each one with a handler is told.
    for (LinkedLine* l : raw)
      if (l->OnLinkLost) l->OnLinkLost(why);
  };
  return lines;
}

#include "moc_Telephony.cpp"
