/*
 * Plays a SOAP service on one HTTP path. Each request is parsed into a SoapCall and recorded, then
 * answered by the operation named in its SOAPAction header: a queued reply first, then the
 * standing one, otherwise a fault. One mutex guards the recorded calls and both sets of replies.
 */
#include "SoapTestService.h"

#include <pugixml.hpp>
#include <sstream>

namespace testsupport {

namespace {

// Drops the namespace prefix, so "soap:Body" and "s:Body" both give "Body" and a client may choose
// its own prefixes.
std::string localName(const pugi::xml_node& n) {
  const std::string name = n.name();
  const size_t colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

// Without a match the result is a null node, whose own children and attributes read as empty, so
// callers can go on without a check.
pugi::xml_node firstChild(const pugi::xml_node& parent, const std::string& local) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && localName(c) == local) return c;
  return pugi::xml_node();
}

std::string raw(const pugi::xml_node& n) {
  std::ostringstream out;
  n.print(out, "", pugi::format_raw);
  return out.str();
}

// The operation of a SOAPAction value: what follows the last "/" (quotes dropped).
std::string actionOperation(std::string action) {
  // The quotes must go before the cut at the slash, or the closing one would stay in the name:
  // "urn:a/Send" in quotes gives Send.
  if (action.size() >= 2 && action.front() == '"' && action.back() == '"') action = action.substr(1, action.size() - 2);
  const size_t slash = action.rfind('/');
  return slash == std::string::npos ? action : action.substr(slash + 1);
}

}  // namespace

std::vector<std::string> SoapCall::paramNames() const {
  std::vector<std::string> out;
  for (const SoapParam& p : params) out.push_back(p.name);
  return out;
}

// A missing parameter and an empty one both give an empty string; hasParam tells them apart. Of
// repeated names the first counts.
std::string SoapCall::param(const std::string& name) const {
  for (const SoapParam& p : params)
    if (p.name == name) return p.text;
  return std::string();
}

bool SoapCall::hasParam(const std::string& name) const {
  for (const SoapParam& p : params)
    if (p.name == name) return true;
  return false;
}

SoapTestService::SoapTestService(std::string path, std::string ns) : m_path(std::move(path)), m_ns(std::move(ns)) {
  m_server.respond(m_path, [this](const HttpRequest& r) { return reply(r); });
}

// Replaces an earlier standing reply of the operation. Replies already queued are still served
// before it.
void SoapTestService::answer(const std::string& operation, std::function<HttpReply(const SoapCall&)> reply) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_standing[operation] = std::move(reply);
}

// The reply is built once, here, and the same one is returned for every call. The lock is taken
// inside answer(), so it must not be held at this point.
void SoapTestService::answerResult(const std::string& operation, const std::string& resultText) {
  const HttpReply r = result(operation, resultText);
  answer(operation, [r](const SoapCall&) { return r; });
}

void SoapTestService::queue(const std::string& operation, HttpReply reply) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_once[operation].push_back(std::move(reply));
}

std::vector<SoapCall> SoapTestService::calls() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_calls;
}

std::vector<std::string> SoapTestService::operations() const {
  std::vector<std::string> out;
  for (const SoapCall& c : calls()) out.push_back(c.operation);
  return out;
}

// Forgets the recorded calls only; queued and standing replies stay in force.
void SoapTestService::clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_calls.clear();
}

// A single pass over the input, so the ampersand of an entity just written is not escaped again.
// Quotes stay as they are, which suits element text but not attribute values.
std::string SoapTestService::escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// innerXml goes in unescaped, so it must be well-formed for the envelope to parse. Plain text
// belongs in result(), which escapes it first.
HttpReply SoapTestService::resultXml(const std::string& operation, const std::string& innerXml) const {
  const std::string body =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
      "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
      "<soap:Body><" +
      operation + "Response xmlns=\"" + m_ns + "\"><" + operation + "Result>" + innerXml + "</" + operation +
      "Result></" + operation + "Response></soap:Body></soap:Envelope>";
  return HttpReply::ok(body, "text/xml; charset=utf-8");
}

HttpReply SoapTestService::result(const std::string& operation, const std::string& text) const {
  return resultXml(operation, escape(text));
}

// SOAP 1.1 over HTTP sends faults with status 500, so a client has to read the body of an error
// reply to get the fault string.
HttpReply SoapTestService::fault(const std::string& faultString) {
  HttpReply r = HttpReply::withStatus(
      500,
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
      "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
      "<faultcode>soap:Server</faultcode><faultstring>" +
          escape(faultString) + "</faultstring><detail /></soap:Fault></soap:Body></soap:Envelope>");
  r.contentType = "text/xml; charset=utf-8";
  return r;
}

// Lets two XML texts be compared without regard to indentation: blank text between tags is dropped
// in parsing and none is added in printing. A declaration in the input is kept, but none is added
// where it lacks one. Text that does not parse gives an empty string.
std::string SoapTestService::canonical(const std::string& xml) {
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_declaration)) return std::string();
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

// A body that does not parse is still recorded, with wellFormed false and no operation or
// parameters, and is answered like any other, since the reply depends on the header alone.
HttpReply SoapTestService::reply(const HttpRequest& request) {
  SoapCall call;
  call.soapAction = request.header("SOAPAction");
  call.contentType = request.header("Content-Type");
  call.body = request.body;
  pugi::xml_document doc;
  call.wellFormed = bool(doc.load_buffer(request.body.data(), request.body.size()));
  if (call.wellFormed) {
    const pugi::xml_node body = firstChild(doc.document_element(), "Body");
    for (pugi::xml_node w = body.first_child(); w; w = w.next_sibling()) {
      if (w.type() != pugi::node_element) continue;
      call.operation = localName(w);
      // Filled only when the wrapper declares a default namespace itself; one bound to a prefix
      // leaves it empty.
      call.wrapperNs = w.attribute("xmlns").value();
      for (pugi::xml_node p = w.first_child(); p; p = p.next_sibling()) {
        if (p.type() != pugi::node_element) continue;
        SoapParam param;
        param.name = localName(p);
        // A parameter that starts with a child element has no text of its own here; its content is
        // found in param.xml.
        param.text = p.first_child().type() == pugi::node_element ? std::string() : p.text().get();
        param.xml = raw(p);
        // True for an element with blanks only as well, because the parser's default options drop
        // such text.
        param.empty = !p.first_child();
        call.params.push_back(std::move(param));
      }
      // Only the first element in the Body is taken as the operation.
      break;
    }
  }
  const std::string op = actionOperation(call.soapAction);
  std::function<HttpReply(const SoapCall&)> standing;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(call);
    auto once = m_once.find(op);
    if (once != m_once.end() && !once->second.empty()) {
      HttpReply r = once->second.front();
      once->second.pop_front();
      return r;
    }
    auto it = m_standing.find(op);
    if (it != m_standing.end()) standing = it->second;
  }
  // Called after the lock is released, so a scripted function may itself use calls() or queue()
  // without deadlock. The current call is already among the recorded ones.
  if (standing) return standing(call);
  return fault("no reply scripted for " + op);
}

}  // namespace testsupport
