/*
 * Builds the SOAP request of one operation as an XML tree, posts it and turns the reply into a
 * BaroAnswer. BaroCall drives the exchange: it checks the address, has BaroEnvelope and
 * BaroSoapAction make the body and the header, and hands a reply that arrived to BaroReadAnswer.
 * The add helpers append elements in the order they are called, which is the order sent. Failures
 * are built by failed(), so a caller tests the failure field before using the result. Nothing is
 * kept between calls.
 */
#include "etax/BaroSoap.h"

#include <QDebug>
#include <pugixml.hpp>
#include <sstream>

#include "sync/xHttpPost.h"

// A const at namespace scope has internal linkage by default; the extern declaration in the header
// is what lets other files link to this one.
const QByteArray kBaroContentType = "text/xml; charset=utf-8";

namespace {

const QByteArray kUserAgent = "OrderDesk e-tax client";
const char* const kSoapNs = "http://schemas.xmlsoap.org/soap/envelope/";

// Text values and the namespace pass through here, so control characters are already blanks when
// pugixml gets them. Operation and parameter names do not.
std::string utf8(const QString& s) { return BaroSafeText(s).toStdString(); }

// The element is appended before the text is looked at, so an empty value still leaves its
// element, just without a text node.
void addText(pugi::xml_node parent, const char* name, const QString& value) {
  pugi::xml_node e = parent.append_child(name);
  const std::string v = utf8(value);
  if (!v.empty()) e.text().set(v.c_str());
}

// Unset and empty differ: an unset value adds no element, a set but empty one adds an empty
// element.
void addText(pugi::xml_node parent, const char* name, const TIText& value) {
  if (value) addText(parent, name, *value);
}

// The test is for presence, not for a nonzero number, so a set 0 is sent as "0".
void addInt(pugi::xml_node parent, const char* name, const TIInt& value) {
  if (value) parent.append_child(name).text().set(std::to_string(*value).c_str());
}

// A party that is present but has no field set still gives its own, empty element.
void addParty(pugi::xml_node parent, const char* name, const std::optional<InvoiceParty>& party) {
  if (!party) return;
  pugi::xml_node e = parent.append_child(name);
  const InvoiceParty& p = *party;
  addText(e, "ContactID", p.ContactID);
  addText(e, "CorpNum", p.CorpNum);
  addText(e, "MgtNum", p.MgtNum);
  addText(e, "CorpName", p.CorpName);
  addText(e, "TaxRegID", p.TaxRegID);
  addText(e, "CEOName", p.CEOName);
  addText(e, "Addr", p.Addr);
  addText(e, "BizClass", p.BizClass);
  addText(e, "BizType", p.BizType);
  addText(e, "ContactName", p.ContactName);
  addText(e, "TEL", p.TEL);
  addText(e, "HP", p.HP);
  addText(e, "Email", p.Email);
}

// An unset list adds nothing, while a set list without items adds an empty
// TaxInvoiceTradeLineItems.
void addItems(pugi::xml_node parent, const std::optional<ArrayOfTaxInvoiceTradeLineItem>& items) {
  if (!items) return;
  pugi::xml_node list = parent.append_child("TaxInvoiceTradeLineItems");
  for (const TaxInvoiceTradeLineItem& item : *items) {
    pugi::xml_node e = list.append_child("TaxInvoiceTradeLineItem");
    addText(e, "PurchaseExpiry", item.PurchaseExpiry);
    addText(e, "Name", item.Name);
    addText(e, "Information", item.Information);
    addText(e, "ChargeableUnit", item.ChargeableUnit);
    addText(e, "UnitPrice", item.UnitPrice);
    addText(e, "Amount", item.Amount);
    addText(e, "Tax", item.Tax);
    addText(e, "Description", item.Description);
  }
}

// The order of these calls is the order of the elements. An XML schema sequence is
// order-sensitive, so a new field belongs at its place in the service's definition, not simply at
// the end.
void addInvoice(pugi::xml_node parent, const char* name, const TaxInvoice& v) {
  pugi::xml_node e = parent.append_child(name);
  addText(e, "InvoiceKey", v.InvoiceKey);
  addParty(e, "InvoicerParty", v.InvoicerParty);
  addParty(e, "InvoiceeParty", v.InvoiceeParty);
  addParty(e, "BrokerParty", v.BrokerParty);
  addText(e, "InvoiceeASPEmail", v.InvoiceeASPEmail);
  addInt(e, "IssueDirection", v.IssueDirection);
  addInt(e, "TaxInvoiceType", v.TaxInvoiceType);
  addInt(e, "TaxType", v.TaxType);
  addInt(e, "TaxCalcType", v.TaxCalcType);
  addInt(e, "PurposeType", v.PurposeType);
  addText(e, "ModifyCode", v.ModifyCode);
  addText(e, "Kwon", v.Kwon);
  addText(e, "Ho", v.Ho);
  addText(e, "SerialNum", v.SerialNum);
  addText(e, "Cash", v.Cash);
  addText(e, "ChkBill", v.ChkBill);
  addText(e, "Note", v.Note);
  addText(e, "Credit", v.Credit);
  addText(e, "WriteDate", v.WriteDate);
  addText(e, "AmountTotal", v.AmountTotal);
  addText(e, "TaxTotal", v.TaxTotal);
  addText(e, "TotalAmount", v.TotalAmount);
  addText(e, "Remark1", v.Remark1);
  addText(e, "Remark2", v.Remark2);
  addText(e, "Remark3", v.Remark3);
  addItems(e, v.TaxInvoiceTradeLineItems);
}

// The local part of an element name ("soap:Body" gives "Body").
std::string localName(const pugi::xml_node& n) {
  // The sender picks the prefix, so "soap:Body", "s:Body" and "Body" must compare equal. The
  // namespace behind the prefix is not looked at.
  const std::string name = n.name();
  const size_t colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

// Looks at direct children only. Without a match it gives pugixml's null node, which can be passed
// on and read as empty, so lookups may be nested.
pugi::xml_node firstChild(const pugi::xml_node& parent, const std::string& local) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && localName(c) == local) return c;
  return pugi::xml_node();
}

// Every text (and CDATA) directly inside the element, joined.
QString textOf(const pugi::xml_node& e) {
  // Text around a CDATA section is split into several nodes: "A", CDATA "B" and "C" give "ABC".
  // The text of child elements is not included.
  std::string s;
  for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) s += c.value();
  return QString::fromStdString(s);
}

BaroAnswer failed(BaroFailure failure, const QString& reason) {
  BaroAnswer a;
  a.failure = failure;
  a.reason = reason;
  return a;
}

}  // namespace

QString BaroSafeText(const QString& text) {
  QString out = text;
  // XML 1.0 cannot carry most control characters, not even as references, so one left in would
  // make the request ill-formed. The exchange is one for one and keeps the length: "A", 0x01, "B"
  // becomes "A B".
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    const bool control =
        (u < 0x20 && u != u'\t' && u != u'\r' && u != u'\n') || (u >= 0x7F && u <= 0x9F) || u == 0xFFFE || u == 0xFFFF;
    if (control) c = QLatin1Char(' ');
  }
  return out;
}

QByteArray BaroEnvelope(const QString& ns, const QString& operation, const BaroArgs& args) {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";
  pugi::xml_node env = doc.append_child("soap:Envelope");
  env.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  env.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
  env.append_attribute("xmlns:soap") = kSoapNs;
  pugi::xml_node body = env.append_child("soap:Body");
  const std::string op = operation.toStdString();
  pugi::xml_node wrapper = body.append_child(op.c_str());
  // As the default namespace of the wrapper it also covers the parameters inside, which carry no
  // prefix.
  wrapper.append_attribute("xmlns") = utf8(ns).c_str();
  // A null invoice pointer adds no element. The invoice is only pointed to, so it must live until
  // the envelope is built.
  for (const BaroArg& arg : args) {
    const std::string name = arg.name.toStdString();
    if (const QString* text = std::get_if<QString>(&arg.value)) {
      addText(wrapper, name.c_str(), *text);
    } else if (const qint64* number = std::get_if<qint64>(&arg.value)) {
      wrapper.append_child(name.c_str()).text().set(std::to_string(*number).c_str());
    } else if (const TaxInvoice* const* invoice = std::get_if<const TaxInvoice*>(&arg.value)) {
      if (*invoice) addInvoice(wrapper, name.c_str(), **invoice);
    }
  }
  std::ostringstream out;
  // The raw format adds no indentation. The declaration node made above replaces pugixml's default
  // one, which would not name the encoding.
  doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  return QByteArray::fromStdString(out.str());
}

// Nothing is put between the two parts, so a slash that belongs there must be the last character
// of the namespace.
QByteArray BaroSoapAction(const QString& ns, const QString& operation) {
  return '"' + BaroSafeText(ns + operation).toUtf8() + '"';
}

BaroAnswer BaroReadAnswer(const QByteArray& body, const QString& operation) {
  pugi::xml_document doc;
  // The whitespace flag keeps a blank text that is an element's only child, so a result of two
  // blanks is not read as empty.
  const pugi::xml_parse_result parsed = doc.load_buffer(
      body.constData(), size_t(body.size()), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
  if (!parsed) return failed(BaroFailure::BadAnswer, QStringLiteral("answer is not XML"));
  pugi::xml_node env = doc.document_element();
  if (localName(env) != "Envelope") return failed(BaroFailure::BadAnswer, QStringLiteral("no SOAP envelope"));
  const pugi::xml_node soapBody = firstChild(env, "Body");
  if (!soapBody) return failed(BaroFailure::BadAnswer, QStringLiteral("no SOAP body"));
  // Tested before the response element, because a fault comes in its place and would otherwise be
  // reported as BadAnswer.
  if (const pugi::xml_node fault = firstChild(soapBody, "Fault")) {
    // The fault's code only: its text may echo what was sent.
    return failed(BaroFailure::Fault,
                  QStringLiteral("SOAP fault %1").arg(textOf(firstChild(fault, "faultcode")).trimmed()));
  }
  const std::string op = operation.toStdString();
  const pugi::xml_node response = firstChild(soapBody, op + "Response");
  if (!response) return failed(BaroFailure::BadAnswer, QStringLiteral("no %1Response").arg(operation));
  const pugi::xml_node result = firstChild(response, op + "Result");
  if (!result) return failed(BaroFailure::BadAnswer, QStringLiteral("no %1Result").arg(operation));
  BaroAnswer a;
  // A plain result such as "1" fills only this text; a structure fills the fields below, one level
  // deep.
  a.result = textOf(result);
  for (pugi::xml_node c = result.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) a.fields.emplace_back(QString::fromStdString(localName(c)), textOf(c));
  return a;
}

BaroAnswer BaroCall(const BaroEndpoint& endpoint, const QString& operation, const BaroArgs& args) {
  BaroAnswer a;
  if (endpoint.url.trimmed().isEmpty()) {
    a = failed(BaroFailure::NoHost, QStringLiteral("no service address"));
  } else {
    const xHttpResult r =
        xHttpPost(endpoint.url.trimmed(), BaroEnvelope(endpoint.ns, operation, args), kBaroContentType, kUserAgent,
                  {"SOAPAction: " + BaroSoapAction(endpoint.ns, operation)});
    // The timeout is tested first, since such a call may have no status either and would then
    // count as Transport.
    if (r.timedOut) {
      a = failed(BaroFailure::TimeOut, r.error);
    } else if (r.status == 0 || (!r.ok && r.status >= 200 && r.status <= 299)) {
      // No answer, or one cut off after its status line.
      a = failed(BaroFailure::Transport, r.error);
    } else {
      // The body is read before the status decides, because SOAP 1.1 sends faults with status 500.
      // So 500 with a fault stays Fault, 500 with an HTML page becomes HttpStatus, and 200 with an
      // HTML page stays BadAnswer.
      a = BaroReadAnswer(r.body, operation);
      if (a.failure != BaroFailure::Fault && r.status != 200)
        a = failed(BaroFailure::HttpStatus, QStringLiteral("HTTP status %1").arg(r.status));
    }
  }
  // Only the operation and the kind of failure: never a parameter, an
  // answer or the address (page addresses carry the account).
  if (a.failure != BaroFailure::None)
    qWarning().noquote() << QStringLiteral("e-tax %1 failed: %2").arg(operation, a.reason);
  return a;
}
