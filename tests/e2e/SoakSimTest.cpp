// Many transfers through the real window against orvan-sim, each with a fault the
// simulator injects and Abort pressed at a random moment; afterwards nothing saved is
// damaged. ORVAN_SOAK_COUNT sets the number of transfers (a few by default), ORVAN_SOAK_SEED
// the seed.
#include "imager/ui/widgets/CWaitPopup.h"
#include "tests/e2e/SimWindowFixture.h"
#include "tests/support/TestPictures.h"
#include "widgets/ControlId.h"

#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <map>

namespace {

struct SoakFault {
    const char* name;
    QStringList arguments;
    bool mustAbort; // the transfer would otherwise wait out long timeouts
};

const std::vector<SoakFault>& Faults() {
    static const std::vector<SoakFault> faults{
        {"none", {}, false},
        {"split", {"--split", "97"}, false},
        {"trickle", {"--trickle"}, true},
        {"stall", {"--stall-after", "40"}, true},
        {"drop", {"--close-after", "60"}, false},
        {"no answer", {"--no-ident"}, true},
    };
    return faults;
}

class SoakSim : public SimWindowFixture {
protected:
    static int Setting(const char* name, int fallback) {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue(name, &ok);
        return ok ? value : fallback;
    }
    // A new simulator with `fault` and a new connection to it; false when the fault keeps
    // the controller from answering at all.
    bool Reconnect(const SoakFault& fault) {
        if (window->Link().IsConnected())
            window->OnCommand(ids::kDisconnect);
        sim = std::make_unique<SimProcess>(fault.arguments +
                                           QStringList{"--upload-dir", SandboxFile("sim-out")});
        EXPECT_TRUE(sim->Started()) << sim->Error().toStdString();
        qputenv("ORVAN_DEVICE_PORT", QByteArray::number(sim->Port()));
        window->OnCommand(ids::kConnect);
        return WaitFor([&] { return window->StatusText().startsWith("Model ("); }, 1500);
    }
    // Presses the progress window's Abort with the mouse, or the hidden Abort when none is
    // open.
    void PressAbort() {
        if (QWidget* popup = window->ProgressPopup().Window()) {
            auto* abort = popup->findChild<QPushButton*>(dlu::ObjectName(CWaitPopup::kAbortId));
            if (abort && abort->isVisible()) {
                QTest::mouseClick(abort, Qt::LeftButton);
                return;
            }
        }
        window->OnCommand(ids::kAbort);
    }
    // Every image file of the patient is whole and holds one of the simulator's buffers;
    // the counter is past the highest number.
    void ExpectSavedImagesIntact() {
        std::map<QByteArray, int> expected;
        for (int buffer = 0; buffer < 3; ++buffer)
            expected[ExpectedFile(buffer)] = buffer;
        int highest = 0;
        for (const QFileInfo& file : QDir(PatientFolder()).entryInfoList({"Anna*.bmp"})) {
            EXPECT_EQ(file.size(), 443446) << file.fileName().toStdString();
            EXPECT_TRUE(expected.count(ReadFileBytes(file.filePath())))
                << file.fileName().toStdString() << " holds no buffer";
            highest = std::max(highest, file.baseName().mid(4).toInt());
        }
        EXPECT_GE(ReadFileBytes(PatientFile("Annaset")).toInt(), highest);
    }
};

TEST_F(SoakSim, TransfersWithFaultsAndAbortsLoseNothing) {
    const int count = Setting("ORVAN_SOAK_COUNT", 6);
    const quint32 seed = quint32(Setting("ORVAN_SOAK_SEED", 20261212));
    QRandomGenerator random(seed);
    Start();
    WriteCounter("0");
    const QString picture = SandboxFile("upload.png");
    SavePicture(picture, SolidPicture(320, 240, QColor(90, 90, 90)), "PNG");
    std::map<std::string, int> injected;
    int aborted = 0, uploadsFinished = 0;

    for (int i = 0; i < count; ++i) {
        const SoakFault& fault = Faults()[random.bounded(int(Faults().size()))];
        ++injected[fault.name];
        SCOPED_TRACE(QStringLiteral("transfer %1 of seed %2, fault %3")
                         .arg(i)
                         .arg(seed)
                         .arg(fault.name)
                         .toStdString());
        if (!Reconnect(fault)) {
            // No identification: the connection is given up like a person would.
            window->OnCommand(ids::kDisconnect);
            continue;
        }
        const bool upload = random.bounded(3) == 0;
        if (upload) {
            window->LoadPictureFile(picture);
            window->OnCommand(ids::kToOrvan);
        } else {
            const int first = random.bounded(3);
            Download(first, std::min(2, first + random.bounded(2)));
        }
        if (fault.mustAbort || random.bounded(2) == 0) {
            QTest::qWait(random.bounded(5, 250));
            PressAbort();
            ++aborted;
        }
        // Ended: after an abort the link may still be dropping what a slow controller
        // sends for the aborted request, which the next connection ends.
        ASSERT_TRUE(WaitFor([&] {
            const DeviceLink& link = window->Link();
            return link.CurrentOperation() == DeviceLink::Operation::Idle &&
                   (link.PendingCommand() == DeviceLink::Pending::None ||
                    link.PendingCommand() == DeviceLink::Pending::Stale);
        })) << window->StatusText().toStdString()
            << "\n"
            << sim->Log().toStdString();
        if (upload && window->StatusText() == "Finished Uploading") {
            ++uploadsFinished;
            EXPECT_EQ(orvansim::RasterOfDeviceImageFile(
                          ReadFileBytes(SandboxFile("sim-out/buffer00.bmp"))),
                      window->LoadDeviceRaster(picture));
        }
    }
    ExpectSavedImagesIntact();
    ASSERT_TRUE(Reconnect(Faults().front()));
    std::string summary;
    for (const auto& [name, times] : injected)
        summary += name + " " + std::to_string(times) + ", ";
    std::printf("soak: %d transfers, %d aborted, %d uploads finished; faults: %s\n", count, aborted,
                uploadsFinished, summary.c_str());
}

} // namespace
