#pragma once
// A SOAP 1.1 service for tests of SOAP clients (the e-tax service): an
// HttpTestServer on 127.0.0.1 whose one endpoint path answers every call.
// Each call is recorded: the operation (the wrapper element in the body),
// the SOAPAction header as sent and the parameters in order, parsed with
// pugixml. Replies are scripted per operation, by the operation named in
// SOAPAction: a reply queued for it (used once), else its standing reply
// function, else a SOAP fault. A reply is any HttpReply, so a call can also
// get HTTP 500, a body that is not XML, silence or a closed connection.
//
//   SoapTestService soap("/TI.asmx", "http://ws.test/");
//   soap.answerResult("CheckMgtNumIsExists", "2");
//   soap.queue("RegistTaxInvoice", soap.fault("Server was unable"));
//   ... client at soap.baseUrl() ...
//   soap.calls()[0].param("MgtKey")
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "HttpTestServer.h"

namespace testsupport {

struct SoapParam {
  std::string name;    // local name of the element
  std::string text;    // its text (for a structure: empty)
  std::string xml;     // the element as XML, for structures
  bool empty = false;  // the element had no content at all
};

struct SoapCall {
  std::string operation;   // the wrapper element's local name ("" when the body did not parse)
  std::string soapAction;  // the header as sent, quotes included
  std::string contentType;
  std::string wrapperNs;  // the wrapper element's namespace (xmlns)
  std::vector<SoapParam> params;
  std::string body;         // the request body as it arrived
  bool wellFormed = false;  // pugixml parsed the body

  std::vector<std::string> paramNames() const;
  // The text of the first parameter of a name; "" when absent.
  std::string param(const std::string& name) const;
  bool hasParam(const std::string& name) const;
};

class SoapTestService {
 public:
  SoapTestService(std::string path, std::string ns);

  HttpTestServer& server() { return m_server; }
  std::string baseUrl() const { return m_server.baseUrl(); }
  const std::string& ns() const { return m_ns; }

  // The standing reply of an operation (replaces the one set before).
  void answer(const std::string& operation, std::function<HttpReply(const SoapCall&)> reply);
  // A standing answer with the result text (escaped as XML text).
  void answerResult(const std::string& operation, const std::string& resultText);
  // A reply for the next call of an operation, used once before the standing one.
  void queue(const std::string& operation, HttpReply reply);

  std::vector<SoapCall> calls() const;
  std::vector<std::string> operations() const;
  void clear();

  // <op>Response/<op>Result holding the text (escaped), HTTP 200.
  HttpReply result(const std::string& operation, const std::string& text) const;
  // The same with XML already made (fields of a structure) inside the result.
  HttpReply resultXml(const std::string& operation, const std::string& innerXml) const;
  // A SOAP 1.1 fault, HTTP 500.
  static HttpReply fault(const std::string& faultString);
  // The text escaped for XML content.
  static std::string escape(const std::string& text);
  // A document as pugixml reads it, written back without formatting
  // (whitespace between elements dropped): two documents that parse the
  // same compare equal. "" for text that is not XML.
  static std::string canonical(const std::string& xml);

 private:
  HttpReply reply(const HttpRequest& request);

  HttpTestServer m_server;
  std::string m_path;
  std::string m_ns;
  mutable std::mutex m_mutex;
  std::vector<SoapCall> m_calls;
  std::map<std::string, std::function<HttpReply(const SoapCall&)>> m_standing;
  std::map<std::string, std::deque<HttpReply>> m_once;
};

}  // namespace testsupport
