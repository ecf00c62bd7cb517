/*
 * Turns the simulator's command line into SimOptions. Parse declares every option with
 * QCommandLineParser, then checks the help flag, stray positional arguments and the listen address
 * before reading any number. Each numeric option goes through ReadNumber, which accepts a whole
 * number within the option's range and writes a message naming the option when it fails. Options
 * that are neither given nor defaulted keep the struct's initial values, such as -1 for the fault
 * triggers. The folders come last: the images folder must already exist, and the upload folder is
 * created here.
 */
#include "SimOptions.h"

#include "SimImage.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <limits>
#include <type_traits>

namespace {

// A whole number from `text` (decimal, or hexadecimal with 0x) within [low, high].
bool ReadNumber(const QString& name, const QString& text, qint64 low, qint64 high, qint64* value,
                QString* error) {
    bool ok = false;
    // Base 0 follows the C convention: a 0x prefix means hexadecimal, and under that convention a
    // leading 0 means octal, so "010" reads as 8.
    const qint64 number = text.toLongLong(&ok, 0);
    // Text that is not a number, or does not fit in a qint64, leaves ok false and gets the same
    // message as a number out of range.
    if (!ok || number < low || number > high) {
        *error = QStringLiteral("--%1: expected a number from %2 to %3, got \"%4\"")
                     .arg(name)
                     .arg(low)
                     .arg(high)
                     .arg(text);
        return false;
    }
    *value = number;
    return true;
}

// Two image line numbers "A-B" with A <= B.
bool ReadLineRange(const QString& name, const QString& text, int* first, int* last,
                   QString* error) {
    // A negative end adds a dash, so "-5-10" splits into three parts and is rejected like any text
    // with the wrong number of dashes.
    const QStringList ends = text.split('-');
    const qint64 lastLine = orvansim::kLinesPerImage - 1;
    qint64 a = 0;
    qint64 b = 0;
    // The second end's lower bound is the first end, which enforces A <= B; e.g. "10-5" fails on
    // its second read. Any failure replaces ReadNumber's message with one that describes the whole
    // range.
    if (ends.size() != 2 || !ReadNumber(name, ends[0], 0, lastLine, &a, error) ||
        !ReadNumber(name, ends[1], a, lastLine, &b, error)) {
        *error = QStringLiteral("--%1: expected lines A-B from 0 to %2 with A <= B, got \"%3\"")
                     .arg(name)
                     .arg(lastLine)
                     .arg(text);
        return false;
    }
    *first = int(a);
    *last = int(b);
    return true;
}

} // namespace

bool SimOptions::Parse(const QStringList& arguments, QString* error, QString* help) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Plays an Orvan X-ray controller on TCP for Orvan-Rivuze and its tests.\n"
        "Prints \"orvan-sim listening on ADDR:PORT\" on stdout once it listens.\n"
        "Commands on stdin, one per line:\n"
        "  sendkey    send the controller's send-key request ('=')\n"
        "  picture    send the controller's picture request ('?')\n"
        "  dump [DIR] write every buffer as bufferNN.bmp to DIR (default --upload-dir)\n"
        "  quit       stop the simulator\n"
        "Faults count image lines sent and upload chunks acknowledged, from the start of\n"
        "the run; each fault happens once unless its option says otherwise.");
    parser.addHelpOption();
    const QCommandLineOption portOption("port", "TCP port to listen on; 0 picks a free one.", "N",
                                        "20");
    const QCommandLineOption listenOption("listen", "Address to listen on.", "ADDR", "127.0.0.1");
    const QCommandLineOption modelOption("model", "Model number: how many buffers (1-255).", "N",
                                         "32");
    const QCommandLineOption codeOption(
        "code", "Model code: 0xCC sends framed 132-byte lines, any other value raw lines.", "CODE",
        "0xCC");
    const QCommandLineOption imagesOption(
        "images",
        "Fill buffers from the device image files in DIR: bufferNN.bmp goes to buffer NN, the "
        "others in name order to the lowest free buffers. Other buffers hold a generated "
        "pattern.",
        "DIR");
    const QCommandLineOption uploadOption(
        "upload-dir", "Write each completely uploaded buffer NN there as bufferNN.bmp.", "DIR");
    const QCommandLineOption splitOption("split", "Send everything in pieces of N bytes.", "N");
    const QCommandLineOption trickleOption("trickle", "Send one byte at a time (--split 1).");
    const QCommandLineOption gapOption("gap", "Pause MS milliseconds between pieces.", "MS", "0");
    const QCommandLineOption stallOption(
        "stall-after", "After N lines or chunks stop answering until the client reconnects.", "N");
    const QCommandLineOption closeOption("close-after",
                                         "Drop the connection after N lines or chunks.", "N");
    const QCommandLineOption badCheckOption(
        "bad-check", "Send framed line K with a wrong check byte, every time.", "K");
    const QCommandLineOption floodOption(
        "flood",
        "After answering the first identification send BYTES pseudo-random bytes, the same in "
        "every run, as fast as the client takes them.",
        "BYTES");
    const QCommandLineOption dropLinesOption(
        "drop-lines", "Leave image lines A to B out of an image stream, which goes on after B.",
        "A-B");
    const QCommandLineOption dropTimesOption(
        "drop-times", "How many image streams get the --drop-lines gap (0: every one).", "N", "1");
    const QCommandLineOption misnumberOption(
        "misnumber", "Send framed line K numbered K+1, with the check byte of K+1.", "K");
    const QCommandLineOption refuseOption("refuse-uploads",
                                          "Refuse every upload chunk ('!'), storing nothing.");
    const QCommandLineOption stormOption(
        "storm",
        "Send a send-key request before every N-th identification, speed reply, image line and "
        "upload acknowledgement.",
        "N");
    const QCommandLineOption noIdentOption("no-ident", "Never answer the identification command.");
    const QCommandLineOption verboseOption("verbose", "Log every upload chunk too.");
    const QCommandLineOption eofOption("exit-on-eof", "Quit when stdin is closed.");
    parser.addOptions({portOption,   listenOption,    modelOption,     codeOption,
                       imagesOption, uploadOption,    splitOption,     trickleOption,
                       gapOption,    stallOption,     closeOption,     badCheckOption,
                       floodOption,  dropLinesOption, dropTimesOption, misnumberOption,
                       refuseOption, stormOption,     noIdentOption,   verboseOption,
                       eofOption});

    // Help is checked only after a successful parse, so a malformed command line reports its error
    // even when --help is also given.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    // Returning false with *help filled lets the caller tell a help request from an error, since
    // *error stays empty.
    if (parser.isSet("help")) {
        *help = parser.helpText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = "unexpected argument: " + parser.positionalArguments().first();
        return false;
    }
    if (!listenAddress.setAddress(parser.value(listenOption))) {
        *error = "--listen: not an address: " + parser.value(listenOption);
        return false;
    }

    qint64 number = 0;
    // Shared by every numeric option: the value lands in `number` and is cast to the target's own
    // type (quint16, int or qint64) after the range check has made sure it fits. An option that is
    // neither given nor defaulted returns true without touching its target, which is how the -1
    // and 0 values in SimOptions survive.
    const auto read = [&](const QCommandLineOption& option, qint64 low, qint64 high, auto* target) {
        if (!parser.isSet(option) && option.defaultValues().isEmpty())
            return true;
        if (!ReadNumber(option.names().first(), parser.value(option), low, high, &number, error))
            return false;
        *target = std::remove_pointer_t<decltype(target)>(number);
        return true;
    };
    // The || chain stops at the first bad option, so *error holds only that option's message and
    // later options are not read.
    if (!read(portOption, 0, 65535, &port) || !read(modelOption, 1, 255, &modelNumber) ||
        !read(codeOption, 0, 255, &modelCode) || !read(splitOption, 1, 1 << 20, &splitBytes) ||
        !read(gapOption, 0, 10000, &gapMs) ||
        !read(stallOption, 0, std::numeric_limits<qint64>::max(), &stallAfter) ||
        !read(closeOption, 0, std::numeric_limits<qint64>::max(), &closeAfter) ||
        !read(badCheckOption, 0, 0xFFFF, &badCheckLine) ||
        !read(floodOption, 0, std::numeric_limits<qint64>::max(), &floodBytes) ||
        !read(dropTimesOption, 0, std::numeric_limits<int>::max(), &dropTimes) ||
        !read(misnumberOption, 0, orvansim::kLinesPerImage - 1, &misnumberLine) ||
        !read(stormOption, 1, std::numeric_limits<int>::max(), &stormEvery))
        return false;
    // --drop-lines has no default, so it is read only when given; an absent option leaves
    // dropFirst and dropLast at -1.
    if (parser.isSet(dropLinesOption) &&
        !ReadLineRange("drop-lines", parser.value(dropLinesOption), &dropFirst, &dropLast, error))
        return false;
    // --trickle is applied after the numbers are read, so it overrides any --split value.
    if (parser.isSet(trickleOption))
        splitBytes = 1;
    imagesDir = parser.value(imagesOption);
    // An empty value means the option was not given; only a given folder has to exist.
    if (!imagesDir.isEmpty() && !QFileInfo(imagesDir).isDir()) {
        *error = "--images: no such folder: " + imagesDir;
        return false;
    }
    uploadDir = parser.value(uploadOption);
    // mkpath also succeeds when the folder already exists. Creating it while parsing makes an
    // unusable upload folder stop the start instead of the first completed upload.
    if (!uploadDir.isEmpty() && !QDir().mkpath(uploadDir)) {
        *error = "--upload-dir: cannot create " + uploadDir;
        return false;
    }
    refuseUploads = parser.isSet(refuseOption);
    noIdent = parser.isSet(noIdentOption);
    verbose = parser.isSet(verboseOption);
    exitOnEof = parser.isSet(eofOption);
    return true;
}
