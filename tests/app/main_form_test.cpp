/*
 * Drives the real main window through start-up, use and close on a three-word dictionary in a
 * temporary working folder, and checks the grid, the entry, the article page, the history file and
 * the reported messages. A test usually writes data files, spoils some of them if it needs to,
 * then starts the window; the order matters because the data are read during start-up. Messages
 * are caught in the fixture's list, so a test can require exactly one or none. File paths are
 * relative, since the data and the history folder are looked up from the working directory.
 */
#include "app/main_form.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cerrno>
#include <cstring>

#include "app/about.h"
#include "app/edition.h"
#include "gui/application.h"
#include "gui/entry_box.h"
#include "gui/html_view.h"
#include "gui/qt_text.h"
#include "gui/word_grid.h"
#include "lookup/lookup.h"
#include "platform/text_file.h"
#include "platform/unicode.h"
#include "started_form.h"
#include "support/dictionary_fixture.h"
#include "support/permissions.h"
#include "support/qt_support.h"

namespace lexmira {
namespace {

using testing::TypeText;

using testing::FixtureEntry;

// Positions in the index follow this order: ДОМ is 0, ДОРОГА 1 and КОТ 2. The ranges below and the
// row numbers expected by the tests depend on it.
const std::vector<FixtureEntry> kEntries = {
    {u"ДОМ", u"ДОМ, -а, м. Здание."},
    {u"ДОРОГА", u"ДОРОГА, -и, ж. Путь."},
    {u"КОТ", u"КОТ, -а, м. Зверь."},
};

// Letters without words keep {-1, -1}. Both ends are inclusive: Д covers positions 0 to 1, and К
// the single position 2. Any change to kEntries must be carried over here.
std::vector<LetterRange> Ranges() {
  std::vector<LetterRange> r(kLetterRangeCount, LetterRange{-1, -1});
  r[LetterEntry(u'Д')] = {0, 1};
  r[LetterEntry(u'К')] = {2, 2};
  return r;
}

// QSplitter's handle 0 is always hidden; handle 1 is the one between the first two panes.
QWidget* Splitter1Handle(TForm1& form) { return form.Splitter1->handle(1); }

class MainFormTest : public testing::StartedFormTest {
 protected:
  // Hides the base method to add defaults. The ranges describe kEntries only, so pass true only
  // with that list. With false no ranges are handed on, which gives the full-list mode.
  void Write(const std::vector<FixtureEntry>& entries = kEntries, bool ranges = false) {
    const std::vector<LetterRange> r = Ranges();
    StartedFormTest::Write(entries, ranges ? &r : nullptr);
  }
  // The fixture owns the window, and the next start or a reset of form_ destroys it, so a pointer
  // kept from an earlier call dangles. With show false, FormShow still runs but the window stays
  // hidden.
  TForm1* StartTarvel(bool show = true) {
    return &Start(kTarvel, show ? testing::Shown::kExposed : testing::Shown::kNo);
  }
  std::u16string Page(TForm1& form) { return form.Emb->PageText(); }
};

TEST_F(MainFormTest, MissingRequiredFileShowsOneMessageAndCreatesNothing) {
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"another working directory", [] {}},
      {"index only", [] { testing::WriteFile("tarvel/tarvel.ogl", "\xEF\xBB\xBF"); }},
      {"articles only", [] { testing::WriteFile("tarvel/tarvel.uvs", "\xFF\xFE"); }},
      {"index is a folder",
       [] {
         // The articles are present here, so the folder standing in the index's place is the only
         // cause of the failure. A check for mere existence would let it through.
         testing::WriteFile("tarvel/tarvel.uvs", "\xFF\xFE");
         std::filesystem::create_directories("tarvel/tarvel.ogl");
       }},
      {"another edition's data",
       [this] { testing::WriteDictionary(dir_.Path(), "mirnel", kEntries); }},
  };
  for (const auto& c : cases) {
    // Without this, the index left by one case and the articles written by the next would add up
    // to a complete dictionary.
    std::filesystem::remove_all("tarvel");
    std::filesystem::remove_all("mirnel");
    reports_.Clear();
    c.make();
    auto* form = StartTarvel(false);
    EXPECT_TRUE(form->TerminationRequested()) << c.name;
    EXPECT_EQ(Reports(), QStringList{QStringLiteral("Базы словаря не найдены")}) << c.name;
    // Start-up must give up before it creates the history folder, so that a start in the wrong
    // directory leaves nothing behind.
    EXPECT_FALSE(std::filesystem::exists("CFiles")) << c.name;
  }
}

// Neither an index nor an article file is written, yet the only report is the read error: the
// ranges are read before the other files are looked for. This failure also differs from missing
// data in that it doesn't ask the program to end; the window merely never becomes ready.
TEST_F(MainFormTest, ShortRangeFileEndsStartUpBeforeTheFilesAreTested) {
  testing::WriteFile("tarvel/tarvel.dvc", std::string(471, '\0'));
  auto* form = StartTarvel();
  EXPECT_FALSE(form->TerminationRequested());
  EXPECT_EQ(Reports(), QStringList{QStringLiteral("Read beyond end of file.")});
  EXPECT_FALSE(form->FormReady());
  EXPECT_FALSE(std::filesystem::exists("CFiles"));
}

TEST_F(MainFormTest, LongerRangeFileIsReadAsFarAsItsRecord) {
  Write(kEntries, true);
  // One byte past the record is enough to show that surplus data is ignored rather than rejected.
  std::string dvc = ReadFileBytes("tarvel/tarvel.dvc") + "x";
  testing::WriteFile("tarvel/tarvel.dvc", dvc);
  auto* form = StartTarvel();
  EXPECT_TRUE(Reports().empty());
  EXPECT_TRUE(form->FormReady());
  EXPECT_EQ(form->GetLookup().CurrentWord(), u"ДОМ");
  EXPECT_EQ(form->StringGrid1->RowCount(), 3);
}

// Checks only where start-up ends: row 0 selected, its article shown with the headword in bold,
// and the entry empty. The visit to position 1 leaves no trace here, so the next test proves it.
TEST_F(MainFormTest, FullListShowsPositionOneThenZeroAndEmptiesTheEntry) {
  Write();
  auto* form = StartTarvel();
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(form->StringGrid1->Row(), 0);
  EXPECT_EQ(form->GetLookup().CurrentWord(), u"ДОМ");
  EXPECT_NE(Page(*form).find(u"<B>ДОМ</B>, -а, м. Здание."), std::u16string::npos);
  EXPECT_EQ(form->ComboBox1->Text(), u"");
  EXPECT_TRUE(std::filesystem::is_regular_file("CFiles/history.trv"));
}

TEST_F(MainFormTest, FullListFetchesPositionOneFirst) {
  Write();
  // A trailing space makes position 1's value invalid: start-up stops on it, never on 0.
  std::u16string index = DecodeText(ReadFileBytes("tarvel/tarvel.ogl"));
  // The inner search finds the ДОРОГА line and the outer one its line end, so the space lands
  // right after the value on that line and the other lines stay intact.
  const std::size_t end = index.find(u"\r\n", index.find(u"ДОРОГА"));
  index = index.substr(0, end) + u' ' + index.substr(end);
  testing::WriteFile("tarvel/tarvel.ogl", "\xEF\xBB\xBF" + Utf16ToUtf8(index));
  auto* form = StartTarvel();
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_TRUE(Reports()[0].endsWith(QStringLiteral("' is not a valid integer value.")));
  // The current word is already set when its value fails to convert, so it names the position that
  // was fetched. Had position 0 come first, this would be ДОМ.
  EXPECT_EQ(form->GetLookup().CurrentWord(), u"ДОРОГА");
  EXPECT_FALSE(form->FormReady());
}

// Start-up in the full list visits position 1, which neither a one-word nor an empty index has.
// Both must start without a report.
TEST_F(MainFormTest, SmallIndexesStartCleanlyInTheFullList) {
  Write({{u"ДОМ", u"ДОМ, -а."}});
  auto* one = StartTarvel();
  EXPECT_TRUE(Reports().empty());
  EXPECT_TRUE(one->FormReady());
  EXPECT_NE(Page(*one).find(u"<B>ДОМ</B>, -а."), std::u16string::npos);
  // The first window has to go before its data files are rewritten under it. The pointer one is
  // dangling from here on.
  form_.reset();
  Write({});
  auto* none = StartTarvel();
  EXPECT_TRUE(Reports().empty());
  EXPECT_TRUE(none->FormReady());
  // An empty index still leaves the grid one row, with blank text.
  EXPECT_EQ(none->StringGrid1->RowCount(), 1);
  EXPECT_EQ(none->StringGrid1->Cell(0), u"");
  EXPECT_EQ(Page(*none), u"");
}

// With a range file the start goes to position 0. The grid still reaches КОТ in row 2, beyond the
// range of Д.
TEST_F(MainFormTest, WindowModeStartsAtPositionZero) {
  Write(kEntries, true);
  auto* form = StartTarvel();
  EXPECT_EQ(form->GetLookup().List().WindowTarget(), 0);
  EXPECT_EQ(form->StringGrid1->Row(), 0);
  EXPECT_EQ(form->StringGrid1->Cell(2), u"КОТ");
}

TEST_F(MainFormTest, UnwritableHistoryIsReportedAndTheViewerStillWorks) {
  Write();
  // A plain file occupies the folder's name, so creating the folder fails with EEXIST, the error
  // text expected below.
  testing::WriteFile("CFiles", "not a folder");
  auto* form = StartTarvel();
  // The folder's own failure, not the history file's.
  EXPECT_EQ(Reports(), QStringList{QStringLiteral("Cannot create folder \"CFiles\". %1.")
                                       .arg(QString::fromUtf8(std::strerror(EEXIST)))});
  EXPECT_TRUE(form->FormReady());
  EXPECT_EQ(form->GetLookup().CurrentWord(), u"ДОМ");
  form->close();
  EXPECT_EQ(Reports().size(), 1u);  // nothing to write over at close
  EXPECT_EQ(ReadFileBytes("CFiles"), "not a folder");
}

TEST_F(MainFormTest, ReadOnlyWorkingDirectory) {
  Write();
  // Read and execute without write lets the dictionary be opened but no new entry be created,
  // hence EACCES for the history folder.
  std::filesystem::permissions(
      dir_.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  {
    test_files::PermissionsBind bind;  // root too
    ASSERT_TRUE(bind.Active());
    auto* form = StartTarvel();
    EXPECT_EQ(Reports(), QStringList{QStringLiteral("Cannot create folder \"CFiles\". %1.")
                                         .arg(QString::fromUtf8(std::strerror(EACCES)))});
    EXPECT_TRUE(form->FormReady());
    EXPECT_EQ(form->GetLookup().CurrentWord(), u"ДОМ");
  }
  // Write permission has to come back, because nothing in a directory can be removed without it.
  std::filesystem::permissions(dir_.Path(), std::filesystem::perms::owner_all);
  EXPECT_FALSE(std::filesystem::exists("CFiles"));
}

// The folder refuses new names, but the history file itself stays writable. A save that relied on
// creating a temporary file beside it would fail here, so the existing file has to be written
// directly.
TEST_F(MainFormTest, AHistoryInAReadOnlyFolderIsSavedAtClose) {
  Write();
  testing::WriteFile("CFiles/history.trv",
                     "\xEF\xBB\xBF"
                     "кот\r\n");
  std::filesystem::permissions(
      "CFiles", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  {
    test_files::PermissionsBind bind;
    ASSERT_TRUE(bind.Active());
    auto* form = StartTarvel();
    // Inserted in capitals at the top, it is expected in the file in lower case and ahead of the
    // older word.
    form->ComboBox1->InsertItem(0, u"ДОМ");
    form->close();
  }
  std::filesystem::permissions("CFiles", std::filesystem::perms::owner_all);
  EXPECT_TRUE(Reports().empty()) << Reports().join(u'|').toStdString();
  EXPECT_EQ(ReadFileBytes("CFiles/history.trv"),
            "\xEF\xBB\xBF"
            "дом\r\nкот\r\n");
}

// Only the name with the .tmp suffix and a number is cleared away. The .old file shares the
// history's prefix and must survive, so the clean-up can't simply match everything that begins
// with history.trv.
TEST_F(MainFormTest, StaleTemporaryFilesOfTheHistoryAreRemovedAtStartUp) {
  Write();
  testing::WriteFile("CFiles/history.trv", "");
  testing::WriteFile("CFiles/history.trv.tmp31337", std::string(1 << 20, 'x'));
  testing::WriteFile("CFiles/history.trv.old", "mine");
  auto* form = StartTarvel();
  EXPECT_TRUE(form->FormReady());
  EXPECT_FALSE(std::filesystem::exists("CFiles/history.trv.tmp31337"));
  EXPECT_EQ(ReadFileBytes("CFiles/history.trv.old"), "mine");
}

TEST_F(MainFormTest, CloseWritesTheHistoryAndFreesTheData) {
  Write();
  testing::WriteFile("CFiles/history.trv",
                     "\xEF\xBB\xBF"
                     "кот\r\n");
  auto* form = StartTarvel();
  EXPECT_EQ(form->ComboBox1->Items(), std::vector<std::u16string>{u"кот"});
  form->ComboBox1->InsertItem(0, u"ДОМ");
  form->close();
  EXPECT_EQ(ReadFileBytes("CFiles/history.trv"),
            "\xEF\xBB\xBF"
            "дом\r\nкот\r\n");
  // Closing leaves the window object alive in the fixture, which is why the emptied index and the
  // closed article store can still be inspected.
  EXPECT_EQ(form->GetDictionary().Index().Count(), 0);
  EXPECT_FALSE(form->GetDictionary().Store().IsOpen());
}

// The expected numbers fit together: the base panel is 11 narrower and 23 lower than the window,
// and 233 for the left panel, 3 for the splitter and 525 for the right panel make 761. On a resize
// the left panel keeps its width and the right one takes the difference, so a width of 1000 gives
// 753.
TEST_F(MainFormTest, LayoutAtDesignSizeAndAfterAResize) {
  Write();
  auto* form = StartTarvel();
  EXPECT_EQ(form->windowTitle(), ToQString(kTarvel.caption));
  form->resize(772, 496);
  // Lets the event loop deliver the resize and any pending layout work before the geometry is
  // read.
  QTest::qWait(20);
  EXPECT_EQ(form->BasePanel->geometry(), QRect(8, 16, 761, 473));
  EXPECT_EQ(form->LeftPanel->width(), 233);
  EXPECT_EQ(form->ComboBox1->geometry(), QRect(0, 0, 201, 23));
  EXPECT_EQ(form->SpeedButtonHelp->geometry(), QRect(208, 0, 23, 22));
  EXPECT_EQ(form->StringGrid1->geometry(), QRect(0, 32, 233, 441));
  EXPECT_EQ(form->RightPanel->geometry(), QRect(236, 0, 525, 473));
  EXPECT_EQ(form->Emb->geometry(), QRect(1, 1, 523, 471));
  form->resize(1000, 600);
  QTest::qWait(20);
  EXPECT_EQ(form->LeftPanel->width(), 233);
  // QRect::right() is left + width - 1, so 208 + 23 - 1 = 230, which is 3 less than the panel's
  // 233.
  EXPECT_EQ(form->SpeedButtonHelp->geometry().right(), form->LeftPanel->width() - 3);
  EXPECT_EQ(form->StringGrid1->height(), 600 - 23 - 32);
  EXPECT_EQ(form->RightPanel->width(), 1000 - 11 - 233 - 3);
  form->resize(100, 100);
  QTest::qWait(20);
  // The minimum applies to the whole frame including the title bar, so frameGeometry() is
  // compared, not size().
  EXPECT_EQ(form->frameGeometry().size(), QSize(400, 300));
  EXPECT_EQ(form->LeftPanel->width(), 233);
}

TEST_F(MainFormTest, SplitterDragStopsWhereEitherSideWouldBeNarrowerThan150) {
  Write();
  auto* form = StartTarvel();
  QWidget* handle = Splitter1Handle(*form);
  // Drags the handle to splitter position x with the left button held.
  auto drag_to = [&](int x) {
    const QPointF start(handle->width() / 2.0, handle->height() / 2.0);
    // Positions are local to the handle, so the distance to travel is x - handle->x(). From 233, a
    // drag to 40 moves the pointer 193 to the left of where it pressed.
    const QPointF end(start.x() + x - handle->x(), start.y());
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button,
                          Qt::MouseButtons buttons) {
      QMouseEvent event(type, at, handle->mapToGlobal(at), button, buttons, Qt::NoModifier);
      QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // In a Qt move event no button has changed, so the button is NoButton while the held left one
    // appears in the buttons mask. On release it is the other way round.
    send(QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
  };
  drag_to(40);
  EXPECT_EQ(form->LeftPanel->width(), 150);
  // With a base panel 761 wide, position 700 would leave the right side only 58, so the drag has
  // to stop early.
  drag_to(700);
  EXPECT_EQ(form->RightPanel->width(), 150);
  EXPECT_EQ(form->StringGrid1->width(), form->LeftPanel->width());
}

// Emptying the entry by Shift must not count as typing: the word found before and its row stay.
// The next typed letter then starts a new search, and Д leads to ДОМ, the first word of that
// letter.
TEST_F(MainFormTest, ShiftEmptiesTheEntryWithoutALookup) {
  Write();
  auto* form = StartTarvel();
  form->ComboBox1->setFocus();
  TypeText(form->ComboBox1->lineEdit(), QStringLiteral("ко"));
  EXPECT_EQ(form->GetLookup().CurrentWord(), u"КОТ");
  auto press_shift = [&] {
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(form->ComboBox1->lineEdit(), &shift);
  };
  press_shift();
  EXPECT_EQ(form->ComboBox1->Text(), u"");
  EXPECT_EQ(form->GetLookup().CurrentWord(), u"КОТ");
  EXPECT_EQ(form->StringGrid1->Row(), 2);
  press_shift();  // the auto-repeat of an empty entry changes nothing
  EXPECT_EQ(form->ComboBox1->Text(), u"");
  TypeText(form->ComboBox1->lineEdit(), QStringLiteral("Д"));
  EXPECT_EQ(form->ComboBox1->Text(), u"д");
  EXPECT_EQ(form->GetLookup().CurrentWord(), u"ДОМ");
}

TEST_F(MainFormTest, MouseOverTheListGivesTheEntryTheFocusWithTheCaretAtTheEnd) {
  Write();
  auto* form = StartTarvel();
  form->activateWindow();
  form->ComboBox1->SetText(u"дорога");
  // A selection is made first so that its disappearance can be seen; the caret is then expected
  // after all six letters.
  form->ComboBox1->lineEdit()->setSelection(0, 3);
  form->StringGrid1->setFocus();
  // The grid's viewport is the child widget that receives mouse events in a Qt scroll area, so the
  // move is aimed there.
  QTest::mouseMove(form->StringGrid1->viewport(), QPoint(20, 30));
  QTest::qWait(20);
  EXPECT_TRUE(form->EntryHasFocus());
  EXPECT_FALSE(form->ComboBox1->lineEdit()->hasSelectedText());
  EXPECT_EQ(form->ComboBox1->lineEdit()->cursorPosition(), 6);
}

// Taking the focus puts the caret at the end and drops the selection, so the handler must do
// nothing when the entry already has it. Three characters from index 1 of дорога are "оро".
TEST_F(MainFormTest, MouseEnteringTheFocusedEntryKeepsItsCaretAndSelection) {
  Write();
  auto* form = StartTarvel();
  form->activateWindow();
  form->ComboBox1->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->EntryHasFocus(); }));
  form->ComboBox1->SetText(u"дорога");
  form->ComboBox1->lineEdit()->setSelection(1, 3);
  form->ComboBox1MouseEnter();
  EXPECT_EQ(form->ComboBox1->lineEdit()->selectedText(), QStringLiteral("оро"));
}

TEST_F(MainFormTest, MouseEnteringTheFocusedEntryWhileAnotherWindowIsInFrontKeepsItsSelection) {
  Write();
  auto* form = &Start(kTarvel, testing::Shown::kActive);
  form->ComboBox1->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return testing::AppFocusIn(form->ComboBox1); }));
  form->ComboBox1->SetText(u"дорога");
  form->ComboBox1->lineEdit()->setSelection(1, 3);
  QWidget other;
  other.resize(200, 100);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  // The application's focus has now left the entry, though it remains the focus widget within its
  // own window. The handler must go by the latter; otherwise it would treat the entry as unfocused
  // and lose the selection.
  ASSERT_FALSE(testing::AppFocusIn(form->ComboBox1));
  form->ComboBox1MouseEnter();
  EXPECT_EQ(form->ComboBox1->lineEdit()->selectedText(), QStringLiteral("оро"));
  EXPECT_TRUE(form->EntryHasFocus());
}

// A failed save must not cut the close short: the index and the article store are released all the
// same, and the failure is reported once.
TEST_F(MainFormTest, HistoryThatCannotBeWrittenAtCloseIsToldOnceAndTheDataAreFreed) {
  Write();
  auto* form = StartTarvel();
  form->ComboBox1->InsertItem(0, u"ДОМ");
  std::filesystem::remove("CFiles/history.trv");
  std::filesystem::create_directory("CFiles/history.trv");  // nothing can replace a folder
  form->close();
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_TRUE(Reports()[0].startsWith(QStringLiteral("Cannot create file")));
  EXPECT_EQ(form->GetDictionary().Index().Count(), 0);
  EXPECT_FALSE(form->GetDictionary().Store().IsOpen());
  EXPECT_TRUE(std::filesystem::is_directory("CFiles/history.trv"));
}

TEST_F(MainFormTest, MouseEnteringTheEntryBeforeStartUpFinishedDoesNothing) {
  Write();
  // Built directly instead of through the fixture, so FormShow never runs and the window is
  // visible but not ready. The grid's keeping the focus shows that the handler returned early.
  TForm1 form(kTarvel);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.activateWindow();
  form.StringGrid1->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.StringGrid1->hasFocus(); }));
  form.ComboBox1MouseEnter();
  EXPECT_FALSE(form.FormReady());
  EXPECT_TRUE(form.StringGrid1->hasFocus());
}

// QDesktopServices calls its handler through a slot looked up by name, so this has to be a QObject
// with moc data. That is why the .moc file is included at the end.
class UrlSpy : public QObject {
  Q_OBJECT

 public:
  std::vector<QUrl> urls;
 public slots:
  void Open(const QUrl& url) { urls.push_back(url); }
};

TEST_F(MainFormTest, AboutDialogIsFreshModalAndOpensTheSiteOnEachPress) {
  Write();
  auto* form = StartTarvel();
  UrlSpy spy;
  // Diverts http links to the spy, so no browser is started.
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &spy, "Open");
  // QPointer turns null when its object is deleted, which lets the test check later that each
  // dialog was really destroyed.
  std::vector<QPointer<TAbout1>> seen;
  auto inspect = [&] {
    auto* about = qobject_cast<TAbout1*>(QApplication::activeModalWidget());
    ASSERT_NE(about, nullptr);
    seen.emplace_back(about);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("О программе"));
    // The design size, every label whole inside it, the frame centred over the main window's.
    EXPECT_EQ(about->size(), QSize(280, 130));
    for (QLabel* label : {about->Label1, about->Label2, about->Label3, about->Label4}) {
      EXPECT_TRUE(about->rect().contains(label->geometry())) << label->text().toStdString();
    }
    EXPECT_LE(about->Label4->geometry().right(), 8 + 266);
    EXPECT_EQ(about->Button1->geometry(), QRect(81, 85, 118, 22));
    const QPoint offset = about->frameGeometry().center() - form->frameGeometry().center();
    // Centres are whole pixels, so odd and even sizes may differ by one.
    EXPECT_LE(offset.manhattanLength(), 1) << offset.x() << ", " << offset.y();
    EXPECT_EQ(about->Label1->text(), ToQString(kTarvel.about_title));
    EXPECT_EQ(about->Label3->text(), QStringLiteral("Бесплатная версия"));
    EXPECT_EQ(about->Label4->text(),
              QStringLiteral("Другие словари на сайте программы lexm.test:"));
    EXPECT_EQ(about->Button1->text(), QStringLiteral("Перейти на сайт"));
    EXPECT_EQ(QApplication::focusWidget(), about->Button1);
    // Return sent to the dialog and Space sent to the button open the site once each. Escape opens
    // nothing and doesn't close the dialog.
    QTest::keyClick(about, Qt::Key_Return);
    QTest::keyClick(about->Button1, Qt::Key_Space);
    QTest::keyClick(about, Qt::Key_Escape);
    EXPECT_TRUE(about->isVisible());
    about->close();
  };
  for (int i = 0; i < 2; ++i) {
    // The click blocks in the modal dialog's own event loop, so the inspection is scheduled
    // beforehand and runs inside that loop. It closes the dialog at the end, and only then does
    // the click return.
    QTimer::singleShot(200, inspect);
    form->SpeedButtonHelpClick();
    // No event loop runs in the test body, so deferred deletions are carried out explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].isNull());
  EXPECT_TRUE(seen[1].isNull());
  // Two openings with two presses each.
  ASSERT_EQ(spy.urls.size(), 4u);
  EXPECT_EQ(spy.urls[0], QUrl(QStringLiteral("http://lexm.test/otherdic.html")));
  // The registration is process-wide and would outlast the local spy.
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

}  // namespace
}  // namespace lexmira

#include "main_form_test.moc"
