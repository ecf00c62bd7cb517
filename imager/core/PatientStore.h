#pragma once

#include "platform/MessageBoxes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Patients are folders under the image root and images are files: the folder layout,
// the patient ID list "patidlog" and the per-patient suffix counter file "{ID}set".
// Text files are written with CR LF line ends so they read back on Windows too.
class PatientStore {
public:
    static constexpr const char* kGuest = "Guest";
    static constexpr const char* kBackupFolder = "Backup";
    // A backup patient ID is this prefix and the name of a folder in "Backup".
    static constexpr const char* kBackupPrefix = "Backup\\";
    static constexpr const char* kPatientList = "patidlog";

    PatientStore(QString imageRoot, platform::MessageBoxes& boxes);

    const QString& ImageRoot() const { return m_imageRoot; }
    // {image root}/{ID}; a backup ID "Backup\Smith" maps to {image root}/Backup/Smith.
    QString PatientFolder(const QString& id) const;

    // Creates the folder, appends the ID to "patidlog" and writes "{ID}set" = "0".
    // Refuses (with the "User Account Cannot Be Created" box) an existing folder, a name
    // that is no valid folder name, and any ID holding '/' or '\'.
    [[nodiscard]] bool CreatePatient(const QString& id);
    // Which rule an ID that comes from elsewhere (the worklist) breaks, as a person reads it;
    // empty when it can name a patient folder. The backup folder's name is no patient's.
    static QString IdProblem(const QString& id);
    void AppendToPatientList(const QString& id);
    // IDs of "patidlog" whose folders exist, in file order; the file is rewritten when
    // it is missing or lists an ID without a folder.
    QStringList ReadValidatedPatientList();
    // True when "patidlog" is missing, unreadable or its first line is empty: the list
    // has to be rebuilt from the folders before a patient can be chosen.
    bool PatientListNeedsRebuild() const;
    // Rewrites "patidlog" with `ids`; "Guest" is appended when it is not among them.
    void RewritePatientList(const QStringList& ids);
    QStringList ListBackupPatients() const;
    QStringList ListPatientFolders() const;

    // Suffix counter of `folder`/{id}set: none when the file is missing; "12abc" reads 12.
    static std::optional<int> ReadSuffixCounter(const QString& folder, const QString& id);
    [[nodiscard]] static bool WriteSuffixCounter(const QString& folder, const QString& id,
                                                 int counter);
    // Moves the counter up to `counter`, never down: another workstation may have moved it
    // further. Taken under a lock file beside the counter (a stale lock is taken over).
    [[nodiscard]] static bool AdvanceSuffixCounter(const QString& folder, const QString& id,
                                                   int counter);
    // Numbers passed over at most when their files exist, before a save gives up.
    static constexpr int kMaxNumbersPassed = 1000;
    struct SavedImage {
        bool ok = false;
        QString path; // saved there, or the last name tried
    };
    // Saves a new image in the patient's folder without ever replacing one: `write` makes
    // the whole file under a scratch name, which then becomes `name` (the next number when
    // empty) or, when that is taken, the next free number. `counter` follows the numbers.
    static SavedImage SaveNewImage(const QString& folder, const QString& id, const QString& name,
                                   int& counter,
                                   const std::function<bool(const QString& scratch)>& write);
    // Copies `source` into the patient's folder as `name`, or, when that name is taken, as
    // the patient's next free number, moving the counter past it: no image is replaced.
    // The path copied to, or none when the copy failed.
    static std::optional<QString> AddImageFile(const QString& source, const QString& folder,
                                               const QString& id, const QString& name);
    // Advances the counter and names the next image: {folder}/{id}{counter}.bmp.
    static QString NextImageFileName(const QString& folder, const QString& id, int& counter);
    // The counter in the name NextImageFileName gave an image of patient `id` ("P471123.bmp"
    // of "P4711": 23; a backup patient's images keep the names they had). None for a name
    // of any other form, or a number beyond an int.
    static std::optional<int> ImageNumber(const QString& fileName, const QString& id);
    // The six case-sensitive substrings ".BMP" ".bmp" ".JPG" ".jpg" ".GIF" ".gif".
    static bool IsImageFile(const QString& name);
    // The paths of the image files in `folder` in the strip's order, natural order, so that
    // the last is the newest image. Empty when the folder cannot be read.
    static QStringList ImageFiles(const QString& folder);

private:
    QString PatientListPath() const;

    QString m_imageRoot;
    platform::MessageBoxes& m_boxes;
};
