/*
 * Drives UsbBackup with a view that records every status, thumbnail and progress call, with
 * scripted message boxes, a PatientStore rooted in a sandbox image folder, and a worker that can
 * hold each copy step until told to finish it. Import keeps only files whose length is exactly the
 * device image length and shows temporary copies of them. Transfer copies the ticked cells into a
 * patient folder, asks whether to drop them from the list, and never writes to the drive. Held
 * worker steps show how progress, repeated presses and Abort behave while a file is being copied.
 */
#include "imager/ui/UsbBackup.h"

#include "imager/core/PatientStore.h"
#include "imager/ui/BitmapFiles.h"
#include "platform/FolderDriveScanner.h"
#include "tests/support/FileBytes.h"
#include "tests/support/SandboxDir.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/ScriptedWorker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

using platform::MsgAnswer;

namespace {

// One thumbnail in the strip: the file it shows and the tick the user would set. Cells added by
// the backup always start unticked.
struct Cell {
    QString path;
    bool checked = false;
};

// The dialog's status line and strip, recorded.
class RecordingView : public UsbBackupView {
public:
    // onStatus lets a test act at the moment a status appears, for example cutting a file short
    // just as its name is reported.
    void SetStatus(const QString& text) override {
        statuses.append(text);
        if (onStatus)
            onStatus(text);
    }
    // onAdd runs after the cell is stored, so a test can change the drive between two files of one
    // import.
    void AddThumbnail(const QString& path) override {
        cells.append({path});
        if (onAdd)
            onAdd();
    }
    int ThumbnailCount() const override { return int(cells.size()); }
    bool IsChecked(int index) const override { return cells[index].checked; }
    QString ThumbnailCaption(int index) const override {
        return QFileInfo(cells[index].path).fileName();
    }
    QString ThumbnailPath(int index) const override { return cells[index].path; }
    void RemoveThumbnail(int index) override { cells.removeAt(index); }
    void ScrollToEnd() override { ++scrolledToEnd; }
    // Stored as "done/total" so a whole run can be compared as one list, with "end" marking where
    // progress was closed.
    void ShowProgress(int done, int total) override {
        progress.append(QString("%1/%2").arg(done).arg(total));
    }
    void EndProgress() override { progress.append("end"); }

    QStringList Captions() const {
        QStringList names;
        for (int i = 0; i < ThumbnailCount(); ++i)
            names.append(ThumbnailCaption(i));
        return names;
    }

    QStringList statuses;
    QList<Cell> cells;
    int scrolledToEnd = 0;
    QStringList progress;
    std::function<void(const QString&)> onStatus;
    std::function<void()> onAdd;
};

// Fills a device-sized raster with one shade and writes it as a device image file, so its length
// is exactly kDeviceImageFileSize. The shade lets a test find its own byte in the copy.
void WriteImage(const QString& path, char shade) {
    QByteArray raster(bitmap::kRasterBytes, shade);
    ASSERT_TRUE(bitmap::WriteDeviceImageFile(path, raster));
}

// A file of `size` filler bytes.
void WriteBytes(const QString& path, qint64 size) {
    WriteFileBytes(path, QByteArray(size, 'x'));
}

// Every file of a folder tree with a hash of its content.
QMap<QString, QByteArray> Snapshot(const QString& root) {
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(it.filePath(),
                         QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

class UsbBackupTest : public ::testing::Test {
protected:
    // Creates the drive folder, one patient folder and a nested patient folder under the image
    // root. Any other patient id has no folder, which makes every copy to it fail.
    UsbBackupTest() {
        QDir(m_sandbox.Path()).mkpath("drive");
        QDir(m_sandbox.Path()).mkpath("OrvanImages/Anna");
        QDir(m_sandbox.Path()).mkpath("OrvanImages/Backup/Smith");
    }
    QString Drive(const QString& name = QString()) const {
        return name.isEmpty() ? m_sandbox.File("drive") : m_sandbox.File("drive/" + name);
    }
    QString Root(const QString& name = QString()) const {
        return name.isEmpty() ? m_sandbox.File("OrvanImages")
                              : m_sandbox.File("OrvanImages/" + name);
    }
    void ThreeImages() {
        WriteImage(Drive("a.bmp"), 10);
        WriteImage(Drive("b.bmp"), 20);
        WriteImage(Drive("c.bmp"), 30);
    }
    void TickAll() {
        for (Cell& cell : m_view.cells)
            cell.checked = true;
    }

    SandboxDir m_sandbox;
    ScriptedMessageBoxes m_boxes;
    PatientStore m_store{m_sandbox.File("OrvanImages"), m_boxes};
    RecordingView m_view;
    ScriptedWorker m_worker;
    // Declared last so the view, boxes, store and worker all exist before the backup is given
    // them.
    UsbBackup m_backup{m_view, m_boxes, m_store, m_worker};
};

TEST_F(UsbBackupTest, DriveListNamesDrivesByLabelAndRoot) {
    platform::FolderDriveScanner scanner;
    EXPECT_EQ(m_backup.ScanRemovableDrives(scanner),
              (QList<DriveListItem>{{"No drives found", QString()}}));
    EXPECT_EQ(m_view.statuses.last(), "USB drive(s) not found ...");

    // A drive with no label is listed as REMOVABLE DISK, and the drive whose folder does not exist
    // is dropped from the result.
    scanner.SetDrives({{Drive(), QString()}, {Root(), "CAMERA"}, {Drive("gone"), "GONE"}});
    EXPECT_EQ(m_backup.ScanRemovableDrives(scanner),
              (QList<DriveListItem>{{"REMOVABLE DISK (" + Drive() + ")", Drive()},
                                    {"CAMERA (" + Root() + ")", Root()}}));
    EXPECT_EQ(m_view.statuses.last(), "USB drive(s) loaded successfully ...");
}

TEST_F(UsbBackupTest, ImportsDeviceImageFilesByLengthOnly) {
    // Only the length decides: notes.dat has the right length and is kept despite its extension,
    // while the .bmp files one byte short or one byte long and the folder named .bmp are skipped.
    WriteImage(Drive("notes.dat"), 77);
    WriteBytes(Drive("short.bmp"), bitmap::kDeviceImageFileSize - 1);
    WriteBytes(Drive("long.bmp"), bitmap::kDeviceImageFileSize + 1);
    QDir().mkpath(Drive("folder.bmp"));

    m_backup.ImportDriveImages(Drive());
    ASSERT_EQ(m_view.Captions(), QStringList{"notes.dat"});
    // The cell points at a copy outside the drive folder, not at the drive's own file.
    EXPECT_NE(QFileInfo(m_view.cells[0].path).path(), QFileInfo(Drive()).filePath());
    QFile copy(m_view.cells[0].path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.size(), bitmap::kDeviceImageFileSize);
    // The pixels start at kPixelOffset; going half the raster plus half a row further lands in the
    // middle of the picture, where the shade written was 77.
    copy.seek(bitmap::kPixelOffset + bitmap::kRasterBytes / 2 + bitmap::kRasterWidth / 2);
    EXPECT_EQ(copy.read(1), QByteArray(1, 77));
    // Besides the opening and closing lines, only the name of each file that was kept appears as a
    // status.
    EXPECT_EQ(m_view.statuses, (QStringList{"Please wait...Loading images...", "notes.dat",
                                            "Finished Loading Images."}));
}

TEST_F(UsbBackupTest, ImagesComeInNaturalOrder) {
    for (const char* name : {"Pat10.bmp", "Pat2.bmp", "pat1.bmp", "Pat100.bmp"})
        WriteImage(Drive(name), 1);
    m_backup.ImportDriveImages(Drive());
    // Names sort case-insensitively with digit runs compared as numbers: 1, 2, 10, 100 rather than
    // 1, 10, 100, 2.
    EXPECT_EQ(m_view.Captions(), (QStringList{"pat1.bmp", "Pat2.bmp", "Pat10.bmp", "Pat100.bmp"}));
}

TEST_F(UsbBackupTest, ChoosingTheSameDriveTwiceShowsItsImagesTwice) {
    WriteImage(Drive("one.bmp"), 1);
    m_backup.ImportDriveImages(Drive());
    m_backup.ImportDriveImages(Drive());
    ASSERT_EQ(m_view.Captions(), (QStringList{"one.bmp", "one.bmp"}));
    // Each import makes its own copy, so the two cells of the same file have different paths.
    EXPECT_NE(m_view.cells[0].path, m_view.cells[1].path);
}

TEST_F(UsbBackupTest, FileCutShortWhileReadingIsSkipped) {
    ThreeImages();
    // The file is cut to 2000 bytes only after it has been reported; it is still skipped, so the
    // length check holds for the bytes actually read.
    m_view.onStatus = [this](const QString& text) {
        if (text == "b.bmp")
            QFile::resize(Drive("b.bmp"), 2000);
    };
    m_backup.ImportDriveImages(Drive());
    EXPECT_EQ(m_view.Captions(), (QStringList{"a.bmp", "c.bmp"}));
}

TEST_F(UsbBackupTest, DriveRemovedDuringImportKeepsWhatWasRead) {
    ThreeImages();
    // The whole drive is removed once the first thumbnail is added: the one image already read
    // stays and the import still ends normally.
    m_view.onAdd = [this] { QDir(Drive()).removeRecursively(); };
    m_backup.ImportDriveImages(Drive());
    EXPECT_EQ(m_view.cells.size(), 1);
    EXPECT_EQ(m_view.statuses.last(), "Finished Loading Images.");
}

TEST_F(UsbBackupTest, TransferCopiesTickedImagesAndNeverChangesTheDrive) {
    ThreeImages();
    const auto before = Snapshot(Drive());
    // The patient already holds a 5-byte b.bmp, which forces a second name for the drive's b.bmp.
    WriteBytes(Root("Anna/b.bmp"), 5);
    m_backup.ImportDriveImages(Drive());
    const QList<Cell> imported = m_view.cells;
    TickAll();
    m_view.cells[m_view.Captions().indexOf("c.bmp")].checked = false;
    // Yes answers the question that follows the copy, the one asking whether to delete the copied
    // files from the list.
    m_boxes.Answer(MsgAnswer::Yes);

    m_backup.StartTransfer("Anna");

    EXPECT_EQ(Snapshot(Drive()), before);
    // The patient's own b.bmp stays; the drive's comes in under the patient's next number.
    const auto patient = Snapshot(Root("Anna"));
    EXPECT_EQ(patient.value(Root("Anna/a.bmp")), before.value(Drive("a.bmp")));
    EXPECT_EQ(ReadFileBytes(Root("Anna/b.bmp")), "xxxxx");
    // The drive's b.bmp is stored as the patient id followed by 1, and the set file next to it
    // records the number 1.
    EXPECT_EQ(patient.value(Root("Anna/Anna1.bmp")), before.value(Drive("b.bmp")));
    EXPECT_EQ(ReadFileBytes(Root("Anna/Annaset")), "1");
    EXPECT_FALSE(QFileInfo::exists(Root("Anna/c.bmp")));
    // Yes removes the temporary copy of every file that was copied; only the unticked c.bmp keeps
    // its copy and its cell.
    for (const Cell& cell : imported)
        EXPECT_EQ(QFileInfo::exists(cell.path), cell.path.endsWith("c.bmp"));
    EXPECT_EQ(m_view.Captions(), QStringList{"c.bmp"});
    EXPECT_EQ(m_view.scrolledToEnd, 1);
    ASSERT_EQ(m_boxes.Shown().size(), 1);
    EXPECT_EQ(m_boxes.Shown()[0].text,
              "Finished copying all file(s).\nDo you want to delete these files from the list "
              "?\n\nClick 'Yes' to delete.\nClick 'No' to keep them.");
    EXPECT_EQ(m_boxes.Shown()[0].caption, "Delete ?");
    EXPECT_TRUE(m_view.statuses.contains("Copying a.bmp"));
    EXPECT_EQ(m_view.statuses.last(), "Done.");
}

TEST_F(UsbBackupTest, AnsweringNoKeepsTheList) {
    ThreeImages();
    m_backup.ImportDriveImages(Drive());
    TickAll();
    m_boxes.Answer(MsgAnswer::No);
    m_backup.StartTransfer("Anna");
    // No keeps all three cells while the three files are still copied into the patient folder.
    EXPECT_EQ(QDir(Root("Anna")).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(m_view.cells.size(), 3);
}

TEST_F(UsbBackupTest, DestinationFolderFollowsThePatientId) {
    const struct {
        QString id;
        QString folder;
    } rows[] = {{"Anna", "Anna/"}, {"Backup\\Smith", "Backup/Smith/"}, {"", ""}};
    for (const auto& row : rows) {
        // Clearing the cells first means each row ticks and copies only its own fresh import.
        m_view.cells.clear();
        WriteImage(Drive("x.bmp"), 5);
        m_backup.ImportDriveImages(Drive());
        TickAll();
        m_boxes.Answer(MsgAnswer::No);
        m_backup.StartTransfer(row.id);
        EXPECT_TRUE(QFileInfo::exists(Root(row.folder + "x.bmp"))) << row.id.toStdString();
    }
}

TEST_F(UsbBackupTest, NoQuestionWhenEveryCopyFailed) {
    ThreeImages();
    const auto before = Snapshot(Drive());
    m_backup.ImportDriveImages(Drive());
    TickAll();
    const QList<Cell> imported = m_view.cells;

    // This patient has no folder, so every copy fails: no question is asked and all three cells
    // stay, yet their temporary copies are gone and the drive is unchanged.
    m_backup.StartTransfer("Nobody");

    EXPECT_TRUE(m_boxes.Shown().isEmpty());
    EXPECT_EQ(m_view.cells.size(), 3);
    for (const Cell& cell : imported)
        EXPECT_FALSE(QFileInfo::exists(cell.path));
    EXPECT_EQ(Snapshot(Drive()), before);
}

TEST_F(UsbBackupTest, TransferDeletesNothingItDidNotImport) {
    WriteImage(Drive("mine.bmp"), 3);
    // A cell added by hand that points at the drive's own file: it is copied like the others, and
    // the file on the drive stays.
    m_view.cells.append({Drive("mine.bmp"), true});
    m_boxes.Answer(MsgAnswer::No);
    m_backup.StartTransfer("Anna");
    EXPECT_TRUE(QFileInfo::exists(Root("Anna/mine.bmp")));
    EXPECT_TRUE(QFileInfo::exists(Drive("mine.bmp")));
}

// Each file is copied on the worker; until its piece has ended nothing counts it as copied.
TEST_F(UsbBackupTest, ProgressRunsUntilTheLastFileIsWhole) {
    ThreeImages();
    m_backup.ImportDriveImages(Drive());
    TickAll();
    m_view.progress.clear();
    // From here the worker queues each piece and runs it only when FinishNext is called.
    m_worker.Hold();
    m_boxes.Answer(MsgAnswer::No);

    m_backup.StartTransfer("Anna");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(m_backup.IsBusy());
        EXPECT_EQ(m_view.progress.last(), QString("%1/3").arg(i));
        EXPECT_EQ(m_view.statuses.last(), "Copying " + m_view.ThumbnailCaption(i));
        // While file i is on the worker, exactly i files are whole in the folder and no question
        // has been asked.
        EXPECT_EQ(QDir(Root("Anna")).entryList(QDir::Files).size(), i);
        EXPECT_TRUE(m_boxes.Shown().isEmpty());
        m_backup.StartTransfer("Anna"); // a second press while copying is ignored
        // The second press queued nothing: still exactly one piece waits.
        ASSERT_EQ(m_worker.Waiting(), 1u);
        m_worker.FinishNext();
    }
    EXPECT_FALSE(m_backup.IsBusy());
    // The bar shows 0/3, 1/3 and 2/3 and is then closed, never 3/3.
    EXPECT_EQ(m_view.progress, (QStringList{"0/3", "1/3", "2/3", "end"}));
    EXPECT_EQ(m_view.statuses.last(), "Done.");
    EXPECT_EQ(m_boxes.Shown().size(), 1);
}

// Abort ends a run once the file on the worker has ended: what was copied is whole, the
// rest never started, and no scratch file is left in the patient's folder.
TEST_F(UsbBackupTest, AbortStopsAfterTheFileBeingCopied) {
    // The same abort for an import run and for a transfer run: a.bmp finishes, Abort arrives while
    // b.bmp is on the worker, and c.bmp never starts, so both statuses count 2.
    const struct {
        bool import;
        QString status;
    } rows[] = {{true, "Loading aborted: 2 image(s) loaded."},
                {false, "Copying aborted: 2 file(s) copied."}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.status.toStdString());
        // The patient folder is emptied between rows so the second row counts only its own copies.
        QDir(Root("Anna")).removeRecursively();
        QDir().mkpath(Root("Anna"));
        m_view.cells.clear();
        ThreeImages();
        const auto drive = Snapshot(Drive());
        if (!row.import) {
            // For the transfer row, the import runs before Hold, so it completes at once.
            m_backup.ImportDriveImages(Drive());
            TickAll();
        }
        m_worker.Hold();
        row.import ? m_backup.ImportDriveImages(Drive()) : m_backup.StartTransfer("Anna");
        m_worker.FinishNext();
        m_backup.Abort();
        // Abort alone does not end the run; it stays busy until the piece on the worker has ended.
        EXPECT_TRUE(m_backup.IsBusy()) << "b.bmp is still on the worker";
        m_worker.FinishNext();

        EXPECT_EQ(m_worker.Waiting(), 0u);
        EXPECT_FALSE(m_backup.IsBusy());
        EXPECT_EQ(m_view.statuses.last(), row.status);
        EXPECT_EQ(m_view.progress.last(), "end");
        EXPECT_TRUE(m_boxes.Shown().isEmpty());
        if (row.import) {
            EXPECT_EQ(m_view.Captions(), (QStringList{"a.bmp", "b.bmp"}));
            EXPECT_EQ(QDir(QFileInfo(m_view.cells[0].path).path()).entryList(QDir::Files),
                      (QStringList{"a.bmp", "b.bmp"}));
        } else {
            // Hidden files are listed too, so a scratch file left by the copy would show up here.
            EXPECT_EQ(QDir(Root("Anna")).entryList(QDir::Files | QDir::Hidden),
                      (QStringList{"a.bmp", "b.bmp"}));
            const auto patient = Snapshot(Root("Anna"));
            EXPECT_EQ(patient.value(Root("Anna/b.bmp")), drive.value(Drive("b.bmp")));
            // c.bmp keeps its cell and its temporary copy for another transfer.
            EXPECT_TRUE(QFileInfo::exists(m_view.cells[2].path));
        }
        // A new worker for the next row, so nothing held from this row carries over.
        m_worker = ScriptedWorker();
    }
}

TEST_F(UsbBackupTest, PreparingADriveWritesExactlyOneMarkerLine) {
    WriteBytes(Drive("ps.txt"), 5000);
    WriteImage(Drive("keep.bmp"), 9);
    const auto keep = Snapshot(Drive()).value(Drive("keep.bmp"));

    // Static, and given the display name only for the message. It overwrites ps.txt with exactly
    // one marker line ending in CR LF, whatever its 5000 bytes held, and leaves the other files
    // alone.
    EXPECT_TRUE(UsbBackup::PrepareStorageDevice(Drive(), "STICK (/media/x)", m_boxes));

    EXPECT_EQ(ReadFileBytes(Drive("ps.txt")), "ORVANBOX Internal Permanent Storage\r\n");
    EXPECT_EQ(QDir(Drive()).entryList(QDir::Files), (QStringList{"keep.bmp", "ps.txt"}));
    EXPECT_EQ(Snapshot(Drive()).value(Drive("keep.bmp")), keep);
    ASSERT_EQ(m_boxes.Shown().size(), 1);
    EXPECT_EQ(m_boxes.Shown()[0].text,
              "STICK (/media/x) was successfully made compatible for ORVANBOX Internal Backup.");
    EXPECT_EQ(m_boxes.Shown()[0].caption, "Success");
}

TEST_F(UsbBackupTest, PreparingAMissingDriveReportsFailure) {
    EXPECT_FALSE(UsbBackup::PrepareStorageDevice(Drive("gone"), "GONE (x)", m_boxes));
    ASSERT_EQ(m_boxes.Shown().size(), 1);
    EXPECT_EQ(m_boxes.Shown()[0].text, "Operation Failed.\nError: Cannot create on USB Disk.");
    EXPECT_EQ(m_boxes.Shown()[0].caption, "Failed");
    // A failed preparation does not create the missing folder.
    EXPECT_FALSE(QFileInfo::exists(Drive("gone")));
}

} // namespace
