/*
 * Builds the receivables list and the period list as rows of text, feeds such rows to a grid and
 * writes them to an .XLS file. Both fills open their own pair of data sets, look up field numbers,
 * walk one table in tag order and fetch the matching rows of the other. A row's columns are
 * matched to the titles by position alone, so titles, row building and the column numbers given to
 * the model have to change together.
 */
#include "transactions/LedgerLists.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>
#include <cmath>
#include <string>

#include "transactions/LedgerBook.h"
#include "tables/uLibKV.h"
#include "platform/xbase/Index.h"
#include "tables/xScope.h"
#include "text/xCodePage.h"
#include "text/xMaskWide.h"
#include "text/xText.h"
#include "widgets/xMessage.h"

namespace {

// Position is what counts here: entry i belongs to title i of kCompanyTitles, and
// FillReceivablesRows takes out entry 0, entries 1 to 6 and entries 7 to 12 by number.
const char* const kCompanyFields[13] = {"KVM01", "KVM04", "KVC08", "KVM13", "KVC18", "KVM12", "KVC19",
                                        "KVM21", "KVM22", "KVM23", "KVM27", "KVM29", "KVM28"};
const char* const kCompanyTitles[13] = {"업체명",       "고객분류",  "대표자명", "대표자휴대폰",   "담당자명",
                                        "담장자휴대폰", "담당직책",  "우편번호", "주소(행정구역)", "주소(상세주소)",
                                        "전화번호1",    "전화번호2", "팩스번호"};

// Field numbers looked up once for a walk.
int fieldOf(const xbase::Table& t, const char* name) {
  const int i = t.fieldIndex(name);
  // A missing field stops the whole fill here, so the callers can use the number without testing
  // it.
  if (i < 0) throw xbase::Error(std::string("Field ") + name + " does not exist in " + t.path());
  return i;
}

QString textOf(const xbase::Table& t, int field) { return xFromCP949(QByteArray::fromStdString(t.text(field))); }

// The company's columns of KVC.DBF: trimmed except the postal code.
struct CompanyColumns {
  // These numbers hold only for the table given to the constructor, so of() has to get that same
  // table.
  int field[13];
  explicit CompanyColumns(const xbase::Table& kvc) {
    for (int i = 0; i < 13; ++i) field[i] = fieldOf(kvc, kCompanyFields[i]);
  }
  QStringList of(const xbase::Table& kvc) const {
    QStringList out;
    for (int i = 0; i < 13; ++i) {
      const QString v = textOf(kvc, field[i]);
      out << (qstrcmp(kCompanyFields[i], "KVM21") == 0 ? v : xTrim(v));
    }
    return out;
  }
};

QString seq(int n) { return xNumberPadLeft(n, 4); }

// Closes both data sets on every way out of a fill, an exception included. It is declared after
// them and so runs before they are destroyed. Errors of closing are swallowed, because an
// exception leaving a destructor during unwinding would end the program.
struct Closer {
  xDataSet& a;
  xDataSet& b;
  ~Closer() {
    try {
      a.close();
      b.close();
    } catch (...) {
    }
  }
};

}  // namespace

TxXlsRows CorpRows::sheet() const {
  TxXlsRows out;
  out << titles;
  for (const QStringList& r : rows) out << r;
  return out;
}

// Walks the companies in number order and jumps to the end of each one's key range, so the ledger
// itself is never read through.
CorpRows FillReceivablesRows(const QString& dataRoot) {
  CorpRows out;
  out.titles = QStringList{"순번",           "고객번호",       "업체명",    "최근거래일",   "미수잔액", "고객분류",
                           "대표자명",       "대표자휴대폰",   "담당자명",  "담장자휴대폰", "담당직책", "우편번호",
                           "주소(행정구역)", "주소(상세주소)", "전화번호1", "전화번호2",    "팩스번호", "자료위치"};
  xDataSet kvc, lst;
  Closer closer{kvc, lst};
  OpenKVC(dataRoot, kvc, false);
  kvc.setOrderByName(QStringLiteral("KVM05"));
  OpenKVLST(dataRoot, lst, false);
  lst.setOrderByName(QStringLiteral("KVLST01"));
  xbase::Table& c = kvc.table();
  xbase::Table& l = lst.table();
  xbase::Index* index = lst.index();
  // The scope below is set straight on the index, so a missing tag is reported before the pointer
  // is used.
  if (!index) throw xbase::Error("No index tag is selected in " + l.path());
  const CompanyColumns columns(c);
  const int number = fieldOf(c, "KVM05"), date = fieldOf(l, "KVLST02"), last = fieldOf(l, "KVLST07");
  std::string key;
  for (c.goTop(); !c.eof() && out.rows.size() < kLedgerListMaxRows; c.skip(1)) {
    // The owner key as the ledger's tag holds it: the company number's 10
    // bytes, then "C". Its last row is the range's last key.
    key = c.text(number);
    // Brings the number to exactly 10 bytes, so the kind lands in the eleventh: a 7-byte text gets
    // three blanks after it.
    key.resize(10, ' ');
    key += 'C';
    index->setScope(key, key);
    l.goBottom();
    // Still at eof after going to the bottom means the range is empty: the company has no ledger
    // row to read.
    if (l.eof()) continue;
    // The field is read as a double; rounding gives the whole won back where a plain cast of
    // 1233.9999 would give 1233.
    const qint64 balance = qint64(std::llround(l.number(last)));
    if (balance == 0) continue;
    const QStringList company = columns.of(c);
    QStringList row;
    row << seq(int(out.rows.size()) + 1) << textOf(c, number) << company[0] << textOf(l, date)
        << xLedgerMask(balance, QStringLiteral("99,999,999,999"));
    // Five columns are in the row already; these two slices of six and the record number make up
    // the 18 titles.
    row << company.mid(1, 6) << company.mid(7) << QString::number(c.recNo());
    out.rows << row;
  }
  xClearScope(lst);
  return out;
}

// Walks the ledger by date and looks up the company of each row by its owner key. The tag's order
// is what lets the loop stop at the first date past the end.
CorpRows FillPeriodRows(const QString& dataRoot, const QString& from, const QString& to) {
  CorpRows out;
  out.titles = QStringList{"순번", "적요일자", "거래내용", "비고사항", "거래단가", "부가세",
                           "수량", "거래금액", "입금금액", "미수금액", "미수잔액", "고객번호"};
  for (const char* t : kCompanyTitles) out.titles << QString::fromUtf8(t);
  out.titles << "자료위치";
  xDataSet kvc, lst;
  Closer closer{kvc, lst};
  OpenKVC(dataRoot, kvc, false);
  kvc.setOrderByName(QStringLiteral("KVM05"));
  OpenKVLST(dataRoot, lst, false);
  lst.setOrderByName(QStringLiteral("KVLST02"));
  xbase::Table& l = lst.table();
  const CompanyColumns columns(kvc.table());
  lst.seek(from);
  // As many blanks as a company has columns, so the record number stays in column 25 when the
  // company is not found.
  const QStringList blanks(13, QString());
  for (; !l.eof() && out.rows.size() < kLedgerListMaxRows; l.skip(1)) {
    // Rows of other owner kinds take no sequence number and do not count towards the row limit.
    if (lst.fieldText(QStringLiteral("KVLST13")) != QStringLiteral("C")) continue;
    const QString date = lst.fieldText(QStringLiteral("KVLST02"));
    // Dates compare as text, which works because the year comes first and the width is fixed:
    // "2024.09.30" sorts before "2024.10.01". With an empty end date the first dated row already
    // ends the list.
    if (date > to) break;
    // Padded first, so that the ten characters cut off below are a full company number even when
    // the stored key is short.
    const QString owner = xPadRight(lst.fieldText(QStringLiteral("KVLST01")), 11);
    QStringList row;
    row << seq(int(out.rows.size()) + 1) << date << xTrim(lst.fieldText(QStringLiteral("KVLST03")))
        << xTrim(lst.fieldText(QStringLiteral("KVLST09")))
        << xLedgerMask(xLedgerNumber(lst, "KVLST10"), QStringLiteral("999,999,999"))
        << xLedgerMask(xLedgerNumber(lst, "KVLST12"), QStringLiteral("99,999,999"))
        << xLedgerMask(xLedgerNumber(lst, "KVLST11"), QStringLiteral("99,999,999"));
    // The order follows the titles, not the field numbers: amount, payment, receivable, balance.
    for (const char* f : {"KVLST04", "KVLST06", "KVLST05", "KVLST07"})
      row << xLedgerMask(xLedgerNumber(lst, f), QStringLiteral("99,999,999,999"));
    row << lst.fieldText(QStringLiteral("KVLST01"));
    if (kvc.seek(owner.left(10)))
      row << columns.of(kvc.table());
    else
      row << blanks;
    row << QString::number(l.recNo());
    out.rows << row;
  }
  return out;
}

void CorpRowsModel::setRows(const CorpRows& rows, const QList<int>& rightAligned) {
  // The row and column counts both change here, so the views have to drop their indexes: hence a
  // full reset.
  beginResetModel();
  m_rows = rows;
  m_right = rightAligned;
  endResetModel();
}

// The table is flat: a valid parent is a cell, and cells have no children.
int CorpRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.rows.size()); }

int CorpRowsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_rows.titles.size());
}

QVariant CorpRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_rows.rows.size()) return {};
  // value() gives an empty text when a row is shorter than the titles.
  if (role == Qt::DisplayRole) return m_rows.rows[index.row()].value(index.column());
  if (role == Qt::TextAlignmentRole)
    return int((m_right.contains(index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  return {};
}

QVariant CorpRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return m_rows.titles.value(section);
  return section + 1;
}

QString xSaveRowsAsXls(QWidget* parent, const TxXlsRows& sheet, const QString& proposedPath,
                       const std::function<QString(const QString&)>& askFile) {
  const QString folder = QFileInfo(proposedPath).absolutePath();
  QDir().mkpath(folder);
  QString path;
  // `askFile` replaces the dialog only; the overwrite question and the messages below come up
  // either way.
  if (askFile) {
    path = askFile(proposedPath);
  } else {
    QFileDialog dialog(parent, QString(), folder, QStringLiteral("Excel Files (*.XLS)"));
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("XLS"));
    // The dialog's own overwrite question is turned off because the one below covers both sources
    // of the path; otherwise the user would be asked twice.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(proposedPath);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) path = dialog.selectedFiles().first();
  }
  if (path.isEmpty()) return {};
  if (QFileInfo::exists(path) && !xMessageYN(QStringLiteral("파일 %1 이미 존재합니다. 덮어쓰시겠습니까  ?").arg(path)))
    return {};
  TxXlsWriter writer;
  if (!writer.Write(path, sheet)) {
    xMessage(QStringLiteral("문제가 발생하여 자료를 저장할 수 없습니다."));
    return {};
  }
  if (xMessageYN(QStringLiteral("작업을 정상적으로 완료하였습니다.\r\r") + path +
                 QStringLiteral(" 엑셀파일을 지금 열어보겠습니끼 ?")))
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  // The file is written by now, so the path is returned whether or not the user chose to open it.
  return path;
}

#include "moc_LedgerLists.cpp"
