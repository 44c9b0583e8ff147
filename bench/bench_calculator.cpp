// Figures of the calculator: 1,000 expressions over 100 inputs, evaluated selectively when one
// input changes and when all 100 change in one pass, against evaluating all 1,000; and one
// changed input beside a reference parser (muParser) evaluating the same expressions: those that
// name the input. The calculator selects by a substring test (in1 also selects the expressions
// naming in10 to in19), the reference by the names an expression holds, so the calculator
// evaluates more expressions per input than depend on it; both counts are printed. Every
// measurement runs first in a fresh process, several processes each, the sides in turns.
#include "BenchSupport.h"
#include "CCalculator.h"

#include <muParser.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int EXPRESSIONS = 1000;
constexpr int INPUTS = 100;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Expression i names two inputs; the names spread over all 100. Without the final ';'.
std::string ExpressionText(int i)
{
    const int a = (i * 7) % INPUTS + 1;
    const int b = (i * 13 + 5) % INPUTS + 1;
    return "out" + std::to_string(i + 1) + "=in" + std::to_string(a) + "*" + std::to_string(i % 9 + 1) + "+in" +
           std::to_string(b) + "/2";
}

void Fill(CCalculator& calculator)
{
    for (int i = 0; i < EXPRESSIONS; ++i)
        calculator.SetExpression(i, ExpressionText(i) + ";");
    for (int n = 1; n <= INPUTS; ++n)
        calculator.AddInput("in" + std::to_string(n) + "=0;");
}

std::string InputStatement(int n, int value) { return "in" + std::to_string(n) + "=" + std::to_string(value); }

void Report(long passes, long evaluated, double seconds)
{
    ReportFigure("us_pass", seconds / passes * 1e6);
    ReportFigure("per_pass", double(evaluated) / passes);
    ReportFigure("per_second", evaluated / seconds);
}

void BenchOneInput(CCalculator& calculator)
{
    const long passes = 20000;
    long evaluated = 0;
    const auto start = Clock::now();
    for (long pass = 0; pass < passes; ++pass)
        evaluated += calculator.EvaluateLine(InputStatement(int(pass % INPUTS) + 1, int(pass)));
    Report(passes, evaluated, Seconds(start));
}

void BenchAllInputs(CCalculator& calculator)
{
    const long passes = 200;
    long evaluated = 0;
    const auto start = Clock::now();
    for (long pass = 0; pass < passes; ++pass)
        for (int n = 1; n <= INPUTS; ++n)
            evaluated += calculator.EvaluateLine(InputStatement(n, int(pass * INPUTS + n)));
    Report(passes, evaluated, Seconds(start));
}

void BenchEverything(CCalculator& calculator)
{
    const long passes = 200;
    long evaluated = 0;
    const auto start = Clock::now();
    for (long pass = 0; pass < passes; ++pass)
        for (int i = 0; i < EXPRESSIONS; ++i, ++evaluated)
            calculator.SetExpression(i, std::string(calculator.GetExpression(i)));
    Report(passes, evaluated, Seconds(start));
}

// The same sequence of changes for the calculator and the reference.
std::vector<std::string> Statements(long passes)
{
    std::vector<std::string> statements;
    for (long pass = 0; pass < passes; ++pass)
        statements.push_back(InputStatement(int(pass % INPUTS) + 1, int(pass)));
    return statements;
}

constexpr long kPasses = 20000;

void MeasureOurs()
{
    CCalculator calculator;
    Fill(calculator);
    const std::vector<std::string> statements = Statements(kPasses);
    long evaluated = 0;
    const auto start = Clock::now();
    for (const std::string& statement : statements)
        evaluated += calculator.EvaluateLine(statement);
    ReportFigure("us", Seconds(start) / kPasses * 1e6);
    ReportFigure("evaluated", double(evaluated) / kPasses);
}

// Whether the text names `name` as a whole word (in1 is not named by in10).
bool Names(const std::string& text, const std::string& name)
{
    const auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1))
        if ((at == 0 || !isWord(text[at - 1])) && (at + name.size() == text.size() || !isWord(text[at + name.size()])))
            return true;
    return false;
}

// The reference parser gets the same expressions, compiled once each, and for every changed
// input evaluates the ones that depend on it: those that name the input.
void MeasureReference()
{
    std::array<double, INPUTS + 1> inputs{};
    std::vector<double> outputs(EXPRESSIONS);
    std::vector<std::unique_ptr<mu::Parser>> parsers;
    for (int i = 0; i < EXPRESSIONS; ++i) {
        auto parser = std::make_unique<mu::Parser>();
        for (int n = 1; n <= INPUTS; ++n)
            parser->DefineVar("in" + std::to_string(n), &inputs[size_t(n)]);
        parser->DefineVar("out" + std::to_string(i + 1), &outputs[size_t(i)]);
        parser->SetExpr(ExpressionText(i));
        parser->Eval();
        parsers.push_back(std::move(parser));
    }
    std::array<std::vector<int>, INPUTS + 1> dependants;
    for (int n = 1; n <= INPUTS; ++n)
        for (int i = 0; i < EXPRESSIONS; ++i)
            if (Names(ExpressionText(i), "in" + std::to_string(n)))
                dependants[size_t(n)].push_back(i);
    const std::vector<std::string> statements = Statements(kPasses);  // made as on the calculator's side

    long evaluated = 0;
    double sum = 0.0;
    const auto start = Clock::now();
    for (long pass = 0; pass < kPasses; ++pass) {
        const int n = int(pass % INPUTS) + 1;
        inputs[size_t(n)] = double(pass);
        for (int i : dependants[size_t(n)])
            sum += parsers[size_t(i)]->Eval();
        evaluated += long(dependants[size_t(n)].size());
    }
    ReportFigure("us", Seconds(start) / kPasses * 1e6);
    ReportFigure("evaluated", double(evaluated) / kPasses);
    ReportFigure("checksum", sum);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = MeasureArgument(argc, argv);
    if (!what.empty()) {
        if (what == "reference") {
            MeasureReference();
            return 0;
        }
        if (what == "ours") {
            MeasureOurs();
            return 0;
        }
        CCalculator calculator;
        Fill(calculator);
        if (what == "one")
            BenchOneInput(calculator);
        else if (what == "all")
            BenchAllInputs(calculator);
        else
            BenchEverything(calculator);
        return 0;
    }
    constexpr double bound = 5.0;
    PrintMachineLoad();
    printf("%d expressions over %d inputs; each figure the first run in a fresh process\n", EXPRESSIONS, INPUTS);
    PrintTurns();
    const auto parts = RunInTurns({{"one", {}}, {"all", {}}, {"every", {}}});
    if (parts.empty())
        return 1;
    const char* titles[] = {"one input changes (selective):", "all 100 inputs change:", "every expression evaluated:"};
    for (size_t part = 0; part < parts.size(); ++part)
        printf("%-34s %s us/pass  %.1f expressions/pass  %s expressions/s\n", titles[part],
               SpreadOf(parts[part], "us_pass").Text("%.1f").c_str(), parts[part][0]["per_pass"],
               SpreadOf(parts[part], "per_second").Text("%.0f").c_str());
    const auto runs = RunInTurns({{"ours", {}}, {"reference", {}}});
    if (runs.empty())
        return 1;
    const auto& ours = runs[0];
    const auto& reference = runs[1];
    printf(
        "one changed input: the calculator evaluates %.1f expressions (substring selection), the reference the "
        "%.1f that name it (checksum %g):\n",
        ours[0]["evaluated"], reference[0]["evaluated"], reference[0]["checksum"]);
    const Spread ratio = RatioOf(ours, reference, "us");
    printf("  calculator %s us, muParser %s us\n  ratio %s (bound %.0f): %s\n",
           SpreadOf(ours, "us").Text("%.3f").c_str(), SpreadOf(reference, "us").Text("%.3f").c_str(),
           ratio.Text().c_str(), bound, ratio.median <= bound ? "within" : "OVER, MISSED");
    return 0;
}
