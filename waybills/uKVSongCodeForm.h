#pragma once
// The maintenance screens of the three destination-code tables: browse,
// search, export to Excel and import from Excel. One screen class serves
// all three; TFormKVSongCJ, TFormKVSongHD and TFormKVSongLG fix the table.
#include <QDialog>
#include <array>

#include "tables/uLibKV.h"
#include "uKVSongCodes.h"

class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class TxEdit;
class xTableModel;

class TxKVSongCodeForm : public QDialog {
  Q_OBJECT
 public:
  TxKVSongCodeForm(TKVSongKind kind, QWidget* parent = nullptr);
  ~TxKVSongCodeForm() override;

  TKVSongKind kind() const { return m_kind; }
  xDataSet& table() { return m_table; }

  QTableView* Grid = nullptr;
  xTableModel* GridModel = nullptr;
  QLabel* LabelSearch = nullptr;
  TxEdit* EditSearch = nullptr;
  QPushButton* ButtonNext = nullptr;        // "▷"
  std::array<QPushButton*, 4> Navigator{};  // first, prior, next, last
  QLabel* LabelCount = nullptr;             // "n / count"
  QPushButton* ButtonExport = nullptr;      // "엑셀로 저장하기"
  QPushButton* ButtonImport = nullptr;      // "엑셀을 붙여넣기"
  QPushButton* ButtonClose = nullptr;       // "완료[Esc]"
  QMenu* PopupMenu = nullptr;

  // Searches the search box's text (trimmed) in the table's search column,
  // from the first record or from the one after the current record. True
  // when found; otherwise the message and the table back where it was.
  bool Search(bool fromFirst);
  // The record counter: current record number " / " record count.
  void RefreshCount();
  // "엑셀로 저장하기": the export dialog over the table.
  void ExportExcel();
  // "엑셀을 붙여넣기": the import through the table's row writer.
  void ImportExcel();
  // Pop-up menu items.
  void ChangeFont();
  void ResetLayout();

  // The destination look-up of the screen's table (see uKVSongCodes.h).
  static std::array<QString, 5> LookupCode(TKVSongKind kind, const QString& dataRoot, const QString& postcode,
                                           const QString& address1);

  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void setControlsEnabled(bool on);
  TKVSongKind m_kind;
  xDataSet m_table;
  bool m_shown = false;
  bool m_closed = false;
};

class TFormKVSongCJ : public TxKVSongCodeForm {
  Q_OBJECT
 public:
  explicit TFormKVSongCJ(QWidget* parent = nullptr) : TxKVSongCodeForm(TKVSongKind::CJ, parent) {}
  static std::array<QString, 5> LookupCode(const QString& dataRoot, const QString& postcode, const QString& address1) {
    return xKVSongLookup(TKVSongKind::CJ, dataRoot, postcode, address1);
  }
};

class TFormKVSongHD : public TxKVSongCodeForm {
  Q_OBJECT
 public:
  explicit TFormKVSongHD(QWidget* parent = nullptr) : TxKVSongCodeForm(TKVSongKind::HD, parent) {}
  static std::array<QString, 5> LookupCode(const QString& dataRoot, const QString& postcode, const QString& address1) {
    return xKVSongLookup(TKVSongKind::HD, dataRoot, postcode, address1);
  }
};

class TFormKVSongLG : public TxKVSongCodeForm {
  Q_OBJECT
 public:
  explicit TFormKVSongLG(QWidget* parent = nullptr) : TxKVSongCodeForm(TKVSongKind::LG, parent) {}
  static std::array<QString, 5> LookupCode(const QString& dataRoot, const QString& postcode, const QString& address1) {
    return xKVSongLookup(TKVSongKind::LG, dataRoot, postcode, address1);
  }
};
