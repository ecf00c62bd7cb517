/*
 * Tests CInspectWindow on three 768 x 576 pictures whose grey is the column number mod 256, so any
 * shown pixel tells which column it came from. The fixture stubs InspectPorts: the length question
 * records the pixel length it is asked about and answers m_length, the folder chooser gives
 * m_copies, and the printer writes a PDF there. Opened shows a window on the given picture at zoom
 * 1.0, and the destructor checks that the patient's pictures keep their bytes whatever a test did.
 * Tests press keys on the view and click at the screen points of picture points, then check the
 * view state, the sidecar across reopening, measurements, navigation, saving and printing.
 */
#include "imager/inspect/InspectRendering.h"
#include "imager/inspect/widgets/CInspectWindow.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RegistrySandbox.h"
#include "tests/support/SandboxDir.h"

#include <QPrinter>
#include <QScrollBar>
#include <QTest>

namespace {

// Greys by column (x mod 256), so a pixel tells where it came from.
QImage ColumnGreys(int width, int height) {
    QImage picture(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.scanLine(y)[x] = static_cast<uchar>(x % 256);
    return picture;
}

class InspectWindowTest : public RegistrySandbox {
protected:
    InspectWindowTest() {
        for (const char* name : {"P1.bmp", "P2.bmp", "P3.bmp"}) {
            m_files << m_folder.File(name);
            EXPECT_TRUE(ColumnGreys(768, 576).save(m_files.last()));
            m_bytes << ReadFileBytes(m_files.last());
        }
        // Returning m_length lets a test answer the question as cancelled by resetting it to
        // nullopt.
        m_ports.askLength = [this](QWidget*, double pixels) {
            m_askedPixels << pixels;
            return m_length;
        };
        m_ports.chooseFolder = [this](QWidget*) { return std::optional<QString>(m_copies.Path()); };
        m_ports.choosePrinter = [this](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_copies.File("page.pdf"));
            return true;
        };
    }
    ~InspectWindowTest() override {
        // The patient's pictures are never written.
        for (int i = 0; i < m_files.size(); ++i)
            EXPECT_EQ(ReadFileBytes(m_files[i]), m_bytes[i]) << m_files[i].toStdString();
    }

    // A shown window at 100 % over the whole picture, on `index`.
    std::unique_ptr<CInspectWindow> Opened(int index = 0) {
        auto window = std::make_unique<CInspectWindow>(m_ports);
        window->Open(m_files, index, "Guest3");
        window->resize(900, 700);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Key 1 sets the zoom to 1.0, as the first test checks, so a view state kept from an
        // earlier window does not change the scale the pixel checks assume.
        Press(*window, Qt::Key_1);
        return window;
    }
    static void Press(CInspectWindow& window, int key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(&window.View(), static_cast<Qt::Key>(key), modifiers);
    }
    // Clicks the screen point of picture point `at`.
    static void ClickPicture(CInspectWindow& window, QPointF at) {
        // Mapping through the view's transform makes the click land on the same picture point
        // whatever the zoom, turn or scroll.
        const QPointF screen = window.View().Transform().ToScreen(at);
        QTest::mouseClick(window.View().viewport(), Qt::LeftButton, {}, screen.toPoint());
    }
    static int ShownGrey(CInspectWindow& window, QPointF at) {
        const QImage shown = window.View().viewport()->grab().toImage();
        const QPointF screen = window.View().Transform().ToScreen(at);
        // Truncation picks the screen pixel that holds the point; points such as (100.5, 10.5) lie
        // at a pixel's centre at zoom 1.0, so edge rounding cannot shift the column.
        return qGray(shown.pixel(static_cast<int>(screen.x()), static_cast<int>(screen.y())));
    }

    SandboxDir m_folder;
    SandboxDir m_copies;
    QStringList m_files;
    QList<QByteArray> m_bytes;
    InspectPorts m_ports;
    std::optional<double> m_length = 25.0;
    QList<double> m_askedPixels;
};

} // namespace

TEST_F(InspectWindowTest, KeysChangeTheViewAndTheSidecarKeepsIt) {
    auto window = Opened();
    EXPECT_EQ(window->windowTitle(), "P1.bmp - Inspect");
    EXPECT_DOUBLE_EQ(window->View().Transform().Zoom(), 1.0);
    EXPECT_EQ(ShownGrey(*window, {100.5, 10.5}), 100);
    Press(*window, Qt::Key_I);
    // Inversion turns the grey 100 at column 100 into 255 - 100 = 155.
    EXPECT_EQ(ShownGrey(*window, {100.5, 10.5}), 155);
    Press(*window, Qt::Key_R);
    EXPECT_EQ(window->View().Transform().QuarterTurns(), 1);
    Press(*window, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(window->View().Transform().Zoom(), ViewTransform::kZoomStep);
    Press(*window, Qt::Key_0);
    EXPECT_TRUE(window->View().Transform().IsFitted());

    // The first window is replaced, and the inversion and quarter turn come back from the sidecar
    // kept for P1.
    window = Opened();
    EXPECT_TRUE(window->View().State().windowLevel.Inverted());
    EXPECT_EQ(window->View().State().quarterTurns, 1);
    Press(*window, Qt::Key_L);
    Press(*window, Qt::Key_I);
    Press(*window, Qt::Key_W);
    EXPECT_EQ(window->View().State(), InspectState());
}

TEST_F(InspectWindowTest, WindowAndLevelFollowAKeyOrARightDrag) {
    auto window = Opened();
    Press(*window, Qt::Key_A);
    // Columns 0..767 give greys 0..255 three times over: the 1st to 99th percentile.
    EXPECT_EQ(window->View().State().windowLevel.Width(), 252);
    QWidget* viewport = window->View().viewport();
    QTest::mousePress(viewport, Qt::RightButton, {}, {400, 300});
    // A move event with the right button held is sent by hand, so the view sees a drag between the
    // press and the release.
    QMouseEvent move(QEvent::MouseMove, QPointF(380, 330), viewport->mapToGlobal(QPointF(380, 330)),
                     Qt::NoButton, Qt::RightButton, {});
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, {380, 330});
    // A drag 20 pixels left and 30 down brings the width from 252 to 232, and the scroll stays at
    // the origin, so the right drag does not pan.
    EXPECT_EQ(window->View().State().windowLevel.Width(), 232);
    EXPECT_EQ(window->View().State().windowLevel.Level(), 158);
    EXPECT_EQ(window->View().Transform().Scroll(), QPointF(0, 0));
}

TEST_F(InspectWindowTest, CalibratedMeasurementsGiveMillimetres) {
    auto window = Opened();
    Press(*window, Qt::Key_C);
    // In calibration mode, two clicks 100 picture pixels apart ask for a length once, and the
    // answer of 25 mm gives 0.25 mm per pixel.
    ClickPicture(*window, {100, 100});
    ClickPicture(*window, {200, 100});
    ASSERT_EQ(m_askedPixels, QList<double>{100.0});
    Press(*window, Qt::Key_M);
    ClickPicture(*window, {100, 300});
    // A 200-pixel measurement at 0.25 mm per pixel reads 50.0 mm.
    ClickPicture(*window, {300, 300});
    ASSERT_EQ(window->View().Document().Measurements().size(), 1);
    EXPECT_EQ(inspect_rendering::LengthText(window->View().Document().Measurements()[0],
                                            window->View().MillimetresPerPixel()),
              "200.0 px  50.0 mm");

    // Selected by a click on it, then deleted.
    ClickPicture(*window, {10, 10});
    EXPECT_EQ(window->View().SelectedMeasurement(), -1);
    // (150, 301) lies 1 pixel off the line at y = 300, close enough to select it, while (10, 10)
    // selected nothing.
    ClickPicture(*window, {150, 301});
    EXPECT_EQ(window->View().SelectedMeasurement(), 0);
    Press(*window, Qt::Key_Delete);
    EXPECT_TRUE(window->View().Document().Measurements().isEmpty());

    // A cancelled length changes no calibration.
    m_length.reset();
    Press(*window, Qt::Key_C);
    ClickPicture(*window, {0, 0});
    ClickPicture(*window, {0, 50});
    // The new points are 50 pixels apart, but the cancelled answer leaves the earlier 0.25 in
    // place.
    EXPECT_DOUBLE_EQ(*window->View().MillimetresPerPixel(), 0.25);
}

TEST_F(InspectWindowTest, KeysWalkThePatientsPicturesAndEscCloses) {
    auto window = Opened(1);
    // Right and Left move one picture at a time; PageDown and PageUp also move through the list;
    // at either end each key leaves the picture as it is.
    const std::pair<int, const char*> steps[] = {{Qt::Key_Right, "P3.bmp"},
                                                 {Qt::Key_PageDown, "P3.bmp"},
                                                 {Qt::Key_Left, "P2.bmp"},
                                                 {Qt::Key_PageUp, "P1.bmp"},
                                                 {Qt::Key_Left, "P1.bmp"}};
    for (const auto& [key, name] : steps) {
        Press(*window, key);
        EXPECT_EQ(window->windowTitle(), QString(name) + " - Inspect") << name;
    }
    // Without delete-on-close the widget survives Escape, so isVisible can be asked while the
    // unique_ptr still owns it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    Press(*window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(InspectWindowTest, SavesAViewAppliedCopyAndPrintsAPage) {
    auto window = Opened();
    Press(*window, Qt::Key_I);
    Press(*window, Qt::Key_S, Qt::ControlModifier);
    // The copy is saved as P1.png in the chosen folder; the view's note goes into the failure
    // message when it is missing.
    const QImage copy(m_copies.File("P1.png"));
    ASSERT_FALSE(copy.isNull()) << window->View().Note().toStdString();
    // The saved copy carries the inversion: column 100 holds 155, not 100.
    EXPECT_EQ(qGray(copy.pixel(100, 10)), 155);
    EXPECT_EQ(window->View().Note(), "Saved " + m_copies.File("P1.png"));

    Press(*window, Qt::Key_P, Qt::ControlModifier);
    // The stubbed printer writes a PDF, recognised here by its header.
    EXPECT_TRUE(ReadFileBytes(m_copies.File("page.pdf")).startsWith("%PDF"));
}

TEST_F(InspectWindowTest, AFileThatIsNoPictureIsSaidSo) {
    WriteFileBytes(m_folder.File("P9.bmp"), "BM broken");
    CInspectWindow window(m_ports);
    // Open goes ahead without a document; the inversion key and Ctrl+S that follow must write no
    // copy.
    window.Open({m_folder.File("P9.bmp")}, 0, "Guest3");
    EXPECT_FALSE(window.View().HasDocument());
    Press(window, Qt::Key_I);
    Press(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(QFile::exists(m_copies.File("P9.png")));
}
