#include "CommandLine.h"

#include "ProgramVersion.h"

#include <QCommandLineParser>
#include <QStringList>

#include <array>

namespace {

// Options that take a value, with the text that says it is missing.
struct ValueOption {
    const char* name;
    const char* valueName;
    const char* description;
    std::string CommandLine::*target;
    const char* missing;
};

const std::array<ValueOption, 2> kValueOptions{{
    {"program-folder", "DIR", "The program folder (default: the program's own folder).", &CommandLine::programFolder,
     "--program-folder needs a folder"},
    {"settings", "FILE", "The settings file (default: $KELONET_SETTINGS, else ~/.config/Kelo/Kelo.ini).",
     &CommandLine::settingsFile, "--settings needs a file"},
}};

// The parser's own message, put in the program's words: which option lacks its value, or which
// option is unknown.
std::string ErrorText(const QCommandLineParser& parser, const QStringList& arguments)
{
    const QString text = parser.errorText();
    for (const ValueOption& option : kValueOptions)
        if (text.contains(QStringLiteral("'--%1'").arg(QLatin1String(option.name))))
            return option.missing;
    for (const QString& argument : arguments.mid(1)) {
        if (argument == "--")
            break;
        const QString name = argument.section('=', 0, 0);
        if (name.startsWith('-') && text.contains(QStringLiteral("'%1'").arg(name.mid(name.startsWith("--") ? 2 : 1))))
            return "unknown option " + name.toStdString();
    }
    return text.toStdString();
}

// The project file: at most one, never empty.
void TakeProjectFile(CommandLine& cl, const QStringList& files)
{
    if (files.size() > 1)
        cl.error = "only one project file can be opened";
    else if (files.size() == 1 && files.front().isEmpty())
        cl.error = "empty project file name";
    else if (files.size() == 1)
        cl.projectFile = files.front().toStdString();
}

// The parser names the program in its usage line only when an application object exists; --help
// answers before one is made, so the name is put in here, as the program was started.
std::string HelpText(const QCommandLineParser& parser, const QString& program)
{
    QString text = parser.helpText();
    text.replace(QLatin1String("<executable_name>"), program);
    return text.toStdString();
}

}  // namespace

const char* CommandLineUsage()
{
    return "usage: Kelonet [--program-folder DIR] [--settings FILE] [--embedded] [project]";
}

CommandLine ParseCommandLine(int argc, const char* const* argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription("Designs and runs the control panels of an audio installation.");
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption embedded("embedded", "The embedded panel mode.");
    parser.addOption(embedded);
    for (const ValueOption& option : kValueOptions)
        parser.addOption(QCommandLineOption(option.name, option.description, option.valueName));
    parser.addPositionalArgument("project", "The project to open.", "[project]");

    CommandLine cl;
    if (!parser.parse(arguments)) {
        cl.error = ErrorText(parser, arguments);
        return cl;
    }
    if (parser.isSet(help)) {
        cl.answer = HelpText(parser, arguments.constFirst());
        return cl;
    }
    if (parser.isSet(version)) {
        cl.answer = "Kelonet " + GetProgramVersion() + "\n";
        return cl;
    }
    for (const ValueOption& option : kValueOptions) {
        if (!parser.isSet(option.name))
            continue;
        const QString value = parser.value(option.name);
        if (value.isEmpty()) {
            cl.error = option.missing;
            return cl;
        }
        cl.*(option.target) = value.toStdString();
    }
    cl.embedded = parser.isSet(embedded);
    TakeProjectFile(cl, parser.positionalArguments());
    return cl;
}
