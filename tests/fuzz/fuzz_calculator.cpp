// The interpreter's calculator: each line an expression (outputs in file order), or an input
// statement "in<n>=..." when it starts so, the way the interpreter's results and the inputs
// from other objects reach it; then the clock and the beat tick once and every output is read.
#include "CCalculator.h"
#include "FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A fixed local time: the same input always takes the same path.
    CCalculator calculator([] {
        std::tm time{};
        time.tm_year = 126;
        time.tm_mon = 2;
        time.tm_mday = 29;
        time.tm_hour = 2;
        time.tm_min = 30;
        return time;
    });
    calculator.SetInterval(100);
    for (const std::string& line : fuzz::Lines(fuzz::Text(data, size))) {
        if (line.rfind("in", 0) == 0)
            calculator.EvaluateLine(line);
        else if (line.rfind("interval ", 0) == 0)
            calculator.SetInterval(unsigned(atoi(line.c_str() + 9)));
        else
            calculator.AddExpression(line);
        calculator.Evaluate(line);
    }
    calculator.ClockTick();
    calculator.BeatTick(250);
    for (int i = 0; i < calculator.GetExpressionCount(); ++i) {
        const double value = calculator.GetOutput(i);
        const int32_t truncated = CCalculator::Truncate(value);
        if (value != value && truncated != 0)
            abort();
    }
    return 0;
}
