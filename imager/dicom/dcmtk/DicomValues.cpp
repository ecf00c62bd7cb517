/*
 * Puts DICOM values into words for a person. AttributeName turns DCMTK's tag name into spaced
 * words. ValueProblems lists each element of one item whose value is longer than its VR allows or
 * is rejected by DCMTK's own check.
 */
#include "imager/dicom/dcmtk/DicomValues.h"

#include "dcmtk/dcmdata/dctk.h"

#include <QRegularExpression>

namespace dicom {

QString AttributeName(const DcmTagKey& tag) {
    // Breaks before a capital that follows a small letter, and before the last capital of a run
    // when a small letter follows it: "SOPInstanceUID" gives "SOP Instance UID".
    static const QRegularExpression wordStart(
        QStringLiteral("(?<=[a-z])(?=[A-Z])|(?<=[A-Z])(?=[A-Z][a-z])"));
    return QString::fromLatin1(DcmTag(tag).getTagName()).replace(wordStart, QStringLiteral(" "));
}

// DCMTK checks the form of a value but not its length.
QStringList ValueProblems(DcmItem& data) {
    QStringList problems;
    for (unsigned long i = 0; i < data.card(); ++i) {
        DcmElement* element = data.getElement(i);
        const DcmVR vr(element->getVR());
        const QString attribute = AttributeName(element->getTag());
        const QString vrName = QString::fromLatin1(vr.getVRName());
        OFString value;
        if (vr.isaString() && element->getOFStringArray(value).good()) {
            // Each value of a multi-valued string is measured alone, in code points rather than
            // bytes, so a letter of two UTF-8 bytes counts once.
            const auto limit = qsizetype(vr.getMaxValueLength());
            for (const QString& part : QString::fromUtf8(value.c_str()).split(QLatin1Char('\\')))
                if (const qsizetype length = part.toUcs4().size(); length > limit)
                    problems << QStringLiteral("the %1 has %2 characters, but DICOM allows at most "
                                               "%3 characters (VR %4)")
                                    .arg(attribute)
                                    .arg(length)
                                    .arg(limit)
                                    .arg(vrName);
        }
        // For VRs that are not strings the value was never read, so the message shows it as empty.
        if (const OFCondition valid = element->checkValue(); valid.bad())
            problems << QStringLiteral("the %1 \"%2\" is no valid %3 (%4)")
                            .arg(attribute, QString::fromUtf8(value.c_str()), vrName,
                                 QString::fromLatin1(valid.text()));
    }
    return problems;
}

} // namespace dicom
