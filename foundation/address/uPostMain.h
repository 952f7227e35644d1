#pragma once
// The parcel-number postcode table POSTCODE.DBF: the rules its screen and
// its rebuild use.
#include <QString>
#include <cstdint>
#include <functional>

// Search text ETC of a parcel-number row: the province ("세종시" for "세종"),
// then district, town and parcel range, each trimmed after one blank; empty
// parts leave no double blanks.
QString PostSearchText(const QString& sido, const QString& gugun, const QString& dong, const QString& bunji);

// Telephone area code of a parcel-number row from its short province name
// and district (only the first six bytes of the district count, trimmed):
// "02 " for 서울, "02" for 경기 광명시 and 과천시, "000" for anything unknown.
QString AreaCodePost(const QString& sido, const QString& gugun);

class xDataSet;

// "자료구성[F7]": recomputes DDD (AreaCodePost) and ETC (PostSearchText) of
// every row of the open POSTCODE.DBF in record order, each row under its
// lock and committed, so other PCs may keep the table open. `progress` gets
// the record number of every 99th row. The table's order and position are
// restored. Returns the rows written.
int RebuildAreaCodes(xDataSet& ds, const std::function<void(uint32_t recno)>& progress = {});
