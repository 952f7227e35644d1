/*
 * Groups customers by the leading words of their address and prints a subtotal whenever a group
 * ends. Each record is compared with the names kept from the record before; a change closes the
 * old group with its counts, and only then is the record printed and counted in the new one. Two
 * flags tell whether a group name is still due, and every page header sets them again. The records
 * must come in address order, since a name that returns later opens a new group.
 */
#include "menuprints/uDQPrt32.h"

#include "text/xText.h"

namespace {
const QString kCount = QStringLiteral("99,999");
QString count(qint64 n) { return xDQMask(n, kCount); }
void set(TFillList& fill, const QString& token, const QString& value) {
  for (TFillItem& f : fill)
    if (f.token == token) f.value = value;
}
}  // namespace

// A word counts only when a space follows it: "A B C" gives A and B, "A B" gives A with an empty
// district, and "A" alone leaves both empty.
TRegion xRegionOf(const QString& address) {
  const QString a = xTrim(address);
  TRegion r;
  const int b = a.indexOf(QLatin1Char(' '));
  if (b < 0) return r;
  r.province = a.left(b);
  const QString rest = a.mid(b + 1);
  const int c = rest.indexOf(QLatin1Char(' '));
  if (c >= 0) r.district = rest.left(c);
  return r;
}

TDQPrt32::TDQPrt32() : TDQRepPrint({QStringLiteral("DQPRT#32.txt"), 22, QStringLiteral("DQPRT#32"), 10}) {}

void TDQPrt32::StartCopy() {
  m_firstRecord = true;
  m_showProvince = m_showDistrict = true;
  m_districtCount = m_provinceCount = m_total = 0;
  m_province = QStringLiteral("x");
  m_district = QStringLiteral("xx");
}

void TDQPrt32::PrintHeader() {
  TDQRepPrint::PrintHeader();
  m_showProvince = m_showDistrict = true;
}

void TDQPrt32::nameGroups(TFillList& fill, const QString& province, const QString& district, bool withDistrict) {
  // The district flag guards both names, so a province goes out only while that flag is set. This
  // holds because every place that sets m_showProvince sets m_showDistrict with it.
  if (!m_showDistrict) return;
  m_showDistrict = false;
  if (withDistrict) set(fill, QStringLiteral(".GUGUN"), district);
  if (!m_showProvince) return;
  m_showProvince = false;
  set(fill, QStringLiteral(".SIDO"), province);
}

void TDQPrt32::PrintDetail() {
  const TRegion region = xRegionOf(Text("KVM32"));
  // The first record lends its own names to the comparison below, so no subtotal is printed ahead
  // of it.
  if (m_firstRecord) {
    m_province = region.province;
    m_district = region.district;
    m_firstRecord = false;
  }
  // The province is tested first, so a district of the same name in another province still starts
  // a new group.
  if (region.province != m_province) {
    TFillList fill{
        {QStringLiteral(".SIDO"), QString(), QString()},
        {QStringLiteral(".GUGUN"), QString(), QString()},
        {QStringLiteral(".SUM_GUGUN"), count(m_districtCount), QString()},
        {QStringLiteral(".SUM_SIDO"), QStringLiteral("(") + count(m_provinceCount) + QStringLiteral(" )"), QString()}};
    nameGroups(fill, m_province, QString(), false);
    if (m_districtCount > 1) PrintNext(13, fill);
    PrintNext(8, fill);
    PrintNext(9, fill);
    PrintNext(10, fill);
    m_districtCount = m_provinceCount = 0;
    m_showProvince = m_showDistrict = true;
  } else if (region.district != m_district) {
    TFillList fill{{QStringLiteral(".SIDO"), QString(), QString()},
                   {QStringLiteral(".GUGUN"), m_district, QString()},
                   {QStringLiteral(".SUM_GUGUN"), count(m_districtCount), QString()}};
    nameGroups(fill, m_province, QString(), false);
    if (m_districtCount > 1) PrintNext(13, fill);
    PrintNext(14, fill);
    m_districtCount = 0;
    m_showDistrict = true;
  }
  TFillList fill{
      {QStringLiteral(".SIDO"), QString(), QString()},      {QStringLiteral(".GUGUN"), QString(), QString()},
      {QStringLiteral(".KVM01"), Text("KVM01"), QString()}, {QStringLiteral(".KVM05"), Text("KVM05"), QString()},
      {QStringLiteral(".KVM34"), Text("KVM34"), QString()}, {QStringLiteral(".DQM07"), Text("DQM07"), QString()}};
  nameGroups(fill, region.province, region.district, true);
  PrintNext(7, fill);
  // Counted after the subtotals above, so the record belongs to the group it opens and not to the
  // one just closed.
  ++m_districtCount;
  ++m_provinceCount;
  ++m_total;
  m_province = region.province;
  m_district = region.district;
}

void TDQPrt32::PrintFooter() {
  TFillList fill{
      {QStringLiteral(".SIDO"), QString(), QString()},
      {QStringLiteral(".GUGUN"), QString(), QString()},
      {QStringLiteral(".SUM_GUGUN"), count(m_districtCount), QString()},
      {QStringLiteral(".SUM_SIDO"), QStringLiteral("(") + count(m_provinceCount) + QStringLiteral(" )"), QString()},
      {QStringLiteral(".SUM_ALL"), count(m_total), QString()}};
  // No further record comes to reveal a change of group, so the last open district and province
  // are closed here.
  if (AtEnd()) {
    if (m_districtCount > 1) PrintNext(13, fill);
    PrintNext(8, fill);
    PrintNext(9, fill);
    PrintNext(16, fill);
    PrintNext(17, fill);
  }
  PrintNext(18, fill);
  PrintNext(19, fill);
}
