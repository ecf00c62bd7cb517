// The .reg hive parser: any bytes a person or another tool left in a hive file.
#include "platform/RegistryHive.h"

#include <QByteArray>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList problems;
    const platform::RegistryHive hive =
        platform::RegistryHive::Parse(platform::RegistryRoot::CurrentUser, bytes, &problems);
    // What was read must write out and read back without new problems.
    QStringList again;
    platform::RegistryHive::Parse(platform::RegistryRoot::CurrentUser, hive.Serialise(), &again);
    if (!again.isEmpty())
        __builtin_trap();
    return 0;
}
