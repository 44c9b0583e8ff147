// Figures of the calculator: 1,000 expressions over 100 inputs, evaluated selectively when one
// input changes and when all 100 change in one pass, against evaluating all 1,000; and one
// changed input beside a reference parser (muParser) evaluating the same expressions. Every
// measurement runs first in a fresh process.
#include "BenchSupport.h"
#include "CCalculator.h"

#include <muParser.h>

#include <array>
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

void Report(const char* what, long passes, long evaluated, double seconds)
{
    printf("%-34s %8.1f us/pass  %6.1f expressions/pass  %12.0f expressions/s\n", what, seconds / passes * 1e6,
           double(evaluated) / passes, evaluated / seconds);
}

void BenchOneInput(CCalculator& calculator)
{
    const long passes = 20000;
    long evaluated = 0;
    const auto start = Clock::now();
    for (long pass = 0; pass < passes; ++pass)
        evaluated += calculator.EvaluateLine(InputStatement(int(pass % INPUTS) + 1, int(pass)));
    Report("one input changes (selective):", passes, evaluated, Seconds(start));
}

void BenchAllInputs(CCalculator& calculator)
{
    const long passes = 200;
    long evaluated = 0;
    const auto start = Clock::now();
    for (long pass = 0; pass < passes; ++pass)
        for (int n = 1; n <= INPUTS; ++n)
            evaluated += calculator.EvaluateLine(InputStatement(n, int(pass * INPUTS + n)));
    Report("all 100 inputs change:", passes, evaluated, Seconds(start));
}

void BenchEverything(CCalculator& calculator)
{
    const long passes = 200;
    long evaluated = 0;
    const auto start = Clock::now();
    for (long pass = 0; pass < passes; ++pass)
        for (int i = 0; i < EXPRESSIONS; ++i, ++evaluated)
            calculator.SetExpression(i, std::string(calculator.GetExpression(i)));
    Report("every expression evaluated:", passes, evaluated, Seconds(start));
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

// The reference parser gets the same expressions, compiled once each, and for every changed
// input evaluates the ones the calculator re-evaluates: those whose text names the input.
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
            if (ExpressionText(i).find("in" + std::to_string(n)) != std::string::npos)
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
    printf("%d expressions over %d inputs; each line the first run in a fresh process\n", EXPRESSIONS, INPUTS);
    for (const char* part : {"one", "all", "every"})
        if (!RunFresh(part).ok)
            return 1;
    const FreshRun ours = RunFresh("ours");
    const FreshRun reference = RunFresh("reference");
    if (!ours.ok || !reference.ok)
        return 1;
    printf("one changed input, %.1f expressions each (reference: %.1f; checksum %g):\n", ours["evaluated"],
           reference["evaluated"], reference["checksum"]);
    const double ratio = ours["us"] / reference["us"];
    printf("  calculator %.3f us, muParser %.3f us, ratio %.2f (bound %.0f): %s\n", ours["us"], reference["us"], ratio,
           bound, ratio <= bound ? "within" : "OVER, MISSED");
    return 0;
}
