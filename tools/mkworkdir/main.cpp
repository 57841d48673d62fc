// mkworkdir: lays out a working folder in which mouldpanel can start as on a
// newly installed panel: skin pictures, help pages, the factory parameter set,
// the empty database templates and, when missing, the live databases copied
// from them.
#include "generator.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

namespace {

// A panel starts from copies of the factory files: "X.db" from the empty
// template "XNULL.db", and the parameter databases from "paraGroup/default/".
// Files already there are kept.
bool installLiveCopies(const QDir& folder, QTextStream& out)
{
    bool ok = true;
    const auto copy = [&](const QString& from, const QString& to) {
        if (QFile::exists(folder.filePath(to)))
            return;
        if (QFile::copy(folder.filePath(from), folder.filePath(to))) {
            out << "  " << to << " from " << from << "\n";
        } else {
            qWarning("mkworkdir: could not copy %s to %s", qPrintable(from), qPrintable(to));
            ok = false;
        }
    };
    for (const QString& name : folder.entryList({"*NULL.db"}, QDir::Files))
        copy(name, QString(name).replace("NULL.db", ".db"));
    const QDir factory(folder.filePath("paraGroup/default"));
    for (const QString& name : factory.entryList({"*.db"}, QDir::Files))
        copy("paraGroup/default/" + name, name);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing text needs a platform; none may be at hand on a build machine.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);

    QCommandLineParser parser;
    parser.setApplicationDescription("Lays out a working folder for mouldpanel.");
    parser.addHelpOption();
    parser.addPositionalArgument("folder", "The folder to fill; created when missing.");
    const QCommandLineOption listOption("list", "List the generators and exit.");
    const QCommandLineOption onlyOption("only", "Run only these generators (comma-separated).", "names");
    const QCommandLineOption templateOption("template-only", "Do not copy the templates to the live database names.");
    parser.addOptions({listOption, onlyOption, templateOption});
    parser.process(app);

    const auto& generators = workdirGenerators();
    if (parser.isSet(listOption)) {
        for (auto it = generators.begin(); it != generators.end(); ++it)
            out << it.key() << "\n";
        return 0;
    }
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    QDir folder(parser.positionalArguments().first());
    if (!folder.mkpath(".")) {
        qWarning("mkworkdir: cannot create %s", qPrintable(folder.path()));
        return 1;
    }
    folder.makeAbsolute();
    const QStringList only = parser.value(onlyOption).split(',', Qt::SkipEmptyParts);
    for (const QString& name : only) {
        if (!generators.contains(name)) {
            qWarning("mkworkdir: no generator named %s", qPrintable(name));
            return 2;
        }
    }

    int failed = 0;
    for (auto it = generators.begin(); it != generators.end(); ++it) {
        if (!only.isEmpty() && !only.contains(it.key()))
            continue;
        out << "mkworkdir: " << it.key() << "\n";
        out.flush();
        if (!it.value()(folder)) {
            qWarning("mkworkdir: generator %s failed", qPrintable(it.key()));
            ++failed;
        }
    }
    if (!parser.isSet(templateOption) && only.isEmpty()) {
        out << "mkworkdir: live copies\n";
        if (!installLiveCopies(folder, out))
            ++failed;
    }
    out << "mkworkdir: " << folder.path() << (failed ? " incomplete" : " ready") << "\n";
    return failed ? 1 : 0;
}
