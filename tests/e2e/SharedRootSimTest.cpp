// Two workstations on one image root: two main windows, each with its own controller,
// download into the same patient at the same time.
#include "tests/e2e/SimWindowFixture.h"

#include <QFileInfo>

namespace {

class SharedRootSim : public SimWindowFixture {
protected:
    // A second window over the same settings store and image root, with a controller of
    // its own.
    void StartSecond(const QStringList& simArguments) {
        secondSim = std::make_unique<SimProcess>(simArguments);
        ASSERT_TRUE(secondSim->Started()) << secondSim->Error().toStdString();
        dialogs.selectedPatients.push_back("Anna");
        second = std::make_unique<CImagerDlg>(
            CImagerDlg::Ports{secondLoop, boxes, dialogs, settings,
                              [] { return std::make_unique<QtDeviceSocket>(); }},
            *app);
        second->Startup();
        qputenv("ORVAN_DEVICE_PORT", QByteArray::number(secondSim->Port()));
        second->OnCommand(ids::kConnect);
        ASSERT_TRUE(WaitFor([&] { return second->StatusText().startsWith("Model ("); }));
    }
    bool Idle(CImagerDlg& window) const {
        return window.Link().CurrentOperation() == DeviceLink::Operation::Idle &&
               window.Link().PendingCommand() == DeviceLink::Pending::None;
    }

    // Each program has its own timers and messages.
    UnpacedMessageLoop secondLoop;
    std::unique_ptr<SimProcess> secondSim;
    std::unique_ptr<CImagerDlg> second;
};

TEST_F(SharedRootSim, TwoDownloadsIntoOnePatientKeepEveryImage) {
    Start();
    WriteCounter("4");
    ASSERT_NO_FATAL_FAILURE(StartSecond({"--split", "500"}));
    // Both read counter 4 and would number their images 5, 6 and 7.
    dialogs.downloads.push_back(MainWindowDialogs::DownloadChoice{1, 3, PatientFolder()});
    dialogs.downloads.push_back(MainWindowDialogs::DownloadChoice{4, 6, PatientFolder()});
    window->OnCommand(ids::kDownload);
    second->OnCommand(ids::kDownload);
    ASSERT_TRUE(WaitFor([&] { return Idle(*window) && Idle(*second); }))
        << sim->Log().toStdString() << secondSim->Log().toStdString();

    // Six whole images, each one of the six buffers, none lost to the other's numbers.
    QList<QByteArray> expected;
    for (int buffer = 0; buffer < 6; ++buffer)
        expected << ExpectedFile(buffer);
    const QFileInfoList files = QDir(PatientFolder()).entryInfoList({"Anna*.bmp"}, QDir::Files);
    ASSERT_EQ(files.size(), 6);
    for (const QFileInfo& file : files) {
        const qsizetype found = expected.indexOf(ReadFileBytes(file.filePath()));
        ASSERT_GE(found, 0) << file.fileName().toStdString();
        expected.removeAt(found);
    }
    for (int number = 5; number <= 10; ++number)
        EXPECT_TRUE(QFile::exists(PatientFile(QStringLiteral("Anna%1.bmp").arg(number))));
    EXPECT_EQ(ReadFileBytes(PatientFile("Annaset")), "10");
}

} // namespace
