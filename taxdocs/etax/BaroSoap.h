#pragma once
// The SOAP layer of the e-tax client: the request envelope of one
// operation and the reading of its answer, over pugixml. Texts are never
// pasted into XML; every value goes in as an element's text.
//
// The request (SOAP 1.1, document style, UTF-8):
//
//   <soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/" ...>
//     <soap:Body>
//       <RegistTaxInvoice xmlns="<namespace>">      one wrapper named after the operation
//         <CERTKEY>...</CERTKEY><CorpNum>...</CorpNum>   the parameters in order
//         <Invoice>...</Invoice>                    a structure field by field
//
// sent with "Content-Type: text/xml; charset=utf-8" and
// "SOAPAction: "<namespace><operation>"". Unset fields and parties are left
// out, empty texts are empty elements, numbers are decimal, line items are
// TaxInvoiceTradeLineItem elements in TaxInvoiceTradeLineItems. A control
// character other than tab, CR and LF is sent as a blank.
//
// The answer is read from <Operation>Response/<Operation>Result (the first
// of each, by local name); a Fault in the body is a fault.
#include <QByteArray>
#include <QString>
#include <utility>
#include <variant>
#include <vector>

#include "etax/TI.h"

// One parameter of an operation: a text, a number or an invoice.
struct BaroArg {
  QString name;
  std::variant<QString, qint64, const TaxInvoice*> value;
};
using BaroArgs = std::vector<BaroArg>;

// The text as it is sent: control characters other than tab, CR and LF
// (and DEL and the C1 controls) become blanks.
QString BaroSafeText(const QString& text);

// The request body of an operation.
QByteArray BaroEnvelope(const QString& ns, const QString& operation, const BaroArgs& args);
// The SOAPAction header's value: the namespace + the operation, in quotes.
QByteArray BaroSoapAction(const QString& ns, const QString& operation);
extern const QByteArray kBaroContentType;  // "text/xml; charset=utf-8"

// What an answer held.
struct BaroAnswer {
  BaroFailure failure = BaroFailure::None;
  QString result;  // the text of the result element
  // The result's child elements (local name and text) in order, for a
  // structure such as TaxInvoiceState.
  std::vector<std::pair<QString, QString>> fields;
  QString reason;  // why it failed, for the log (never request data)
};

// Reads an answer body. No XML, no Envelope/Body, no <Operation>Response or
// no <Operation>Result gives BadAnswer; a Fault in the body gives Fault.
BaroAnswer BaroReadAnswer(const QByteArray& body, const QString& operation);

// One exchange: the envelope posted to the endpoint and the answer read.
// An empty endpoint fails with NoHost and sends nothing. A status other
// than 200 is HttpStatus unless its body is a fault.
BaroAnswer BaroCall(const BaroEndpoint& endpoint, const QString& operation, const BaroArgs& args);
