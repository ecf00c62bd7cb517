#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

// Everything the command line of orvan-sim chooses.
struct SimOptions {
    QHostAddress listenAddress{QHostAddress::LocalHost};
    quint16 port = 20;
    int modelNumber = 32;   // number of image buffers
    int modelCode = 0xCC;   // 0xCC: framed lines; anything else: raw lines
    QString imagesDir;      // device image files that fill the buffers
    QString uploadDir;      // where completed uploads and dumps are written
    int splitBytes = 0;     // send in pieces of this size (0: as produced)
    int gapMs = 0;          // pause between pieces
    qint64 stallAfter = -1; // go silent after this many lines or chunks (-1: never)
    qint64 closeAfter = -1; // drop the link after this many lines or chunks (-1: never)
    int badCheckLine = -1;  // framed line sent with a wrong check byte (-1: none)
    qint64 floodBytes = 0;  // random bytes sent after the first identification reply
    int dropFirst = -1;     // image lines dropFirst .. dropLast left out of a stream (-1: none)
    int dropLast = -1;
    int dropTimes = 1;      // streams with that gap (0: every one)
    int misnumberLine = -1; // framed line sent once with the next line's number (-1: none)
    int stormEvery = 0;     // a send-key request before every N-th reply unit (0: never)
    bool refuseUploads = false;
    bool noIdent = false;
    bool verbose = false;
    bool exitOnEof = false;

    bool Framed() const { return modelCode == 0xCC; }

    // Parses argv (including the program name). On failure returns false with a
    // message in *error; for --help returns false with the help text in *help.
    bool Parse(const QStringList& arguments, QString* error, QString* help);
};
