// Figures of the calculator: 1,000 expressions over 100 inputs, evaluated selectively when one
// input changes and when all 100 change in one pass, against evaluating all 1,000.
#include "CCalculator.h"

#include <chrono>
#include <cstdio>
#include <string>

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

}  // namespace

int main()
{
    CCalculator calculator;
    Fill(calculator);
    printf("%d expressions over %d inputs\n", EXPRESSIONS, INPUTS);
    BenchOneInput(calculator);
    BenchAllInputs(calculator);
    BenchEverything(calculator);
    return 0;
}
