#include "Telephony.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTimer>
#include <QtDebug>

namespace {
int gAnswerMs = 5000;
}

// ---- the link ---------------------------------------------------------------------

TelephonyLink::TelephonyLink(const QString& name, QObject* parent) : QObject(parent) {
  socket_ = new QLocalSocket(this);
  socket_->connectToServer(name);
  if (!socket_->waitForConnected(std::min(gAnswerMs, 2000))) {
    lost_ = true;
    qWarning("telephony: no peer at the configured link");
  }
  connect(socket_, &QLocalSocket::readyRead, this, [this] {
    if (!waitingFor_) readLines(true);
  });
  connect(socket_, &QLocalSocket::disconnected, this, [this] {
    if (lost_) return;
    lost_ = true;
    qWarning("telephony: the peer closed the link");
    if (OnLinkLost) OnLinkLost(QStringLiteral("연결이 끊어졌습니다"));
  });
}

TelephonyLink::~TelephonyLink() = default;

void TelephonyLink::setAnswerTimeoutMs(int ms) { gAnswerMs = ms; }
int TelephonyLink::answerTimeoutMs() { return gAnswerMs; }

bool TelephonyLink::connected() const { return !lost_ && socket_->state() == QLocalSocket::ConnectedState; }

void TelephonyLink::send(const QString& op, QJsonObject args) {
  if (!connected()) return;
  args.insert(QStringLiteral("id"), nextId_++);
  args.insert(QStringLiteral("op"), op);
  socket_->write(QJsonDocument(args).toJson(QJsonDocument::Compact) + '\n');
  socket_->flush();
}

QJsonValue TelephonyLink::request(const QString& op, QJsonObject args) {
  if (!connected()) return QJsonValue(QJsonValue::Undefined);
  const int id = nextId_;
  send(op, std::move(args));
  waitingFor_ = id;
  answered_ = false;
  answer_ = QJsonValue(QJsonValue::Undefined);
  QElapsedTimer t;
  t.start();
  // Events that arrive meanwhile wait until the answer is in.
  while (!answered_ && connected() && t.elapsed() < gAnswerMs) {
    if (socket_->bytesAvailable() == 0) socket_->waitForReadyRead(int(std::max<qint64>(1, gAnswerMs - t.elapsed())));
    readLines(false);
  }
  waitingFor_ = 0;
  if (!pending_.isEmpty())
    QTimer::singleShot(0, this, [this] {
      const QList<QJsonObject> events = std::exchange(pending_, {});
      for (const QJsonObject& e : events)
        if (OnEvent) OnEvent(e);
    });
  if (!answered_) qWarning("telephony: no answer to \"%s\" in time", qPrintable(op));
  return answered_ ? answer_ : QJsonValue(QJsonValue::Undefined);
}

void TelephonyLink::readLines(bool dispatch) {
  buffer_ += socket_->readAll();
  for (;;) {
    const qsizetype nl = buffer_.indexOf('\n');
    if (nl < 0) {
      if (buffer_.size() > kMaxLine) {
        qWarning("telephony: dropped an over-long line from the peer");
        buffer_.clear();
        skipping_ = true;
      }
      return;
    }
    const QByteArray line = buffer_.left(nl);
    buffer_.remove(0, nl + 1);
    if (skipping_) {
      skipping_ = false;
      continue;
    }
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
  if (o.contains(QStringLiteral("re"))) {
    if (waitingFor_ && o.value(QStringLiteral("re")).toInt() == waitingFor_) {
      answer_ = o.value(QStringLiteral("result"));
      answered_ = true;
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
    pending_ << o;
    return;
  }
  if (OnEvent) OnEvent(o);
}

// ---- unavailable ------------------------------------------------------------------

namespace {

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

QList<TQnEntry> entries(const QJsonValue& v) {
  QList<TQnEntry> out;
  for (const QJsonValue& e : v.toArray()) {
    const QJsonObject o = e.toObject();
    out << TQnEntry{text(o, "caller"), text(o, "callee"), text(o, "message"), text(o, "seq"), text(o, "date")};
  }
  return out;
}

class LinkedTelecom : public TelecomControl {
 public:
  explicit LinkedTelecom(const QString& name) : link_(name) {
    link_.OnEvent = [this](const QJsonObject& e) { event(e); };
    link_.OnLinkLost = [this](const QString& why) {
      if (OnLinkLost) OnLinkLost(why);
    };
  }
  int Login(int kind, const QString& key, const QString& user, const QString& password) override {
    const QJsonValue v =
        link_.request(QStringLiteral("login"), {{"kind", kind}, {"key", key}, {"user", user}, {"password", password}});
    return v.isDouble() ? v.toInt() : 500;
  }
  void Logout() override { link_.send(QStringLiteral("logout"), {}); }
  QStringList EntryList() override {
    QStringList out;
    for (const QJsonValue& e : link_.request(QStringLiteral("entries"), {}).toArray()) out << e.toVariant().toString();
    return out;
  }
  void AccountWindow() override { link_.send(QStringLiteral("account"), {}); }
  int MissedCallCount(int kind) override {
    return link_.request(QStringLiteral("missedCallCount"), {{"kind", kind}}).toInt();
  }
  QList<TQnEntry> MissedCalls(int kind, int from, int count) override {
    return entries(link_.request(QStringLiteral("missedCalls"), {{"kind", kind}, {"from", from}, {"count", count}}));
  }
  int MissedSmsCount(int kind) override {
    return link_.request(QStringLiteral("missedSmsCount"), {{"kind", kind}}).toInt();
  }
  QList<TQnEntry> MissedSms(int kind, int from, int count) override {
    return entries(link_.request(QStringLiteral("missedSms"), {{"kind", kind}, {"from", from}, {"count", count}}));
  }
  void AckCall(const QString& seq) override { link_.request(QStringLiteral("ackCall"), {{"seq", seq}}); }
  void AckSms(const QString& seq) override { link_.request(QStringLiteral("ackSms"), {{"seq", seq}}); }
  int SignUp(const QString& key) override {
    const QJsonValue v = link_.request(QStringLiteral("signup"), {{"key", key}});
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
  TelephonyLink link_;
};

class LinkedLine : public PhoneLineControl {
 public:
  LinkedLine(std::shared_ptr<TelephonyLink> link, int line)
      : link_(std::move(link)), line_(QStringLiteral("%1").arg(line, 2, 10, QLatin1Char('0'))) {}
  bool Login(const QString& user, const QString& password, const QString& extra) override {
    return link_->request(QStringLiteral("lineLogin"), args({{"user", user}, {"password", password}, {"extra", extra}}))
        .toBool();
  }
  void Logout() override { link_->send(QStringLiteral("lineLogout"), args({})); }
  void MakeCall(const QString& number, const QString& a, const QString& b) override {
    link_->send(QStringLiteral("dial"), args({{"number", number}, {"a", a}, {"b", b}}));
  }
  void Reject() override { link_->send(QStringLiteral("reject"), args({})); }
  void PickUp(const QString& extension) override {
    link_->send(QStringLiteral("pickup"), args({{"extension", extension}}));
  }
  void Hold() override { link_->send(QStringLiteral("hold"), args({})); }
  void Release() override { link_->send(QStringLiteral("release"), args({})); }
  void RecordStart() override { link_->send(QStringLiteral("recordStart"), args({})); }
  void RecordStop() override { link_->send(QStringLiteral("recordStop"), args({})); }
  void Forward(const QStringList& a) override {
    link_->send(QStringLiteral("forward"), args({{"arguments", QJsonArray::fromStringList(a)}}));
  }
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
  const QString& line() const { return line_; }

 private:
  QJsonObject args(QJsonObject o) const {
    o.insert(QStringLiteral("line"), line_);
    return o;
  }
  std::shared_ptr<TelephonyLink> link_;
  QString line_;
};

}  // namespace

std::unique_ptr<TelecomControl> xMakeTelecomControl(const QString& link) {
  if (link.trimmed().isEmpty()) return std::make_unique<UnavailableTelecom>();
  return std::make_unique<LinkedTelecom>(link.trimmed());
}

std::vector<std::unique_ptr<PhoneLineControl>> xMakePhoneLines(const QString& link) {
  std::vector<std::unique_ptr<PhoneLineControl>> lines;
  if (link.trimmed().isEmpty()) {
    for (int i = 0; i < 9; ++i) lines.push_back(std::make_unique<UnavailableLine>());
    return lines;
  }
  auto shared = std::make_shared<TelephonyLink>(link.trimmed());
  std::vector<LinkedLine*> raw;
  for (int i = 1; i <= 9; ++i) {
    auto l = std::make_unique<LinkedLine>(shared, i);
    raw.push_back(l.get());
    lines.push_back(std::move(l));
  }
  shared->OnEvent = [raw](const QJsonObject& e) {
    const QString line = text(e, "line");
    for (LinkedLine* l : raw)
      if (l->line() == line) l->event(e);
  };
  shared->OnLinkLost = [raw](const QString& why) {
    for (LinkedLine* l : raw)
      if (l->OnLinkLost) l->OnLinkLost(why);
  };
  return lines;
}

#include "moc_Telephony.cpp"
