/*
 * Keeps each registry root as one text hive file in a folder. Every read loads and parses the
 * whole hive anew. Every write goes through Change, which takes a per-hive lock file, loads the
 * hive under the lock, applies the change in memory and replaces the file through QSaveFile. Keys,
 * names and texts with a line break, carriage return or NUL are refused before any lock is taken.
 */
#include "platform/Registry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QtDebug>
#include <initializer_list>

namespace platform {

namespace {

// Long enough for a slow disk, short enough that a stuck writer is noticed.
constexpr int kLockTimeoutMs = 5000;
// A change holds the lock for a few milliseconds; QLockFile's own waits start at 100 ms
// and double, which starves a writer that competes with a busy one.
constexpr int kLockRetryMs = 2;

// Polls every 2 ms instead of waiting inside tryLock. Any error other than a lock held elsewhere
// gives up at once, and so does 5 s of waiting.
bool AcquireLock(QLockFile& lock) {
    QElapsedTimer waited;
    waited.start();
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError || waited.hasExpired(kLockTimeoutMs))
            return false;
        QThread::msleep(kLockRetryMs);
    }
    return true;
}

bool Storable(std::initializer_list<QString> texts) {
    for (const QString& text : texts) {
        if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
            text.contains(QChar(0)))
            return false;
    }
    return true;
}

// A damaged hive is read on every access; one warning per file content is enough.
void ReportProblems(const QString& path, const QByteArray& data, const QStringList& problems) {
    // One set is shared by every caller and thread, so access to it is guarded by a mutex.
    static QMutex mutex;
    static QSet<QString> reported;
    // The id joins the path and a hash of the content, so a changed file is reported again while
    // rereads of the same damage stay quiet.
    const QString id = path + QLatin1Char(':') + QString::number(qHash(data), 16);
    QMutexLocker locker(&mutex);
    if (reported.contains(id))
        return;
    reported.insert(id);
    qWarning().noquote() << QStringLiteral("Registry file %1 is damaged; %2 line(s) ignored, "
                                           "first: %3")
                                .arg(path)
                                .arg(problems.size())
                                .arg(problems.first());
}

} // namespace

Registry::Registry(QString folder) : m_folder(std::move(folder)) {}

QString Registry::DefaultFolder() {
    // A non-empty ORVAN_REGISTRY_DIR overrides the generic configuration folder.
    const QString folder = qEnvironmentVariable("ORVAN_REGISTRY_DIR");
    if (!folder.isEmpty())
        return folder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/orvan/registry");
}

QString Registry::HivePath(RegistryRoot root) const {
    return m_folder + QLatin1Char('/') + RegistryRootName(root) + QStringLiteral(".reg");
}

std::optional<RegistryHive> Registry::Load(RegistryRoot root) const {
    const QString path = HivePath(root);
    QFile file(path);
    // A hive with no file yet is an empty hive, not an error.
    if (!file.exists())
        return RegistryHive(root);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote()
            << QStringLiteral("Registry file %1 cannot be read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    QStringList problems;
    // The hive is returned even when some lines had problems; they only raise a warning.
    RegistryHive hive = RegistryHive::Parse(root, data, &problems);
    if (!problems.isEmpty())
        ReportProblems(path, data, problems);
    return hive;
}

bool Registry::Change(RegistryRoot root, const std::function<bool(RegistryHive&)>& change) {
    // The folder must exist before its lock file can be created.
    if (!QDir().mkpath(m_folder)) {
        qWarning().noquote() << QStringLiteral("Registry folder %1 cannot be made").arg(m_folder);
        return false;
    }
    const QString path = HivePath(root);
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!AcquireLock(lock)) {
        // Only a lock that another process holds is another writer's.
        qWarning().noquote()
            << (lock.error() == QLockFile::LockFailedError
                    ? QStringLiteral("Registry file %1 is locked by another writer").arg(path)
                    : QStringLiteral("Registry file %1 cannot be changed: its lock file %1.lock "
                                     "cannot be created")
                          .arg(path));
        return false;
    }
    // An unreadable hive is left alone rather than replaced by an empty one.
    std::optional<RegistryHive> hive = Load(root);
    // A change that returns false writes nothing, and that false is returned.
    if (!hive || !change(*hive))
        return false;
    QSaveFile file(path);
    // The hive is replaced only when opening, writing and committing all succeed.
    if (!file.open(QIODevice::WriteOnly) || file.write(hive->Serialise()) < 0 || !file.commit()) {
        qWarning().noquote() << QStringLiteral("Registry file %1 cannot be written: %2")
                                    .arg(path, file.errorString());
        return false;
    }
    return true;
}

bool Registry::KeyExists(RegistryRoot root, const QString& key) const {
    // Each query reloads the file; an unreadable hive reads as absent or empty.
    const auto hive = Load(root);
    return hive && hive->HasKey(key);
}

QStringList Registry::SubKeys(RegistryRoot root, const QString& key) const {
    const auto hive = Load(root);
    return hive ? hive->SubKeys(key) : QStringList();
}

QList<RegistryValue> Registry::Values(RegistryRoot root, const QString& key) const {
    const auto hive = Load(root);
    return hive ? hive->Values(key) : QList<RegistryValue>();
}

std::optional<RegistryValue> Registry::ReadValue(RegistryRoot root, const QString& key,
                                                 const QString& name) const {
    const auto hive = Load(root);
    return hive ? hive->Value(key, name) : std::nullopt;
}

std::optional<QString> Registry::ReadString(RegistryRoot root, const QString& key,
                                            const QString& name) const {
    const auto value = ReadValue(root, key, name);
    // A value of another type under the same name gives nothing rather than being converted.
    if (!value || value->type != RegistryValue::Type::String)
        return std::nullopt;
    return value->text;
}

std::optional<quint32> Registry::ReadDword(RegistryRoot root, const QString& key,
                                           const QString& name) const {
    const auto value = ReadValue(root, key, name);
    if (!value || value->type != RegistryValue::Type::Dword)
        return std::nullopt;
    return value->number;
}

bool Registry::CreateKey(RegistryRoot root, const QString& key) {
    if (!Storable({key}))
        return false;
    return Change(root, [&](RegistryHive& hive) {
        hive.CreateKey(key);
        return true;
    });
}

bool Registry::WriteString(RegistryRoot root, const QString& key, const QString& name,
                           const QString& text) {
    return WriteValue(root, key, RegistryValue::String(name, text));
}

bool Registry::WriteDword(RegistryRoot root, const QString& key, const QString& name,
                          quint32 number) {
    return WriteValue(root, key, RegistryValue::Dword(name, number));
}

bool Registry::WriteValue(RegistryRoot root, const QString& key, const RegistryValue& value) {
    // The name and text are checked together with the key, whatever the value's type.
    if (!Storable({key, value.name, value.text}))
        return false;
    return Change(root, [&](RegistryHive& hive) {
        hive.SetValue(key, value);
        return true;
    });
}

bool Registry::DeleteValue(RegistryRoot root, const QString& key, const QString& name) {
    // Deletes skip the Storable check; the hive's answer alone decides whether the file is
    // rewritten.
    return Change(root, [&](RegistryHive& hive) { return hive.DeleteValue(key, name); });
}

bool Registry::DeleteKey(RegistryRoot root, const QString& key) {
    return Change(root, [&](RegistryHive& hive) { return hive.DeleteKey(key); });
}

} // namespace platform
