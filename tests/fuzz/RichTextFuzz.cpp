// Desc.rtf as any word processor, or anyone, may have written it.
#include "setup/core/RichTextReader.h"

#include <QTextDocument>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument document;
    RichTextReader::Read(bytes, document);
    return 0;
}
