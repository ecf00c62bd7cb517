#pragma once

// Ids shared by the main window and the device link: commands (buttons and menu items
// share them), private window messages and window timers.
namespace ids {

// Commands.
inline constexpr int kDownload = 32776;
inline constexpr int kUpload = 32777;
inline constexpr int kConnect = 32779;
inline constexpr int kDisconnect = 32780;
inline constexpr int kToOrvan = 1088;
inline constexpr int kAbort = 1014;

// Private messages posted by the program to itself.
inline constexpr int WM_ON_SHOW_SELECTED_IMAGE = 2024;
inline constexpr int WM_ON_DEVICE_ABORT = 2036;
inline constexpr int WM_ON_START_DOWNLOAD = 2037;
inline constexpr int WM_ON_START_UPLOAD = 2038;
inline constexpr int WM_ON_CHECK_CONNECTION = 2039;
inline constexpr int WM_ON_RECONNECT = 2040;
inline constexpr int WM_ON_DEVICE_CONNECTED = 2045;
inline constexpr int WM_ON_SPEED_ACCEPTED = 2048;
// Abort of a DICOM send's progress window; the device link never sees it.
inline constexpr int WM_ON_DICOM_ABORT = 2050;
// One more thumbnail of the open patient, made between the user's input.
inline constexpr int WM_ON_FILL_THUMBNAILS = 2052;
// Abort of the USB dialog's copying.
inline constexpr int WM_ON_USB_ABORT = 2054;

// The wParam that WM_ON_SHOW_SELECTED_IMAGE must carry to be acted on.
inline constexpr int kShowSelectedImageParam = 2025;

// Window timers.
inline constexpr int kConnectTimer = 2025;         // 5 s to complete a connection
inline constexpr int kIdentifyTimer = 2028;        // 20 s for the identification reply
inline constexpr int kStatusResetTimer = 2029;     // 10 s, status line back to idle
inline constexpr int kDownloadTimer = 2030;        // 20 s for the next image line
inline constexpr int kReconnectTimer = 2041;       // 3 s to complete a reconnection
inline constexpr int kCheckConnectionTimer = 2042; // 100 ms for the check-connection reply
inline constexpr int kClosingNoticeTimer = 2049;   // 150 ms, closing notice at start-up
inline constexpr int kStaleRepliesTimer = 2051;    // quiet, ends the discarding after an abort
inline constexpr int kUploadAckTimer = 2053;       // 20 s for an upload chunk's acknowledgement

} // namespace ids
