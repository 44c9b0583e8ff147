// Figures of the calculator: 1,000 expressions over 100 inputs, evaluated selectively when one
// input changes and when all 100 change in one pass, against evaluating all 1,000; and one
// changed input beside a reference parser (muParser) evaluating the same expressions.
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

// Each expression names two inputs; the names spread over all 100.
void Fill(CCalculator& calculator)
{
    for (int i = 0; i < EXPRESSIONS; ++i) {
        const int a = (i * 7) % INPUTS + 1;
        const int b = (i * 13 + 5) % INPUTS + 1;
        calculator.SetExpression(i, "out" + std::to_string(i + 1) + "=in" + std::to_string(a) + "*" +
                                        std::to_string(i % 9 + 1) + "+in" + std::to_string(b) + "/2;");
    }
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

// The reference parser gets the same expressions (their text without the final ';'), compiled
// once each, and for every changed input evaluates the ones the calculator re-evaluates: those
// whose text names the input. Both run the same sequence of changes; the bound is 5 times the
// reference's time.
void BenchAgainstReference(CCalculator& calculator)
{
    constexpr double bound = 5.0;
    std::array<double, INPUTS + 1> inputs{};
    std::vector<double> outputs(EXPRESSIONS);
    std::vector<std::unique_ptr<mu::Parser>> parsers;
    for (int i = 0; i < EXPRESSIONS; ++i) {
        auto parser = std::make_unique<mu::Parser>();
        for (int n = 1; n <= INPUTS; ++n)
            parser->DefineVar("in" + std::to_string(n), &inputs[size_t(n)]);
        parser->DefineVar("out" + std::to_string(i + 1), &outputs[size_t(i)]);
        std::string text = calculator.GetExpression(i);
        parser->SetExpr(text.substr(0, text.size() - 1));
        parser->Eval();
        parsers.push_back(std::move(parser));
    }
    std::array<std::vector<int>, INPUTS + 1> dependants;
    for (int n = 1; n <= INPUTS; ++n)
        for (int i = 0; i < EXPRESSIONS; ++i)
            if (calculator.GetExpression(i).find("in" + std::to_string(n)) != std::string::npos)
                dependants[size_t(n)].push_back(i);

    const long passes = 20000;
    std::vector<std::string> statements;
    for (long pass = 0; pass < passes; ++pass)
        statements.push_back(InputStatement(int(pass % INPUTS) + 1, int(pass)));

    long evaluated = 0;
    auto start = Clock::now();
    for (long pass = 0; pass < passes; ++pass)
        evaluated += calculator.EvaluateLine(statements[size_t(pass)]);
    const double ours = Seconds(start) / passes;

    long referenceEvaluated = 0;
    double sum = 0.0;
    start = Clock::now();
    for (long pass = 0; pass < passes; ++pass) {
        const int n = int(pass % INPUTS) + 1;
        inputs[size_t(n)] = double(pass);
        for (int i : dependants[size_t(n)])
            sum += parsers[size_t(i)]->Eval();
        referenceEvaluated += long(dependants[size_t(n)].size());
    }
    const double reference = Seconds(start) / passes;

    printf("one changed input, %.1f expressions each (reference: %.1f; checksum %g):\n", double(evaluated) / passes,
           double(referenceEvaluated) / passes, sum);
    printf("  calculator %.3f us, muParser %.3f us, ratio %.2f (bound %.0f): %s\n", ours * 1e6, reference * 1e6,
           ours / reference, bound, ours <= bound * reference ? "within" : "OVER");
}

}  // namespace

int main()
{
    CCalculator calculator;
    Fill(calculator);
    printf("%d expressions over %d inputs\n", EXPRESSIONS, INPUTS);
    BenchOneInput(calculator);
    BenchAllInputs(calculator);
    BenchEverything(calculator);
    BenchAgainstReference(calculator);
    return 0;
}
