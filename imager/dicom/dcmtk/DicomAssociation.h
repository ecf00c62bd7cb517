#pragma once

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmnet/assoc.h"
#include "dcmtk/dcmnet/dimse.h"
#include "imager/dicom/PacsAddress.h"

#include <QString>
#include <functional>

namespace dicom {

// DCMTK's text of a condition, its lines joined into one.
QString ConditionText(const OFCondition& condition);

// One association with a peer (the archive or the worklist server), aborted if it still
// stands when this goes.
class Association {
public:
    Association() = default;
    Association(const Association&) = delete;
    Association& operator=(const Association&) = delete;
    ~Association();

    // Asks for an association that carries `sopClass`; an empty text when it stands, else
    // why not.
    QString Open(const PacsAddress& address, const char* sopClass);

    T_ASC_Association* Get() const { return m_association; }
    T_ASC_PresentationContextID Context() const { return m_context; }
    Uint16 NextMessageId() { return m_association->nextMsgID++; }

    // Reads the command that has come, which must be `expected`; its data set, if any, is
    // still to be read.
    OFCondition Receive(T_DIMSE_Command expected, int timeoutSeconds, T_DIMSE_Message& message);
    // Ends the association in order; after a failure it is aborted instead.
    void Release();
    // Closes the connection at once: an abort would wait for a stalled peer to close it.
    void Drop();

private:
    T_ASC_Network* m_network = nullptr;
    T_ASC_Parameters* m_parameters = nullptr;
    T_ASC_Association* m_association = nullptr;
    T_ASC_PresentationContextID m_context = 0;
    bool m_open = false;
};

// Whether the peer's next message came within the timeout. Waits a second at a time,
// asking `stopRequested` in between, so that a stop ends a wait on a stalled peer within a
// second.
bool AwaitAnswer(T_ASC_Association* association, int timeoutSeconds,
                 const std::function<bool()>& stopRequested);

} // namespace dicom
