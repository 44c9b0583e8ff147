/*
 * Turns the process arguments into a CommandLine in fixed stages. PassOverQtOptions drops the
 * toolkit's own options and keeps the platform and display ones as text. A QCommandLineParser
 * declared from the option tables parses the rest; --help and --version fill `answer` and stop.
 * Then the value options, flags and project file are read, and TakeExportOptions and
 * TakeTokenOptions check the combinations. The tables serve both for declaring options and for the
 * message ErrorText picks. Each stage stops at its first problem and leaves one message in
 * `error`.
 */
#include "CommandLine.h"

#include "ProgramVersion.h"

#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Options that take a value, with the text that says it is missing.
struct ValueOption {
    const char* name;
    const char* valueName;
    const char* description;
    // Pointer to the CommandLine string that receives the value. ParseCommandLine writes it
    // through cl.*(option.target), so a new value option needs only a row here and a field there.
    std::string CommandLine::*target;
    const char* missing;
};

const std::array<ValueOption, 2> kValueOptions{{
    {"program-folder", "DIR", "The program folder (default: the program's own folder).", &CommandLine::programFolder,
     "--program-folder needs a folder"},
    {"settings", "FILE", "The settings file (default: $KELONET_SETTINGS, else ~/.config/Kelo/Kelo.ini).",
     &CommandLine::settingsFile, "--settings needs a file"},
}};

// The options of an export of the event log: each reads its value into the query, or names what
// it takes.
struct ExportOption {
    const char* name;
    const char* valueName;
    const char* description;
    // Returns false when the value does not parse. The caller then reports `bad`, the same text
    // ErrorText gives when the value is missing altogether.
    bool (*read)(const std::string& value, EventExportQuery& query);
    const char* bad;
};

const std::array<ExportOption, 4> kExportOptions{{
    {"from", "DATE", "With --export-events: the events from this day or time on (local time).",
     [](const std::string& value, EventExportQuery& query) { return ParseExportTime(value, false, query.from); },
     "--from needs a date: YYYY-MM-DD, YYYY-MM-DDTHH:MM[:SS], optionally with Z or +HH:MM"},
    {"to", "DATE", "With --export-events: the events up to the end of this day or time.",
     [](const std::string& value, EventExportQuery& query) { return ParseExportTime(value, true, query.to); },
     "--to needs a date: YYYY-MM-DD, YYYY-MM-DDTHH:MM[:SS], optionally with Z or +HH:MM"},
    {"level", "LEVELS", "With --export-events: the levels taken, as MESSAGE,INFO,WARNING,ERROR or 0 to 31.",
     [](const std::string& value, EventExportQuery& query) { return ParseExportLevels(value, query.levels); },
     "--level needs levels: a comma list of MESSAGE, INFO, WARNING, ERROR or numbers 0 to 31"},
    {"db", "FILE", "With --export-events: the event database (default: the one Kelo.INI names).",
     [](const std::string& value, EventExportQuery& query) {
         query.database = value;
         return !value.empty();
     },
     "--db needs a file"},
}};

// Reads the export's options; false with `cl.error` set.
bool TakeExportOptions(CommandLine& cl, const QCommandLineParser& parser, const QCommandLineOption& raw)
{
    // --raw is a flag, so it is checked apart from the table below. Like every export option, it
    // is refused without --export-events.
    cl.exportQuery.raw = parser.isSet(raw);
    if (cl.exportQuery.raw && !cl.exportEvents) {
        cl.error = "--raw needs --export-events";
        return false;
    }
    for (const ExportOption& option : kExportOptions) {
        if (!parser.isSet(option.name))
            continue;
        // Table order decides which message wins: with --to and --level but no --export-events,
        // the error names --to.
        if (!cl.exportEvents) {
            cl.error = std::string("--") + option.name + " needs --export-events";
            return false;
        }
        if (!option.read(parser.value(option.name).toStdString(), cl.exportQuery)) {
            cl.error = option.bad;
            return false;
        }
    }
    // Combinations are checked only after every value has parsed. So with --export-events,
    // --embedded and a bad --from, the message is about --from.
    if (cl.exportEvents && (cl.embedded || !cl.projectFile.empty())) {
        cl.error = "--export-events takes no project and no --embedded";
        return false;
    }
    if (cl.doors && (cl.exportEvents || cl.embedded || !cl.projectFile.empty())) {
        cl.error = "--doors takes no project, no --embedded and no --export-events";
        return false;
    }
    // Compared after both are read, so their order on the command line does not matter. A range
    // whose start lies after its end is refused.
    if (cl.exportQuery.from > cl.exportQuery.to) {
        cl.error = "--from is after --to";
        return false;
    }
    return true;
}

// The commands on the tokens for machines and --user: the action each takes (None for --user), the
// text that says its value is missing (null: it takes none).
struct TokenOption {
    const char* name;
    const char* valueName;
    const char* description;
    TokenAction action;
    const char* missing;
};

const std::array<TokenOption, 4> kTokenOptions{{
    {"add-token", "NAME", "Makes a token for machines, prints it once, adds it to the program folder's Tokens and "
                          "ends (with --user).",
     TokenAction::Add, "--add-token needs a name"},
    {"user", "USER", "With --add-token: the project user the token acts for.", TokenAction::None,
     "--user needs a project user"},
    {"list-tokens", nullptr, "Prints the tokens' names, users, creation and last use and ends.", TokenAction::List,
     nullptr},
    {"revoke-token", "NAME", "Removes the token of that name from Tokens and ends.", TokenAction::Revoke,
     "--revoke-token needs a name"},
}};

// Reads the token commands' options; false with `cl.error` set.
bool TakeTokenOptions(CommandLine& cl, const QCommandLineParser& parser)
{
    for (const TokenOption& option : kTokenOptions) {
        if (!parser.isSet(option.name))
            continue;
        // Only the --list-tokens row has no value name, so the empty-value check below applies
        // just to the rows that take one.
        const std::string value = option.valueName ? parser.value(option.name).toStdString() : std::string();
        if (option.valueName && value.empty()) {
            cl.error = option.missing;
            return false;
        }
        // --user carries no action; it only stores the user, which the check after the loop ties
        // to --add-token.
        if (option.action == TokenAction::None) {
            cl.tokenUser = value;
            continue;
        }
        // A second action is refused whatever its position. For example, --list-tokens
        // --revoke-token x stops here when the --revoke-token row is reached.
        if (cl.tokenAction != TokenAction::None) {
            cl.error = "--add-token, --list-tokens and --revoke-token go one at a time";
            return false;
        }
        cl.tokenAction = option.action;
        cl.tokenName = value;
    }
    // True when exactly one of "the action is Add" and "a user is given" holds. --add-token a
    // alone gives true against false, so the error names the missing user. --user u with
    // --list-tokens gives false against true, so the error says --user needs --add-token.
    if ((cl.tokenAction == TokenAction::Add) != !cl.tokenUser.empty()) {
        cl.error = cl.tokenUser.empty() ? "--add-token needs --user USER" : "--user needs --add-token";
        return false;
    }
    if (cl.tokenAction != TokenAction::None &&
        (cl.exportEvents || cl.doors || cl.embedded || !cl.projectFile.empty())) {
        cl.error = "the token commands take no project, no --embedded, no --export-events and no --doors";
        return false;
    }
    return true;
}

// Qt's own options, which the application object takes out of the command line, also with "--" in
// front; those with `joined` also as "-style=VALUE".
struct QtOption {
    const char* name;
    bool takesValue;
    bool joined;
    bool namesDisplay;  // chooses the platform or the display
};

// Only platform and display set namesDisplay. Only style, stylesheet and qmljsdebugger may carry
// their value after "=".
const std::array<QtOption, 24> kQtOptions{{
    {"platform", true, false, true},
    {"display", true, false, true},
    {"platformpluginpath", true, false, false},
    {"platformtheme", true, false, false},
    {"plugin", true, false, false},
    {"qwindowgeometry", true, false, false},
    {"geometry", true, false, false},
    {"qwindowtitle", true, false, false},
    {"title", true, false, false},
    {"qwindowicon", true, false, false},
    {"icon", true, false, false},
    {"session", true, false, false},
    {"name", true, false, false},
    {"visual", true, false, false},
    {"style", true, true, false},
    {"stylesheet", true, true, false},
    {"qmljsdebugger", true, true, false},
    {"reverse", false, false, false},
    {"testability", false, false, false},
    {"widgetcount", false, false, false},
    {"nograb", false, false, false},
    {"dograb", false, false, false},
    {"qdevel", false, false, false},
    {"qdebug", false, false, false},
}};

// The Qt option that `argument` is; `joinedValue` tells whether its value is in it. Null for others.
const QtOption* FindQtOption(const QString& argument, bool& joinedValue)
{
    if (!argument.startsWith('-'))
        return nullptr;
    // One or two leading dashes are dropped, so "-style=fusion", "--style=fusion" and "-style
    // fusion" all match the style row. For a row without `joined`, a name containing "=" matches
    // nothing and goes on to the parser.
    const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    for (const QtOption& option : kQtOptions) {
        // Set for every row tried, so on return it belongs to the row found.
        joinedValue = option.joined && name.startsWith(QLatin1String(option.name) + '=');
        if (joinedValue || name == QLatin1String(option.name))
            return &option;
    }
    return nullptr;
}

// The command line without Qt's options; those that choose the platform or the display go to
// `display`. After "--" every argument is the program's.
struct ProgramArguments {
    QStringList arguments;
    std::string display;
    std::string error;
};

ProgramArguments PassOverQtOptions(const QStringList& arguments)
{
    ProgramArguments own;
    // Index 0, the program name, is kept for the parser and for the help text's usage line.
    own.arguments = arguments.mid(0, 1);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == "--") {
            // The "--" itself goes along too, so the parser also treats what follows as
            // positional.
            own.arguments << arguments.mid(i);
            break;
        }
        bool joinedValue = false;
        const QtOption* option = FindQtOption(argument, joinedValue);
        if (!option) {
            own.arguments << argument;
            continue;
        }
        QString given = argument;
        if (option->takesValue && !joinedValue) {
            // A value-taking option at the end of the line sets `error` and ends the scan.
            // ParseCommandLine returns that error before parsing.
            if (++i == arguments.size()) {
                own.error = argument.toStdString() + " needs a value";
                break;
            }
            given += ' ' + arguments[i];
        }
        // Example: "-platform offscreen --display :1" gives the display text "-platform offscreen
        // --display :1", dashes included.
        if (option->namesDisplay)
            own.display += (own.display.empty() ? "" : " ") + given.toStdString();
    }
    return own;
}

// The option names the parser takes from `argument`: one of "--name=value", a letter each of
// "-abc" (single-dash words are read as short options run together).
QStringList ParsedNames(const QString& argument)
{
    // "--db=x.db" gives "db"; "-vh" gives "v" and "h".
    if (argument.startsWith(QLatin1String("--")))
        return {argument.mid(2).section('=', 0, 0)};
    QStringList letters;
    for (const QChar letter : argument.mid(1))
        letters << QString(letter);
    return letters;
}

// The parser's own message, put in the program's words: which option lacks its value, or which
// option is unknown, named as typed ("--name" without its value; a single-dash word whole).
std::string ErrorText(const QCommandLineParser& parser, const QStringList& arguments)
{
    const QString text = parser.errorText();
    // The message is searched for each value option quoted as '--name'. The tables are tried in
    // order, and the first hit returns its own wording.
    for (const ValueOption& option : kValueOptions)
        if (text.contains(QStringLiteral("'--%1'").arg(QLatin1String(option.name))))
            return option.missing;
    for (const ExportOption& option : kExportOptions)
        if (text.contains(QStringLiteral("'--%1'").arg(QLatin1String(option.name))))
            return option.bad;
    // Rows with a null `missing` (--list-tokens) take no value, so they cannot be missing one.
    for (const TokenOption& option : kTokenOptions)
        if (option.missing && text.contains(QStringLiteral("'--%1'").arg(QLatin1String(option.name))))
            return option.missing;
    // Otherwise the first argument before "--" with a name the parser called unknown is reported.
    // "--foo=1" becomes "unknown option --foo"; "-xq" is named whole as "unknown option -xq".
    const QStringList unknown = parser.unknownOptionNames();
    for (const QString& argument : arguments.mid(1)) {
        if (argument == "--")
            break;
        // A lone "-" and positional arguments are not options.
        if (argument.size() < 2 || !argument.startsWith('-'))
            continue;
        const QStringList names = ParsedNames(argument);
        if (std::none_of(names.begin(), names.end(), [&unknown](const QString& name) { return unknown.contains(name); }))
            continue;
        const bool isLong = argument.startsWith(QLatin1String("--"));
        return "unknown option " + (isLong ? argument.section('=', 0, 0) : argument).toStdString();
    }
    // When no argument matched, the parser's own text is returned as it is.
    return text.toStdString();
}

// The project file: at most one, never empty.
void TakeProjectFile(CommandLine& cl, const QStringList& files)
{
    // With no file, projectFile stays empty, and start-up then reads the last project from the
    // settings.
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
    return "usage: Kelonet [--program-folder DIR] [--settings FILE] [--embedded] [project]\n"
           "       Kelonet --export-events [--from DATE] [--to DATE] [--level LEVELS] [--db FILE] "
           "[--raw] [--program-folder DIR]\n"
           "       Kelonet --doors [--settings FILE] [--program-folder DIR]\n"
           "       Kelonet --add-token NAME --user USER | --list-tokens | --revoke-token NAME "
           "[--program-folder DIR]";
}

CommandLine ParseCommandLine(int argc, const char* const* argv)
{
    QStringList given;
    // Arguments are decoded with the local 8-bit encoding before anything looks at them.
    for (int i = 0; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    ProgramArguments own = PassOverQtOptions(given);
    const QStringList& arguments = own.arguments;

    QCommandLineParser parser;
    parser.setApplicationDescription("Designs and runs the control panels of an audio installation.");
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption embedded("embedded", "The embedded panel mode.");
    parser.addOption(embedded);
    const QCommandLineOption exportEvents("export-events", "Writes the event log as CSV to the standard output and ends.");
    parser.addOption(exportEvents);
    const QCommandLineOption doors("doors", "Prints every network door the settings open and ends.");
    parser.addOption(doors);
    const QCommandLineOption raw("raw", "With --export-events: the texts as stored, also those that a spreadsheet runs as a "
                                        "formula (by default they get a leading ').");
    parser.addOption(raw);
    for (const ExportOption& option : kExportOptions)
        parser.addOption(QCommandLineOption(option.name, option.description, option.valueName));
    for (const ValueOption& option : kValueOptions)
        parser.addOption(QCommandLineOption(option.name, option.description, option.valueName));
    for (const TokenOption& option : kTokenOptions)
        parser.addOption(option.valueName ? QCommandLineOption(option.name, option.description, option.valueName)
                                          : QCommandLineOption(option.name, option.description));
    parser.addPositionalArgument("project", "The project to open.", "[project]");

    CommandLine cl;
    // The display text is kept even on the error paths below.
    cl.display = std::move(own.display);
    if (!own.error.empty()) {
        cl.error = std::move(own.error);
        return cl;
    }
    // A parse failure returns before help and version are checked, so "--help --bogus" reports the
    // unknown option.
    if (!parser.parse(arguments)) {
        cl.error = ErrorText(parser, arguments);
        return cl;
    }
    // Help is checked before version, so with both set the help text answers.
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
        // "--settings=" counts as set but empty and gets the option's missing-value message. The
        // first such option in table order ends the parse.
        if (value.isEmpty()) {
            cl.error = option.missing;
            return cl;
        }
        cl.*(option.target) = value.toStdString();
    }
    cl.embedded = parser.isSet(embedded);
    cl.exportEvents = parser.isSet(exportEvents);
    cl.doors = parser.isSet(doors);
    TakeProjectFile(cl, parser.positionalArguments());
    // TakeExportOptions runs only when no earlier error exists, and the token options only when it
    // passes, so at most one message ends up in `error`.
    if (cl.error.empty() && TakeExportOptions(cl, parser, raw))
        TakeTokenOptions(cl, parser);
    return cl;
}
