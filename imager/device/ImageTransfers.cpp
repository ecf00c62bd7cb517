/*
 * Builds the download and upload handlers on one shared link, then registers itself as the link's
 * transfer handler until destroyed.
 */
#include "imager/device/ImageTransfers.h"

#include "imager/device/DeviceLink.h"

ImageTransfers::ImageTransfers(DeviceLink& link, platform::MessageLoop& loop,
                               platform::MessageBoxes& boxes, DeviceLinkHost& host)
    : m_link(link), m_download(link, loop, boxes, host), m_upload(link, loop, host) {
    m_link.SetTransfers(this);
}

ImageTransfers::~ImageTransfers() {
    m_link.SetTransfers(nullptr);
}
