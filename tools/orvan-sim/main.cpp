// orvan-sim: an Orvan X-ray controller on TCP, for Orvan-Rivuze and its tests.
#include "ControlInput.h"
#include "SimConsole.h"
#include "SimOptions.h"
#include "SimServer.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SimOptions options;
    QString error;
    QString help;
    // Parse returns false both for errors and for --help; a non-empty help text tells them apart,
    // giving exit code 0 for help and 2 for a bad command line.
    if (!options.Parse(app.arguments(), &error, &help)) {
        if (!help.isEmpty()) {
            SimSay(help);
            return 0;
        }
        std::fprintf(stderr, "orvan-sim: %s\n(see --help)\n", qUtf8Printable(error));
        return 2;
    }

    SimServer server(options);
    if (!server.Listen(&error)) {
        SimLog(QStringLiteral("cannot listen on %1:%2: %3")
                   .arg(options.listenAddress.toString())
                   .arg(options.port)
                   .arg(error));
        return 1;
    }
    // The port printed comes from the listening server, not from the options, so with --port 0 the
    // line carries the port the system picked.
    SimSay(QStringLiteral("orvan-sim listening on %1:%2")
               .arg(options.listenAddress.toString())
               .arg(server.Port()));

    ControlInput control;
    QObject::connect(&control, &ControlInput::Line, &server, &SimServer::Control);
    // Only with --exit-on-eof does the end of stdin quit the application; otherwise the simulator
    // runs until the quit command.
    if (options.exitOnEof)
        QObject::connect(&control, &ControlInput::Ended, &app, &QCoreApplication::quit);
    return app.exec();
}
