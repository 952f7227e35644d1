// The picture window " 그림참조", its files and the sketch editor.
// libgsf (GLib) headers come before Qt's.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include "foundation/tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "print/uPrtPageSetUp.h"
#include "print/xPrtOn.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "shell/xSideDialogs.h"
#include "entry/uKVImage.h"
#include "entry/uMenuScreens.h"
#include "entry/uSketchEditor.h"
#include "entry/xPictureStore.h"

namespace {

QString imageDir() { return xServerPath() + "/IMAGE"; }

// Reads the INI file directly and tells a missing key from a stored value. ReadStat would not do
// here, because it answers S for a missing key.
QString statOf(const QString& key) {
  bool found = false;
  const QString v = xIniFile(KVPictureStore::IniPath()).value("STAT", key, &found);
  return found ? v : QStringLiteral("<absent>");
}

// QImage equality also compares the pixel format, so both sides of a comparison are brought to the
// same one first.
QImage rgb(const QImage& i) { return i.convertToFormat(QImage::Format_RGB32); }

// A small bitmap with a pattern that shows misplaced pixels.
QImage smallBitmap() {
  // The sides are unequal and the width is odd, so swapped axes, flipped rows or a mistake in the
  // row padding of a BMP change the picture.
  QImage img(9, 7, QImage::Format_RGB32);
  // Red gives the column and green the row, at most 8 * 28 = 224 and 6 * 36 = 216. Blue would
  // reach 8 * 6 * 13 = 624 and is therefore taken modulo 256.
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(x * 28, y * 36, (x * y * 13) % 256));
  return img;
}

// An OLE compound file whose "\1Ole10Native" stream holds the BMP of `img`,
// as a Paint object from Windows keeps it, written with libgsf.
QByteArray compoundFileWith(const QImage& img) {
  QByteArray bmp;
  QBuffer b(&bmp);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "BMP");
  QByteArray native;
  // The stream begins with the length of the data as four bytes, lowest first, so a length of
  // 0x1234 is written as 34 12 00 00.
  const quint32 n = static_cast<quint32>(bmp.size());
  native.append(char(n & 0xFF)).append(char((n >> 8) & 0xFF)).append(char((n >> 16) & 0xFF)).append(char(n >> 24));
  native += bmp;
  GsfOutput* mem = gsf_output_memory_new();
  GsfOutfile* ole = gsf_outfile_msole_new(mem);
  GsfOutput* stream = gsf_outfile_new_child(ole, "\001Ole10Native", FALSE);
  gsf_output_write(stream, native.size(), reinterpret_cast<const guint8*>(native.constData()));
  // Children are closed before their container, and closing the container completes the compound
  // file in memory. The bytes may be fetched only after that.
  gsf_output_close(stream);
  g_object_unref(stream);
  gsf_output_close(GSF_OUTPUT(ole));
  g_object_unref(ole);
  // The pointer belongs to the memory output, so the bytes are copied into the QByteArray before
  // that object is released.
  const QByteArray out(reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(mem))),
                       static_cast<qsizetype>(gsf_output_size(mem)));
  g_object_unref(mem);
  return out;
}

// Draws a small sketch through the editor's tools instead of a user.
struct ScriptedEditor {
  ScriptedEditor() {
    // EditorRun is shared by all picture windows. The previous function is kept so that the
    // destructor can put it back for later tests.
    before = TFormKVImage::EditorRun();
    // The function captures this, so the ScriptedEditor must stay alive and in place for as long
    // as the hook is set.
    TFormKVImage::EditorRun() = [this](TSketchEditor& e) {
      ++runs;
      TSketchCanvas* c = e.Canvas;
      c->setTool(TSketchCanvas::Tool::Line);
      // Drawn before a colour is chosen, so the line is black; a later check reads its pixel at
      // (200, 40).
      c->beginStroke({40, 40});
      c->endStroke({400, 40});
      c->setTool(TSketchCanvas::Tool::Pen);
      c->setPenColor(Qt::red);
      c->beginStroke({100, 100});
      c->moveStroke({150, 200});
      c->endStroke({300, 220});
      c->setTool(TSketchCanvas::Tool::Text);
      c->setPenColor(Qt::blue);
      c->setStampText(QStringLiteral("행복아파트 정문"));
      // The text tool stamps on the press itself, so no endStroke follows.
      c->beginStroke({60, 300});
      // Read when the editor runs, so a test may still set accept to false after creating the
      // object.
      return accept;
    };
  }
  ~ScriptedEditor() { TFormKVImage::EditorRun() = before; }
  TFormKVImage::TEditorRun before;
  int runs = 0;
  bool accept = true;
};

}  // namespace

TEST(KVPictureStore, KeyPathAndStat) {
  EXPECT_TRUE(KVPictureStore::PicturePath(QStringLiteral("C12")).endsWith("/IMAGE/MC12.OLE"));
  // Leading blanks of a padded number are dropped before the file name is built.
  EXPECT_TRUE(KVPictureStore::PicturePath(QStringLiteral("   12")).endsWith("/IMAGE/M12.OLE"));
  // Empty keys and keys with path parts give an empty path, so a key cannot lead out of the IMAGE
  // folder.
  for (const char* bad : {"", "  ", "../1", "a/b", "a\\b", ".."})
    EXPECT_TRUE(KVPictureStore::PicturePath(QString::fromLatin1(bad)).isEmpty()) << bad;
  // A key without an entry counts as S, which means stretched; false in the next call stores C.
  EXPECT_EQ(KVPictureStore::ReadStat("C12"), QStringLiteral("S"));
  EXPECT_TRUE(KVPictureStore::WriteStat("C12", false));
  EXPECT_EQ(statOf("C12"), QStringLiteral("C"));
  EXPECT_TRUE(KVPictureStore::IniPath().endsWith("/IMAGE/KVIMAGE.INI"));
}

TEST(KVImage, CompanyKeySavesItsFileAndStat) {
  ftest::RecordingMessages messages;
  TFormKVImage f;
  f.setPictureInputs(QStringLiteral("C12"), QStringLiteral(" 행복상사 "), QStringLiteral("서울 중구 "),
                     QStringLiteral(" 3층"));
  f.show();
  EXPECT_EQ(f.windowTitle(), QStringLiteral(" 그림참조"));
  // The blanks around the name are trimmed, and the two address parts are joined by a single
  // space.
  EXPECT_EQ(f.LabelName->text(), QStringLiteral("행복상사 ( C12 )"));
  EXPECT_EQ(f.LabelAddress->text(), QStringLiteral("서울 중구 3층"));
  EXPECT_TRUE(f.CheckStretch->isChecked());
  // A missing file is a normal state: a blank page is shown and no message is given.
  EXPECT_EQ(f.loadKind(), TPictureLoad::Kind::Missing);
  EXPECT_EQ(rgb(f.Picture->image()), rgb(KVPictureStore::BlankPage()));
  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_EQ(f.result(), QDialog::Accepted);
  const QByteArray saved = ftest::readFile(imageDir() + "/MC12.OLE");
  // The file keeps its .OLE name, but what is saved in it is a PNG.
  EXPECT_TRUE(saved.startsWith("\x89PNG"));
  EXPECT_EQ(statOf("C12"), QStringLiteral("S"));
  EXPECT_TRUE(messages.texts.isEmpty());
}

TEST(KVImage, StatOtherThanSClipsAndSavingWritesC) {
  ftest::RecordingMessages messages;
  // X is neither of the two values the window writes. It is read as not stretched, and saving
  // replaces it with C.
  ftest::writeFile(imageDir() + "/KVIMAGE.INI", "[STAT]\r\n7=X\r\n");
  TFormKVImage f;
  f.setPictureInputs("7", "", "", "");
  f.show();
  EXPECT_FALSE(f.CheckStretch->isChecked());
  EXPECT_FALSE(f.Picture->stretch());
  // Two clicks return the box to its loaded state and show that the picture follows it at once.
  f.CheckStretch->click();
  EXPECT_TRUE(f.Picture->stretch());
  f.CheckStretch->click();
  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_EQ(statOf("7"), QStringLiteral("C"));
}

TEST(KVImage, ADrawingSavedAndReopenedIsPixelEqual) {
  ftest::RecordingMessages messages;
  ScriptedEditor editor;
  // Declared outside the block so that the drawn pixels outlive the first window. The second
  // window can then get the picture from the file alone.
  QImage drawn;
  {
    TFormKVImage f;
    f.setPictureInputs("12", QStringLiteral("홍길동"), QStringLiteral("서울 중구 행복로 9"), QStringLiteral("101동"));
    f.show();
    QTest::keyClick(&f, Qt::Key_F8);
    EXPECT_EQ(editor.runs, 1);
    drawn = rgb(f.Picture->image());
    EXPECT_NE(drawn, rgb(KVPictureStore::BlankPage()));
    EXPECT_EQ(drawn.pixel(200, 40), qRgb(0, 0, 0));  // the line
    // Lets pending layout and paint events run before the window is grabbed for the artefact.
    QApplication::processEvents();
    ASSERT_TRUE(f.grab().save(QString::fromStdString(odtest::artefactDir()) + "/kvimage-sketch.png"));
    QTest::keyClick(&f, Qt::Key_F12);
  }
  TFormKVImage g;
  g.setPictureInputs("12", "", "", "");
  g.show();
  EXPECT_EQ(g.loadKind(), TPictureLoad::Kind::Picture);
  // The comparison can be exact because PNG stores pixels without loss.
  EXPECT_EQ(rgb(g.Picture->image()), drawn);
  EXPECT_TRUE(messages.texts.isEmpty());
}

TEST(KVImage, CancelledEditChangesNothing) {
  ftest::RecordingMessages messages;
  ScriptedEditor editor;
  editor.accept = false;
  TFormKVImage f;
  f.setPictureInputs("12", "", "", "");
  f.show();
  QTest::keyClick(&f, Qt::Key_F8);
  // The script has drawn on the editor's page, but a refused edit must not reach the window's
  // picture.
  EXPECT_EQ(rgb(f.Picture->image()), rgb(KVPictureStore::BlankPage()));
  QTest::keyClick(&f, Qt::Key_Escape);
  EXPECT_EQ(f.result(), QDialog::Rejected);
  // Escape writes neither the picture nor its STAT entry.
  EXPECT_FALSE(QFile::exists(imageDir() + "/M12.OLE"));
  EXPECT_EQ(statOf("12"), QStringLiteral("<absent>"));
}

TEST(KVImage, ACompoundFileFromWindowsIsShownAndRewrittenOnlyOnSave) {
  ftest::RecordingMessages messages;
  const QImage bitmap = smallBitmap();
  const QByteArray ole = compoundFileWith(bitmap);
  // Makes sure that the helper's file is recognised as a compound file, otherwise the checks below
  // would prove nothing.
  ASSERT_TRUE(KVPictureStore::IsCompoundFile(ole));
  ftest::writeFile(imageDir() + "/M77.OLE", ole);
  {
    TFormKVImage f;
    f.setPictureInputs("77", "", "", "");
    f.show();
    EXPECT_EQ(f.loadKind(), TPictureLoad::Kind::Compound);
    EXPECT_EQ(rgb(f.Picture->image()), rgb(bitmap));
    QTest::keyClick(&f, Qt::Key_Escape);
  }
  // Viewing and leaving with Escape keeps the Windows file byte for byte.
  EXPECT_EQ(ftest::readFile(imageDir() + "/M77.OLE"), ole);
  TFormKVImage f;
  f.setPictureInputs("77", "", "", "");
  f.show();
  QTest::keyClick(&f, Qt::Key_F12);
  const TPictureLoad again = KVPictureStore::Load("77");
  // Saving turned the compound file into a plain picture with the same size and pixels.
  EXPECT_EQ(again.kind, TPictureLoad::Kind::Picture);
  EXPECT_EQ(rgb(again.image), rgb(bitmap));
  EXPECT_TRUE(messages.texts.isEmpty());
}

TEST(KVImage, AFileThatIsNeitherGivesAMessageAndStaysUnchanged) {
  ftest::RecordingMessages messages;
  QByteArray noise(3000, '\0');
  // The fixed seed gives the same noise on each run.
  QRandomGenerator gen(25);
  for (char& c : noise) c = static_cast<char>(gen.bounded(256));
  // Neither a PNG nor a compound file begins with x, so the noise cannot be taken for one of them
  // by chance.
  noise[0] = 'x';
  ftest::writeFile(imageDir() + "/M5.OLE", noise);
  // A compound file without the stream is no better.
  QByteArray emptyOle = compoundFileWith(QImage());
  // A null QImage writes no BMP, so the stream in M6.OLE holds just the four length bytes, all
  // zero.
  ftest::writeFile(imageDir() + "/M6.OLE", emptyOle);
  for (const char* key : {"5", "6"}) {
    // The recorder serves both keys, so it is emptied to count one message per file.
    messages.texts.clear();
    messages.messages.clear();
    TFormKVImage f;
    f.setPictureInputs(key, "", "", "");
    f.show();
    EXPECT_EQ(f.loadKind(), TPictureLoad::Kind::Unreadable) << key;
    ASSERT_EQ(messages.messages.size(), 1) << key;
    EXPECT_TRUE(messages.messages[0].contains(QStringLiteral("M%1.OLE").arg(key))) << key;
    EXPECT_EQ(rgb(f.Picture->image()), rgb(KVPictureStore::BlankPage()));
    QTest::keyClick(&f, Qt::Key_Escape);
  }
  // Showing a blank page in place of an unreadable file must not lead to the file being replaced
  // when the window is left.
  EXPECT_EQ(ftest::readFile(imageDir() + "/M5.OLE"), noise);
  EXPECT_EQ(ftest::readFile(imageDir() + "/M6.OLE"), emptyOle);
}

TEST(KVImage, ARefusedKeyReadsAndWritesNothing) {
  ftest::RecordingMessages messages;
  ftest::writeFile(xServerPath() + "/secret.OLE", "keep");
  TFormKVImage f;
  f.setPictureInputs("/../secret", "", "", "");
  f.show();
  EXPECT_EQ(f.loadKind(), TPictureLoad::Kind::Refused);
  EXPECT_EQ(messages.messages.size(), 1);
  EXPECT_FALSE(f.ButtonSave->isEnabled());
  // With Save disabled, F12 must not get round the button: the window stays open and nothing is
  // written.
  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(ftest::readFile(xServerPath() + "/secret.OLE"), QByteArray("keep"));
  // Not even KVIMAGE.INI may appear for a refused key.
  EXPECT_EQ(QDir(imageDir()).entryList(QDir::Files), QStringList());
}

TEST(KVImage, PrintWithoutAPrinterGivesTheEngineMessage) {
  ftest::RecordingMessages messages;
  const QStringList none;
  xSetInstalledPrintersForTest(&none);
  TFormKVImage f;
  f.setPictureInputs("1", "", "", "");
  f.show();
  QTest::keyClick(&f, Qt::Key_F9);
  // Reset before none goes out of scope, and so that later tests see the installed printers again.
  xSetInstalledPrintersForTest(nullptr);
  EXPECT_EQ(messages.messages, QStringList{xNoPrinterText()});
}

TEST(KVImage, PrintDrawsThePictureOnThePage) {
  ftest::RecordingMessages messages;
  const QString pdf = QString::fromStdString(odtest::home()) + "/picture.pdf";
  auto before = TFormKVImage::PrinterMaker();
  // Printing goes to a PDF file instead of a device, so the result can be read back.
  TFormKVImage::PrinterMaker() = [pdf] {
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(pdf);
    return p;
  };
  ftest::writeFile(imageDir() + "/M77.OLE", compoundFileWith(smallBitmap()));
  TFormKVImage f;
  f.setPictureInputs("77", "", "", "");
  f.show();
  QTest::keyClick(&f, Qt::Key_F9);
  TFormKVImage::PrinterMaker() = before;
  EXPECT_TRUE(messages.texts.isEmpty());
  const QByteArray bytes = ftest::readFile(pdf);
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  // A PDF marks an embedded picture with /Image in a dictionary that is not compressed, so a plain
  // search finds it.
  EXPECT_TRUE(bytes.contains("/Image"));
}

TEST(KVImage, TheSharedWindowSwitchesCustomers) {
  ftest::RecordingMessages messages;
  RegisterMenuScreens();
  ftest::writeFile(imageDir() + "/M77.OLE", compoundFileWith(smallBitmap()));
  // Created without a parent, so the test owns the window and deletes it at the end.
  QWidget* w = xCreateScreen(QStringLiteral("TFormKVImage"), nullptr);
  auto* f = qobject_cast<TFormKVImage*>(w);
  ASSERT_NE(f, nullptr);
  xSetScreenInstance(QStringLiteral("FormKVImage"), f);
  EXPECT_TRUE(xShowSharedPicture("77", QStringLiteral("갑"), "", ""));
  EXPECT_TRUE(f->isVisible());
  EXPECT_FALSE(f->isModal());
  EXPECT_EQ(rgb(f->Picture->image()), rgb(smallBitmap()));
  // Customer 78 has no file. The same window must change its caption and drop the picture of 77
  // for a blank page.
  EXPECT_TRUE(xShowSharedPicture("78", QStringLiteral("을"), "", ""));
  EXPECT_EQ(f->LabelName->text(), QStringLiteral("을 ( 78 )"));
  EXPECT_EQ(rgb(f->Picture->image()), rgb(KVPictureStore::BlankPage()));
  // Taken out of the register before the delete, or the register would keep a pointer to a
  // destroyed window.
  xSetScreenInstance(QStringLiteral("FormKVImage"), nullptr);
  delete f;
}

TEST(KVImage, TheBoardsCustomerPicture) {
  ftest::RecordingMessages messages;
  // With true as the second argument the call is refused with a message and opens no window.
  EXPECT_FALSE(xShowOrderPicture(nullptr, true, "1", "", "", ""));
  EXPECT_EQ(messages.messages,
            QStringList{QStringLiteral("주문입력후에 약도그리기 작업이 가능합니다.\r확인 후 다시 작업바랍니다.")});
  // The second call opens the window modally and returns after it closes, so the key press is
  // arranged beforehand.
  ftest::whenModal<TFormKVImage>([](TFormKVImage* d) {
    EXPECT_EQ(d->LabelName->text(), QStringLiteral("홍길동 ( 3 )"));
    QTest::keyClick(d, Qt::Key_F12);
  });
  EXPECT_TRUE(xShowOrderPicture(nullptr, false, "3", QStringLiteral("홍길동"), "", ""));
  EXPECT_TRUE(QFile::exists(imageDir() + "/M3.OLE"));
}

// ---- sketch editor ------------------------------------------------------------------------

TEST(SketchCanvas, ToolsUndoAndClear) {
  TSketchCanvas c;
  const QImage blank = rgb(KVPictureStore::BlankPage());
  EXPECT_EQ(c.page().size(), QSize(KVPictureStore::kPageWidth, KVPictureStore::kPageHeight));
  c.setTool(TSketchCanvas::Tool::Pen);
  // The stroke has two parts, across to (50, 10) and down to (50, 60). One pixel in the middle of
  // each is checked.
  c.beginStroke({10, 10});
  c.moveStroke({50, 10});
  c.endStroke({50, 60});
  EXPECT_EQ(QColor(c.page().pixel(30, 10)), QColor(Qt::black));
  EXPECT_EQ(QColor(c.page().pixel(50, 40)), QColor(Qt::black));
  const QImage penned = rgb(c.page());
  c.setTool(TSketchCanvas::Tool::Eraser);
  // A press and release on one spot already erases there.
  c.beginStroke({30, 10});
  c.endStroke({30, 10});
  EXPECT_EQ(QColor(c.page().pixel(30, 10)), QColor(Qt::white));
  // One undo takes back the whole eraser stroke and leaves the pen stroke as it was.
  c.undo();
  EXPECT_EQ(rgb(c.page()), penned);
  c.setTool(TSketchCanvas::Tool::Line);
  c.beginStroke({100, 300});
  c.moveStroke({200, 300});
  EXPECT_EQ(QColor(c.page().pixel(150, 300)), QColor(Qt::white));  // only a preview while dragging
  // The line runs from the press to the release point, so x 250 is black although the preview
  // ended at 200.
  c.endStroke({300, 300});
  EXPECT_EQ(QColor(c.page().pixel(250, 300)), QColor(Qt::black));
  c.setTool(TSketchCanvas::Tool::Text);
  c.setStampText(QStringLiteral("정문"));
  const QImage beforeText = rgb(c.page());
  c.beginStroke({400, 100});
  EXPECT_NE(rgb(c.page()), beforeText);
  c.clear();
  EXPECT_EQ(rgb(c.page()), blank);
  // Clearing can itself be undone, which brings the drawing back.
  c.undo();
  EXPECT_NE(rgb(c.page()), blank);
}

TEST(SketchCanvas, MouseDrawsAndABigPictureFitsThePage) {
  TSketchEditor e;
  e.show();
  QTest::mousePress(e.Canvas, Qt::LeftButton, {}, QPoint(20, 20));
  // Built by hand so that the event reports the left button as held during the move, as a real
  // drag does.
  QMouseEvent move(QEvent::MouseMove, QPointF(80, 20), e.Canvas->mapToGlobal(QPointF(80, 20)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(e.Canvas, &move);
  QTest::mouseRelease(e.Canvas, Qt::LeftButton, {}, QPoint(80, 20));
  EXPECT_EQ(QColor(e.picture().pixel(50, 20)), QColor(Qt::black));
  QImage big(1280, 480, QImage::Format_RGB32);
  big.fill(Qt::red);
  // The picture is wider than the page and is shrunk in proportion: it is red at y 100, while the
  // page below is still white at y 400.
  e.setPicture(big);
  EXPECT_EQ(e.picture().size(), KVPictureStore::BlankPage().size());
  EXPECT_EQ(QColor(e.picture().pixel(10, 100)), QColor(Qt::red));
  EXPECT_EQ(QColor(e.picture().pixel(10, 400)), QColor(Qt::white));
  // Loading a picture drops the undo history, so the stroke drawn before it cannot be brought
  // back.
  EXPECT_FALSE(e.Canvas->canUndo());
}
