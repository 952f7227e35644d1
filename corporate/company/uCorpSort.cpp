/*
 * Supplies the texts and options with which the shared tag sort dialog becomes the company sort
 * dialog.
 */
#include "company/uCorpSort.h"


const QStringList& xCorpSortItems() {
  static const QStringList items = {"1.업체명순",   "2.고객분류순",   "3.관리번호순", "4.구분코드순", "5.구분일자순",
                                    "6.D.M 우편순", "7.사업부주소순", "8.본사주소순", "9.기타사항순"};
  return items;
}

// Kept as its own list because tags 7 and 8 are worded shorter here than in the dialog items; tag
// 3 reads slot 2.
QString xCorpSortName(int tag) {
  static const QStringList names = {"업체명순",   "고객분류순", "관리번호순", "구분코드순", "구분일자순",
                                    "D.M 우편순", "사업부순",   "본사순",     "기타사항순"};
  if (tag < 1 || tag > names.size()) return QString();
  return names.at(tag - 1);
}

TFormCorpSort::TFormCorpSort(QWidget* parent)
    : TxTagSortDialog(xCorpSortItems(), {.rows = 5, .letters = false, .marksClose = false, .returnCloses = true},
                      QStringLiteral("KVCorpSort"), 320, 370, parent) {
  setObjectName(QStringLiteral("FormCorpSort"));
}

#include "moc_uCorpSort.cpp"
