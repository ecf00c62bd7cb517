// Two workstations on one image root: two programs, each in a process of its own with its
// own controller and settings, download into the same patient at the same time.
#include "tests/e2e/SimWindowFixture.h"
#include "tests/support/ProcessOutput.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>

namespace {

constexpr const char* kProgramVariable = "ORVAN_WORKSTATION_PROGRAM";
constexpr const char* kBuffersVariable = "ORVAN_WORKSTATION_BUFFERS";
constexpr const char* kGoVariable = "ORVAN_WORKSTATION_GO";

class SharedRootSim : public SimWindowFixture {};

// Starts one workstation: this test executable running the workstation test below.
std::unique_ptr<QProcess> StartWorkstation(const QString& program, const QString& buffers,
                                           const QString& goFile) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kProgramVariable, program);
    environment.insert(kBuffersVariable, buffers);
    environment.insert(kGoVariable, goFile);
    process->setProcessEnvironment(environment);
    process->start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_filter=SharedRootSim.DISABLED_Workstation", "--gtest_also_run_disabled_tests"});
    return process;
}

TEST_F(SharedRootSim, TwoProgramsDownloadingIntoOnePatientKeepEveryImage) {
    const QString program = SandboxFile("shared/program");
    const QString patient = program + "/OrvanImages/Anna";
    ASSERT_TRUE(QDir().mkpath(patient));
    // Both read counter 4 and would number their images 5, 6 and 7.
    WriteFileBytes(patient + "/Annaset", "4");
    const QString go = SandboxFile("go");
    std::unique_ptr<QProcess> first = StartWorkstation(program, "0-2", go);
    std::unique_ptr<QProcess> second = StartWorkstation(program, "3-5", go);
    // Both connected before either starts, so that the downloads really overlap.
    ASSERT_TRUE(WaitForOutput(*first, "ready\n")) << first->readAll().toStdString();
    ASSERT_TRUE(WaitForOutput(*second, "ready\n")) << second->readAll().toStdString();
    WriteFileBytes(go, "");
    for (QProcess* workstation : {first.get(), second.get()}) {
        ASSERT_TRUE(workstation->waitForFinished(60000));
        EXPECT_EQ(workstation->exitCode(), 0) << workstation->readAll().toStdString();
    }

    // Six whole images, each one of the six buffers, none lost to the other's numbers.
    QList<QByteArray> expected;
    for (int buffer = 0; buffer < 6; ++buffer)
        expected << ExpectedFile(buffer);
    const QFileInfoList files = QDir(patient).entryInfoList({"Anna*.bmp"}, QDir::Files);
    ASSERT_EQ(files.size(), 6);
    for (const QFileInfo& file : files) {
        const qsizetype found = expected.indexOf(ReadFileBytes(file.filePath()));
        ASSERT_GE(found, 0) << file.fileName().toStdString();
        expected.removeAt(found);
    }
    for (int number = 5; number <= 10; ++number)
        EXPECT_TRUE(QFile::exists(patient + QStringLiteral("/Anna%1.bmp").arg(number)));
    EXPECT_EQ(ReadFileBytes(patient + "/Annaset"), "10");
}

// Run only as one workstation of the test above: connects to a controller of its own,
// says "ready", waits for the go file and downloads its buffers into the shared patient.
TEST_F(SharedRootSim, DISABLED_Workstation) {
    programFolder = qEnvironmentVariable(kProgramVariable);
    const QStringList buffers = qEnvironmentVariable(kBuffersVariable).split('-');
    const QString go = qEnvironmentVariable(kGoVariable);
    ASSERT_FALSE(programFolder.isEmpty());
    ASSERT_EQ(buffers.size(), 2);
    ASSERT_NO_FATAL_FAILURE(Start({"--split", "500"}));
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(go); }));
    Download(buffers[0].toInt(), buffers[1].toInt());
    ASSERT_TRUE(WaitForIdle()) << sim->Log().toStdString();
}

} // namespace
