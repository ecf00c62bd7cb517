/*
 * Writes uninstall.log one line at a time. The first open, write or flush that fails clears
 * m_intact, which stays false until the next Create, so the caller can check Intact once at the
 * end.
 */
#include "setup/core/UninstallLogWriter.h"

bool UninstallLogWriter::Create(const QString& installFolder, const QString& productName,
                                const QString& installTag) {
    Close();
    m_intact = true;
    m_file.setFileName(installFolder + QLatin1Char('/') + kFileName);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_intact = false;
        return false;
    }
    return WriteLine(productName) && WriteLine(installTag);
}

bool UninstallLogWriter::WriteLine(const QString& text) {
    const QByteArray line = text.toUtf8() + "\r\n";
    // Writing after Close, or after a failed open, also clears m_intact.
    if (!m_file.isOpen() || m_file.write(line) != line.size() || !m_file.flush())
        m_intact = false;
    return m_intact;
}

void UninstallLogWriter::Close() {
    if (m_file.isOpen())
        m_file.close();
}
