/*
 * Builds the column lists of the corporate grids from field names. Both public lists go through
 * columns(), which asks xCorpColumnTitle for each heading and passes on whether the full list is
 * meant. The order of the names in a list is the order of the columns.
 */
#include "company/CorpGrid.h"

#include <QHash>
#include <QStringList>

namespace {

QList<xGridColumn> columns(const QStringList& fields, bool fullList) {
  QList<xGridColumn> out;
  for (const QString& f : fields) {
    xGridColumn c;
    c.field = f;
    c.title = xCorpColumnTitle(f, fullList);
    out << c;
  }
  return out;
}

}  // namespace

QString xCorpColumnTitle(const QString& field, bool fullList) {
  // Built once, at the first call. Titles do not identify a field: KVM12 and KVM13 share one.
  // Their numbers do not follow the field numbers either, as KVC43 is "기타-2" and KVC42 is "기타-3".
  static const QHash<QString, QString> titles = {
      {"KVM05", "관리번호"},         {"KVM01", "업 체 명"},     {"KVC08", "대표자명"},
      {"KVM13", "휴대폰번호"},       {"KVM12", "휴대폰번호"},   {"KVC18", "담당자명"},
      {"KVC19", "담당직책"},         {"KVM27", "사업부(전화)"}, {"KVM29", "사업부(전화2)"},
      {"KVM28", "사업부(팩스)"},     {"KVM34", "본사(전화)"},   {"KVM36", "본사(전화2)"},
      {"KVM35", "본사(팩스)"},       {"KVM21", "사업부"},       {"KVM22", "사업부(행정단위)"},
      {"KVM23", "사업부(상세주소)"}, {"KVM31", "본사"},         {"KVM32", "본사(행정단위)"},
      {"KVM33", "본사(상세주소)"},   {"KVC06", "CD"},           {"KVM04", "고객분류"},
      {"KVM07", "구분일자"},         {"KVC09", "개업일자"},     {"KVC12", "년매출액"},
      {"KVC13", "종업원수"},         {"KVC14", "비고-2"},       {"KVC15", "비고-3"},
      {"KVM17", "D.M우편"},          {"KVC41", "기타-1"},       {"KVC43", "기타-2"},
      {"KVC42", "기타-3"},           {"KVC44", "기타-4"}};
  // These two come before the lookup because the table holds the other list's wording for the same
  // fields.
  if (fullList && field == QLatin1String("KVM22")) return QStringLiteral("사업부(행정주소)");
  if (fullList && field == QLatin1String("KVM32")) return QStringLiteral("본사(행정주소)");
  // A field without an entry is shown under its own name.
  return titles.value(field, field);
}

QList<xGridColumn> xCorpSeekColumns() {
  return columns({"KVM05", "KVM01", "KVC08", "KVM13", "KVC18", "KVM12", "KVM27", "KVM29", "KVM34",
                  "KVM36", "KVM21", "KVM22", "KVM23", "KVM31", "KVM32", "KVM33", "KVC06", "KVM04",
                  "KVM07", "KVC09", "KVC12", "KVC13", "KVC14", "KVC15", "KVC19", "KVM28", "KVM35"},
                 false);
}

QList<xGridColumn> xCorpAllColumns() {
  return columns(
      {"KVM01", "KVM04", "KVM05", "KVC06", "KVM07", "KVC08", "KVC18", "KVC19", "KVM12", "KVM17", "KVM21", "KVM22",
       "KVM23", "KVM27", "KVM28", "KVM31", "KVM32", "KVM33", "KVM34", "KVM35", "KVC41", "KVC42", "KVC43", "KVC44"},
      true);
}
