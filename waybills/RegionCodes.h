#pragma once
// Destination codes of the couriers whose region tables the program carries
// itself (layouts 07, 08 and 09), and the one destination look-up of a
// waybill that picks the built-in table or a courier's code table by layout.
#include <QString>
#include <array>

// The code of an address in a built-in region table: "xxx" when no row
// places it. Codes are texts as the couriers write them ("100-3", "082").
// The address is address line 1 as typed; it must begin with the province
// word ("서울 강남구 ..."), so a leading blank gives "xxx".
QString RegionCode07(const QString& address);
QString RegionCode08(const QString& address);
QString RegionCode09(const QString& address);

// The five destination fields of a waybill (record fields 18 to 22): name or
// code, short name, branch name, information 1 and 2.
using TDestination = std::array<QString, 5>;

// The destination of a waybill for the chosen layout number ("07", "28",
// ...): layouts 07, 08 and 09 from the built-in tables (field 18 only);
// "01", "23", "27" from KVSONGHD.DBF; "28", "29" from KVSONGCJ.DBF; "06",
// "14" from KVSONGLG.DBF (the program's ZIPCODE copy when there is one);
// any other layout gives five empty fields. A code table that cannot be
// opened shows the engine's message and gives five empty fields.
TDestination LookupDestination(const QString& layout, const QString& postcode, const QString& address1,
                               const QString& dataRoot);
