/*
 * Drives CThumbNailControl, a scrolling strip of CThumbnailButton cells, through a fixture that
 * sizes it to 219 x 548 with 192 x 144 cells and writes device-format bitmaps into a sandbox
 * directory. The tests cover layout, the scroll bar range, wheel and page steps, and the
 * left-click announcement sent for the last cell after a batch or a removal. They also cover check
 * mode, hover and selection painting, caption placement, and the pending path:
 * AddPendingThumbnails places empty cells, and FillVisible and FillNext load them later. Expected
 * positions follow the thumbgeom rule that cells start at (4, 4) and step 148 pixels down.
 */
#include "imager/ui/BitmapFiles.h"
#include "imager/ui/widgets/CThumbCheckBox.h"
#include "imager/ui/widgets/CThumbNailControl.h"
#include "imager/ui/widgets/CThumbnailButton.h"
#include "imager/ui/widgets/ThumbnailPicture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/SandboxDir.h"
#include "tests/support/TestPictures.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// The main window's strip: 146 x 337 dialog units, 192 x 144 cells.
struct StripFixture : ::testing::Test {
    SandboxDir dir;
    CThumbNailControl strip;

    StripFixture() {
        strip.resize(219, 548);
        strip.SetCellSize(192, 144);
        strip.show();
    }

    // Fills one full device raster with a single byte value. EXPECT rather than ASSERT is used
    // because gtest's fatal assertions only compile in functions returning void.
    QString WriteImage(const QString& name) {
        QByteArray raster(bitmap::kRasterBytes, char(0x80));
        const QString path = dir.File(name);
        EXPECT_TRUE(bitmap::WriteDeviceImageFile(path, raster));
        return path;
    }

    // ASSERT here ends only this helper on failure, not the calling test.
    void AddImages(int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(strip.AddThumbnail(WriteImage(QStringLiteral("img%1.bmp").arg(i))));
    }

    QPoint PositionOf(int index) const { return strip.GetThumbnail(index)->pos(); }

    // Sends the wheel event straight to the viewport at (10, 10), inside it; the vertical angle
    // delta is counted in Qt's 120-per-notch units.
    void Wheel(int delta) {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(strip.viewport(), &event);
    }
};

} // namespace

TEST_F(StripFixture, NarrowStripStacksCellsInOneColumn) {
    AddImages(2);
    EXPECT_EQ(strip.ColumnCount(), 1);
    // The second cell sits one 148-pixel step below the first: 4 + 148 = 152.
    EXPECT_EQ(PositionOf(0), QPoint(4, 4));
    EXPECT_EQ(PositionOf(1), QPoint(4, 152));
    EXPECT_EQ(strip.GetThumbnail(0)->size(), QSize(192, 144));
    EXPECT_EQ(strip.GetThumbnail(0)->PictureSize(), QSize(144, 108));
}

TEST_F(StripFixture, VerticalBarAppearsWithTheRangeOfItsExcess) {
    // Three rows need 3 * 148 + 8 = 452 pixels, which fits the 548-pixel client, so no bar is
    // shown.
    AddImages(3);
    EXPECT_EQ(strip.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    AddImages(3);
    // Six rows exceed the 548-pixel client by 348: range 0 .. 452, page 90.
    EXPECT_EQ(strip.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The scroll bar's own maximum is the range's last position, 452 - 90 + 1 = 363, because a Qt
    // scroll bar's range excludes the page.
    EXPECT_EQ(strip.verticalScrollBar()->maximum(), 452 - 90 + 1);
    EXPECT_EQ(strip.verticalScrollBar()->pageStep(), 90);
    EXPECT_EQ(strip.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    strip.RemoveAllThumbnails();
    // Once shown, the bar stays on after the cells are gone; only its range drops to zero.
    EXPECT_EQ(strip.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << "a shown bar stays";
    EXPECT_EQ(strip.verticalScrollBar()->maximum(), 0) << "with nothing to scroll";
}

TEST_F(StripFixture, WheelMovesTheStripFivePixelsPerNotch) {
    AddImages(6);
    strip.ScrollToEndAndNotify();
    QScrollBar* bar = strip.verticalScrollBar();
    ASSERT_EQ(bar->value(), bar->maximum());
    const int end = bar->value();
    const QPoint first = PositionOf(0);
    // At the end the first cell has moved up by exactly the scroll value.
    EXPECT_EQ(first, QPoint(4, 4 - end));

    // Two notches move the view up 10 pixels, and the cells move down by the same amount.
    Wheel(240);
    EXPECT_EQ(bar->value(), end - 10);
    EXPECT_EQ(PositionOf(0), first + QPoint(0, 10));

    Wheel(60);
    EXPECT_EQ(bar->value(), end - 10) << "less than a notch does not move";

    // Two notches back return to the end, so the first cell is where it started.
    Wheel(-240);
    EXPECT_EQ(PositionOf(0), first);
}

TEST_F(StripFixture, PageStepsMoveTwentyPixels) {
    AddImages(6);
    QScrollBar* bar = strip.verticalScrollBar();
    // A page action moves 20 pixels even though pageStep() reports 90, and a single step moves 1.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), 20);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), 21);
    // After scrolling 21 pixels the first cell's top is 4 - 21 = -17.
    EXPECT_EQ(PositionOf(0), QPoint(4, -17));
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(StripFixture, BatchEndAnnouncesOnlyTheLastCell) {
    QSignalSpy clicks(&strip, &CThumbNailControl::ThumbnailLeftClicked);
    AddImages(3);
    // Adding cells alone announces nothing; only ScrollToEndAndNotify announces, once, for the
    // last cell.
    EXPECT_EQ(clicks.count(), 0);
    strip.ScrollToEndAndNotify();
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].value<CThumbnailButton*>(), strip.GetThumbnail(2));
}

TEST_F(StripFixture, EmptyStripScrollsToTopWithoutAnnouncement) {
    AddImages(6);
    strip.ScrollToEndAndNotify();
    strip.RemoveAllThumbnails();
    // The spy is created after the removal, so it counts only the notify call on the empty strip.
    QSignalSpy clicks(&strip, &CThumbNailControl::ThumbnailLeftClicked);
    strip.ScrollToEndAndNotify();
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(strip.verticalScrollBar()->value(), 0);
    EXPECT_EQ(strip.GetThumbnailCount(), 0);
}

TEST_F(StripFixture, NotifyModeOffSilencesClicks) {
    // Turned off before any cell exists, notify mode silences both the end-of-batch announcement
    // and a real click.
    strip.SetNotifyMode(false);
    AddImages(2);
    QSignalSpy clicks(&strip, &CThumbNailControl::ThumbnailLeftClicked);
    strip.ScrollToEndAndNotify();
    QTest::mouseClick(strip.GetThumbnail(0), Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(StripFixture, RemovingRenumbersAndAnnouncesTheNewLastCell) {
    AddImages(3);
    QSignalSpy clicks(&strip, &CThumbNailControl::ThumbnailLeftClicked);
    // Removing the first cell shifts the others down one index, moves their captions with them and
    // announces the new last cell.
    strip.RemoveThumbnail(0);
    ASSERT_EQ(strip.GetThumbnailCount(), 2);
    EXPECT_EQ(strip.GetThumbnail(0)->Index(), 0);
    EXPECT_EQ(strip.GetThumbnail(1)->Index(), 1);
    EXPECT_EQ(strip.GetThumbnailInfo(0).caption, "img1.bmp");
    EXPECT_EQ(PositionOf(0).x(), 4);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].value<CThumbnailButton*>(), strip.GetThumbnail(1));

    // An index past the end is ignored.
    strip.RemoveThumbnail(5);
    EXPECT_EQ(strip.GetThumbnailCount(), 2);
}

TEST_F(StripFixture, LookUpsOutsideTheListGiveNothing) {
    const QString path = WriteImage("AVeryLongPatientName12.bmp");
    ASSERT_TRUE(strip.AddThumbnail(path));
    EXPECT_EQ(strip.GetThumbnailInfo(0).caption, "AVeryLongPatientName12.bmp");
    EXPECT_EQ(strip.GetThumbnailInfo(0).path, path);
    // The caption is the file name alone, while the tool tip carries the full path.
    EXPECT_EQ(strip.GetThumbnail(0)->toolTip(), path);
    // Indexes below zero or at the count give a null cell and an empty info record.
    EXPECT_EQ(strip.GetThumbnail(-1), nullptr);
    EXPECT_EQ(strip.GetThumbnail(1), nullptr);
    EXPECT_TRUE(strip.GetThumbnailInfo(1).caption.isEmpty());
    EXPECT_TRUE(strip.GetThumbnailInfo(1).path.isEmpty());
    EXPECT_FALSE(strip.IsChecked(0)) << "no check box outside check mode";
}

TEST_F(StripFixture, FileThatIsNoPictureGetsNoCell) {
    WriteFileBytes(dir.File("notes.bmp"), "not a picture");
    // Both a file that is not a picture and a missing file are refused without adding a cell.
    EXPECT_FALSE(strip.AddThumbnail(dir.File("notes.bmp")));
    EXPECT_FALSE(strip.AddThumbnail(dir.File("missing.bmp")));
    EXPECT_EQ(strip.GetThumbnailCount(), 0);
}

// The cell's picture is the working file its conversion wrote, scaled; the file holds the
// picture as before, transparent parts black.
TEST_F(StripFixture, CellPictureIsTheWorkingFileOfItsConversion) {
    // Each byte gets a different value, so any byte swapped or dropped in conversion changes the
    // result.
    QByteArray raster(bitmap::kRasterBytes, '\0');
    for (int i = 0; i < raster.size(); ++i)
        raster[i] = char(i * 7 + i / bitmap::kRasterWidth);
    ASSERT_TRUE(bitmap::WriteDeviceImageFile(dir.File("device.bmp"), raster));
    QImage translucent(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < translucent.height(); ++y)
        for (int x = 0; x < translucent.width(); ++x)
            translucent.setPixel(x, y, qRgba(x * 6, y * 8, 200, (x + y) * 4));
    SavePicture(dir.File("translucent.png"), translucent);
    SavePicture(dir.File("photo.jpg"), SolidPicture(50, 20, QColor(10, 120, 230)));

    const QSize size(144, 108);
    for (const char* name : {"device.bmp", "translucent.png", "photo.jpg"}) {
        const QImage source(dir.File(name));
        // Premultiplying and then dropping alpha through BGR888 gives the colours over black that
        // the working file must hold.
        const QImage expected = source.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                    .convertToFormat(QImage::Format_BGR888)
                                    .convertToFormat(QImage::Format_RGB32);
        const QImage picture = LoadThumbnailPicture(dir.File(name), size);
        // There is one working file path, rewritten by each conversion, so it is read inside the
        // loop right after each load.
        const QImage working(bitmap::WorkingFilePath(), "BMP");
        EXPECT_EQ(working.convertToFormat(QImage::Format_RGB32), expected) << name;
        EXPECT_EQ(picture, expected.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
            << name;
    }
}

TEST_F(StripFixture, CheckModeTicksEveryCell) {
    strip.SetCheckMode(true);
    AddImages(2);
    CThumbCheckBox* box = strip.GetThumbnail(0)->CheckBox();
    ASSERT_NE(box, nullptr);
    // The box sits at the cell's (4, 4) plus kCheckBoxOffset, as the geometry tests require.
    EXPECT_EQ(box->geometry(), QRect(6, 9, 14, 14));
    EXPECT_FALSE(strip.IsChecked(0));

    strip.SetAllChecks(true);
    EXPECT_TRUE(strip.IsChecked(0));
    EXPECT_TRUE(strip.IsChecked(1));
    // Index 2 is past the two cells, so it reads as unchecked.
    EXPECT_FALSE(strip.IsChecked(2));

    // Clicking one box unticks that cell only.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(strip.IsChecked(0));
    EXPECT_TRUE(strip.IsChecked(1));
    strip.SetAllChecks(false);
    EXPECT_FALSE(strip.IsChecked(1));
}

TEST_F(StripFixture, MouseClicksAreAnnouncedByButton) {
    AddImages(2);
    QSignalSpy left(&strip, &CThumbNailControl::ThumbnailLeftClicked);
    QSignalSpy right(&strip, &CThumbNailControl::ThumbnailRightClicked);
    QTest::mouseClick(strip.GetThumbnail(1), Qt::LeftButton);
    QTest::mouseClick(strip.GetThumbnail(0), Qt::RightButton);
    ASSERT_EQ(left.count(), 1);
    EXPECT_EQ(left[0][0].value<CThumbnailButton*>(), strip.GetThumbnail(1));
    ASSERT_EQ(right.count(), 1);
    EXPECT_EQ(right[0][0].value<CThumbnailButton*>(), strip.GetThumbnail(0));
}

TEST_F(StripFixture, HoverRaisesTheCellAndLeavingPutsItBack) {
    AddImages(1);
    CThumbnailButton* cell = strip.GetThumbnail(0);
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), QPointF(20, 20), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(cell, &move);
    EXPECT_TRUE(cell->IsHovering());
    // Hovering raises the cell two pixels up and left of its (4, 4) slot.
    EXPECT_EQ(cell->pos(), QPoint(2, 2));

    QTest::mousePress(cell, Qt::LeftButton);
    // A press puts the cell back in its slot, and the release raises it again while still hovered.
    EXPECT_EQ(cell->pos(), QPoint(4, 4)) << "pressed";
    QTest::mouseRelease(cell, Qt::LeftButton);
    EXPECT_EQ(cell->pos(), QPoint(2, 2));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(cell, &leave);
    EXPECT_FALSE(cell->IsHovering());
    EXPECT_EQ(cell->pos(), QPoint(4, 4));
}

TEST_F(StripFixture, CellCanBeRemovedFromItsOwnClickAnnouncement) {
    AddImages(2);
    QObject::connect(&strip, &CThumbNailControl::ThumbnailLeftClicked, &strip,
                     [this] { strip.RemoveAllThumbnails(); });
    QTest::mouseClick(strip.GetThumbnail(0), Qt::LeftButton);
    // Pending deferred deletions are flushed so that cells scheduled with deleteLater are gone
    // before the child check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(strip.GetThumbnailCount(), 0);
    EXPECT_TRUE(strip.viewport()->findChildren<CThumbnailButton*>().isEmpty());
}

TEST_F(StripFixture, NewCellSizeTakesAwayTheOldCells) {
    strip.SetCheckMode(true);
    AddImages(2);
    strip.SetCellSize(128, 96);
    // Changing the cell size discards the existing cells and their check boxes.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(strip.GetThumbnailCount(), 0);
    EXPECT_TRUE(strip.viewport()->findChildren<QWidget*>().isEmpty());
    AddImages(1);
    // New cells take the picture size of the new cell size: 128 x 96 gives 96 x 72.
    EXPECT_EQ(strip.GetThumbnail(0)->PictureSize(), QSize(96, 72));
}

TEST_F(StripFixture, CellColoursFollowItsState) {
    AddImages(1);
    CThumbnailButton* cell = strip.GetThumbnail(0);
    // A background pixel left of the picture and below the caption.
    const QPoint probe(4, 139);
    // Plain background is light grey, and selection turns it blue.
    EXPECT_EQ(cell->grab().toImage().pixelColor(probe), QColor(230, 230, 230));
    cell->SetSelected(true);
    EXPECT_EQ(cell->grab().toImage().pixelColor(probe), QColor(34, 34, 255));
    const QImage picture = cell->grab().toImage();
    // The picture sits at (24, 9): (192 - 144) / 2 across and (144 - 108) / 4 down, so its centre
    // is 72 and 54 further on and shows the uniform fill of the fixture's raster.
    EXPECT_EQ(picture.pixelColor(24 + 72, 9 + 54), QColor(128, 128, 128)) << "picture centre";
}

// The USB dialog's 128 x 96 cells leave little room: a full "IMG0001.BMP" caption must
// still sit whole and centred inside the cell, whatever serif stands in for MS Serif.
TEST_F(StripFixture, CaptionIsCentredWithinSmallCells) {
    strip.SetCellSize(128, 96);
    ASSERT_TRUE(strip.AddThumbnail(WriteImage("IMG0001.BMP")));
    const QImage cell = strip.GetThumbnail(0)->grab().toImage();
    // The caption area starts 2 pixels below the picture: (96 - 72) / 4 + 72 + 2 = 80. Only the
    // next 12 rows are scanned, away from the two-pixel border.
    const int top = (96 - 72) / 4 + 72 + 2;
    int left = cell.width(), right = -1;
    for (int y = top; y < std::min(cell.height() - 2, top + 12); ++y)
        for (int x = 2; x < cell.width() - 2; ++x)
            if (qGray(cell.pixel(x, y)) < 100) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, left) << "no caption drawn";
    EXPECT_LT(right, cell.width() - 3);
    // Margins left and right of the dark caption pixels may differ by at most 4 pixels.
    EXPECT_LE(std::abs(left - (cell.width() - 1 - right)), 4) << left << " " << right;
}

// Only what is in view belongs to the window, in check mode too: disabling the window (as
// every progress window does) visits no other cell, and a screen reader's bridge hears of
// none of them. Scrolled, the cells change places.
TEST_F(StripFixture, OnlyCellsInViewBelongToTheWindow) {
    QWidget window;
    strip.setParent(&window);
    strip.SetCheckMode(true);
    QStringList paths;
    // These files are never written; pending cells are placed without reading their pictures.
    for (int i = 0; i < 12; ++i)
        paths << dir.File(QStringLiteral("img%1.bmp").arg(i));
    strip.AddPendingThumbnails(paths);
    window.show();
    const auto expectInViewOnly = [&] {
        const QRect view = strip.viewport()->rect();
        for (int i = 0; i < 12; ++i) {
            CThumbnailButton* cell = strip.GetThumbnail(i);
            const bool inView = cell->geometry().intersects(view);
            EXPECT_EQ(window.isAncestorOf(cell), inView) << i;
            EXPECT_EQ(window.isAncestorOf(cell->CheckBox()), inView) << i;
            EXPECT_EQ(cell->isVisible(), inView) << i;
            EXPECT_EQ(cell->CheckBox()->isVisible(), inView) << i;
        }
    };
    expectInViewOnly();
    // Scrolling by 8 * 148 brings cell 8 to the top, so a different set of cells is in view.
    strip.verticalScrollBar()->setValue(8 * 148);
    expectInViewOnly();
    window.setEnabled(false);
    strip.verticalScrollBar()->setValue(0);
    EXPECT_FALSE(strip.GetThumbnail(0)->isEnabled()) << "a cell coming into view takes its state";
    // The window is a local that dies before the fixture; unparenting keeps its destructor from
    // deleting the fixture's strip.
    strip.setParent(nullptr);
}

TEST_F(StripFixture, PendingCellsAreFilledInViewFirstThenInOrder) {
    QStringList paths;
    for (int i = 0; i < 12; ++i)
        paths << WriteImage(QStringLiteral("img%1.bmp").arg(i));
    strip.AddPendingThumbnails(paths);
    ASSERT_EQ(strip.GetThumbnailCount(), 12);
    EXPECT_EQ(strip.PendingCount(), 12);
    // Pending cells are laid out at once: 4 + 11 * 148 = 1632.
    EXPECT_EQ(PositionOf(11), QPoint(4, 4 + 11 * 148)) << "placed before any picture";

    strip.ScrollToEnd();
    strip.FillVisible();
    const QRect view = strip.viewport()->rect();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(strip.GetThumbnail(i)->HasPicture(),
                  strip.GetThumbnail(i)->geometry().intersects(view))
            << i;
    const int pending = strip.PendingCount();

    // Scrolled to the middle, the cells now in view come before the first one.
    strip.verticalScrollBar()->setValue(5 * 148);
    ASSERT_FALSE(strip.GetThumbnail(5)->HasPicture());
    EXPECT_TRUE(strip.FillNext());
    EXPECT_TRUE(strip.GetThumbnail(5)->HasPicture());
    EXPECT_FALSE(strip.GetThumbnail(0)->HasPicture());
    while (strip.FillNext()) {
    }
    EXPECT_EQ(strip.PendingCount(), 0);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(strip.GetThumbnail(i)->HasPicture()) << i;
    // Some cells were still pending after FillVisible, so FillNext had work left to do.
    EXPECT_GT(pending, 0);
}

// A cell dropped above the view leaves what the view shows, and where a click lands, alone.
TEST_F(StripFixture, CellDroppedAboveTheViewLeavesTheViewWhereItWas) {
    QStringList paths;
    for (int i = 0; i < 12; ++i)
        paths << WriteImage(QStringLiteral("img%1.bmp").arg(i));
    // The third file is overwritten, so its cell is dropped when FillNext reaches it.
    WriteFileBytes(paths[2], "not a picture");
    strip.AddPendingThumbnails(paths);
    // At 5 * 148 + 20 = 760, the aim point's content y is 860, inside cell 5 (744 to 888).
    strip.verticalScrollBar()->setValue(5 * 148 + 20);
    strip.FillVisible();
    const QPoint aim(100, 100);
    const QString aimedAt = qobject_cast<CThumbnailButton*>(strip.viewport()->childAt(aim))->Path();
    ASSERT_EQ(aimedAt, paths[5]);

    while (strip.FillNext()) {
    }
    ASSERT_EQ(strip.GetThumbnailCount(), 11);
    // The view moves up one 148-pixel row, so the cell that was under the aim point stays there.
    EXPECT_EQ(strip.verticalScrollBar()->value(), 4 * 148 + 20);
    // Comparing as std::string gives readable gtest output on failure.
    EXPECT_EQ(qobject_cast<CThumbnailButton*>(strip.viewport()->childAt(aim))->Path().toStdString(),
              aimedAt.toStdString());
}
