#include "imager/core/PatientStore.h"

#include "imager/core/DecimalText.h"
#include "imager/core/FileCopy.h"
#include "imager/core/NaturalOrder.h"
#include "platform/FolderFiles.h"
#include "platform/NewFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <array>

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

constexpr const char* kCounterSuffix = "set";
constexpr const char* kLineEnd = "\r\n";
// Lock files beside the suffix counters and the patient list, for image roots shared by
// several workstations.
constexpr int kLockWaitMs = 2000;
constexpr int kLockStaleMs = 10000;

constexpr const char* kAccountText = "User Account Cannot Be Created !!!\n\nSuch an ID already "
                                     "exits...\n\nPlease try again with another name...";
constexpr const char* kAccountCaption = "User Account Notification!!!";

// A backup ID "Backup\Smith" names the sub-folder Backup/Smith.
QString IdAsPath(const QString& id) {
    QString path = id;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

// An ID that is a single folder name inside the image root.
bool IsPlainName(const QString& id) {
    return !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..") &&
           !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\'));
}

// The lines of a text file without their line ends; a final line end ends the last line
// and starts none.
std::optional<QStringList> ReadLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

// Creates or replaces the file in one step: a failed write leaves the old content.
bool WriteWhole(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(content);
    return file.commit();
}

QByteArray ListContent(const QStringList& ids) {
    QByteArray content;
    for (const QString& id : ids)
        content += id.toUtf8() + kLineEnd;
    return content;
}

QString CounterPath(const QString& folder, const QString& id) {
    return folder + QLatin1Char('/') + IdAsPath(id) + QLatin1String(kCounterSuffix);
}

QStringList SubFolders(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    SortNaturally(names);
    return names;
}

} // namespace

PatientStore::PatientStore(QString imageRoot, platform::MessageBoxes& boxes)
    : m_imageRoot(std::move(imageRoot)), m_boxes(boxes) {}

QString PatientStore::PatientListPath() const {
    return m_imageRoot + QLatin1Char('/') + QLatin1String(kPatientList);
}

QString PatientStore::PatientFolder(const QString& id) const {
    return m_imageRoot + QLatin1Char('/') + IdAsPath(id);
}

bool PatientStore::CreatePatient(const QString& id) {
    if (!IsPlainName(id) || !QDir(m_imageRoot).mkdir(id)) {
        m_boxes.Show(QLatin1String(kAccountText), QLatin1String(kAccountCaption),
                     MsgIcon::Information, MsgButtons::Ok);
        return false;
    }
    AppendToPatientList(id);
    // A counter that could not be written is asked for at the first download.
    static_cast<void>(WriteSuffixCounter(PatientFolder(id), id, 0));
    return true;
}

QString PatientStore::IdProblem(const QString& id) {
    if (id.trimmed().isEmpty())
        return QStringLiteral("a patient ID cannot be empty");
    if (!IsPlainName(id))
        return QStringLiteral("a patient ID cannot be \".\" or \"..\" nor hold \"/\" or \"\\\"");
    if (id == QLatin1String(kBackupFolder))
        return QStringLiteral("\"%1\" is the name of the backup folder").arg(id);
    return {};
}

void PatientStore::AppendToPatientList(const QString& id) {
    const QString path = PatientListPath();
    // Another workstation on the same image root may append at the same moment.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(kLockStaleMs);
    if (!lock.tryLock(kLockWaitMs))
        return;
    QByteArray content;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        content = file.readAll();
    else if (file.exists())
        return; // a list that cannot be read is left for the user rather than replaced
    // A list edited by hand may lack its last line end; the new ID must not join that line.
    if (!content.isEmpty() && !content.endsWith('\n'))
        content += kLineEnd;
    // Rewritten whole, so a crash mid-write never leaves a cut list.
    WriteWhole(path, content + id.toUtf8() + kLineEnd);
}

QStringList PatientStore::ReadValidatedPatientList() {
    const QString path = PatientListPath();
    const std::optional<QStringList> lines = ReadLines(path);
    QStringList valid;
    bool damaged = !lines.has_value();
    for (const QString& id : lines.value_or(QStringList())) {
        if (IsPlainName(id) && QFileInfo::exists(PatientFolder(id)))
            valid.append(id);
        else
            damaged = true;
    }
    // A list that exists but cannot be read is left for the user rather than emptied.
    if (damaged && (lines || !QFileInfo::exists(path)))
        WriteWhole(path, ListContent(valid));
    return valid;
}

bool PatientStore::PatientListNeedsRebuild() const {
    const auto lines = ReadLines(PatientListPath());
    return !lines || lines->isEmpty() || lines->first().isEmpty();
}

void PatientStore::RewritePatientList(const QStringList& ids) {
    QStringList all = ids;
    if (!all.contains(QLatin1String(kGuest)))
        all.append(QLatin1String(kGuest));
    WriteWhole(PatientListPath(), ListContent(all));
}

QStringList PatientStore::ListBackupPatients() const {
    return SubFolders(m_imageRoot + QLatin1Char('/') + QLatin1String(kBackupFolder));
}

QStringList PatientStore::ListPatientFolders() const {
    QStringList folders = SubFolders(m_imageRoot);
    folders.removeAll(QLatin1String(kBackupFolder));
    return folders;
}

std::optional<int> PatientStore::ReadSuffixCounter(const QString& folder, const QString& id) {
    const std::optional<QStringList> lines = ReadLines(CounterPath(folder, id));
    if (!lines)
        return std::nullopt;
    return lines->isEmpty() ? 0 : ParseDecimalPrefix(lines->first());
}

bool PatientStore::WriteSuffixCounter(const QString& folder, const QString& id, int counter) {
    return WriteWhole(CounterPath(folder, id), QByteArray::number(counter));
}

bool PatientStore::AdvanceSuffixCounter(const QString& folder, const QString& id, int counter) {
    QLockFile lock(CounterPath(folder, id) + QStringLiteral(".lock"));
    lock.setStaleLockTime(kLockStaleMs);
    if (!lock.tryLock(kLockWaitMs))
        return false;
    const int stored = ReadSuffixCounter(folder, id).value_or(0);
    return counter <= stored || WriteSuffixCounter(folder, id, counter);
}

PatientStore::SavedImage
PatientStore::SaveNewImage(const QString& folder, const QString& id, const QString& name,
                           int& counter, const std::function<bool(const QString& scratch)>& write) {
    QString target =
        name.isEmpty() ? NextImageFileName(folder, id, counter) : folder + QLatin1Char('/') + name;
    for (int tries = 0; tries < kMaxNumbersPassed; ++tries) {
        // Written whole under a name of this process's own first. The scratch name holds no
        // picture suffix: one left by a crash is never taken for an image.
        const QString scratch = folder + QStringLiteral("/~%1.part%2")
                                             .arg(QFileInfo(target).completeBaseName())
                                             .arg(QCoreApplication::applicationPid());
        if (!write(scratch)) {
            QFile::remove(scratch);
            return {false, target};
        }
        switch (platform::PublishWithoutReplacing(scratch, target)) {
        case platform::Publish::Done:
            return {true, target};
        case platform::Publish::Failed:
            return {false, target};
        case platform::Publish::Taken:
            target = NextImageFileName(folder, id, counter);
            break;
        }
    }
    return {false, target};
}

std::optional<QString> PatientStore::AddImageFile(const QString& source, const QString& folder,
                                                  const QString& id, const QString& name) {
    int counter = ReadSuffixCounter(folder, id).value_or(0);
    const int before = counter;
    const SavedImage saved = SaveNewImage(folder, id, name, counter, [&](const QString& scratch) {
        return CopyFileReplacing(source, scratch);
    });
    if (!saved.ok)
        return std::nullopt;
    // The image is in; a counter left behind costs nothing, as taken names are passed over.
    if (counter != before)
        static_cast<void>(AdvanceSuffixCounter(folder, id, counter));
    return saved.path;
}

QString PatientStore::NextImageFileName(const QString& folder, const QString& id, int& counter) {
    ++counter;
    return folder + QLatin1Char('/') + IdAsPath(id) + QString::number(counter) +
           QStringLiteral(".bmp");
}

std::optional<int> PatientStore::ImageNumber(const QString& fileName, const QString& id) {
    const QString name = id.startsWith(QLatin1String(kBackupPrefix))
                             ? id.mid(QLatin1String(kBackupPrefix).size())
                             : id;
    const QRegularExpression rule(QLatin1Char('^') + QRegularExpression::escape(name) +
                                  QStringLiteral("([0-9]+)\\.bmp$"));
    bool fits = false;
    const int number = rule.match(fileName).captured(1).toInt(&fits);
    return fits ? std::optional<int>(number) : std::nullopt;
}

QStringList PatientStore::ImageFiles(const QString& folder) {
    QStringList names = platform::FileNames(folder);
    SortNaturally(names);
    QStringList files;
    const QDir dir(folder);
    for (const QString& name : names)
        if (IsImageFile(name))
            files << dir.filePath(name);
    return files;
}

bool PatientStore::IsImageFile(const QString& name) {
    static constexpr std::array<const char*, 6> kImageTexts{".BMP", ".bmp", ".JPG",
                                                            ".jpg", ".GIF", ".gif"};
    return std::any_of(kImageTexts.begin(), kImageTexts.end(),
                       [&](const char* text) { return name.contains(QLatin1String(text)); });
}
